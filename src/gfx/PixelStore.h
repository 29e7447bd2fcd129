// The two places a surface's pixels live: a plain heap block, or a block that lends a device
// context.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/DeviceContext.h"

namespace kestra {

// Blocks are 64-byte aligned so the vector paths can use aligned rows when the stride allows.
// They start out zeroed (black): the system hands large ones out as fresh pages, which take no
// memory until something is drawn on them.
class PixelBlock {
 public:
  PixelBlock() = default;
  ~PixelBlock() { Free(); }
  PixelBlock(const PixelBlock&) = delete;
  PixelBlock& operator=(const PixelBlock&) = delete;

  // False when out of memory; any previous block is freed first.
  bool Allocate(std::size_t bytes);
  void Free();
  std::uint8_t* Data() const { return data; }

 private:
  void* raw = nullptr;  // what the allocator gave, before alignment
  std::uint8_t* data = nullptr;
};

// Largest block a surface may ask for: ByteSize is an int, and a picture header claiming more is
// damaged, not a picture the engine can show.
constexpr std::int64_t kMaxPixelBytes = 0x7FFFFFFF;

class MemoryStore {
 public:
  // 4 for a bad pixel type, a negative size, a size beyond kMaxPixelBytes, or out of memory.
  int Allocate(int pixelType, int width, int height);
  void Release() { block.Free(); }
  std::uint8_t* PixelPointer() const { return block.Data(); }

 private:
  PixelBlock block;
};

// The stand-in for a DIB section in a memory device context: a top-down pixel block whose
// DeviceContext the text service draws into and the screen output presents from.
class DibStore {
 public:
  // width is the rounded stride. 4 for a bad pixel type, 24 when the block cannot be made.
  int Allocate(int pixelType, int width, int height, int visibleWidth);
  void Release();
  std::uint8_t* PixelPointer() const { return block.Data(); }
  DeviceContext* Context() { return block.Data() ? &context : nullptr; }

 private:
  PixelBlock block;
  DeviceContext context;
};

}  // namespace kestra
