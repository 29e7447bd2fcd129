// Surface creation, destruction and pixel access for both stores.
#include "gfx/Surface.h"

#include <algorithm>

namespace kestra {

// Gives a surface its pixels in a memory or a Dib store, chosen for good at construction, and
// tracks which area may have changed. Create needs a registered surface and fills in the
// description only after the allocation succeeds. Access that allows writing marks the whole
// surface, while MarkDrawn adds a single area; TakeDrawnArea hands over the collected box and
// starts again.
Surface::Surface(StoreKind kind, int formatType) : kind(kind), formatType(formatType) {}

Surface::~Surface() {
  memoryStore.Release();
  dibStore.Release();
}

int Surface::Create(int newWidth, int newHeight) {
  if (ownerId == -1) return 20;
  if (kind == StoreKind::Memory) {
    const int code = memoryStore.Allocate(formatType, newWidth, newHeight);
    if (code != 0) {
      Destroy();
      return code;
    }
    stride = newWidth;
    storeFlags = kStoreMemory;
  } else {
    if (newWidth < 0 || newHeight < 0 || newWidth > 0x7FFFFFF0) {
      Destroy();
      return 4;
    }
    // Dib rows are rounded up to a multiple of 8 pixels, so width 801 gets stride 808. The limit
    // above keeps the + 7 from overflowing.
    const int rounded = (newWidth + 7) & ~7;
    // The window's context is always there to copy from here; no GetDC failure (21) can occur.
    const int code = dibStore.Allocate(formatType, rounded, newHeight, newWidth);
    if (code != 0) {
      Destroy();
      return code;
    }
    stride = rounded;
    storeFlags = kStoreDib;
  }
  width = newWidth;
  height = newHeight;
  pixelType = formatType;
  lastError = 0;
  // MarkAllDrawn clears blank, so blank has to be set after it.
  MarkAllDrawn();
  blank = true;
  return 0;
}

int Surface::Destroy() {
  memoryStore.Release();
  dibStore.Release();
  pixelType = 0;
  storeFlags = 0;
  width = 0;
  stride = 0;
  height = 0;
  lastError = 0;
  drawn = RECT{0, 0, 0, 0};
  blank = false;
  return 0;
}

std::uint8_t* Surface::PixelPointer() const {
  return kind == StoreKind::Memory ? memoryStore.PixelPointer() : dibStore.PixelPointer();
}

bool Surface::HasPixels() const { return PixelPointer() != nullptr; }

void* Surface::Pixels() {
  std::uint8_t* p = PixelPointer();
  if (!p) {
    lastError = 26;
    return nullptr;
  }
  MarkAllDrawn();
  return p;
}

bool Surface::PixelsReady() {
  if (PixelPointer()) return true;
  lastError = 26;
  return false;
}

DeviceContext* Surface::GetDC() {
  DeviceContext* dc = kind == StoreKind::Dib ? dibStore.Context() : nullptr;
  if (dc) MarkAllDrawn();
  return dc;
}

void Surface::MarkDrawn(const RECT& area) {
  // On an 800 x 600 surface, {-10, 590, 20, 640} becomes {0, 590, 20, 600}; an area wholly outside
  // changes nothing, not even blank.
  const RECT a{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, width),
               std::min(area.bottom, height)};
  if (a.right <= a.left || a.bottom <= a.top) return;
  blank = false;
  if (drawn.right <= drawn.left || drawn.bottom <= drawn.top) {
    drawn = a;
    return;
  }
  // One box covers both areas, so it can include pixels between them that nobody drew.
  drawn = RECT{std::min(drawn.left, a.left), std::min(drawn.top, a.top),
               std::max(drawn.right, a.right), std::max(drawn.bottom, a.bottom)};
}

RECT Surface::TakeDrawnArea() {
  const RECT r = drawn;
  drawn = RECT{0, 0, 0, 0};
  return r;
}

int Surface::ByteSize() const { return stride * height * BytesPerPixel(formatType); }

int Surface::ColorBits() const { return IsRgb555Type(formatType) ? 15 : 24; }

}  // namespace kestra
