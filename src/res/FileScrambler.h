// Codec of the engine's own data files (compiled scenario and define file, saves, system data).
#pragma once

#include <cstdint>

#include "res/DataBuffer.h"
#include "res/FileResult.h"

namespace kestra {

// Layout of a scrambled file: the tag 00 00 00 01, a 16-byte key drawn fresh for every write, then
// the payload XORed with a running key that is stirred after every 16 bytes by a byte of the plain
// text. It keeps casual readers from editing the files; it is not a check of any kind, and a file
// that fails to unscramble is simply treated as absent by its owner. No state between calls.
class FileScrambler {
 public:
  static constexpr std::uint32_t kTag = 0x01000000;
  static constexpr std::uint32_t kKeySize = 16;
  static constexpr std::uint32_t kHeaderSize = 4 + kKeySize;

  static std::uint32_t ScrambledSize(std::uint32_t n) { return n + kHeaderSize; }
  // 0 for anything shorter than a header.
  static std::uint32_t PlainSize(std::uint32_t m) { return m < kHeaderSize ? 0 : m - kHeaderSize; }

  // 3 for a missing pointer (with a nonzero n), 11 when capacity < n + 20, 4 when the system
  // cannot supply a random key; otherwise writes the whole layout and returns 0.
  FileResult Scramble(const void* source, std::uint32_t n, void* target, std::uint32_t capacity);
  // 3 for a missing pointer, 10 when the source is shorter than a header or its tag is wrong,
  // 11 when capacity < size - 20; otherwise writes the payload and returns 0. Nothing is written
  // on a failure.
  FileResult Unscramble(const void* source, std::uint32_t size, void* target,
                        std::uint32_t capacity);
  // The same over whole buffers: the target is allocated to the result's size and its cursor put
  // at the end, ready for SaveTo(path, 0).
  FileResult ScrambleBuffer(const DataBuffer* from, DataBuffer* to);
  FileResult UnscrambleBuffer(const DataBuffer* from, DataBuffer* to);

  // The codec with a given key, for tests of the stirring rules; Scramble draws the key itself.
  static void Apply(const std::uint8_t key[kKeySize], const std::uint8_t* in, std::uint8_t* out,
                    std::uint32_t n, bool inputIsPlain);
};

}  // namespace kestra
