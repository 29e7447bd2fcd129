// Fuzzes the scrambler: Unscramble of any bytes, and scramble-then-unscramble as a round trip.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "res/FileScrambler.h"

using namespace kestra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  auto n = static_cast<std::uint32_t>(size);
  FileScrambler codec;

  // Any bytes as a scrambled file, into a target that is exactly big enough and one too small.
  std::uint32_t plain = FileScrambler::PlainSize(n);
  std::vector<std::uint8_t> out(plain + 1, 0xA5);
  FileResult r = codec.Unscramble(data, n, out.data(), plain);
  if (Ok(r) && (n < FileScrambler::kHeaderSize || data[3] != 1 || data[0] || data[1] || data[2]))
    std::abort();
  if (out[plain] != 0xA5) std::abort();  // never past the target
  if (plain > 0 && Ok(r)) {
    std::vector<std::uint8_t> small(plain - 1 + 1, 0x5A);
    if (codec.Unscramble(data, n, small.data(), plain - 1) != FileResult::kTargetTooSmall)
      std::abort();
  }

  DataBuffer from, to;
  from.LoadFromMemory(data, n);
  FileResult rb = codec.UnscrambleBuffer(&from, &to);
  if (Ok(rb) != Ok(r)) std::abort();
  if (Ok(rb) && plain > 0 && std::memcmp(to.Data(), out.data(), plain) != 0) std::abort();

  // The bytes as a payload: they must come back unchanged.
  std::vector<std::uint8_t> scrambled(n + FileScrambler::kHeaderSize);
  if (Failed(
          codec.Scramble(data, n, scrambled.data(), static_cast<std::uint32_t>(scrambled.size()))))
    std::abort();
  std::vector<std::uint8_t> back(n + 1);
  if (Failed(codec.Unscramble(scrambled.data(), static_cast<std::uint32_t>(scrambled.size()),
                              back.data(), n)))
    std::abort();
  if (n && std::memcmp(back.data(), data, n) != 0) std::abort();
  return 0;
}
