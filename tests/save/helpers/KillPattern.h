// The contents the save-loop helper writes for each generation, shared with the test that checks
// them.
#pragma once

#include <cstdint>
#include <cstring>

namespace kestra::test {

// Every byte depends on the generation and its position, so a file mixing two writes, or
// missing a block of one, cannot match any single generation. The first four bytes hold the
// generation itself.
inline void FillGeneration(std::uint8_t* block, std::uint32_t size, std::uint32_t generation) {
  for (std::uint32_t k = 0; k < size; ++k) {
    block[k] = static_cast<std::uint8_t>(generation * 131u + k * 7u + (k >> 11) + (k >> 19));
  }
  std::memcpy(block, &generation, sizeof generation);
}

inline std::uint32_t GenerationOf(const std::uint8_t* block) {
  std::uint32_t generation;
  std::memcpy(&generation, block, sizeof generation);
  return generation;
}

inline bool MatchesGeneration(const std::uint8_t* block, std::uint32_t size,
                              std::uint32_t generation) {
  if (GenerationOf(block) != generation) return false;
  for (std::uint32_t k = sizeof generation; k < size; ++k) {
    if (block[k] != static_cast<std::uint8_t>(generation * 131u + k * 7u + (k >> 11) + (k >> 19))) {
      return false;
    }
  }
  return true;
}

}  // namespace kestra::test
