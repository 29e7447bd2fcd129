// FileScrambler: layout, fresh keys, round trips, the stirring schedule and refused inputs.
#include "res/FileScrambler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace kestra {
namespace {

// Checks that scrambling turns a payload into a file 20 bytes longer and that unscrambling gives
// the payload back. Payload supplies a repeatable byte pattern, so a failure shows the same bytes
// on each run. The round-trip tests go through Scramble and Unscramble, or through the buffer
// calls built for DataBuffer, while the key schedule is tested through the static Apply with a
// fixed key, since Scramble draws a new key per call. Refused calls are checked for their result
// code and for leaving the target untouched.
std::vector<std::uint8_t> Payload(std::size_t n) {
  std::vector<std::uint8_t> p(n);
  for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(i * 37 + 11);
  return p;
}

TEST(FileScrambler, SizesAreThePayloadPlusTwenty) {
  EXPECT_EQ(FileScrambler::ScrambledSize(0), 20u);
  EXPECT_EQ(FileScrambler::ScrambledSize(16), 36u);
  EXPECT_EQ(FileScrambler::PlainSize(36), 16u);
  EXPECT_EQ(FileScrambler::PlainSize(5), 0u);
}

TEST(FileScrambler, SamePayloadScramblesDifferentlyAndBothRoundTrip) {
  FileScrambler s;
  // The sizes sit on both sides of the 16-byte key groups: 15, 16, 17 and 31, 32, 33. For n = 0
  // the empty vector's data() may be null, and Scramble still has to return kOk.
  for (std::size_t n : {0, 1, 15, 16, 17, 31, 32, 33, 1000}) {
    auto plain = Payload(n);
    // back is one byte longer than the payload, so back[n] keeps its 0xEE unless Unscramble writes
    // too far.
    std::vector<std::uint8_t> a(n + 20), b(n + 20), back(n + 1, 0xEE);
    ASSERT_EQ(s.Scramble(plain.data(), n, a.data(), a.size()), FileResult::kOk);
    ASSERT_EQ(s.Scramble(plain.data(), n, b.data(), b.size()), FileResult::kOk);
    EXPECT_EQ(std::vector<std::uint8_t>(a.begin(), a.begin() + 4),
              (std::vector<std::uint8_t>{0, 0, 0, 1}));
    // With n = 0 there is no payload and the first four bytes are fixed, so the two files can
    // differ only in the 16 key bytes.
    EXPECT_NE(a, b) << n;  // fresh 16-byte keys
    for (auto* file : {&a, &b}) {
      ASSERT_EQ(s.Unscramble(file->data(), file->size(), back.data(), n), FileResult::kOk);
      EXPECT_TRUE(std::equal(plain.begin(), plain.end(), back.begin())) << n;
      EXPECT_EQ(back[n], 0xEE);  // nothing past the payload
    }
  }
}

TEST(FileScrambler, SixteenBytesUseTheHeaderKeyAloneThenByte14Stirs) {
  const std::uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  auto plain = Payload(40);
  std::vector<std::uint8_t> out(40);
  FileScrambler::Apply(key, plain.data(), out.data(), 40, true);
  // The first group is a plain XOR with the key: plain[0] is 11 and key[0] is 1, so out[0] is 10.
  for (int j = 0; j < 16; ++j) EXPECT_EQ(out[j], plain[j] ^ key[j]) << j;
  // Changing plain byte 15 must not change the key for the next group; changing byte 14 must,
  // for every one of the eight rules.
  for (int rule = 0; rule < 8; ++rule) {
    auto p1 = plain;
    // The low three bits of byte 14 choose the rule. plain[14] is 14 * 37 + 11 = 529, stored as
    // 0x11, so rule 5 makes it 0x15.
    p1[14] = static_cast<std::uint8_t>((p1[14] & ~7) | rule);
    auto p2 = p1;
    p2[15] ^= 0x5A;
    std::vector<std::uint8_t> o1(40), o2(40);
    FileScrambler::Apply(key, p1.data(), o1.data(), 40, true);
    FileScrambler::Apply(key, p2.data(), o2.data(), 40, true);
    // XORing output with input leaves the key stream, which makes the two runs comparable although
    // their payloads differ.
    for (int j = 16; j < 40; ++j) EXPECT_EQ(o1[j] ^ p1[j], o2[j] ^ p2[j]) << rule << " " << j;
    bool keyChanged = false;
    // One differing byte in the second group is enough to show that the key was stirred.
    for (int j = 16; j < 32; ++j) keyChanged |= (o1[j] ^ p1[j]) != key[j - 16];
    EXPECT_TRUE(keyChanged) << "rule " << rule << " leaves the key as it was";
  }
}

TEST(FileScrambler, StirringRulesAreFixedForever) {
  // Bytes of a file written with a known key. If this changes, every save and compiled file ever
  // written stops loading.
  const std::uint8_t key[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                                0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  std::vector<std::uint8_t> plain(64);
  for (int i = 0; i < 64; ++i) plain[i] = static_cast<std::uint8_t>(i);
  std::vector<std::uint8_t> out(64);
  FileScrambler::Apply(key, plain.data(), out.data(), 64, true);
  std::uint32_t hash = 2166136261u;  // FNV-1a over the scrambled bytes
  // The XOR has to come before the multiplication, and the product wraps at 32 bits.
  for (std::uint8_t b : out) hash = (hash ^ b) * 16777619u;
  EXPECT_EQ(hash, 0xf6ff4d69u) << std::hex << hash;
}

TEST(FileScrambler, RefusedInputsWriteNothing) {
  FileScrambler s;
  auto plain = Payload(32);
  std::vector<std::uint8_t> file(52);
  ASSERT_EQ(s.Scramble(plain.data(), 32, file.data(), 52), FileResult::kOk);
  // The same 0xEE buffer serves every refused call and is compared once at the end, so a write by
  // any of them fails the test.
  std::vector<std::uint8_t> out(32, 0xEE);
  // One byte short of 32 + 20 = 52. out really holds 32 bytes, so the refusal must come before any
  // write.
  EXPECT_EQ(s.Scramble(plain.data(), 32, out.data(), 51), FileResult::kTargetTooSmall);
  EXPECT_EQ(s.Scramble(nullptr, 32, out.data(), 60), FileResult::kNullArgument);
  EXPECT_EQ(s.Unscramble(file.data(), 52, out.data(), 31), FileResult::kTargetTooSmall);
  // 19 bytes cannot hold the 20 bytes in front of a payload, and this is reported as a bad tag,
  // not as a size error.
  EXPECT_EQ(s.Unscramble(file.data(), 19, out.data(), 32), FileResult::kBadTag);  // truncated
  EXPECT_EQ(s.Unscramble(nullptr, 52, out.data(), 32), FileResult::kNullArgument);
  auto bad = file;
  bad[3] = 2;  // the rest intact
  EXPECT_EQ(s.Unscramble(bad.data(), 52, out.data(), 32), FileResult::kBadTag);
  EXPECT_EQ(out, std::vector<std::uint8_t>(32, 0xEE));
}

TEST(FileScrambler, WholeBuffersRoundTripWithCursorAtTheEnd) {
  FileScrambler s;
  DataBuffer plain, scrambled, back;
  plain.Allocate(40);
  for (int i = 0; i < 10; ++i) plain.Put32(i * 1000);
  ASSERT_EQ(s.ScrambleBuffer(&plain, &scrambled), FileResult::kOk);
  EXPECT_EQ(scrambled.Capacity(), 60u);
  EXPECT_EQ(scrambled.Cursor(), 60u);
  // scrambled is passed with its cursor still at 60. No rewind is needed before unscrambling.
  ASSERT_EQ(s.UnscrambleBuffer(&scrambled, &back), FileResult::kOk);
  EXPECT_EQ(back.Capacity(), 40u);
  EXPECT_EQ(back.Cursor(), 40u);
  EXPECT_EQ(std::memcmp(back.Data(), plain.Data(), 40), 0);
  EXPECT_EQ(s.ScrambleBuffer(nullptr, &back), FileResult::kNullArgument);
  // A buffer that was never allocated counts as a file too short for its tag, unlike a null
  // pointer, which is a null argument.
  DataBuffer empty;
  EXPECT_EQ(s.UnscrambleBuffer(&empty, &back), FileResult::kBadTag);
}

}  // namespace
}  // namespace kestra
