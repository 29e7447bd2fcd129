// Fuzz target: CWDP pictures (the PNG stream inside the CWDP framing) decoded into both formats.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/BlitSurface.h"
#include "gfx/ImageLoader.h"
#include "gfx/ScreenOutput.h"

#include <zlib.h>

using namespace kestra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ScreenOutput32 out32;
  static ScreenOutput16 out16;
  // Inputs that do not start with the magic get it put in front, so every input exercises the
  // CWDP path rather than the BMP one.
  std::vector<std::uint8_t> bytes;
  if (size < 4 || std::memcmp(data, "CWDP", 4) != 0) bytes.assign({'C', 'W', 'D', 'P'});
  bytes.insert(bytes.end(), data, data + size);
  // Random bytes almost never carry a right CRC, and libpng stops at a wrong one. Putting the
  // right CRCs over the header and the first data chunk lets mutations reach the header checks,
  // the inflater and the row handling; inputs that keep their own CRCs still test those.
  if ((size & 2) && bytes.size() >= 25) {
    std::uint8_t ihdr[17] = {'I', 'H', 'D', 'R'};
    std::memcpy(ihdr + 4, bytes.data() + 4, 13);
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, ihdr, sizeof ihdr));
    for (int i = 0; i < 4; ++i) bytes[17 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    const std::uint32_t len =
        (std::uint32_t{bytes[21]} << 24) | (bytes[22] << 16) | (bytes[23] << 8) | bytes[24];
    if (len <= bytes.size() && bytes.size() - 25 >= std::size_t{len} + 4) {
      std::vector<std::uint8_t> idat{'I', 'D', 'A', 'T'};
      idat.insert(idat.end(), bytes.begin() + 25, bytes.begin() + 25 + len);
      const std::uint32_t c = static_cast<std::uint32_t>(crc32(0, idat.data(), idat.size()));
      for (int i = 0; i < 4; ++i)
        bytes[25 + len + i] = static_cast<std::uint8_t>(c >> (24 - 8 * i));
    }
  }
  MemoryFile file;
  if (Failed(file.LoadFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size())))) return 0;
  ImageLoader loader;
  SurfaceList& list = (size & 1) ? static_cast<SurfaceList&>(out16) : out32;
  BlitSurface* surface = list.CreateBlitSurface(static_cast<int>(size % 3 == 0));
  if (Ok(loader.Decode(surface, &file)) && surface->HasPixels()) {
    // Touch the corners so a wrong size would show as an over-read.
    volatile std::uint8_t sink = 0;
    const int bpp = BytesPerPixel(surface->PixelTypeOf());
    if (surface->Width() > 0 && surface->Height() > 0) {
      sink = surface->Row<std::uint8_t>(0)[0];
      sink = *(surface->Row<std::uint8_t>(0) +
               (static_cast<std::size_t>(surface->Height() - 1) * surface->Stride() +
                surface->Width() - 1) *
                   bpp +
               bpp - 1);
    }
    (void)sink;
  }
  list.Remove(surface);
  return 0;
}
