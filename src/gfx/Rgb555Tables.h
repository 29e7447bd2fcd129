// Lookup tables of the RGB555 arithmetic on 5-bit channels, built once per process.
#pragma once

#include <cstdint>

namespace kestra {

// a = destination, b = source or colour, t = weight; all 0..31.
struct Rgb555Tables {
  std::uint8_t add[32][32];           // min(a + b, 31)
  std::uint8_t sub[32][32];           // max(a - b, 0)
  std::uint8_t mul[32][32];           // a * b / 31
  std::uint8_t screen[32][32];        // a + (31 - a) * b / 31
  std::uint8_t alpha[32][32][32];     // (a * (31 - t) + b * t) / 31
  std::uint8_t mulAlpha[32][32][32];  // (a * b / 31) * (31 - t) / 31 + t * b / 31
};

// Built on first use (the first RGB555 blit surface asks for them in its constructor) and
// read-only afterwards.
const Rgb555Tables& Rgb555();

}  // namespace kestra
