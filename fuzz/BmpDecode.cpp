// Fuzz target: BMP pictures decoded into both formats, into raw rows, and sized.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/BlitSurface.h"
#include "gfx/BmpCodec.h"
#include "gfx/ScreenOutput.h"

using namespace kestra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ScreenOutput32 out32;
  static ScreenOutput16 out16;
  MemoryFile file;
  if (Failed(file.LoadFromMemory(data, static_cast<std::uint32_t>(size)))) return 0;
  BmpCodec codec;
  for (SurfaceList* list : {static_cast<SurfaceList*>(&out32), static_cast<SurfaceList*>(&out16)}) {
    BlitSurface* surface = list->CreateBlitSurface(static_cast<int>(size & 1));
    if (Ok(codec.Decode(surface, &file))) {
      // Writing it back reads every pixel of the decoded picture.
      MemoryFile again;
      codec.Encode(&again, surface);
    }
    list->Remove(surface);
  }
  int w = 0, h = 0;
  if (Ok(codec.ReadBmpSize(&w, &h, &file)) && w <= 64 && h <= 64) {
    // A raw block one pixel narrower and shorter than the picture, as a caller might pass.
    std::vector<std::uint32_t> raw(static_cast<std::size_t>(w) * h);
    codec.DecodeToBuffer(raw.data(), 5, w > 1 ? w - 1 : w, h > 1 ? h - 1 : h, &file);
  }
  return 0;
}
