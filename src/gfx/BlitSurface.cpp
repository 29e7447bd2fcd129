// The shared frames of the drawing operations and the operations both pixel formats define alike.
#include "gfx/BlitSurface.h"

namespace kestra {

// Read together with kPatternColumn at the same index: pattern 5 gives row 2 and column 2.
// Changing an entry in one table alone makes two patterns share a cell and leaves another cell
// that no pattern copies.
const int kPatternRow[16] = {1, 3, 3, 1, 0, 2, 2, 0, 0, 2, 2, 0, 1, 3, 3, 1};
const int kPatternColumn[16] = {1, 3, 1, 3, 0, 2, 0, 2, 1, 3, 1, 3, 0, 2, 0, 2};

BlitSurface::CopyFrame BlitSurface::BeginCopy(int x, int y, Surface* source, const RECT* rect,
                                              Surface* mask, int maskX, int maskY, bool withMask) {
  CopyFrame f;
  if (!source || (withMask && !mask)) {
    f.result = 3;
    return f;
  }
  // A surface of the other format would be read with the wrong pixel size, past its end.
  if (source->FormatType() != FormatType() || (withMask && mask->FormatType() != FormatType())) {
    f.result = 27;
    return f;
  }
  const RECT r = SourceRect(*source, rect);
  const BlitClip c = withMask
                         ? ClipBlitMask(Width(), Height(), x, y, *source, r, *mask, maskX, maskY)
                         : ClipBlit(Width(), Height(), x, y, *source, r);
  // Both geometry checks run before any pixels are taken, so these returns have nothing to
  // release.
  if (c.Inverted()) {
    f.result = 29;
    return f;
  }
  if (c.Empty()) return f;
  if (!PixelsReady()) {
    f.result = LastError();
    return f;
  }
  // The source may be this very surface, as in a scroll. It is then taken twice here and unlocked
  // twice in EndCopy, so takes and releases must stay paired.
  if (!source->PixelsReady()) {
    Unlock();
    f.result = source->LastError();
    return f;
  }
  if (withMask && !mask->PixelsReady()) {
    source->Unlock();
    Unlock();
    f.result = mask->LastError();
    return f;
  }
  // Cleared only once every surface has been taken, because EndCopy relies on this flag to decide
  // whether there is anything to unlock.
  f.empty = false;
  f.x = static_cast<int>(c.x);
  f.y = static_cast<int>(c.y);
  f.left = static_cast<int>(c.left);
  f.top = static_cast<int>(c.top);
  f.maskX = static_cast<int>(c.maskX);
  f.maskY = static_cast<int>(c.maskY);
  f.width = static_cast<int>(c.Width());
  f.height = static_cast<int>(c.Height());
  f.source = source;
  f.mask = withMask ? mask : nullptr;
  // Marked once for the whole rectangle, since the row loops fetch their rows through RowUnmarked.
  MarkDrawn(RECT{f.x, f.y, f.x + f.width, f.y + f.height});
  return f;
}

void BlitSurface::EndCopy(const CopyFrame& frame) {
  if (frame.empty) return;
  if (frame.mask) frame.mask->Unlock();
  frame.source->Unlock();
  Unlock();
}

bool BlitSurface::ClearsBlankSurface(const RECT* rect) const {
  if (!StillBlank() || !HasPixels()) return false;
  return !rect ||
         (rect->left <= 0 && rect->top <= 0 && rect->right >= Width() && rect->bottom >= Height());
}

// After a zero result the caller must call Unlock, even when the clipped area is empty; after a
// nonzero result it must not.
BlitSurface::AreaFrame BlitSurface::BeginArea(const RECT* rect) {
  AreaFrame f;
  if (!PixelsReady()) {
    f.result = LastError();
    return f;
  }
  f.area = ClipRect(*this, rect);
  MarkDrawn(f.area);
  return f;
}

// The range excludes `last`: 0 to 16 draws all sixteen patterns, and equal bounds draw nothing and
// return 0.
int BlitSurface::BltPatternRange(int x, int y, Surface* source, const RECT* rect, int first,
                                 int last) {
  if (last < first) return 2;
  for (int pattern = first; pattern < last; ++pattern) BltPattern(x, y, source, rect, pattern);
  return 0;
}

// The multiplication repeats the low byte in all three channels, so 128 becomes 0x808080. Higher
// bits are dropped, which makes 256 act as 0.
int BlitSurface::BltAlpha(int x, int y, Surface* source, const RECT* rect, int level) {
  return BltAlphaColor(x, y, source, rect, static_cast<COLORREF>(level & 255) * 0x010101u);
}

int BlitSurface::BltHalf(int x, int y, Surface* source, const RECT* rect) {
  return BltAlphaColor(x, y, source, rect, 0x7F7F7F);
}

}  // namespace kestra
