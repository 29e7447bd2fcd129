// Named byte ranges of the fixed-size persistent blocks, and checks that a table of them is sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kestra {

// One field of a flat persistent block. Arrays give the size of one element as `stride`
// (4 for int32 tables, 161 for string flags, ...); plain fields have stride == size.
struct LayoutField {
  const char* name;
  std::uint32_t offset;
  std::uint32_t size;
  std::uint32_t stride;

  constexpr std::uint32_t Count() const { return stride ? size / stride : 0; }
  constexpr std::uint32_t End() const { return offset + size; }
};

// True when the fields, in table order, cover [0, total) exactly once with no gap or overlap.
// The persistent blocks are stored byte for byte, so a hole or overlap in a table is a format bug.
constexpr bool TilesExactly(std::span<const LayoutField> fields, std::uint32_t total) {
  std::uint32_t next = 0;
  for (const LayoutField& f : fields) {
    if (f.offset != next || f.size == 0 || f.stride == 0 || f.size % f.stride != 0) return false;
    next = f.End();
  }
  return next == total;
}

}  // namespace kestra
