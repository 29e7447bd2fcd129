// Filling the RGB555 lookup tables from their formulas.
#include "gfx/Rgb555Tables.h"

namespace kestra {

namespace {
// Computes every entry with integer division, which drops the fraction; the single result then
// serves the whole process.
Rgb555Tables Build() {
  Rgb555Tables t{};
  for (int a = 0; a < 32; ++a) {
    for (int b = 0; b < 32; ++b) {
      t.add[a][b] = static_cast<std::uint8_t>(a + b > 31 ? 31 : a + b);
      t.sub[a][b] = static_cast<std::uint8_t>(a - b < 0 ? 0 : a - b);
      t.mul[a][b] = static_cast<std::uint8_t>(a * b / 31);
      t.screen[a][b] = static_cast<std::uint8_t>(a + (31 - a) * b / 31);
      for (int w = 0; w < 32; ++w) {
        t.alpha[a][b][w] = static_cast<std::uint8_t>((a * (31 - w) + b * w) / 31);
        // Each division truncates separately: a = 10, b = 20, w = 10 gives 6 * 21 / 31 + 200 / 31
        // = 4 + 6 = 10.
        t.mulAlpha[a][b][w] = static_cast<std::uint8_t>((a * b / 31) * (31 - w) / 31 + w * b / 31);
      }
    }
  }
  return t;
}
}  // namespace

const Rgb555Tables& Rgb555() {
  static const Rgb555Tables tables = Build();
  return tables;
}

}  // namespace kestra
