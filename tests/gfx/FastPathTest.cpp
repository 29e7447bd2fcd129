// The vector forms of the drawing operations give exactly the reference loops' pixels.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GfxTestUtil.h"
#include "gfx/PixelKernels.h"

namespace kestra {
namespace {

// Checks that the SSE2 and AVX2 drawing code gives the same result as the reference code, pixel
// for pixel. The first test runs whole surface operations: Operations() wraps them in one
// signature, the reference level makes the expected picture and return code, and each faster level
// then starts from a copy of the same pixels. The other two tests call the row kernel tables
// directly. The kernel level is set by a free function, not per surface, so it must be chosen
// before each run.
struct Op {
  std::string name;
  std::function<int(BlitSurface& d, BlitSurface& s, int x, int y, const RECT* r)> run;
};

// COLORREF keeps red in its lowest byte and these pixels keep blue there. This must stay the same
// colour as the key in Operations(), or the planted pixels would miss the keyed branches.
const std::uint32_t kKey = 0x00123456;  // COLORREF 0x563412 converted

std::vector<Op> Operations() {
  const COLORREF key = RGB(0x12, 0x34, 0x56);
  return {
      {"FillRect", [](auto& d, auto&, int, int, const RECT* r) { return d.FillRect(0x445566, r); }},
      {"AddColor", [](auto& d, auto&, int, int, const RECT* r) { return d.AddColor(0x807F01, r); }},
      {"SubtractColor",
       [](auto& d, auto&, int, int, const RECT* r) { return d.SubtractColor(0x807F01, r); }},
      {"ScreenColor",
       [](auto& d, auto&, int, int, const RECT* r) { return d.ScreenColor(0xC0FF11, r); }},
      {"MultiplyColor",
       [](auto& d, auto&, int, int, const RECT* r) { return d.MultiplyColor(0x88888888, r); }},
      {"MultiplyColorMixed",
       [](auto& d, auto&, int, int, const RECT* r) { return d.MultiplyColor(0x00FF7F01, r); }},
      {"BltKey",
       [key](auto& d, auto& s, int x, int y, const RECT* r) { return d.BltKey(x, y, &s, r, key); }},
      {"BltKeyAlpha", [key](auto& d, auto& s, int x, int y,
                            const RECT* r) { return d.BltKeyAlpha(x, y, &s, r, key, 0x606060); }},
      {"BltAdd",
       [](auto& d, auto& s, int x, int y, const RECT* r) { return d.BltAdd(x, y, &s, r); }},
      {"BltSubtract",
       [](auto& d, auto& s, int x, int y, const RECT* r) { return d.BltSubtract(x, y, &s, r); }},
      {"BltMultiply",
       [](auto& d, auto& s, int x, int y, const RECT* r) { return d.BltMultiply(x, y, &s, r); }},
      {"BltAlpha",
       [](auto& d, auto& s, int x, int y, const RECT* r) { return d.BltAlpha(x, y, &s, r, 77); }},
      {"BltAlphaColor", [](auto& d, auto& s, int x, int y,
                           const RECT* r) { return d.BltAlphaColor(x, y, &s, r, 0x10FF80); }},
      {"BltHalf",
       [](auto& d, auto& s, int x, int y, const RECT* r) { return d.BltHalf(x, y, &s, r); }},
      // The source picture carries its mask in its right half, as character pictures do.
      {"BltMask", [](auto& d, auto& s, int x, int y,
                     const RECT* r) { return d.BltMask(x, y, &s, r, &s, s.Width() / 2, 0); }},
      {"BltMaskFade",
       [](auto& d, auto& s, int x, int y, const RECT* r) {
         return d.BltMaskFade(x, y, &s, r, &s, s.Width() / 3, 1, 173.0f / 255.0f);
       }},
      {"BltMaskFadeFull", [](auto& d, auto& s, int x, int y,
                             const RECT* r) { return d.BltMaskFade(x, y, &s, r, &s, 0, 0, 1.0f); }},
      {"Mosaic",
       [](auto& d, auto&, int x, int y, const RECT* r) { return d.Mosaic(7, r, 1, x, y); }},
      {"MosaicStep",
       [](auto& d, auto&, int x, int y, const RECT* r) { return d.Mosaic(40, r, 2, x, -y); }},
      {"MosaicLarge",
       [](auto& d, auto&, int x, int y, const RECT* r) { return d.Mosaic(23, r, 1, -x, y); }},
      {"Blur", [](auto& d, auto& s, int, int, const RECT* r) { return d.Blur(3, &s, r, 1); }},
      {"BlurWide", [](auto& d, auto& s, int, int, const RECT* r) { return d.Blur(9, &s, r, 1); }},
      {"BlurStep", [](auto& d, auto& s, int, int, const RECT* r) { return d.Blur(7, &s, r, 3); }},
  };
}

class FastPathTest : public ::testing::Test {
 protected:
  // Runs even when an assertion ends a test early, so a level chosen in one test can't leak into
  // the next one in the same process.
  void TearDown() override { SetKernelLevel(BestKernelLevel()); }
};

TEST_F(FastPathTest, EveryLevelMatchesTheReference) {
  std::vector<KernelLevel> levels = {KernelLevel::Sse2};
  if (CpuHasAvx2()) levels.push_back(KernelLevel::Avx2);
  // A fixed seed repeats the same cases on each run. The draws form one sequence across
  // operations, so adding an entry or another rng() call changes the cases of everything after it.
  std::mt19937 rng(1234);
  for (const Op& op : Operations()) {
    for (int round = 0; round < 24; ++round) {
      const int dw = 1 + static_cast<int>(rng() % 67);
      const int dh = 1 + static_cast<int>(rng() % 23);
      const int sw = 1 + static_cast<int>(rng() % 71);
      const int sh = 1 + static_cast<int>(rng() % 29);
      // The cast comes before the subtraction because rng() is unsigned: a draw of 0 gives x =
      // -15, not a huge value. x spans -15 to 24, so blits can cross the target's edges.
      const int x = static_cast<int>(rng() % 40) - 15;
      const int y = static_cast<int>(rng() % 20) - 8;
      RECT r{static_cast<int>(rng() % 10) - 3, static_cast<int>(rng() % 6) - 2, 0, 0};
      // Widths of 0 to 69 and heights of 0 to 29 make rectangles that can be empty or reach
      // outside the surface; left = -3 with a width of 0 is both.
      r.right = r.left + static_cast<int>(rng() % 70);
      r.bottom = r.top + static_cast<int>(rng() % 30);
      const bool whole = rng() % 4 == 0;
      SCOPED_TRACE(op.name + " round " + std::to_string(round));

      ScreenOutput32 out;
      BlitSurface* src = test::MakeSurface(out, sw, sh, static_cast<int>(rng() % 2));
      BlitSurface* start = test::MakeSurface(out, dw, dh);
      test::FillRandom(*src, rng);
      test::FillRandom(*start, rng);
      // Plant key pixels and the extreme channel values the arithmetic turns on.
      for (int i = 0; i < sw * sh / 4; ++i) {
        // Random 32-bit values would almost never equal the key, so up to a quarter of the pixels
        // are overwritten. Positions can repeat, and a source under four pixels gets none: 3 * 1 /
        // 4 is 0.
        const std::uint32_t values[] = {kKey, 0, 0xFFFFFFFF, 0x00FF00FF, 0x80808080};
        src->Row<std::uint32_t>(static_cast<int>(rng() % sh))[rng() % sw] = values[rng() % 5];
      }

      SetKernelLevel(KernelLevel::Reference);
      BlitSurface* expected = test::MakeSurface(out, dw, dh);
      test::CopyPixels(*expected, *start);
      const int expectedCode = op.run(*expected, *src, x, y, whole ? nullptr : &r);
      for (KernelLevel level : levels) {
        SetKernelLevel(level);
        // Kind 1 here against kind 0 for expected, so a match also has to hold across the two
        // kinds of surface.
        BlitSurface* got = test::MakeSurface(out, dw, dh, 1);
        test::CopyPixels(*got, *start);
        // The return code has to agree too, including for rounds whose rectangle is empty. src
        // isn't refilled between levels, so an operation that wrote to its source would upset the
        // runs after it.
        EXPECT_EQ(op.run(*got, *src, x, y, whole ? nullptr : &r), expectedCode);
        EXPECT_TRUE(test::SamePixels(*got, *expected)) << "level " << static_cast<int>(level);
      }
    }
  }
}

// Row kernels directly, for every length around the vector widths and every alignment.
TEST_F(FastPathTest, RowKernelsMatchAtEveryLengthAndOffset) {
  std::vector<const Kernels32*> fast = {&Sse2Kernels32()};
  if (CpuHasAvx2()) fast.push_back(&Avx2Kernels32());
  const Kernels32& ref = ReferenceKernels32();
  std::mt19937 rng(77);
  // Calls reach index 42 at most (offset 3 plus 40 pixels), so each buffer keeps at least 21
  // entries past the end in which a stray write would show.
  std::vector<std::uint32_t> d0(64), s(64), m(64);
  // Length 0 is included: a kernel must then write nothing. 40 is five full AVX2 vectors of 8
  // pixels, so the range covers bare tails, whole vectors and both together.
  for (int n = 0; n <= 40; ++n) {
    for (int offset = 0; offset < 4; ++offset) {
      for (auto& v : d0) v = rng();
      for (auto& v : s) v = rng();
      for (auto& v : m) v = rng();
      // Keyed calls read from s + offset, so this makes their first pixel a key match whenever n
      // is above 0.
      s[offset] = kKey;
      using Call = std::function<void(const Kernels32&, std::uint32_t*)>;
      const std::vector<std::pair<const char*, Call>> calls = {
          {"mask", [&](const Kernels32& k,
                       std::uint32_t* d) { k.mask(d, s.data() + offset, m.data(), n); }},
          {"maskFade",
           [&](const Kernels32& k, std::uint32_t* d) {
             k.maskFade(d, s.data(), m.data() + offset, n, MakeFadeWeights(0.37f));
           }},
          {"alphaColor",
           [&](const Kernels32& k, std::uint32_t* d) { k.alphaColor(d, s.data(), n, 0x00FF8001); }},
          {"keyAlpha",
           [&](const Kernels32& k, std::uint32_t* d) {
             k.keyAlpha(d, s.data() + offset, n, kKey, 0x7F7F7F);
           }},
          {"copyKey",
           [&](const Kernels32& k, std::uint32_t* d) { k.copyKey(d, s.data() + offset, n, kKey); }},
          {"multiply", [&](const Kernels32& k, std::uint32_t* d) { k.multiply(d, s.data(), n); }},
          {"add", [&](const Kernels32& k, std::uint32_t* d) { k.add(d, s.data(), n); }},
          {"subtract", [&](const Kernels32& k, std::uint32_t* d) { k.subtract(d, s.data(), n); }},
          {"screenColor",
           [&](const Kernels32& k, std::uint32_t* d) { k.screenColor(d, n, 0x00C08001); }},
          {"multiplyColor",
           [&](const Kernels32& k, std::uint32_t* d) { k.multiplyColor(d, n, 0x00C08001); }},
          {"fill", [&](const Kernels32& k, std::uint32_t* d) { k.fill(d, n, 0x00ABCDEF); }},
      };
      for (const auto& [name, call] : calls) {
        std::vector<std::uint32_t> want = d0;
        call(ref, want.data() + offset);
        for (const Kernels32* k : fast) {
          std::vector<std::uint32_t> got = d0;
          call(*k, got.data() + offset);
          // Whole buffers are compared, not just the n pixels drawn. With offset 2 and n = 5,
          // entries 0, 1 and 7 to 63 must still hold d0.
          EXPECT_EQ(got, want) << name << " n=" << n << " offset=" << offset;
        }
      }
    }
  }
}

// Every mask and weight value against every destination and source extreme.
TEST_F(FastPathTest, MaskBlendIsExactForAllWeights) {
  std::vector<std::uint32_t> d, s, m;
  for (int w = 0; w < 256; ++w) {
    for (std::uint32_t pair : {0x00u, 0xFFu, 0x01u, 0x80u}) {
      // Multiplying by 0x01010101 repeats a byte in all four channels, with s as the complement of
      // d: pair 0x80 gives d 0x80808080 and s 0x7F7F7F7F.
      d.push_back(pair * 0x01010101u);
      s.push_back((255 - pair) * 0x01010101u);
      m.push_back(static_cast<std::uint32_t>(w) * 0x01010101u);
    }
  }
  const int n = static_cast<int>(d.size());
  std::vector<const Kernels32*> fast = {&Sse2Kernels32()};
  if (CpuHasAvx2()) fast.push_back(&Avx2Kernels32());
  // Every opacity a caller can pass (level / 255), through the integer form where one was
  // found and through single precision with the integer form withheld.
  int integerForms = 0;
  for (int level = 0; level <= 255; ++level) {
    const float opacity = static_cast<float>(level) / 255.0f;
    const FadeWeights found = MakeFadeWeights(opacity);
    integerForms += found.multiplier >= 0;
    // A negative multiplier marks the lack of an integer form. Where found already has none, both
    // entries take the floating-point route.
    for (const FadeWeights& w : {found, FadeWeights{opacity, -1}}) {
      std::vector<std::uint32_t> want = d;
      ReferenceKernels32().maskFade(want.data(), s.data(), m.data(), n, w);
      for (const Kernels32* k : fast) {
        std::vector<std::uint32_t> got = d;
        k->maskFade(got.data(), s.data(), m.data(), n, w);
        EXPECT_EQ(got, want) << "level " << level << " multiplier " << w.multiplier;
      }
    }
  }
  // Without this floor, a search that stopped finding integer forms would leave the integer path
  // untested while the comparisons still passed.
  EXPECT_GT(integerForms, 200);
  std::vector<std::uint32_t> want = d;
  ReferenceKernels32().mask(want.data(), s.data(), m.data(), n);
  for (const Kernels32* k : fast) {
    std::vector<std::uint32_t> got = d;
    k->mask(got.data(), s.data(), m.data(), n);
    EXPECT_EQ(got, want);
  }
}

}  // namespace
}  // namespace kestra
