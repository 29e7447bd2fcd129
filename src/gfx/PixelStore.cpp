// Heap and device-context pixel blocks of surfaces.
#include "gfx/PixelStore.h"

#include <cstdint>
#include <cstdlib>

#include "gfx/PixelType.h"

namespace kestra {

namespace {
constexpr std::align_val_t kBlockAlignment{64};

// Size in bytes, or -1 when the request is not a valid block.
std::int64_t BlockBytes(int pixelType, int width, int height) {
  const int bpp = BytesPerPixel(pixelType);
  if (bpp == 0 || width < 0 || height < 0) return -1;
  const std::int64_t bytes = static_cast<std::int64_t>(width) * height * bpp;
  return bytes > kMaxPixelBytes ? -1 : bytes;
}
}  // namespace

bool PixelBlock::Allocate(std::size_t bytes) {
  Free();
  // At least one byte, so an empty picture still has a block and reads as "has pixels".
  const std::size_t alignment = static_cast<std::size_t>(kBlockAlignment);
  raw = std::calloc(1, (bytes ? bytes : 1) + alignment);
  if (!raw) return false;
  const auto address = reinterpret_cast<std::uintptr_t>(raw);
  data = reinterpret_cast<std::uint8_t*>((address + alignment) & ~(alignment - 1));
  return true;
}

void PixelBlock::Free() {
  std::free(raw);
  raw = nullptr;
  data = nullptr;
}

int MemoryStore::Allocate(int pixelType, int width, int height) {
  block.Free();
  const std::int64_t bytes = BlockBytes(pixelType, width, height);
  if (bytes < 0) return 4;
  return block.Allocate(static_cast<std::size_t>(bytes)) ? 0 : 4;
}

int DibStore::Allocate(int pixelType, int width, int height, int visibleWidth) {
  Release();
  if (pixelType < 1 || pixelType > 6) return 4;
  const std::int64_t bytes = BlockBytes(pixelType, width, height);
  if (bytes < 0 || !block.Allocate(static_cast<std::size_t>(bytes))) return 24;
  context = DeviceContext{};
  context.bits = block.Data();
  context.width = visibleWidth;
  context.stride = width;
  context.height = height;
  context.pixelType = pixelType;
  context.bytesPerPixel = BytesPerPixel(pixelType);
  return 0;
}

void DibStore::Release() {
  block.Free();
  context = DeviceContext{};
}

}  // namespace kestra
