// A rectangle of pixels in one of the two pixel formats, with its store and the plain surface
// classes.
#pragma once

#include <cstdint>

#include "gfx/DeviceContext.h"
#include "gfx/PixelStore.h"
#include "gfx/PixelType.h"
#include "platform/WinTypes.h"

namespace kestra {

class SurfaceList;

enum class StoreKind { Memory, Dib };

// storeFlags values.
constexpr std::uint32_t kStoreMemory = 1;
constexpr std::uint32_t kStoreDib = 0x1002;

// Surfaces are made by a SurfaceList (the screen output), which registers them and finally deletes
// them; Create refuses to run on a surface no list registered. Pixels are reached through Pixels()
// and the stride; rows are top-down.
class Surface {
 public:
  Surface(StoreKind kind, int formatType);
  virtual ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // Gives the surface width x height pixels of its format (contents undefined, so all of it
  // counts as drawn).
  // 20 unregistered; 4 bad size or out of memory; 24 when a Dib store cannot be made.
  virtual int Create(int width, int height);
  // Releases the pixels and clears the description; the surface stays registered.
  virtual int Destroy();
  // Pixel (0, 0), or null with lastError = 26. Whoever holds the pointer may write anywhere, so
  // the whole surface counts as drawn.
  virtual void* Pixels();
  virtual int Unlock() { return 0; }
  // The Dib store's context; null for memory surfaces (so text cannot be drawn onto them). Text
  // may land anywhere: the whole surface counts as drawn.
  virtual DeviceContext* GetDC();
  virtual int ReleaseDC() { return 0; }
  virtual int ByteSize() const;
  virtual int ColorBits() const;
  virtual void ClearReservedFlag() { storeFlags &= ~0x01000000u; }

  int Width() const { return width; }
  int Height() const { return height; }
  int Stride() const { return stride; }
  int PixelTypeOf() const { return pixelType; }
  // The pixel type the class draws in (2 or 5), known before Create.
  int FormatType() const { return formatType; }
  std::uint32_t StoreFlags() const { return storeFlags; }
  int LastError() const { return lastError; }
  StoreKind Kind() const { return kind; }
  bool HasPixels() const;
  SurfaceList* Owner() const { return owner; }
  int OwnerId() const { return ownerId; }

  // Row y of a surface that has pixels, typed for its format. A row handed out may be written,
  // so the whole surface counts as drawn.
  template <typename T>
  T* Row(int y) {
    MarkAllDrawn();
    return RowUnmarked<T>(y);
  }
  // Row y for reading only; nothing counts as drawn.
  template <typename T>
  const T* ReadRow(int y) const {
    return reinterpret_cast<const T*>(PixelPointer()) + static_cast<std::ptrdiff_t>(y) * stride;
  }
  // Row y for a writer that has marked what it draws with MarkDrawn first (the drawing
  // operations do, so that the screen output learns exactly which area they changed).
  template <typename T>
  T* RowUnmarked(int y) {
    return reinterpret_cast<T*>(PixelPointer()) + static_cast<std::ptrdiff_t>(y) * stride;
  }
  // True when the surface has pixels; otherwise lastError = 26. Pixels() without the marking.
  bool PixelsReady();
  // The Dib store's context for reading (presenting); nothing counts as drawn.
  const DeviceContext* ReadContext() {
    return kind == StoreKind::Dib ? dibStore.Context() : nullptr;
  }

  // What may have been drawn since the last TakeDrawnArea: the bounding box of every area marked
  // (clipped to the surface). The screen output reads it off the back surface, so that a present
  // compares and sends only what can have changed.
  void MarkDrawn(const RECT& area);
  void MarkAllDrawn() {
    drawn = RECT{0, 0, width, height};
    blank = false;
  }
  RECT TakeDrawnArea();
  // True from Create until anything draws: the pixels are then all 0 (black), as a new block
  // comes, and clearing them to black again has nothing to do.
  bool StillBlank() const { return blank; }

 private:
  friend class SurfaceList;
  std::uint8_t* PixelPointer() const;

  SurfaceList* owner = nullptr;
  int ownerId = -1;
  int pixelType = 0;
  std::uint32_t storeFlags = 0;
  int width = 0;
  int stride = 0;
  int height = 0;
  int lastError = 0;
  RECT drawn{0, 0, 0, 0};
  bool blank = false;
  StoreKind kind;
  int formatType;
  MemoryStore memoryStore;
  DibStore dibStore;
};

// The plain surfaces: storage and description only, no drawing operations.
class MemorySurface16 : public Surface {
 public:
  MemorySurface16() : Surface(StoreKind::Memory, kPixelRgb555) {}
};
class DibSurface16 : public Surface {
 public:
  DibSurface16() : Surface(StoreKind::Dib, kPixelRgb555) {}
};
class MemorySurface32 : public Surface {
 public:
  MemorySurface32() : Surface(StoreKind::Memory, kPixelXrgb32) {}
};
class DibSurface32 : public Surface {
 public:
  DibSurface32() : Surface(StoreKind::Dib, kPixelXrgb32) {}
};

}  // namespace kestra
