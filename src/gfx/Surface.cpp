// Surface creation, destruction and pixel access for both stores.
#include "gfx/Surface.h"

namespace kestra {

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
  return 0;
}

std::uint8_t* Surface::PixelPointer() const {
  return kind == StoreKind::Memory ? memoryStore.PixelPointer() : dibStore.PixelPointer();
}

bool Surface::HasPixels() const { return PixelPointer() != nullptr; }

void* Surface::Pixels() {
  std::uint8_t* p = PixelPointer();
  if (!p) lastError = 26;
  return p;
}

DeviceContext* Surface::GetDC() { return kind == StoreKind::Dib ? dibStore.Context() : nullptr; }

int Surface::ByteSize() const { return stride * height * BytesPerPixel(formatType); }

int Surface::ColorBits() const { return IsRgb555Type(formatType) ? 15 : 24; }

}  // namespace kestra
