// Loop slots of full-picture animations on the virtual clock: frame times, cycle pauses and the
// seeded random pause; which entries land in which slot; masks; and how they are composed with
// the characters standing in front and the stage's colour mode.
#include <gtest/gtest.h>

#include "AnimRig.h"

namespace kestra::test {
namespace {

// Background "bg01" with two loops: entry 0 (three 40 x 20 frames at x 0 from row 600, drawn
// at (100, 50), 100 ms each, 300 ms between cycles plus a random part below 200) and entry 1
// (two frames at x 40, drawn at (300, 50), 50 ms, 100 ms between cycles, no random part).
constexpr const char* kTwoLoops =
    "SetFullGroup 0 bg01\n"
    "SetFullAnime 0 600 40 20 100 50 100 300 200 3\n"
    "SetFullAnime 40 600 40 20 300 50 50 100 0 2\n";

// The background's own pixels carry tag 0, the frames under row 600 tag 3.
BlitSurface* LoopBackground(AnimRig& rig) {
  return rig.Make(800, 680, [](int x, int y) { return Where(x, y, y < 600 ? 0 : 3); });
}

TEST(LoopAnimation, FramesFollowTheirTimesAndPausesWithTheSeededRandomPart) {
  AnimRig rig(true);
  rig.Define(kTwoLoops);
  BlitSurface* bg = LoopBackground(rig);
  // The first cycle of slot 0 starts 150 ms in; its second cycle's random part is 37.
  rig.randoms = {150, 37, 0};
  const std::uint32_t t0 = rig.Now();
  rig.ShowStage(bg, ByteString("bg01"));
  ASSERT_TRUE(rig.hud.Animations().LoopActive(0));
  ASSERT_TRUE(rig.hud.Animations().LoopActive(1));

  struct Row {
    int t;
    int slot0;  // frame on screen, -1 the background underneath
    int slot1;
  };
  const Row rows[] = {
      {0, -1, 0},   {49, -1, 0},  {50, -1, 1},   {100, -1, -1},  {149, -1, -1}, {150, 0, -1},
      {200, 0, 0},  {249, 0, 0},  {250, 1, 1},   {300, 1, -1},   {349, 1, -1},  {350, 2, -1},
      {449, 2, 0},  {450, -1, 1}, {786, -1, -1}, {787, 0, -1},   {886, 0, 1},   {887, 1, 1},
      {987, 2, -1}, {1086, 2, 1}, {1087, -1, 1}, {1386, -1, -1}, {1387, 0, -1},
  };
  std::size_t next = 0;
  for (int t = 0; t <= 1387; ++t) {
    while (rig.Now() < t0 + static_cast<std::uint32_t>(t)) rig.Advance(1);
    rig.hud.DrawAnimations(rig.back);
    if (next < std::size(rows) && rows[next].t == t) {
      const Row& r = rows[next++];
      SCOPED_TRACE("t = " + std::to_string(t));
      EXPECT_EQ(rig.hud.Animations().LoopFrame(0), r.slot0);
      EXPECT_EQ(rig.hud.Animations().LoopFrame(1), r.slot1);
      // What the screen shows at (10, 5) inside each rectangle.
      const COLORREF at0 = r.slot0 < 0 ? Where(110, 55, 0) : Where(10, 605 + 20 * r.slot0, 3);
      const COLORREF at1 = r.slot1 < 0 ? Where(310, 55, 0) : Where(50, 605 + 20 * r.slot1, 3);
      EXPECT_EQ(rig.Pixel(110, 55), rig.Expect(at0));
      EXPECT_EQ(rig.Pixel(310, 55), rig.Expect(at1));
    }
  }
  EXPECT_EQ(next, std::size(rows));
  EXPECT_TRUE(rig.randoms.empty()) << "one random part per cycle of slot 0, none for slot 1";
}

TEST(LoopAnimation, EntryIOfThePicturesGroupRunsInSlotIAndAtMostTenRun) {
  AnimRig rig(true);
  std::string source = kTwoLoops;
  source +=
      "SetFullGroup 1 bg02\n"
      // A frame whose mask (at x 200, rows from 600) lets only its left half through.
      "SetFullAnimeAlpha 0 600 40 20 500 80 100 0 0 1 200 600\n"
      "SetFullGroup 2 crowd\n";
  for (int i = 0; i < 12; ++i)
    source += "SetFullAnime 0 600 10 10 " + std::to_string(20 * i) + " 300 100 0 0 1\n";
  rig.Define(source);

  rig.hud.StartFullAnimations(ByteString("bg01"), LoopBackground(rig));
  const CharacterAnimations& a = rig.hud.Animations();
  EXPECT_TRUE(a.LoopActive(0));
  EXPECT_TRUE(a.LoopActive(1));
  EXPECT_FALSE(a.LoopActive(2));
  const RECT r1 = a.LoopRect(1);
  EXPECT_EQ(r1.left, 300);
  EXPECT_EQ(r1.top, 50);
  EXPECT_EQ(r1.right, 340);
  EXPECT_EQ(r1.bottom, 70);

  // The group's name is matched without regard to case; the masked frame is mixed by its mask.
  BlitSurface* masked = rig.Make(800, 620, [](int x, int y) {
    if (y < 600) return Where(x, y, 0);
    if (x >= 200) return x < 220 ? RGB(255, 255, 255) : RGB(0, 0, 0);
    return Where(x, y, 3);
  });
  rig.hud.StartFullAnimations(ByteString("BG02"), masked);
  EXPECT_TRUE(a.LoopActive(0));
  EXPECT_FALSE(a.LoopActive(1)) << "the pictures' slots before are stopped";
  rig.hud.DrawAnimations(rig.back);
  EXPECT_EQ(a.LoopFrame(0), 0);
  EXPECT_EQ(rig.Pixel(505, 85), AnimRig::Mix(Where(505, 85, 0), Where(5, 605, 3), 255))
      << "opaque half: the frame";
  EXPECT_EQ(rig.Pixel(535, 85), AnimRig::Mix(Where(535, 85, 0), Where(35, 605, 3), 0))
      << "clear half: the picture";

  rig.hud.StartFullAnimations(ByteString("crowd"), LoopBackground(rig));
  int running = 0;
  for (int s = 0; s < CharacterAnimations::kLoopSlots; ++s) running += a.LoopActive(s);
  EXPECT_EQ(running, 10);
}

TEST(LoopAnimation, ALoopStandsBehindTheCharacterInFrontAndTakesTheStageTint) {
  AnimRig rig(true);
  rig.Define(kTwoLoops);
  BlitSurface* bg = LoopBackground(rig);
  // A character whose left half is opaque and right half clear, standing over slot 0's frame.
  BlitSurface* figure = rig.Make(80, 100, [](int x, int y) {
    if (x < 40) return Where(x, y, 9);
    return x < 60 ? RGB(255, 255, 255) : RGB(0, 0, 0);
  });
  rig.layers.push_back({0, ByteString("guard"), figure, 100, 40});
  rig.ShowStage(bg, ByteString("bg01"));
  rig.Advance(1000);
  rig.hud.DrawAnimations(rig.back);
  const int frame = rig.hud.Animations().LoopFrame(0);
  ASSERT_GE(frame, 0);
  const COLORREF loop = Where(35, 605 + 20 * frame, 3);
  EXPECT_EQ(rig.Pixel(105, 55), AnimRig::Mix(Where(5, 605 + 20 * frame, 3), Where(5, 15, 9), 255))
      << "the character stays in front";
  EXPECT_EQ(rig.Pixel(135, 55), AnimRig::Mix(loop, Where(35, 15, 9), 0))
      << "the frame shows where the character is clear";

  // A dark colour mode: what the overlay draws is tinted as the stage was.
  rig.hud.StageShown(1, RGB(128, 128, 128), RECT{0, 0, 800, 600});
  rig.hud.CaptureBackgrounds(rig.back);
  rig.hud.DrawAnimations(rig.back);
  ASSERT_EQ(rig.hud.Animations().LoopFrame(0), frame);
  const std::uint32_t plain = AnimRig::Mix(loop, Where(35, 15, 9), 0);
  const std::uint32_t got = rig.Pixel(135, 55);
  for (int shift : {0, 8, 16}) {
    const int want = static_cast<int>((plain >> shift) & 0xFF) * 128 / 255;
    EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), want, 1) << "channel at " << shift;
  }
}

}  // namespace
}  // namespace kestra::test
