// Clipping of drawing areas and of copies between surfaces, step by step in the engine's order.
#include "gfx/RectClip.h"

#include <algorithm>

#include "gfx/Surface.h"

namespace kestra {

// Cuts drawing areas and copies down to what the surfaces contain. An area is simply clamped, but
// in a copy the source corner, the destination and the mask position shift together, so each
// remaining pixel still lands where the unclipped copy would have put it. Far edges are trimmed
// only after the near ones have moved. Results may be empty or inverted, which callers have to
// test.
RECT ClipRect(const Surface& surface, const RECT* rect) {
  RECT r = rect ? *rect : RECT{0, 0, surface.Width(), surface.Height()};
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, surface.Width());
  r.bottom = std::min(r.bottom, surface.Height());
  return r;
}

// Left unclipped on purpose: a negative left must reach the copy clipping, which moves the
// destination by the same amount.
RECT SourceRect(const Surface& source, const RECT* rect) {
  return rect ? *rect : RECT{0, 0, source.Width(), source.Height()};
}

namespace {

// Steps 1-8, moving the mask position along with the destination when trackMask is set.
BlitClip ClipSteps(int dstWidth, int dstHeight, int x, int y, const Surface& source, const RECT& r,
                   int maskX, int maskY) {
  BlitClip c;
  c.x = x;
  c.y = y;
  c.left = r.left;
  c.top = r.top;
  c.right = r.right;
  c.bottom = r.bottom;
  c.maskX = maskX;
  c.maskY = maskY;
  const std::int64_t w = dstWidth;
  const std::int64_t h = dstHeight;
  // With y = -10 and source rows 0-100, top becomes 10 and y 0, leaving 90 rows.
  if (c.y < 0) {
    c.top -= c.y;
    c.maskY -= c.y;
    c.y = 0;
  }
  if (c.y + (c.bottom - c.top) > h) c.bottom = c.top + h - c.y;
  if (c.x < 0) {
    c.left -= c.x;
    c.maskX -= c.x;
    c.x = 0;
  }
  if (c.x + (c.right - c.left) > w) c.right = c.left + w - c.x;
  // Moving y and top by the same amount keeps y + height unchanged, so the destination trim above
  // still holds.
  if (c.top < 0) {
    c.y -= c.top;
    c.maskY -= c.top;
    c.top = 0;
  }
  if (c.bottom > source.Height()) c.bottom = source.Height();
  if (c.left < 0) {
    c.x -= c.left;
    c.maskX -= c.left;
    c.left = 0;
  }
  if (c.right > source.Width()) c.right = source.Width();
  return c;
}

}  // namespace

BlitClip ClipBlit(int dstWidth, int dstHeight, int x, int y, const Surface& source, const RECT& r) {
  return ClipSteps(dstWidth, dstHeight, x, y, source, r, 0, 0);
}

BlitClip ClipBlitMask(int dstWidth, int dstHeight, int x, int y, const Surface& source,
                      const RECT& r, const Surface& mask, int maskX, int maskY) {
  BlitClip c = ClipSteps(dstWidth, dstHeight, x, y, source, r, maskX, maskY);
  // A mask position left of or above the mask drops those source pixels and advances the
  // destination equally.
  if (c.maskY < 0) {
    c.top -= c.maskY;
    c.y -= c.maskY;
    c.maskY = 0;
  }
  if (c.maskY + (c.bottom - c.top) > mask.Height()) c.bottom = c.top + mask.Height() - c.maskY;
  if (c.maskX < 0) {
    c.left -= c.maskX;
    c.x -= c.maskX;
    c.maskX = 0;
  }
  if (c.maskX + (c.right - c.left) > mask.Width()) c.right = c.left + mask.Width() - c.maskX;
  return c;
}

}  // namespace kestra
