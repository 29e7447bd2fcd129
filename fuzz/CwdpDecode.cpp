// Fuzz target: CWDP pictures (the PNG stream inside the CWDP framing) decoded into both formats.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/BlitSurface.h"
#include "gfx/ScreenOutput.h"
#include "res/ImageLoader.h"

using namespace kestra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ScreenOutput32 out32;
  static ScreenOutput16 out16;
  // Inputs that do not start with the magic get it put in front, so every input exercises the
  // CWDP path rather than the BMP one.
  std::vector<std::uint8_t> bytes;
  if (size < 4 || std::memcmp(data, "CWDP", 4) != 0) bytes.assign({'C', 'W', 'D', 'P'});
  bytes.insert(bytes.end(), data, data + size);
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
