// FileScrambler: the header, the running XOR key and its eight stirring rules.
#include "res/FileScrambler.h"

#include <cstring>

#include "platform/FileSystem.h"

namespace kestra {
namespace {

// How the key is stirred after each 16 payload bytes. The low three bits of the stirring byte (the
// plain byte at position 14 of the group just finished) pick a rule; each step of the rule then
// sets key[target] = key[a] + key[b] + constant, plus the stirring byte itself when withByte is
// set, all modulo 256, the steps applied in order.
//
// Every scrambled file ever written depends on this table: writer and reader must stir alike, so it
// must never change once files exist. A new scheme would need a new tag.
struct StirStep {
  std::uint8_t target;
  std::uint8_t a;
  std::uint8_t b;
  std::uint8_t constant;
  bool withByte;
};

constexpr int kStepsPerRule = 4;

constexpr StirStep kStirRules[8][kStepsPerRule] = {
    {{0, 5, 11, 0x3D, true},
     {7, 2, 13, 0x11, false},
     {13, 0, 9, 0xA7, true},
     {4, 15, 6, 0x5B, false}},
    {{1, 8, 14, 0x6C, false},
     {10, 3, 1, 0x27, true},
     {15, 12, 7, 0xD2, false},
     {6, 10, 0, 0x83, true}},
    {{2, 9, 4, 0x19, true},
     {12, 6, 15, 0xB4, true},
     {5, 2, 12, 0x4E, false},
     {9, 1, 5, 0xF1, false}},
    {{3, 14, 10, 0x92, false},
     {8, 11, 3, 0x65, true},
     {14, 4, 8, 0x0B, true},
     {0, 13, 2, 0xC8, false}},
    {{11, 7, 0, 0x2F, true},
     {4, 12, 11, 0x7A, false},
     {1, 5, 15, 0xE3, true},
     {13, 3, 6, 0x36, false}},
    {{9, 15, 2, 0x58, false},
     {6, 9, 13, 0x9D, true},
     {3, 0, 7, 0x14, false},
     {15, 8, 4, 0xBF, true}},
    {{5, 1, 10, 0xC2, true},
     {14, 5, 9, 0x47, false},
     {7, 14, 3, 0x8E, true},
     {2, 11, 1, 0x21, true}},
    {{12, 4, 6, 0x73, false},
     {0, 12, 14, 0xE9, true},
     {10, 7, 5, 0x3A, true},
     {8, 0, 11, 0x96, false}},
};

void Stir(std::uint8_t key[FileScrambler::kKeySize], std::uint8_t stirByte) {
  for (const StirStep& step : kStirRules[stirByte & 7]) {
    unsigned sum = key[step.a] + key[step.b] + step.constant + (step.withByte ? stirByte : 0u);
    key[step.target] = static_cast<std::uint8_t>(sum);
  }
}

void StoreTag(std::uint8_t* p) {
  p[0] = static_cast<std::uint8_t>(FileScrambler::kTag);
  p[1] = static_cast<std::uint8_t>(FileScrambler::kTag >> 8);
  p[2] = static_cast<std::uint8_t>(FileScrambler::kTag >> 16);
  p[3] = static_cast<std::uint8_t>(FileScrambler::kTag >> 24);
}

std::uint32_t LoadTag(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

}  // namespace

void FileScrambler::Apply(const std::uint8_t headerKey[kKeySize], const std::uint8_t* in,
                          std::uint8_t* out, std::uint32_t n, bool inputIsPlain) {
  std::uint8_t key[kKeySize];
  std::memcpy(key, headerKey, kKeySize);
  std::uint32_t i = 0;
  // in and out may be the same block, so the plain byte that stirs is read before it can be
  // overwritten.
  std::uint8_t previousPlain = 0;
  for (std::uint32_t j = 0; j < n; ++j) {
    std::uint8_t inByte = in[j];
    std::uint8_t outByte = static_cast<std::uint8_t>(inByte ^ key[i]);
    out[j] = outByte;
    std::uint8_t plain = inputIsPlain ? inByte : outByte;
    if (++i == kKeySize) {
      Stir(key, previousPlain);
      i = 0;
    }
    previousPlain = plain;
  }
}

FileResult FileScrambler::Scramble(const void* source, std::uint32_t n, void* target,
                                   std::uint32_t capacity) {
  if (!target || (!source && n > 0)) return FileResult::kNullArgument;
  if (n > 0xFFFFFFFFu - kHeaderSize || capacity < n + kHeaderSize)
    return FileResult::kTargetTooSmall;
  std::uint8_t key[kKeySize];
  if (!SecureRandomBytes(key, kKeySize)) return FileResult::kOutOfMemory;
  auto* out = static_cast<std::uint8_t*>(target);
  StoreTag(out);
  std::memcpy(out + 4, key, kKeySize);
  if (n > 0) Apply(key, static_cast<const std::uint8_t*>(source), out + kHeaderSize, n, true);
  return FileResult::kOk;
}

FileResult FileScrambler::Unscramble(const void* source, std::uint32_t size, void* target,
                                     std::uint32_t capacity) {
  if (!source || !target) return FileResult::kNullArgument;
  const auto* in = static_cast<const std::uint8_t*>(source);
  if (size < kHeaderSize || LoadTag(in) != kTag) return FileResult::kBadTag;
  std::uint32_t n = size - kHeaderSize;
  if (capacity < n) return FileResult::kTargetTooSmall;
  if (n > 0) Apply(in + 4, in + kHeaderSize, static_cast<std::uint8_t*>(target), n, false);
  return FileResult::kOk;
}

FileResult FileScrambler::ScrambleBuffer(const DataBuffer* from, DataBuffer* to) {
  if (!from || !to || from == to) return FileResult::kNullArgument;
  std::uint32_t n = from->Capacity();
  if (n > 0xFFFFFFFFu - kHeaderSize) return FileResult::kTargetTooSmall;
  to->Allocate(ScrambledSize(n));
  if (!to->Data()) return FileResult::kOutOfMemory;
  FileResult r = Scramble(from->Data(), n, to->Data(), to->Capacity());
  if (Failed(r)) return r;
  to->SetCursor(to->Capacity());
  return FileResult::kOk;
}

FileResult FileScrambler::UnscrambleBuffer(const DataBuffer* from, DataBuffer* to) {
  if (!from || !to || from == to) return FileResult::kNullArgument;
  if (!from->Data() || from->Capacity() < kHeaderSize || LoadTag(from->Data()) != kTag)
    return FileResult::kBadTag;
  std::uint32_t n = PlainSize(from->Capacity());
  to->Allocate(n);
  if (n > 0 && !to->Data()) return FileResult::kOutOfMemory;
  if (n == 0) return FileResult::kOk;
  FileResult r = Unscramble(from->Data(), from->Capacity(), to->Data(), to->Capacity());
  if (Failed(r)) return r;
  to->SetCursor(to->Capacity());
  return FileResult::kOk;
}

}  // namespace kestra
