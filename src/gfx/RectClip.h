// Rectangle routines of the drawing operations: area clipping and the copy clipping with and
// without a mask.
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

namespace kestra {

class Surface;

// rect (or the whole surface when null) with left/top raised to 0 and right/bottom lowered to the
// surface's width/height. May come out empty or inverted.
RECT ClipRect(const Surface& surface, const RECT* rect);
// rect, or (0, 0, width, height) of the source when null; not clipped.
RECT SourceRect(const Surface& source, const RECT* rect);

// A copy after clipping: destination (x, y), source rectangle r, mask position. Kept in 64 bits so
// that wild positions cannot overflow on their way through the steps.
struct BlitClip {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t left = 0;
  std::int64_t top = 0;
  std::int64_t right = 0;
  std::int64_t bottom = 0;
  std::int64_t maskX = 0;
  std::int64_t maskY = 0;

  std::int64_t Width() const { return right - left; }
  std::int64_t Height() const { return bottom - top; }
  // Both dimensions negative: the operation reports 29.
  bool Inverted() const { return Width() < 0 && Height() < 0; }
  bool Empty() const { return Width() <= 0 || Height() <= 0; }
};

// Clips a copy of r from source to (x, y) on a destination of dstWidth x dstHeight so that every
// pixel touched lies inside both surfaces.
BlitClip ClipBlit(int dstWidth, int dstHeight, int x, int y, const Surface& source, const RECT& r);
// The same, also keeping the mask rectangle at (maskX, maskY) inside the mask.
BlitClip ClipBlitMask(int dstWidth, int dstHeight, int x, int y, const Surface& source,
                      const RECT& r, const Surface& mask, int maskX, int maskY);

}  // namespace kestra
