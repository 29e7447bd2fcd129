// The RGB555 drawing operations and the two RGB555 blit surface classes.
#pragma once

#include "gfx/BlitSurface.h"

namespace kestra {

class BlitSurface16 : public BlitSurface {
 public:
  // Builds the RGB555 tables on the first construction.
  explicit BlitSurface16(StoreKind kind);

#include "gfx/BlitSurfaceOperations.inc"
};

class MemoryBlitSurface16 : public BlitSurface16 {
 public:
  MemoryBlitSurface16() : BlitSurface16(StoreKind::Memory) {}
};
class DibBlitSurface16 : public BlitSurface16 {
 public:
  DibBlitSurface16() : BlitSurface16(StoreKind::Dib) {}
};

}  // namespace kestra
