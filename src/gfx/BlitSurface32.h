// The XRGB32 drawing operations and the two XRGB32 blit surface classes.
#pragma once

#include "gfx/BlitSurface.h"

namespace kestra {

class BlitSurface32 : public BlitSurface {
 public:
  explicit BlitSurface32(StoreKind kind) : BlitSurface(kind, kPixelXrgb32) {}

#include "gfx/BlitSurfaceOperations.inc"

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
