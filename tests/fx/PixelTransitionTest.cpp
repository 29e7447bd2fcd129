// The transitions that compute pixels themselves: the blur against its definition, the blurred
// mixes, the soft wipes and the pattern-picture wipe, in both pixel formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "FxRig.h"
#include "gfx/PixelTransition.h"

namespace kestra {
namespace {

using test::Alpha32;
using test::NewColour;
using test::OldColour;
using test::Rig;

// The soft-wipe weighting: (n * (max - j) + o * j) >> bits per channel.
std::uint32_t Soft(bool wide, std::uint32_t n, std::uint32_t o, int j) {
  const int bits = wide ? 8 : 5;
  const std::uint32_t mask = (1u << bits) - 1;
  std::uint32_t out = 0;
  // Channels are handled one by one so that no product carries into its neighbour. The offset j
  // must lie in 0..mask, because mask - j is unsigned and would wrap beyond that. The weights add
  // up to mask while the shift divides by mask + 1, so even j = 0 falls short of the new picture:
  // with 8 bits, a new channel of 255 gives 255 * 255 >> 8 = 254.
  for (int shift = 0; shift <= 2 * bits; shift += bits) {
    const std::uint32_t nc = (n >> shift) & mask, oc = (o >> shift) & mask;
    out |= ((nc * (mask - j) + oc * j) >> bits) << shift;
  }
  return out;
}

// The blur written straight from its definition: the window of columns max(i - 5, 0) ..
// min(i + 5, w) - 1 and the same for rows, every second one from the first, mean rounded up.
std::uint32_t BlurredAt(const Rig& rig, Surface* a, int i, int j) {
  const int bits = rig.wide ? 8 : 5;
  const std::uint32_t mask = (1u << bits) - 1;
  const int w = a->Width(), h = a->Height();
  std::uint32_t sum[3] = {0, 0, 0}, n = 0;
  // At i = 10 in a wide surface the columns are 5, 7, 9, 11 and 13; at i = 0 they are 0, 2 and 4.
  // An inner pixel therefore averages 25 samples and the top left corner 9. For a pixel inside the
  // surface the window holds at least one sample, so n is not zero at the division below.
  for (int row = std::max(j - 5, 0); row < std::min(j + 5, h); row += 2)
    for (int col = std::max(i - 5, 0); col < std::min(i + 5, w); col += 2) {
      const std::uint32_t v = rig.At(a, col, row);
      for (int c = 0; c < 3; ++c) sum[c] += (v >> (bits * (2 - c))) & mask;
      ++n;
    }
  std::uint32_t out = 0;
  // Adding n - 1 before dividing rounds up: a sum of 10 over 9 samples gives 18 / 9 = 2, where
  // plain division would give 1.
  for (int c = 0; c < 3; ++c) out |= ((sum[c] + n - 1) / n) << (bits * (2 - c));
  return out;
}

TEST(PixelTransitionTest, BlurMatchesItsDefinitionAtEdgesAndInside) {
  for (bool wide : {true, false}) {
    Rig rig(wide);
    // The odd size is compared at every pixel and the screen size at a sample of them. At 3x2 the
    // surface is smaller than the window, so clipping happens on both sides at once.
    for (auto [w, h] : {std::pair{37, 23}, {800, 600}, {3, 2}}) {
      BlitSurface* a = rig.out->CreateBlitSurface(0);
      BlitSurface* z = rig.out->CreateBlitSurface(0);
      ASSERT_EQ(a->Create(w, h), 0);
      ASSERT_EQ(z->Create(w, h), 0);
      // The fixed seed gives the same noise in every run, so a mismatch can be reproduced. The
      // pixels are taken from higher bits of the state because the lowest bits of such a generator
      // repeat after a few steps.
      std::uint32_t state = 12345;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          state = state * 1103515245u + 12345u;
          rig.Put(a, x, y, rig.wide ? (state >> 8) & 0xFFFFFF : (state >> 12) & 0x7FFF);
        }
      PixelTransition::Blur(a, z);
      int wrong = 0;
      for (int y = 0; y < h; y += (h > 50 ? 13 : 1))
        for (int x = 0; x < w; x += (w > 50 ? 11 : 1))
          wrong += rig.At(z, x, y) != BlurredAt(rig, a, x, y);
      // Steps of 13 rows and 11 columns from zero miss row 599 and column 799, so the corners on
      // the far edges are compared separately.
      for (auto [x, y] : {std::pair{w - 1, h - 1}, {0, h - 1}, {w - 1, 0}})
        wrong += rig.At(z, x, y) != BlurredAt(rig, a, x, y);
      EXPECT_EQ(wrong, 0) << w << "x" << h << " wide " << wide;
      if (wide) {
        // The row is read directly because At masks off the top byte of a 32-bit pixel. The blur
        // fills that byte with 0xFF, and leaves the unused top bit of an RGB555 pixel clear.
        EXPECT_EQ(z->Row<std::uint32_t>(0)[0] >> 24, 0xFFu);
      } else {
        EXPECT_EQ(z->Row<std::uint16_t>(0)[0] >> 15, 0u);
      }
      rig.out->Remove(a);
      rig.out->Remove(z);
    }
  }
}

TEST(PixelTransitionTest, BlurredMixFadesThroughTheBlurAndEndsWithTheNewPicture) {
  Rig rig(true);
  // The blurred mix as the effect makes it: the old picture with the new one at level 15.
  BlitSurface* a = rig.out->CreateBlitSurface(0);
  BlitSurface* z = rig.out->CreateBlitSurface(0);
  a->Create(800, 600);
  z->Create(800, 600);
  // The expected blur is built apart from the effect, from the rig's saved copy of the old
  // picture. Blur reads a and writes z, so z can serve below as one side of both mixes.
  a->Blt(0, 0, rig.old, nullptr);
  a->BltAlpha(0, 0, rig.picture, nullptr, 15);
  PixelTransition::Blur(a, z);
  std::vector<std::uint32_t> frame4, frame20;
  rig.onFrame = [&](int f) {
    if (f == 4) frame4 = rig.Shown();
    if (f == 20) frame20 = rig.Shown();
  };
  rig.Run(30);
  EXPECT_EQ(rig.Frames(), 78);
  for (auto [x, y] : {std::pair{0, 0}, {400, 300}, {799, 599}}) {
    // The first part lays the blur over the old picture, 16 levels more per frame starting from
    // 16, so frame 4 is at level (4 + 1) * 16 = 80.
    EXPECT_EQ(frame4[y * 800 + x], Alpha32(rig.At(z, x, y), rig.At(rig.old, x, y), 5 * 16));
    // Frame 20 is k = 6 of the second part: the new picture over the blur at level 24.
    EXPECT_EQ(frame20[y * 800 + x], Alpha32(rig.At(rig.picture, x, y), rig.At(z, x, y), 24));
  }
  EXPECT_TRUE(rig.Same(rig.back, rig.picture));
  // Effect 31 makes no finishing copy, yet its sixteen patterns cover every pixel.
  for (bool wide : {true, false}) {
    // Each run gets a fresh rig, whose constructor makes its platform the active one and whose
    // destructor clears it. The outer rig must therefore not run another effect after this loop.
    Rig r31(wide);
    r31.Run(31);
    EXPECT_EQ(r31.Frames(), 32);
    EXPECT_TRUE(r31.Same(r31.back, r31.picture)) << wide;
  }
}

TEST(PixelTransitionTest, DiagonalWipeTakesTwoSecondsAndEndsExactly) {
  for (bool wide : {true, false}) {
    Rig rig(wide);
    // Halfway through by the clock: the band's edge leans one column left per row; left of it
    // the new picture, then the band's blend, then the old picture.
    int wrong = 0, checked = 0;
    // The band has as many columns as a channel has values, so column - q covers exactly the
    // offsets 0..mask that Soft accepts.
    const int band = wide ? 256 : 32;
    rig.onPresent = [&] {
      // The count doubles as a once-only flag: the comparison is made at the first present at or
      // after 1000 ms, and later presents are skipped. The hook is onPresent because this effect
      // waits for no frames, so onFrame would not be called.
      if (checked || rig.platform.TimeGetTime() - rig.start < 1000) return;
      const std::uint32_t e = rig.platform.TimeGetTime() - rig.start;
      // In the wide format at e = 1000, p is 1000 * 1656 / 2000 = 828. Row 0 is then all new; row
      // 123 has q = 705 and ends inside the band; row 599 has q = 229, so its band covers columns
      // 229..484 and the old picture starts at 485.
      const int p = static_cast<int>(e * (800 + 600 + band) / 2000);
      for (int row : {0, 123, 599}) {
        const int q = p - row;
        for (int column = 0; column < 800; column += 7) {
          const std::uint32_t n = rig.At(rig.picture, column, row);
          const std::uint32_t o = rig.At(rig.old, column, row);
          const std::uint32_t expect = column < q          ? n
                                       : column < q + band ? Soft(wide, n, o, column - q)
                                                           : o;
          wrong += rig.At(rig.back, column, row) != expect;
          ++checked;
        }
      }
    };
    rig.Run(46);
    EXPECT_GT(checked, 0);
    EXPECT_EQ(wrong, 0) << wide;
    // Unpaced: no frame waits, no messages, but the clock decides the length.
    EXPECT_EQ(rig.Frames(), 0);
    const std::uint32_t took = rig.platform.TimeGetTime() - rig.start;
    EXPECT_GE(took, 2000u);
    EXPECT_LE(took, 2001u);
    EXPECT_GT(rig.Presents(), 100);
    EXPECT_TRUE(rig.Same(rig.back, rig.picture)) << wide;
  }
}

TEST(PixelTransitionTest, DownwardWipeBlendsItsBandAndLagsThePresent) {
  Rig rig(true);
  std::vector<std::uint32_t> firstShown;
  int wrong = 0;
  rig.onFrame = [&](int f) {
    if (f == 0) firstShown = rig.Shown();
    if (f == 40) {
      // s = -256 + 8 * 40 = 64: rows 64..319 in the band; rows above keep their last blend.
      const int s = 64;
      for (int r : {64, 65, 100, 319}) {
        wrong += rig.At(rig.back, 200, r) !=
                 Soft(true, rig.At(rig.picture, 200, r), rig.At(rig.old, 200, r), r - s);
      }
      // The band moves eight rows per frame, so a row keeps the blend of the last position that
      // still covered it. Row 10 was last covered at s = 8, with offset 10 - 8 = 2; the next
      // position, s = 16, is already past it.
      wrong += rig.At(rig.back, 200, 10) !=
               Soft(true, rig.At(rig.picture, 200, 10), rig.At(rig.old, 200, 10), 2);
      wrong += rig.At(rig.back, 200, 320) != rig.At(rig.old, 200, 320);
      test::ExpectGolden(rig.Shown(), "softwipe47_frame40.png");
    }
  };
  rig.Run(47);
  EXPECT_EQ(wrong, 0);
  ASSERT_FALSE(firstShown.empty());
  // The first frame's band lies wholly above the screen.
  int changed = 0;
  for (int y = 0; y < 600; y += 5)
    for (int x = 0; x < 800; x += 5) changed += firstShown[y * 800 + x] != rig.At(rig.old, x, y);
  EXPECT_EQ(changed, 0);
  // The band alone leaves blends behind, with offsets up to 7, so equality here depends on the
  // effect finishing with the exact new picture.
  EXPECT_TRUE(rig.Same(rig.back, rig.picture));
}

TEST(PixelTransitionTest, Rgb555WipesRunUnpacedOneLinePerFrame) {
  // The band is 32 lines in RGB555 and moves one line per present: 600 + 32 = 632 downward and 800
  // + 32 = 832 rightward.
  const std::pair<int, int> table[] = {{47, 632}, {48, 832}};
  for (auto [effect, presents] : table) {
    Rig rig(false);
    rig.Run(effect);
    EXPECT_EQ(rig.Frames(), 0);
    // The headless clock has not moved at all, which shows that the effect neither waited nor
    // timed itself.
    EXPECT_EQ(rig.platform.TimeGetTime(), rig.start);
    EXPECT_EQ(rig.Presents(), presents + 1);  // and the finishing present
    EXPECT_TRUE(rig.Same(rig.back, rig.picture));
  }
}

TEST(PixelTransitionTest, RightwardWipeBlendsColumnsInBothFormats) {
  Rig rig(true);
  int wrong = 0;
  rig.onFrame = [&](int f) {
    if (f != 30) return;
    const int s = -256 + 16 * 30;  // 224
    for (int c : {224, 300, 479})
      wrong += rig.At(rig.back, c, 77) !=
               Soft(true, rig.At(rig.picture, c, 77), rig.At(rig.old, c, 77), c - s);
  };
  rig.Run(48);
  // The band travels 800 + 256 columns at 16 per frame, which makes 1056 / 16 = 66 frames.
  EXPECT_EQ(rig.Frames(), 66);
  EXPECT_EQ(wrong, 0);
}

// Pattern pictures made by the rig's loader.
void AddPattern(Rig& rig, const std::string& name, std::function<int(int, int)> level,
                int width = 800, int height = 600) {
  rig.pictures[name] = [&rig, level, width, height](Surface* s) {
    // The rig's loadPicture hook has already created the surface at 800x600, so it is destroyed
    // first to let a pattern choose its own size.
    s->Destroy();
    s->Create(width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int v = level(x, y);
        // The level sits in the lowest channel and the constant puts something in the channels
        // above it, so the expected results hold only if the wipe reads that lowest channel alone.
        // In RGB555 a level must stay within 0..31, or it would spill into green.
        rig.Put(s, x, y,
                rig.wide ? 0x303000u | static_cast<std::uint32_t>(v)
                         : (0x0C00u | static_cast<std::uint32_t>(v)));
      }
  };
}

std::vector<std::uint8_t> PatternBlock(const std::string& name) {
  // The name starts at byte 32 of the parameter block, and the extra byte leaves a terminating
  // zero after it.
  std::vector<std::uint8_t> block(32 + name.size() + 1, 0);
  for (std::size_t i = 0; i < name.size(); ++i) block[32 + i] = static_cast<std::uint8_t>(name[i]);
  return block;
}

// At level 255 a nonzero channel of n still comes out one lower, as 200 * 255 >> 8 = 199. That is
// why finished pattern wipes are compared with a mix at 255 and not with the new picture itself.
std::uint32_t Mix(std::uint32_t n, std::uint32_t t, int a) { return Alpha32(n, t, a); }

TEST(PixelTransitionTest, PatternWipeOfLevelZeroFadesInOverSeventeenFrames) {
  Rig rig(true);
  AddPattern(rig, "pat_zero", [](int, int) { return 0; });
  std::vector<std::uint32_t> at;
  rig.onFrame = [&](int) { at.push_back(rig.At(rig.back, 321, 123)); };
  const auto block = PatternBlock("pat_zero");
  rig.Run(50, TransitionParams(block));
  // The checks below index the recorded pixels by frame, so a wrong frame count has to stop the
  // test here.
  ASSERT_EQ(rig.Frames(), 49);
  EXPECT_EQ(rig.engine.Interval(), 41);
  const std::uint32_t n = rig.At(rig.picture, 321, 123), t = rig.At(rig.old, 321, 123);
  // The level rises by 16 per frame: frame 5 is at 80, and frame 16 would reach 256 and is held at
  // 255.
  for (int f = 0; f <= 16; ++f) EXPECT_EQ(at[f], Mix(n, t, std::min(16 * f, 255))) << f;
  for (int f = 17; f < 49; ++f) EXPECT_EQ(at[f], at[16]) << f;
  EXPECT_FALSE(rig.engine.WorkSurface()->HasPixels());
}

TEST(PixelTransitionTest, PatternWipeFadesEachLevelInItsOwnFrames) {
  Rig rig(true);
  // Levels by distance from the centre; above 31 outside a circle (never changed).
  auto level = [](int x, int y) {
    // The sampled points get levels 0 at the centre, 50 / 8 = 6, 200 / 8 = 25, and 200 for the
    // corner, which is 500 pixels away.
    const int d = static_cast<int>(std::hypot(x - 400, y - 300)) / 8;
    return d > 31 ? 200 : d;
  };
  AddPattern(rig, "pat_ring", level);
  std::vector<std::uint32_t> frame20;
  int wrong = 0;
  rig.onFrame = [&](int f) {
    if (f == 20) frame20 = rig.Shown();
    for (auto [x, y] : {std::pair{400, 300}, {450, 300}, {400, 500}, {0, 0}}) {
      const int l = level(x, y);
      const std::uint32_t n = rig.At(rig.picture, x, y), t = rig.At(rig.old, x, y);
      std::uint32_t expect = t;
      // A pixel of level l stays old until frame l, fades for sixteen frames and then holds. At
      // frame 20, level 6 is at 16 * 14 = 224 while level 25 is still untouched.
      if (l <= 31 && f >= l) expect = Mix(n, t, std::min(16 * (std::min(f, l + 16) - l), 255));
      wrong += rig.At(rig.back, x, y) != expect;
    }
  };
  const auto block = PatternBlock("pat_ring");
  rig.Run(50, TransitionParams(block));
  EXPECT_EQ(wrong, 0);
  ASSERT_FALSE(frame20.empty());
  test::ExpectGolden(frame20, "patternwipe50_frame20.png");
}

TEST(PixelTransitionTest, Rgb555PatternWipeCopiesLevelsZeroToFifteen) {
  Rig rig(false);
  // Levels 0..3 on the left half, 20 on the right half.
  AddPattern(rig, "pat_555", [](int x, int) { return x < 400 ? x % 4 : 20; });
  std::vector<int> matching;
  int wrong = 0;
  rig.onFrame = [&](int f) {
    matching.push_back(rig.Matching(rig.back, rig.picture, RECT{0, 0, 400, 600}));
    // Frame f has copied the pixels of levels 0..f and no others.
    for (int x = 0; x < 8; ++x) {
      const std::uint32_t expect = x % 4 <= f ? rig.At(rig.picture, x, 50) : rig.At(rig.old, x, 50);
      wrong += rig.At(rig.back, x, 50) != expect;
    }
  };
  const auto block = PatternBlock("pat_555");
  rig.Run(50, TransitionParams(block));
  ASSERT_EQ(rig.Frames(), 16);
  EXPECT_EQ(rig.engine.Interval(), 80);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(matching[3], 400 * 600);
  // Level 3 is still missing at frame 2. The count is only bounded, since old and new pixels may
  // happen to be equal in places.
  EXPECT_LT(matching[2], 400 * 600);
  for (int f = 4; f < 16; ++f) EXPECT_EQ(matching[f], matching[3]);
  // Level 20 lies beyond the sixteen levels copied, so the right half keeps the old picture to the
  // end and no finishing copy covers it.
  EXPECT_EQ(rig.Matching(rig.back, rig.old, RECT{400, 0, 800, 600}), 400 * 600);
}

TEST(PixelTransitionTest, PatternWipeWithoutItsPictureShowsTheNewOneAtOnce) {
  for (bool wide : {true, false}) {
    Rig rig(wide);
    // The rig has no picture of this name, so its loader destroys the surface and returns 0.
    const auto block = PatternBlock("no_such_pattern");
    rig.Run(50, TransitionParams(block));
    EXPECT_EQ(rig.Frames(), 0);
    EXPECT_EQ(rig.Presents(), 1);
    EXPECT_TRUE(rig.Same(rig.back, rig.picture));
    // The old picture is put back first, otherwise the result of the previous run would already
    // satisfy the check below.
    rig.Fill(rig.back, OldColour);
    rig.Run(50);  // no block at all: an empty name
    EXPECT_TRUE(rig.Same(rig.back, rig.picture));
  }
}

TEST(PixelTransitionTest, SmallPatternLeavesTheRestToTheLastLevel) {
  Rig rig(true);
  AddPattern(
      rig, "pat_small", [](int, int) { return 0; }, 400, 300);
  const auto block = PatternBlock("pat_small");
  rig.Run(50, TransitionParams(block));
  const std::uint32_t n = rig.At(rig.picture, 700, 500), t = rig.At(rig.old, 700, 500);
  // This point lies outside the 400x300 pattern, yet it ends fully faded like the level 0 pixel at
  // (10, 10) inside it.
  EXPECT_EQ(rig.At(rig.back, 700, 500), Mix(n, t, 255));
  EXPECT_EQ(rig.At(rig.back, 10, 10),
            Mix(rig.At(rig.picture, 10, 10), rig.At(rig.old, 10, 10), 255));
}

}  // namespace
}  // namespace kestra
