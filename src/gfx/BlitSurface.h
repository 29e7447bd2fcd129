// Surfaces with drawing operations: fills, colour adjustments and copies from other surfaces.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/RectClip.h"
#include "gfx/Surface.h"

namespace kestra {

// Drawing operations in the engine's order. The operation is always called on the destination;
// a null rect means the whole surface (of this surface for fills, of the source for copies).
// Results: 0; 26 (or another lastError) when a surface has no pixels; 2 for a bad size, step or
// pattern; 3 for a missing source or target; 27 for a source or mask of the other pixel format;
// 28 from FrameRect of an area with no rows; 29 when a clipped copy has negative width and height.
class BlitSurface : public Surface {
 public:
  using Surface::Surface;

  // The context present copies from: the Dib store's, or null for memory surfaces. Presenting
  // only reads it, so nothing counts as drawn.
  virtual const DeviceContext* PresentDC() { return ReadContext(); }
  virtual void ReservedOperation() {}

  virtual int FillRect(COLORREF color, const RECT* rect) = 0;
  virtual int FrameRect(COLORREF color, const RECT* rect) = 0;
  virtual int AddColor(COLORREF color, const RECT* rect) = 0;
  virtual int SubtractColor(COLORREF color, const RECT* rect) = 0;
  virtual int ScreenColor(COLORREF color, const RECT* rect) = 0;
  virtual int MultiplyColor(COLORREF color, const RECT* rect) = 0;
  virtual int GreyAverage(const RECT* rect) = 0;
  virtual int GreyWeighted(const RECT* rect) = 0;
  virtual int Mosaic(int size, const RECT* rect, int step, int originX, int originY) = 0;
  virtual int Blur(int radius, Surface* source, const RECT* rect, int step) = 0;
  virtual int Sepia(const RECT* rect) = 0;
  virtual int RotateInto(Surface* target, float angle, int ignored) = 0;
  virtual int Blt(int x, int y, Surface* source, const RECT* rect) = 0;
  virtual int BltKey(int x, int y, Surface* source, const RECT* rect, COLORREF key) = 0;
  virtual int BltKeyChecker(int x, int y, Surface* source, const RECT* rect, COLORREF key) = 0;
  virtual int BltKeyAlpha(int x, int y, Surface* source, const RECT* rect, COLORREF key,
                          COLORREF alpha) = 0;
  virtual int BltChecker(int x, int y, Surface* source, const RECT* rect) = 0;
  virtual int BltPatternRange(int x, int y, Surface* source, const RECT* rect, int first, int last);
  virtual int BltPattern(int x, int y, Surface* source, const RECT* rect, int pattern) = 0;
  virtual int BltAdd(int x, int y, Surface* source, const RECT* rect) = 0;
  virtual int BltSubtract(int x, int y, Surface* source, const RECT* rect) = 0;
  virtual int BltMultiply(int x, int y, Surface* source, const RECT* rect) = 0;
  virtual int BltAlpha(int x, int y, Surface* source, const RECT* rect, int level);
  virtual int BltAlphaColor(int x, int y, Surface* source, const RECT* rect, COLORREF alpha) = 0;
  virtual int BltHalf(int x, int y, Surface* source, const RECT* rect);
  virtual int BltMask(int x, int y, Surface* source, const RECT* rect, Surface* mask, int maskX,
                      int maskY) = 0;
  virtual int BltMaskFade(int x, int y, Surface* source, const RECT* rect, Surface* mask, int maskX,
                          int maskY, float opacity) = 0;
  virtual int BltMaskMultiply(int x, int y, Surface* source, const RECT* rect, Surface* mask,
                              int maskX, int maskY) = 0;
  virtual int BltMaskMultiplyBlend(int x, int y, Surface* source, const RECT* rect, Surface* mask,
                                   int maskX, int maskY) = 0;
  virtual int BltMaskLevel(int x, int y, Surface* source, const RECT* rect, Surface* mask,
                           int maskX, int maskY, int level) = 0;
  virtual int BltDodge(int x, int y, Surface* source, const RECT* rect) = 0;
  virtual int BltDodgeKey(int x, int y, Surface* source, const RECT* rect, COLORREF key) = 0;
  virtual int DodgeColor(int x, int y, COLORREF color, const RECT* rect) = 0;
  virtual int BltDodgeMask(int x, int y, Surface* source, const RECT* rect, Surface* mask,
                           int maskX, int maskY) = 0;
  virtual int BltOverlayMask(int x, int y, Surface* source, const RECT* rect, Surface* mask,
                             int maskX, int maskY) = 0;

 protected:
  // A copy ready to run: the clipped geometry with the pixels of every surface taken and the
  // destination area marked drawn. When `result` is nonzero or `empty` is set there is nothing
  // to draw (and nothing to release).
  struct CopyFrame {
    int result = 0;
    bool empty = true;
    int x = 0, y = 0;          // destination of the first pixel
    int left = 0, top = 0;     // source of the first pixel
    int maskX = 0, maskY = 0;  // mask of the first pixel
    int width = 0, height = 0;
    Surface* source = nullptr;
    Surface* mask = nullptr;
  };
  // Clips and takes Pixels of this, the source and (when given) the mask. Releases what it took
  // when a later surface fails. withMask decides between the two clippers.
  CopyFrame BeginCopy(int x, int y, Surface* source, const RECT* rect, Surface* mask, int maskX,
                      int maskY, bool withMask);
  void EndCopy(const CopyFrame& frame);

  // Common frame of the operations on this surface alone: the clipped area with Pixels taken
  // and marked drawn.
  struct AreaFrame {
    int result = 0;
    RECT area{};
    bool Empty() const { return area.right <= area.left || area.bottom <= area.top; }
  };
  AreaFrame BeginArea(const RECT* rect);
  // True when filling `rect` with black would change nothing: the surface is still as Create
  // left it and the rectangle covers all of it (so a spare picture cleared to black costs no
  // memory until it is drawn on).
  bool ClearsBlankSurface(const RECT* rect) const;

  // fn(destinationRow, sourceRow, maskRow, width, rowIndex) over the rows of a clipped copy.
  template <typename Pixel, typename Fn>
  int CopyRows(int x, int y, Surface* source, const RECT* rect, Surface* mask, int maskX, int maskY,
               bool withMask, Fn fn);
  // fn(row, left, right) over the rows of the clipped area of this surface.
  template <typename Pixel, typename Fn>
  int AreaRows(const RECT* rect, Fn fn);

  // The operations whose frame is the same in both formats, around the format's pixel value or
  // area routine.
  template <typename Pixel>
  int FrameRectOf(Pixel colour, const RECT* rect);
  template <typename Pixel>
  int BltOf(int x, int y, Surface* source, const RECT* rect);
  // blurArea(dst, dstStride, src, srcStride, area, radius, step) as the AreaFilters routines.
  template <typename Pixel, typename BlurFn>
  int BlurOf(int radius, Surface* source, const RECT* rect, int step, BlurFn blurArea);
  template <typename Pixel, typename RotateFn>
  int RotateOf(Surface* target, float angle, RotateFn rotate);
};

template <typename Pixel, typename Fn>
int BlitSurface::CopyRows(int x, int y, Surface* source, const RECT* rect, Surface* mask, int maskX,
                          int maskY, bool withMask, Fn fn) {
  const CopyFrame f = BeginCopy(x, y, source, rect, mask, maskX, maskY, withMask);
  if (f.result != 0 || f.empty) return f.result;
  for (int k = 0; k < f.height; ++k) {
    Pixel* d = RowUnmarked<Pixel>(f.y + k) + f.x;
    const Pixel* s = f.source->ReadRow<Pixel>(f.top + k) + f.left;
    const Pixel* m = f.mask ? f.mask->ReadRow<Pixel>(f.maskY + k) + f.maskX : nullptr;
    fn(d, s, m, f.width, k);
  }
  EndCopy(f);
  return 0;
}

template <typename Pixel, typename Fn>
int BlitSurface::AreaRows(const RECT* rect, Fn fn) {
  const AreaFrame f = BeginArea(rect);
  if (f.result != 0) return f.result;
  if (!f.Empty()) {
    for (int y = f.area.top; y < f.area.bottom; ++y) {
      fn(RowUnmarked<Pixel>(y), f.area.left, f.area.right);
    }
  }
  Unlock();
  return 0;
}

template <typename Pixel>
int BlitSurface::FrameRectOf(Pixel colour, const RECT* rect) {
  if (!PixelsReady()) return LastError();
  const RECT a = ClipRect(*this, rect);
  if (a.bottom <= a.top) {
    Unlock();
    return 28;
  }
  // An area without columns has no outline to draw; writing its "right - 1" column would land
  // outside it.
  if (a.right > a.left) {
    MarkDrawn(a);
    for (int y = a.top; y < a.bottom; ++y) {
      RowUnmarked<Pixel>(y)[a.left] = colour;
      RowUnmarked<Pixel>(y)[a.right - 1] = colour;
    }
    std::fill(RowUnmarked<Pixel>(a.top) + a.left, RowUnmarked<Pixel>(a.top) + a.right, colour);
    std::fill(RowUnmarked<Pixel>(a.bottom - 1) + a.left, RowUnmarked<Pixel>(a.bottom - 1) + a.right,
              colour);
  }
  Unlock();
  return 0;
}

template <typename Pixel>
int BlitSurface::BltOf(int x, int y, Surface* source, const RECT* rect) {
  const CopyFrame f = BeginCopy(x, y, source, rect, nullptr, 0, 0, false);
  if (f.result != 0 || f.empty) return f.result;
  // Rows are moved, not copied, and taken bottom-up when a copy within one surface goes down,
  // so an overlapping scroll reads each row before it is overwritten.
  const bool upwards = f.source == this && f.y > f.top;
  for (int i = 0; i < f.height; ++i) {
    const int k = upwards ? f.height - 1 - i : i;
    std::memmove(RowUnmarked<Pixel>(f.y + k) + f.x, f.source->ReadRow<Pixel>(f.top + k) + f.left,
                 static_cast<std::size_t>(f.width) * sizeof(Pixel));
  }
  EndCopy(f);
  return 0;
}

template <typename Pixel, typename BlurFn>
int BlitSurface::BlurOf(int radius, Surface* source, const RECT* rect, int step, BlurFn blurArea) {
  if (radius < 1 || step < 1) return 2;
  if (!source) return 3;
  if (source->FormatType() != FormatType()) return 27;
  radius = step * (radius / step);
  if (!PixelsReady()) return LastError();
  if (!source->PixelsReady()) {
    Unlock();
    return source->LastError();
  }
  RECT a = ClipRect(*this, rect);
  a.right = std::min(a.right, source->Width());
  a.bottom = std::min(a.bottom, source->Height());
  if (a.right > a.left && a.bottom > a.top) {
    MarkDrawn(a);
    if (source == this) {
      // Blurring in place would read pixels already blurred; work from a copy of the area.
      const int w = a.right - a.left;
      const int h = a.bottom - a.top;
      std::vector<Pixel> copy(static_cast<std::size_t>(w) * h);
      for (int y = 0; y < h; ++y) {
        std::memcpy(copy.data() + static_cast<std::size_t>(y) * w,
                    ReadRow<Pixel>(a.top + y) + a.left, w * sizeof(Pixel));
      }
      std::vector<Pixel> out(copy.size());
      blurArea(out.data(), w, copy.data(), w, RECT{0, 0, w, h}, radius, step);
      for (int y = 0; y < h; ++y) {
        std::memcpy(RowUnmarked<Pixel>(a.top + y) + a.left,
                    out.data() + static_cast<std::size_t>(y) * w, w * sizeof(Pixel));
      }
    } else {
      blurArea(RowUnmarked<Pixel>(0), Stride(), source->ReadRow<Pixel>(0), source->Stride(), a,
               radius, step);
    }
  }
  source->Unlock();
  Unlock();
  return 0;
}

template <typename Pixel, typename RotateFn>
int BlitSurface::RotateOf(Surface* target, float angle, RotateFn rotate) {
  // A rotation needs a second picture to read from.
  if (!target || target == this) return 3;
  if (target->FormatType() != FormatType()) return 27;
  if (!PixelsReady()) return LastError();
  if (!target->PixelsReady()) {
    Unlock();
    return target->LastError();
  }
  // The target's own stride and size bound its rows: a target of another width or a Dib target
  // with padded rows still gets every pixel in its place and nothing outside it.
  target->MarkAllDrawn();
  rotate(ReadRow<Pixel>(0), Stride(), Width(), Height(), target->RowUnmarked<Pixel>(0),
         target->Stride(), target->Width(), target->Height(), angle);
  target->Unlock();
  Unlock();
  return 0;
}

// 4x4 ordered patterns: pattern i copies rows k = kPatternRow[i] (mod 4) and columns
// j = kPatternColumn[i] (mod 4); the sixteen together cover every pixel once.
extern const int kPatternRow[16];
extern const int kPatternColumn[16];

}  // namespace kestra
