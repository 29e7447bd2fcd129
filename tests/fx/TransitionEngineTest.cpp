// The transition engine: the dispatcher, frame counts and pacing by the virtual clock, the
// player's transition setting, and exact pixels of the effects built from surface operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "FxRig.h"

namespace kestra {
namespace {

using test::Alpha32;
using test::NewColour;
using test::OldColour;
using test::Rig;

TEST(TransitionEngineTest, NullPictureDoesNothing) {
  Rig rig(true);
  EXPECT_EQ(rig.engine.Transition(nullptr, 20), 0);
  EXPECT_EQ(rig.Presents(), 0);
  EXPECT_TRUE(rig.Same(rig.back, rig.old));
}

TEST(TransitionEngineTest, NumbersWithoutAnEffectShowThePictureAtOnce) {
  for (bool wide : {true, false}) {
    for (int effect : {0, 5, 13, 28, 32, 38, 55, 62, 73, 79, 88, 200, -1, -20}) {
      Rig rig(wide);
      EXPECT_EQ(rig.Run(effect), 1);
      EXPECT_EQ(rig.Frames(), 0) << effect;
      EXPECT_EQ(rig.Presents(), 1) << effect;
      EXPECT_TRUE(rig.Same(rig.back, rig.picture)) << effect;
      EXPECT_EQ(rig.platform.TimeGetTime(), rig.start) << effect;
    }
  }
}

struct Pacing {
  int effect;
  int frames;
  int interval;
};

// Frame counts and intervals of every paced effect: the frames follow one another at the
// interval on the virtual clock, the first one interval after the start.
TEST(TransitionEngineTest, PacedEffectsWaitTheirFramesAtTheirInterval) {
  // Counts follow from the work per frame: effect 10 copies four of sixteen patterns a frame,
  // hence 4 frames, and effect 20 shows the levels 64, 128 and 192, hence 3.
  const Pacing table[] = {
      {10, 4, 100},  {11, 8, 100},  {12, 16, 100}, {20, 3, 100},  {21, 7, 100},  {22, 15, 100},
      {23, 31, 100}, {24, 3, 10},   {33, 15, 4},   {34, 15, 4},   {35, 31, 4},   {36, 31, 4},
      {40, 20, 30},  {41, 20, 30},  {42, 32, 30},  {43, 51, 10},  {44, 20, 30},  {45, 40, 30},
      {49, 40, 10},  {80, 108, 10}, {81, 118, 10}, {82, 69, 10},  {83, 80, 10},  {84, 30, 20},
      {85, 31, 20},  {86, 40, 20},  {87, 41, 20},  {30, 78, 100}, {31, 32, 100}, {47, 107, 30},
      {48, 66, 30},
  };
  for (const Pacing& p : table) {
    Rig rig(true);
    rig.Run(p.effect);
    ASSERT_EQ(rig.Frames(), p.frames) << "effect " << p.effect;
    EXPECT_EQ(rig.engine.FramesWaited(), p.frames);
    EXPECT_EQ(rig.engine.Interval(), p.interval) << "effect " << p.effect;
    EXPECT_EQ(rig.musicServices, p.frames) << "effect " << p.effect;
    // The headless PeekMessage that finds nothing lets 1 ms pass after each deadline.
    EXPECT_EQ(rig.frameTimes[0], rig.start + p.interval + 1) << "effect " << p.effect;
    for (int k = 1; k < p.frames; ++k) {
      // Each deadline must be the previous deadline plus the interval, not the present time plus
      // the interval. At 4 ms the frames come 5, 9 and 13 ms after the start; counting from the
      // time of arrival would let the extra millisecond pile up to 5, 10 and 15.
      ASSERT_EQ(rig.frameTimes[k] - rig.frameTimes[k - 1], static_cast<std::uint32_t>(p.interval))
          << "effect " << p.effect << " frame " << k;
    }
  }
}

TEST(TransitionEngineTest, MosaicsChangeTheirIntervalBetweenPhases) {
  Rig a(true);
  a.Run(60);
  // Nine frames are four growing block sizes, 8 to 64, and five shrinking ones, 128 to 8. Effect
  // 61 has eight, 2 to 256, and seven, 256 to 4, which makes fifteen.
  ASSERT_EQ(a.Frames(), 9);
  EXPECT_EQ(a.frameTimes[0] - a.start, 31u);
  EXPECT_EQ(a.frameTimes[8] - a.frameTimes[7], 30u);
  EXPECT_TRUE(a.Same(a.back, a.picture));
  Rig b(true);
  b.Run(61);
  ASSERT_EQ(b.Frames(), 15);
  EXPECT_EQ(b.frameTimes[1] - b.frameTimes[0], 160u);
  // The first frame of the second phase is still due at the deadline the first phase set.
  EXPECT_EQ(b.frameTimes[8] - b.frameTimes[7], 160u);
  EXPECT_EQ(b.frameTimes[9] - b.frameTimes[8], 100u);
  EXPECT_TRUE(b.Same(b.back, b.picture));
}

TEST(TransitionEngineTest, EachFrameTakesAtMostOneWindowMessage) {
  Rig rig(true);
  for (int i = 0; i < 10; ++i) rig.platform.PostMessage(WindowMessage{WM_KEYDOWN, VK_F1, 0});
  rig.Run(20);
  // Effect 20 has three frames and takes three of the ten messages. Effect 11 has eight frames for
  // the remaining seven, so one of them gets none. The list of dispatched messages keeps growing
  // over both runs, unlike the frame count, which starts again with each run.
  EXPECT_EQ(rig.dispatched.size(), 3u);
  rig.Run(11);
  EXPECT_EQ(rig.dispatched.size(), 10u);
}

TEST(TransitionEngineTest, CrossFadeShowsThreeLevelsThenTheNewPicture) {
  Rig rig(true);
  std::vector<std::vector<std::uint32_t>> shown;
  rig.onFrame = [&](int) { shown.push_back(rig.Shown()); };
  rig.Run(20);
  ASSERT_EQ(shown.size(), 3u);
  const int levels[] = {64, 128, 192};
  for (int k = 0; k < 3; ++k) {
    for (auto [x, y] : {std::pair{0, 0}, {799, 599}, {400, 300}, {123, 456}}) {
      const std::uint32_t expect =
          Alpha32(ColorToXrgb32(NewColour(x, y)), ColorToXrgb32(OldColour(x, y)), levels[k]);
      EXPECT_EQ(shown[k][y * 800 + x], expect) << k << " " << x << "," << y;
    }
  }
  // The third level is still a blend at 192, so the exact picture needs a further copy after the
  // last frame. The work surface must also have given up its pixels by the time the effect
  // returns.
  EXPECT_TRUE(rig.Same(rig.back, rig.picture));
  EXPECT_EQ(rig.Shown()[300 * 800 + 400], ColorToXrgb32(NewColour(400, 300)));
  EXPECT_FALSE(rig.engine.WorkSurface()->HasPixels());
}

TEST(TransitionEngineTest, PatternDissolvesAndFinishedEffectsEndWithTheNewPicture) {
  // Every effect that ends with the new picture, in both formats, on the back surface and in
  // the window.
  for (bool wide : {true, false}) {
    for (int effect :
         {10, 11, 12, 20, 24, 33, 36, 40, 41, 42, 43, 44, 45, 49, 60, 84, 85, 86, 87}) {
      Rig rig(wide);
      rig.Run(effect);
      EXPECT_TRUE(rig.Same(rig.back, rig.picture)) << "effect " << effect << " wide " << wide;
      for (auto [x, y] : {std::pair{0, 0}, {799, 599}, {399, 300}}) {
        EXPECT_EQ(rig.platform.Frame().At(x, y), rig.ShownValue(rig.picture, x, y))
            << "effect " << effect << " wide " << wide;
      }
    }
  }
}

TEST(TransitionEngineTest, PatternDissolveCopiesFourPatternsPerFrame) {
  // patternOf[row % 4][column % 4]: which of the sixteen patterns copies that pixel.
  int patternOf[4][4];
  for (int p = 0; p < 16; ++p) patternOf[kPatternRow[p]][kPatternColumn[p]] = p;
  for (bool wide : {true, false}) {
    Rig rig(wide);
    int wrong = 0;
    rig.onFrame = [&](int frame) {
      // Steps of 7 and 3 share no factor with 4, so the samples meet all sixteen positions of the
      // pattern cell.
      for (int y = 0; y < 600; y += 7)
        for (int x = 0; x < 800; x += 3) {
          if (rig.At(rig.old, x, y) == rig.At(rig.picture, x, y)) continue;
          // After frame 0 the patterns 0 to 3 are in, after frame 3 all sixteen. The comparison
          // below counts errors both ways, pixels copied too early and pixels still missing.
          const bool copied = patternOf[y % 4][x % 4] < 4 * (frame + 1);
          wrong += (rig.At(rig.back, x, y) == rig.At(rig.picture, x, y)) != copied;
        }
    };
    rig.Run(10);
    EXPECT_EQ(rig.Frames(), 4);
    EXPECT_EQ(wrong, 0);
  }
}

TEST(TransitionEngineTest, FixedBlendsChangeTheBackSurfaceButPresentNothing) {
  const std::pair<int, int> table[] = {{25, 64}, {26, 128}, {27, 192}};
  for (auto [effect, level] : table) {
    Rig rig(true);
    rig.Run(effect);
    EXPECT_EQ(rig.Presents(), 0);
    EXPECT_EQ(rig.Frames(), 0);
    EXPECT_EQ(rig.At(rig.back, 10, 20),
              Alpha32(ColorToXrgb32(NewColour(10, 20)), ColorToXrgb32(OldColour(10, 20)), level));
  }
}

TEST(TransitionEngineTest, SimpleModeRemapsAndNoneModeSuppresses) {
  EXPECT_EQ(RemapEffect(50, 1), 10);
  EXPECT_EQ(RemapEffect(46, 1), 20);
  EXPECT_EQ(RemapEffect(33, 1), 33);
  EXPECT_EQ(RemapEffect(44, 2), 0);
  EXPECT_EQ(RemapEffect(-1, 0), -1);
  // Mode 2 turns an effect such as 44 into 0, which still shows the picture, but 70 and 71 are
  // dropped completely: there is no present, and the back surface keeps the old picture.
  EXPECT_TRUE(EffectSuppressed(70, 2));
  EXPECT_TRUE(EffectSuppressed(71, 2));
  EXPECT_FALSE(EffectSuppressed(72, 2));
  EXPECT_FALSE(EffectSuppressed(70, 1));
  EXPECT_EQ(RemapEffect(50, 3), 50);
  {
    Rig rig(true);
    rig.mode = 1;
    rig.Run(50);  // no pattern picture is needed: it became the 4-frame dissolve
    EXPECT_EQ(rig.Frames(), 4);
    EXPECT_EQ(rig.engine.Interval(), 100);
    rig.Run(46);
    EXPECT_EQ(rig.Frames(), 3);
  }
  {
    Rig rig(true);
    rig.mode = 2;
    rig.Run(45);
    EXPECT_EQ(rig.Frames(), 0);
    EXPECT_TRUE(rig.Same(rig.back, rig.picture));
    rig.Fill(rig.back, OldColour);
    const std::int32_t shake[] = {10, 10, 20, 500};
    for (int effect : {70, 71}) {
      rig.Run(effect, TransitionParams(shake, 4));
      EXPECT_EQ(rig.Presents(), 0);
      EXPECT_TRUE(rig.Same(rig.back, rig.old));
    }
  }
}

TEST(TransitionEngineTest, TilesShowNineteenThenTenMorePerFrameInASeededOrder) {
  auto run = [](std::uint32_t seed) {
    Rig rig(true);
    TheEffectRandom().Seed(seed);
    std::vector<std::vector<bool>> shown;
    rig.onFrame = [&](int) {
      std::vector<bool> tiles(300);
      for (int i = 0; i < 300; ++i) {
        // One sample point stands for each 40-pixel tile. Tile 23, for instance, is the fourth of
        // the second row and is read at (127, 49).
        const int x = 40 * (i % 20) + 7, y = 40 * (i / 20) + 9;
        tiles[i] = rig.At(rig.back, x, y) == rig.At(rig.picture, x, y);
      }
      shown.push_back(tiles);
    };
    rig.Run(42);
    EXPECT_EQ(rig.Frames(), 32);
    EXPECT_TRUE(rig.Same(rig.back, rig.picture));
    return shown;
  };
  const auto shown = run(7);
  ASSERT_EQ(shown.size(), 32u);
  // The same shuffle, replayed: frame f shows the tiles of rank 0 .. 10f + 18 (those of row 15
  // lie below the screen).
  EffectRandom replay;
  replay.Seed(7);
  int table[320];
  for (int i = 0; i < 320; ++i) table[i] = i;
  for (int n = 0; n < 1000; ++n) {
    // Two statements fix the order of the draws. As arguments of one call their order of
    // evaluation would be unspecified, and the replay could differ from the engine's shuffle.
    const int a = replay.Next() % 320;
    const int b = replay.Next() % 320;
    std::swap(table[a], table[b]);
  }
  int ranksBelow19 = 0;
  for (int f = 0; f < 32; ++f) {
    for (int i = 0; i < 300; ++i) {
      // The table holds the rank of tile i, not the tile at rank i. Frame 0 shows ranks 0 to 18,
      // nineteen in all; frame 30 reaches 318, so the last rank, 319, needs frame 31.
      EXPECT_EQ(shown[f][i], table[i] <= 10 * f + 18) << "frame " << f << " tile " << i;
      if (f == 0) ranksBelow19 += table[i] <= 18;
    }
  }
  EXPECT_GT(ranksBelow19, 0);
  EXPECT_EQ(run(7), shown);
  EXPECT_NE(run(8), shown);
}

TEST(TransitionEngineTest, LineFadesLeaveTheTopRowsFaint) {
  for (int effect : {80, 82}) {
    Rig rig(true);
    rig.Run(effect);
    // Row r stops at level 32 + 16r, which is 32 for row 0 and 240 for row 13. Row 14 would reach
    // 256, so the rows from there on are expected at full strength.
    for (int r = 0; r < 14; ++r) {
      EXPECT_EQ(rig.At(rig.back, 100, r), Alpha32(ColorToXrgb32(NewColour(100, r)),
                                                  ColorToXrgb32(OldColour(100, r)), 32 + 16 * r))
          << "row " << r;
    }
    for (int r : {14, 15, 300, 599}) {
      EXPECT_EQ(rig.At(rig.back, 100, r), Alpha32(ColorToXrgb32(NewColour(100, r)), 0, 255))
          << "row " << r;
    }
  }
  // 82 presents each line as it is drawn (the last band runs out of frames one move early);
  // 80 presents once per frame.
  Rig rig(true);
  rig.Run(82);
  // Forty times thirty less one gives 1199 presents, though effect 82 waits for only 69 frames.
  // The count starts again with the next run, so effect 80 is checked against 108 and not against
  // the sum.
  EXPECT_EQ(rig.Presents(), 39 * 30 + 29);
  rig.Run(80);
  EXPECT_EQ(rig.Presents(), 108);
}

TEST(TransitionEngineTest, StillShakeRunsForItsDurationThenShowsThePicture) {
  Rig rig(true);
  std::vector<bool> still;
  rig.onFrame = [&](int) { still.push_back(rig.Same(rig.back, rig.old)); };
  // The values are the horizontal and vertical reach, the frame interval and the duration in
  // milliseconds. Zero reach keeps the picture still, and 500 / 25 gives the twenty frames.
  const std::int32_t params[] = {0, 0, 25, 500};
  rig.Run(70, TransitionParams(params, 4));
  EXPECT_EQ(rig.Frames(), 20);
  EXPECT_EQ(std::count(still.begin(), still.end(), true), 20);
  EXPECT_GE(rig.platform.TimeGetTime() - rig.start, 500u);
  EXPECT_TRUE(rig.Same(rig.back, rig.picture));
}

TEST(TransitionEngineTest, ShakeOffsetsComeFromTheSeededGenerator) {
  Rig rig(true);
  TheEffectRandom().Seed(99);
  std::vector<std::uint32_t> corner;
  rig.onFrame = [&](int) { corner.push_back(rig.At(rig.back, 100, 100)); };
  const std::int32_t params[] = {6, 4, 10, 50};
  rig.Run(70, TransitionParams(params, 4));
  ASSERT_EQ(corner.size(), 5u);
  EffectRandom replay;
  replay.Seed(99);
  for (std::size_t k = 0; k < corner.size(); ++k) {
    // The horizontal offset is drawn before the vertical one. The offsets are even numbers and not
    // symmetrical: reach 6 gives -6 to 4, reach 4 gives -4 to 2. A dx of 4 moves the picture
    // right, so column 100 shows old column 96.
    const int dx = 2 * (replay.Next() % 6) - 6, dy = 2 * (replay.Next() % 4) - 4;
    EXPECT_GE(dx, -6);
    EXPECT_LE(dx, 4);
    EXPECT_EQ(corner[k], ColorToXrgb32(OldColour(100 - dx, 100 - dy))) << k;
  }
}

TEST(TransitionEngineTest, FlashLeavesTheScreenWhite) {
  for (int duration : {10, 320}) {
    Rig rig(true);
    const std::int32_t params[] = {duration};
    rig.Run(71, TransitionParams(params, 1));
    // The duration is divided over 32 frames: 320 ms gives 10 ms each, while 10 ms leaves no whole
    // millisecond per frame, so no frame is waited for and the white end state must appear all the
    // same.
    EXPECT_EQ(rig.Frames(), duration < 32 ? 0 : 32);
    // Screening with white: d + ((255 - d) * 255 >> 8) per channel of the old picture.
    const std::uint32_t o = ColorToXrgb32(OldColour(5, 5));
    std::uint32_t white = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const std::uint32_t d = (o >> shift) & 0xFF;
      // The result does not quite reach full white: a channel of 0 becomes 0 + (65025 >> 8) = 254,
      // one of 100 becomes 100 + 154 = 254, and only 255 stays 255.
      white |= (d + ((255 - d) * 255 >> 8)) << shift;
    }
    EXPECT_EQ(rig.At(rig.back, 5, 5), white);
    EXPECT_EQ(rig.Shown()[5 * 800 + 5], white);
    if (duration == 320) {
      EXPECT_EQ(rig.engine.Interval(), 10);
    }
  }
}

TEST(TransitionEngineTest, TintEndsWithTheEndColourAndKeepsItsOwnClock) {
  Rig rig(true);
  std::vector<std::uint32_t> shown;
  // [0] 640 ms; start colour (0, 0, 0); end colour (blue 64, green 128, red 255).
  const std::int32_t params[] = {640, 0, 0, 0, 64, 128, 255};
  rig.Run(72, TransitionParams(params, 7));
  EXPECT_EQ(rig.Frames(), 0);
  EXPECT_EQ(rig.musicServices, 0);
  // Tint takes 640 / 32 = 20 ms per step but bypasses the paced wait, so neither frames nor music
  // services are counted and the elapsed time is what proves the pacing. At least 31 steps must
  // have passed.
  EXPECT_GE(rig.platform.TimeGetTime() - rig.start, 31u * 20u);
  const std::uint32_t o = ColorToXrgb32(OldColour(300, 200));
  auto screen = [](std::uint32_t d, std::uint32_t c) { return d + ((255 - d) * c >> 8); };
  const std::uint32_t expect = (screen((o >> 16) & 0xFF, 255) << 16) |
                               (screen((o >> 8) & 0xFF, 128) << 8) | screen(o & 0xFF, 64);
  EXPECT_EQ(rig.At(rig.back, 300, 200), expect);
}

TEST(TransitionEngineTest, ShortOrMissingParameterBlocksReadAsZero) {
  Rig rig(true);
  rig.Run(70);  // duration 0: no frame at all
  EXPECT_EQ(rig.Frames(), 0);
  EXPECT_TRUE(rig.Same(rig.back, rig.picture));
  const std::uint8_t bytes[] = {0x40, 0x01, 0x00};  // shorter than one value
  EXPECT_EQ(TransitionParams(bytes).Int(0), 0);
  const std::int32_t values[] = {-5};
  EXPECT_EQ(TransitionParams(values, 1).Int(0), -5);
  EXPECT_EQ(TransitionParams(values, 1).Int(1), 0);
  EXPECT_TRUE(TransitionParams(values, 1).PatternName().Empty());
}

TEST(TransitionEngineTest, DoorsOpenFromTheCentre) {
  Rig rig(true);
  std::vector<std::uint32_t> mid;
  rig.onFrame = [&](int frame) {
    if (frame == 5) mid = rig.Shown();
  };
  rig.Run(44);
  ASSERT_FALSE(mid.empty());
  // d = 100: the new picture between columns 300 and 499; the old halves pushed outwards.
  EXPECT_EQ(mid[10 * 800 + 300], ColorToXrgb32(NewColour(300, 10)));
  EXPECT_EQ(mid[10 * 800 + 499], ColorToXrgb32(NewColour(499, 10)));
  // Each old half moves 100 columns towards its edge: on the left, screen column c shows old
  // column c + 100, on the right c - 100. Columns 0 to 99 and 700 to 799 of the old picture are
  // already gone.
  EXPECT_EQ(mid[10 * 800 + 299], ColorToXrgb32(OldColour(399, 10)));
  EXPECT_EQ(mid[10 * 800 + 0], ColorToXrgb32(OldColour(100, 10)));
  EXPECT_EQ(mid[10 * 800 + 500], ColorToXrgb32(OldColour(400, 10)));
  test::ExpectGolden(mid, "doors44_frame5.png");
}

TEST(TransitionEngineTest, PushRightSlidesTheNewPictureInFromTheLeft) {
  Rig rig(false);
  std::vector<std::uint32_t> mid;
  rig.onFrame = [&](int frame) {
    if (frame == 15) mid = rig.Shown();
  };
  rig.Run(86);
  ASSERT_FALSE(mid.empty());
  // Frame 15 at 20 columns a frame gives 300. The new picture enters with its right end first, so
  // screen column 0 shows new column 500, and the old picture starts at column 300.
  const int s = 300;
  auto shown555 = [](COLORREF c) { return Rgb555ToXrgb32(ColorToRgb555(c)); };
  EXPECT_EQ(mid[40 * 800 + 0], shown555(NewColour(800 - s, 40)));
  EXPECT_EQ(mid[40 * 800 + s], shown555(OldColour(0, 40)));
  test::ExpectGolden(mid, "push86_frame15_rgb555.png");
}

}  // namespace
}  // namespace kestra

namespace kestra {
namespace {

using test::Rig;

// Which pixels the wipes have brought in after frame f (0-based): a table of predicates.
struct Reveal {
  int effect;
  int frame;
  bool (*isNew)(int x, int y, int f);
};

TEST(TransitionEngineTest, WipesRevealTheirLinesFrameByFrame) {
  const Reveal table[] = {
      {40, 7, [](int, int y, int f) { return y % 20 <= f; }},
      {41, 12, [](int x, int, int f) { return x % 20 <= f; }},
      // The comb: 8-pixel columns from the left (even 8-column groups) and from the right.
      {43, 10,
       [](int x, int, int f) {
         // There are 100 groups of 8 columns. By frame 10 the even groups 0 to 20 have come in
         // from the left and the odd groups 99 down to 79 from the right.
         const int g = x / 8;
         return g % 2 == 0 ? g / 2 <= f : (99 - g) / 2 <= f;
       }},
      {49, 9, [](int x, int, int f) { return x >= 780 - 20 * f; }},
      // Banded doors at n = 12: band b open by d = 240 - 80b around the centre.
      {45, 12,
       [](int x, int y, int f) {
         // Each band of 120 rows starts four frames after the one above. At frame 12 band 1 has d
         // = 160 and shows columns 240 to 559, while band 3 has d = 0 and band 4 a negative d, so
         // both still show the old picture.
         const int d = 20 * f - 80 * (y / 120);
         return d >= 0 && x >= 400 - d && x < 400 + d;
       }},
  };
  for (const Reveal& r : table) {
    Rig rig(true);
    int wrong = 0;
    rig.onFrame = [&](int f) {
      if (f != r.frame) return;
      for (int y = 0; y < 600; y += 3)
        for (int x = 0; x < 800; x += 3) {
          const bool fresh = rig.At(rig.back, x, y) == rig.At(rig.picture, x, y);
          if (rig.At(rig.old, x, y) == rig.At(rig.picture, x, y)) continue;
          wrong += fresh != r.isNew(x, y, f);
        }
    };
    rig.Run(r.effect);
    EXPECT_EQ(wrong, 0) << "effect " << r.effect;
  }
}

TEST(TransitionEngineTest, SourceAndDestinationRectanglesPlaceTheEffect) {
  for (int effect : {0, 20, 10}) {
    Rig rig(true);
    // Right and bottom are exclusive: both rectangles are 200 by 100, so (100, 100) lands on (400,
    // 300) and the last pixel, (299, 199), on (599, 399).
    const RECT src{100, 100, 300, 200}, dst{400, 300, 600, 400};
    rig.engine.Transition(rig.picture, effect, TransitionParams(), &src, &dst);
    EXPECT_EQ(rig.At(rig.back, 400, 300), rig.At(rig.picture, 100, 100)) << effect;
    EXPECT_EQ(rig.At(rig.back, 599, 399), rig.At(rig.picture, 299, 199)) << effect;
    // Outside the destination the old picture stays.
    EXPECT_EQ(rig.At(rig.back, 399, 300), rig.At(rig.old, 399, 300)) << effect;
    EXPECT_EQ(rig.At(rig.back, 100, 100), rig.At(rig.old, 100, 100)) << effect;
  }
}

TEST(TransitionEngineTest, TintStepsTheColourEachPresent) {
  Rig rig(true);
  std::vector<std::uint32_t> shown;
  rig.onPresent = [&] { shown.push_back(rig.At(rig.back, 50, 60)); };
  // From (blue 0, green 64, red 200) to (blue 96, green 0, red 8): steps +3, -2, -6 per frame.
  const std::int32_t params[] = {320, 0, 64, 200, 96, 0, 8};
  rig.Run(72, TransitionParams(params, 7));
  ASSERT_EQ(shown.size(), 32u);
  const std::uint32_t o = ColorToXrgb32(test::OldColour(50, 60));
  auto screen = [](std::uint32_t d, int c) {
    return d + ((255 - d) * static_cast<std::uint32_t>(c) >> 8);
  };
  // The 32nd present is left out of the loop. At k = 31 the tint is blue 93, green 2, red 14, one
  // step short of the end colour (96, 0, 8).
  for (int k = 1; k <= 31; ++k) {
    // COLORREF bits 16-23 are blue, so params[1] tints blue and params[3] red.
    const int blue = 3 * k, green = 64 - 2 * k, red = 200 - 6 * k;
    const std::uint32_t expect = (screen((o >> 16) & 0xFF, red) << 16) |
                                 (screen((o >> 8) & 0xFF, green) << 8) | screen(o & 0xFF, blue);
    EXPECT_EQ(shown[k - 1], expect) << k;
  }
}

}  // namespace
}  // namespace kestra

namespace kestra {
namespace {

using test::Rig;

// The turning fades and mosaics replayed step by step with the same surface operations on a
// replica of the back surface: angles, their changes, levels, sizes and grid anchors.
TEST(TransitionEngineTest, TurningFadesAndMosaicsFollowTheirSequences) {
  for (int effect : {33, 34, 35, 36, 60, 61}) {
    Rig rig(true);
    BlitSurface* replica = rig.out->CreateBlitSurface(0);
    ASSERT_EQ(replica->Create(800, 600), 0);
    replica->Blt(0, 0, rig.old, nullptr);
    const RECT screen{0, 0, 800, 600};
    std::vector<std::function<void()>> steps;
    if (effect <= 36) {
      int a = (effect == 33 || effect == 35) ? -10 : 10;
      const int change = effect == 33 ? -3 : effect == 34 ? 3 : effect == 35 ? -2 : 2;
      const int count = effect <= 34 ? 15 : 31, levelStep = effect <= 34 ? 16 : 8;
      for (int k = 1; k <= count; ++k) {
        // The angle is built in degrees and turned into radians. It speeds up because both factors
        // change: effect 33 turns by 2 * -10 = -20, then 3 * -13 = -39, then 4 * -16 = -64
        // degrees.
        const float angle = static_cast<float>((k + 1) * a) * 0.01745f;
        a += change;
        steps.push_back([&rig, replica, angle, k, levelStep] {
          // Turns the untouched old picture each time and not the last frame, so nothing
          // accumulates from step to step. The new picture then goes over it at levels 16 to 240
          // in steps of 16, or 8 to 248 in steps of 8.
          rig.old->RotateInto(replica, angle, 0);
          replica->BltAlpha(0, 0, rig.picture, nullptr, k * levelStep);
        });
      }
    } else {
      const bool wide = effect == 61;
      for (int s = wide ? 2 : 8; s <= (wide ? 256 : 64); s *= 2) {
        steps.push_back([&rig, replica, s, screen] {
          // A fresh copy each time makes the blocks from the picture itself and not from the
          // previous mosaic. The grid is anchored at the top left in this phase and at (800, 600)
          // in the second, which moves the block edges where the size does not divide the screen.
          replica->Blt(0, 0, rig.old, nullptr);
          replica->Mosaic(s, &screen, 1, 0, 0);
        });
      }
      for (int s = wide ? 256 : 128; s >= (wide ? 4 : 8); s /= 2) {
        steps.push_back([&rig, replica, s, screen] {
          replica->Blt(0, 0, rig.picture, nullptr);
          replica->Mosaic(s, &screen, 1, 800, 600);
        });
      }
    }
    int wrong = 0;
    rig.onFrame = [&](int f) {
      // A failed assertion leaves only the lambda, not the test; it keeps a surplus frame from
      // indexing past the list.
      ASSERT_LT(f, static_cast<int>(steps.size()));
      steps[f]();
      wrong += 800 * 600 - rig.Matching(rig.back, replica);
    };
    rig.Run(effect);
    EXPECT_EQ(rig.Frames(), static_cast<int>(steps.size())) << effect;
    EXPECT_EQ(wrong, 0) << "effect " << effect;
  }
}

}  // namespace
}  // namespace kestra
