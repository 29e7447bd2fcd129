// Helpers of the graphics tests: surfaces filled with known or random pixels, and pixel access.
#pragma once

#include <cstdint>
#include <random>

#include "gfx/BlitSurface.h"
#include "gfx/ScreenOutput.h"

namespace kestra::test {

// Builds the surfaces the graphics tests draw on, fills them and compares them pixel by pixel
// through Row, with 32-bit or 16-bit access. The helpers with a fixed pixel width check neither
// format nor bounds, so the caller has to match them to the surface. MakeSurface returns null when
// Create reports a non-zero code.
inline BlitSurface* MakeSurface(SurfaceList& out, int w, int h, int kind = 0) {
  BlitSurface* s = out.CreateBlitSurface(kind);
  if (s && s->Create(w, h) != 0) return nullptr;
  return s;
}

inline std::uint32_t Px32(Surface& s, int x, int y) { return s.Row<std::uint32_t>(y)[x]; }
inline std::uint16_t Px16(Surface& s, int x, int y) { return s.Row<std::uint16_t>(y)[x]; }

inline void FillRandom(Surface& s, std::mt19937& rng, bool fourthByteZero = false) {
  const int bpp = BytesPerPixel(s.FormatType());
  for (int y = 0; y < s.Height(); ++y) {
    for (int x = 0; x < s.Width(); ++x) {
      std::uint32_t v = rng();
      if (bpp == 4) {
        if (fourthByteZero) v &= 0x00FFFFFF;
        s.Row<std::uint32_t>(y)[x] = v;
      } else {
        // Bit 15 stays clear because an RGB555 pixel uses only the lower 15 bits.
        s.Row<std::uint16_t>(y)[x] = static_cast<std::uint16_t>(v & 0x7FFF);
      }
    }
  }
}

inline void FillValue32(Surface& s, std::uint32_t v) {
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) s.Row<std::uint32_t>(y)[x] = v;
}
inline void FillValue16(Surface& s, std::uint16_t v) {
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) s.Row<std::uint16_t>(y)[x] = v;
}

// Same size and same visible pixels (padding columns of Dib rows ignored).
inline bool SamePixels(Surface& a, Surface& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  const int bpp = BytesPerPixel(a.FormatType());
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      // The format comes from a alone, so both surfaces must have the same pixel width.
      if (bpp == 4 ? Px32(a, x, y) != Px32(b, x, y) : Px16(a, x, y) != Px16(b, x, y)) return false;
    }
  }
  return true;
}

// Size and format come from the source; the target must have the same pixel width and be at least
// as large.
inline void CopyPixels(Surface& to, Surface& from) {
  const int bpp = BytesPerPixel(from.FormatType());
  for (int y = 0; y < from.Height(); ++y) {
    for (int x = 0; x < from.Width(); ++x) {
      if (bpp == 4)
        to.Row<std::uint32_t>(y)[x] = Px32(from, x, y);
      else
        to.Row<std::uint16_t>(y)[x] = Px16(from, x, y);
    }
  }
}

}  // namespace kestra::test
