// The XRGB32 drawing operations and the two XRGB32 blit surface classes.
#pragma once

#include "gfx/BlitSurface.h"

namespace kestra {

class BlitSurface32 : public BlitSurface {
 public:
  explicit BlitSurface32(StoreKind kind) : BlitSurface(kind, kPixelXrgb32) {}

  int FillRect(COLORREF color, const RECT* rect) override;
  int FrameRect(COLORREF color, const RECT* rect) override;
  int AddColor(COLORREF color, const RECT* rect) override;
  int SubtractColor(COLORREF color, const RECT* rect) override;
  int ScreenColor(COLORREF color, const RECT* rect) override;
  int MultiplyColor(COLORREF color, const RECT* rect) override;
  int GreyAverage(const RECT* rect) override;
  int GreyWeighted(const RECT* rect) override;
  int Mosaic(int size, const RECT* rect, int step, int originX, int originY) override;
  int Blur(int radius, Surface* source, const RECT* rect, int step) override;
  int Sepia(const RECT* rect) override;
  int RotateInto(Surface* target, float angle, int ignored) override;
  int Blt(int x, int y, Surface* source, const RECT* rect) override;
  int BltKey(int x, int y, Surface* source, const RECT* rect, COLORREF key) override;
  int BltKeyChecker(int x, int y, Surface* source, const RECT* rect, COLORREF key) override;
  int BltKeyAlpha(int x, int y, Surface* source, const RECT* rect, COLORREF key,
                  COLORREF alpha) override;
  int BltChecker(int x, int y, Surface* source, const RECT* rect) override;
  int BltPattern(int x, int y, Surface* source, const RECT* rect, int pattern) override;
  int BltAdd(int x, int y, Surface* source, const RECT* rect) override;
  int BltSubtract(int x, int y, Surface* source, const RECT* rect) override;
  int BltMultiply(int x, int y, Surface* source, const RECT* rect) override;
  int BltAlphaColor(int x, int y, Surface* source, const RECT* rect, COLORREF alpha) override;
  int BltMask(int x, int y, Surface* source, const RECT* rect, Surface* mask, int maskX,
              int maskY) override;
  int BltMaskFade(int x, int y, Surface* source, const RECT* rect, Surface* mask, int maskX,
                  int maskY, float opacity) override;
  int BltMaskMultiply(int x, int y, Surface* source, const RECT* rect, Surface* mask, int maskX,
                      int maskY) override;
  int BltMaskMultiplyBlend(int x, int y, Surface* source, const RECT* rect, Surface* mask,
                           int maskX, int maskY) override;
  int BltMaskLevel(int x, int y, Surface* source, const RECT* rect, Surface* mask, int maskX,
                   int maskY, int level) override;
  int BltDodge(int x, int y, Surface* source, const RECT* rect) override;
  int BltDodgeKey(int x, int y, Surface* source, const RECT* rect, COLORREF key) override;
  int DodgeColor(int x, int y, COLORREF color, const RECT* rect) override;
  int BltDodgeMask(int x, int y, Surface* source, const RECT* rect, Surface* mask, int maskX,
                   int maskY) override;
  int BltOverlayMask(int x, int y, Surface* source, const RECT* rect, Surface* mask, int maskX,
                     int maskY) override;

 private:
  // A copy whose rows go through one source kernel (add, subtract, multiply).
  int SourceRows(int x, int y, Surface* source, const RECT* rect,
                 void (*kernel)(std::uint32_t*, const std::uint32_t*, int));
};

class MemoryBlitSurface32 : public BlitSurface32 {
 public:
  MemoryBlitSurface32() : BlitSurface32(StoreKind::Memory) {}
};
class DibBlitSurface32 : public BlitSurface32 {
 public:
  DibBlitSurface32() : BlitSurface32(StoreKind::Dib) {}
};

}  // namespace kestra
