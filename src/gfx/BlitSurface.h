// Surfaces with drawing operations: fills, colour adjustments and copies from other surfaces.
#pragma once

#include <cstdint>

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

  // The context present copies from: the Dib store's, or null for memory surfaces.
  virtual DeviceContext* PresentDC() { return GetDC(); }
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
  // A copy ready to run: the clipped geometry with the pixels of every surface taken. When
  // `result` is nonzero or `empty` is set there is nothing to draw (and nothing to release).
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

  // Common frame of the operations on this surface alone: the clipped area with Pixels taken.
  struct AreaFrame {
    int result = 0;
    RECT area{};
    bool Empty() const { return area.right <= area.left || area.bottom <= area.top; }
  };
  AreaFrame BeginArea(const RECT* rect);
};

// 4x4 ordered patterns: pattern i copies rows k = kPatternRow[i] (mod 4) and columns
// j = kPatternColumn[i] (mod 4); the sixteen together cover every pixel once.
extern const int kPatternRow[16];
extern const int kPatternColumn[16];

}  // namespace kestra
