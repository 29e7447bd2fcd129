// Mouths and blinks of the characters on the virtual clock: where StartMouthAnimations puts a
// speaker's mouths, a mouth that moves while the voice plays and closes when it ends or the
// player goes on, blinks at the times their timing gives, and what the switches, skip mode and
// choices stop.
#include <gtest/gtest.h>

#include "AnimRig.h"

namespace kestra::test {
namespace {

// The character "chA": a 200 x 300 figure above three frame rows of 30 (blink, 60 x 30 at x 0,
// drawn at figure (70, 80)) and of 20 (mouth, 40 x 20 at x 100, drawn at figure (80, 100)). The
// background "room" holds mouths for two speakers below row 600. Mina's group names the figure
// and the room; Sora's only the room, with its own entry of the same name.
constexpr const char* kCharacters =
    "SetMepachi chA 0 300 60 30 70 80\n"
    "SetKutiGroup 0 Mina\n"
    "SetKutiAnime chA 100 300 40 20 80 100\n"
    "SetKutiAnime room 0 600 30 10 300 200\n"
    "SetKutiGroup 1 Sora\n"
    "SetKutiAnime room 40 600 30 10 350 220\n";

// The figure's mask is white only around its face (figure x 60..140, y 70..140), black elsewhere,
// so a mouth drawn through the wrong part of the mask does not show.
BlitSurface* FaceCharacter(AnimRig& rig, int frameRows = 90) {
  return rig.Make(400, 300 + frameRows, [](int x, int y) {
    if (x < 200) return Where(x, y, y < 300 ? 1 : 2);
    const int fx = x - 200;
    return fx >= 60 && fx < 140 && y >= 70 && y < 140 ? RGB(255, 255, 255) : RGB(0, 0, 0);
  });
}

BlitSurface* Room(AnimRig& rig) {
  return rig.Make(800, 640, [](int x, int y) { return Where(x, y, y < 600 ? 0 : 3); });
}

TEST(MouthAnimation, StartMouthAnimationsPlacesTheSpeakersMouthsOnTheirLayersAndBackground) {
  AnimRig rig(true);
  rig.Define(kCharacters);
  BlitSurface* chA = FaceCharacter(rig);
  // On layer 0 at x = -100: the mouth's left 20 columns lie off the screen.
  rig.layers.push_back({0, ByteString("chA"), chA, -100, 300});
  rig.ShowStage(Room(rig), ByteString("room"));

  rig.hud.StartMouthAnimations(ByteString("mina"));
  const CharacterAnimations& a = rig.hud.Animations();
  ASSERT_TRUE(a.MouthActive(0)) << "the layer's slot";
  EXPECT_EQ(a.MouthPicture(0), chA);
  EXPECT_EQ(a.MouthDestination(0).x, -100 + 80);
  EXPECT_EQ(a.MouthDestination(0).y, 100 + 600 - 300);
  EXPECT_EQ(a.MouthMask(0).x, 80 + 200) << "the figure's own mask where the mouth lies";
  EXPECT_EQ(a.MouthMask(0).y, 100);
  EXPECT_EQ(a.MouthRect(0).left, 0);
  EXPECT_EQ(a.MouthRect(0).right, 20);
  EXPECT_EQ(a.MouthFrames(0), 3);
  ASSERT_TRUE(a.MouthActive(1)) << "the background's mouth, in the first slot left free";
  EXPECT_EQ(a.MouthDestination(1).x, 300);
  EXPECT_EQ(a.MouthDestination(1).y, 200);
  EXPECT_EQ(a.MouthMask(1).x, -1) << "no mask on the background";

  // While the voice plays, the first frame is the half-open one: at the screen's left edge the
  // frame's column 20 shows (the 20 columns before it are cut off with the figure's).
  rig.voice = true;
  rig.hud.DrawAnimations(rig.back);
  EXPECT_EQ(a.MouthFrame(0), 1);
  EXPECT_EQ(rig.Pixel(0, 405), AnimRig::Mix(Where(0, 405, 0), Where(120, 325, 2), 255));
  EXPECT_EQ(rig.Pixel(305, 205), rig.Expect(Where(5, 615, 3)));

  // Sora's mouths: only the room's, from Sora's own entry of the same picture name. (The
  // message command that starts them comes after the overlay put the last ones to rest.)
  rig.hud.BeginCommand();
  rig.hud.StartMouthAnimations(ByteString("Sora"));
  EXPECT_FALSE(a.MouthActive(1));
  ASSERT_TRUE(a.MouthActive(0));
  EXPECT_EQ(a.MouthDestination(0).x, 350);
  EXPECT_EQ(a.MouthDestination(0).y, 220);
  rig.hud.DrawAnimations(rig.back);
  EXPECT_EQ(rig.Pixel(355, 225), rig.Expect(Where(45, 615, 3)));
  EXPECT_EQ(rig.Pixel(305, 205), rig.Expect(Where(305, 205, 0))) << "Mina's mouth closed";

  rig.hud.StartMouthAnimations(ByteString("Nobody"));
  EXPECT_FALSE(a.MouthActive(0));
}

TEST(MouthAnimation, TheMouthMovesWhileTheVoicePlaysAndClosesWhenItEndsOrThePlayerGoesOn) {
  struct Case {
    const char* name;
    int frameRows;              // room below the figure: 3 frames, or 1
    std::vector<int> speaking;  // frames shown, phase after phase, while the voice plays
  };
  const Case cases[] = {
      {"three frames", 60, {1, 2, 1, -1, 1}},
      {"one frame", 20, {0, -1, 0, -1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnimRig rig(true);
    // Mina alone: the random parts of the phases are all hers.
    rig.Define("SetKutiGroup 0 Mina\nSetKutiAnime chA 100 300 40 20 80 100\n");
    BlitSurface* chA = FaceCharacter(rig, c.frameRows);
    rig.layers.push_back({0, ByteString("chA"), chA, 100, 300});
    rig.ShowStage(Room(rig), ByteString("room"));
    const CharacterAnimations& a = rig.hud.Animations();
    const std::uint32_t closed = AnimRig::Mix(Where(190, 415, 0), Where(90, 115, 1), 255);

    // A message without a voice: its mouth's first frame is drawn once and stays.
    rig.randoms.clear();
    rig.hud.StartMouthAnimations(ByteString("Mina"));
    for (int i = 0; i < 3; ++i) {
      rig.hud.DrawAnimations(rig.back);
      rig.Advance(200);
    }
    EXPECT_EQ(a.MouthFrame(0), 0);

    // With a voice: phases of 90 ms plus a random part below 60 (10, 20, 30, 40).
    rig.hud.StartMouthAnimations(ByteString("Mina"));
    rig.voice = true;
    rig.randoms = {10, 20, 30, 40, 50};
    const int phaseEnds[] = {100, 210, 330, 460, 600};
    const std::uint32_t t0 = rig.Now();
    std::size_t phase = 0;
    for (int t = 0; t < 560; ++t) {
      while (rig.Now() < t0 + static_cast<std::uint32_t>(t)) rig.Advance(1);
      rig.hud.DrawAnimations(rig.back);
      if (t == phaseEnds[phase]) ++phase;
      ASSERT_EQ(a.MouthFrame(0), c.speaking[phase]) << "at " << t;
    }
    const int frame = c.speaking[phase];
    ASSERT_GE(frame, 0);
    EXPECT_EQ(rig.Pixel(190, 415),
              AnimRig::Mix(Where(190, 415, 0), Where(110, 315 + 20 * frame, 2), 255));

    // The voice ends: the mouth closes at the next frame, and stays closed.
    rig.voice = false;
    rig.hud.DrawAnimations(rig.back);
    EXPECT_EQ(a.MouthFrame(0), -1);
    EXPECT_EQ(rig.Pixel(190, 415), closed);
    rig.Advance(500);
    rig.hud.DrawAnimations(rig.back);
    EXPECT_EQ(a.MouthFrame(0), -1);

    // Speaking again (the voice replayed), then the player goes on: the next command finds the
    // mouth closed on the screen, and the message that follows stops it.
    rig.voice = true;
    for (int i = 0; i < 4 && a.MouthFrame(0) < 0; ++i) {
      rig.Advance(100);
      rig.hud.DrawAnimations(rig.back);
    }
    ASSERT_GE(a.MouthFrame(0), 0);
    rig.hud.BeginCommand();
    EXPECT_EQ(rig.Pixel(190, 415), closed);
    EXPECT_EQ(a.MouthFrame(0), -1);
    rig.hud.StopMouths();
    rig.hud.DrawAnimations(rig.back);
    EXPECT_FALSE(a.MouthActive(0));
    EXPECT_EQ(rig.Pixel(190, 415), closed);
  }
}

TEST(BlinkAnimation, BlinksComeAtTheTimesOfTheirTiming) {
  struct Case {
    const char* name;
    std::string define;  // after the character entries
    bool command;        // SetMepachiTime from the scenario
    std::int32_t timing[3];
    int frameRows;
    std::vector<int> randoms;
    std::vector<std::pair<int, int>> rows;  // (ms after the layer was drawn, frame on screen)
  };
  const Case cases[] = {
      // 1000 + 123 ms, then half, shut, half for 80 ms each; the next 1000 + 456 after that.
      {"scenario timing",
       "",
       true,
       {1000, 500, 80},
       90,
       {123, 456},
       {{1122, -1},
        {1123, 1},
        {1202, 1},
        {1203, 2},
        {1283, 1},
        {1362, 1},
        {1363, -1},
        {2818, -1},
        {2819, 1}}},
      // The define file's timing until the scenario gives one.
      {"define timing",
       "SetMepachiTime 700 0 50\n",
       false,
       {},
       90,
       {},
       {{699, -1}, {700, 1}, {750, 2}, {800, 1}, {850, -1}, {1549, -1}, {1550, 1}}},
      // No timing anywhere: 3000 plus a random part below 3000, frames of 60 ms.
      {"default timing",
       "",
       false,
       {},
       90,
       {100, 0},
       {{3099, -1}, {3100, 1}, {3160, 2}, {3220, 1}, {3280, -1}, {6279, -1}, {6280, 1}}},
      // Room for one frame below the figure: the shut eyes alone.
      {"one frame",
       "",
       true,
       {500, 0, 100},
       40,
       {},
       {{499, -1}, {500, 0}, {599, 0}, {600, -1}, {1100, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnimRig rig(true);
    rig.Define(std::string(kCharacters) + c.define);
    if (c.command) rig.hud.SetBlinkTiming(c.timing[0], c.timing[1], c.timing[2]);
    BlitSurface* chA = FaceCharacter(rig, c.frameRows);
    rig.layers.push_back({2, ByteString("chA"), chA, 300, 300});
    rig.randoms.assign(c.randoms.begin(), c.randoms.end());
    const std::uint32_t t0 = rig.Now();
    rig.ShowStage(Room(rig));
    const CharacterAnimations& a = rig.hud.Animations();
    ASSERT_TRUE(a.BlinkActive(2));
    std::size_t next = 0;
    for (int t = 0; next < c.rows.size(); ++t) {
      while (rig.Now() < t0 + static_cast<std::uint32_t>(t)) rig.Advance(1);
      rig.DrawFrame();
      if (c.rows[next].first != t) continue;
      const int want = c.rows[next++].second;
      EXPECT_EQ(a.BlinkFrame(2), want) << "at " << t;
      // Over the eyes at (370, 380): the blink frame, or the figure's own eyes.
      const COLORREF eyes = want < 0 ? Where(70, 80, 1) : Where(0, 300 + 30 * want, 2);
      EXPECT_EQ(rig.Pixel(370, 380), AnimRig::Mix(Where(370, 380, 0), eyes, 255)) << "at " << t;
    }
  }
}

TEST(CharacterAnimation, SwitchesSkipModeAndChoicesLeaveThePictureAtRest) {
  struct Case {
    const char* name;
    std::function<void(AnimRig&)> set;
    bool mouthMoves;
    bool blinkMoves;
  };
  const Case cases[] = {
      {"everything on", [](AnimRig&) {}, true, true},
      {"mouths off", [](AnimRig& r) { r.mouthsOn = false; }, false, true},
      {"blinks off", [](AnimRig& r) { r.blinksOn = false; }, true, false},
      {"skip mode", [](AnimRig& r) { r.skipping = true; }, false, false},
      {"a choice on show", [](AnimRig& r) { r.choice = true; }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnimRig rig(true);
    rig.Define(kCharacters);
    // A blink after 100 ms whose frames last 10 s: it is on its first frame for the whole test.
    rig.hud.SetBlinkTiming(100, 0, 10000);
    rig.layers.push_back({0, ByteString("chA"), FaceCharacter(rig), 100, 300});
    rig.ShowStage(Room(rig));
    rig.hud.StartMouthAnimations(ByteString("Mina"));
    rig.voice = true;
    // Both move at first; then the case's condition holds for the next frames.
    rig.Advance(150);
    rig.DrawFrame();
    const CharacterAnimations& a = rig.hud.Animations();
    ASSERT_EQ(a.BlinkFrame(0), 1);
    ASSERT_EQ(a.MouthFrame(0), 1);
    c.set(rig);
    bool mouthDrawn = false, blinkDrawn = false;
    for (int i = 0; i < 4; ++i) {
      rig.Advance(100);
      rig.DrawFrame();
      mouthDrawn = mouthDrawn || a.MouthFrame(0) >= 0;
      blinkDrawn = blinkDrawn || a.BlinkFrame(0) >= 0;
    }
    EXPECT_EQ(mouthDrawn, c.mouthMoves);
    EXPECT_EQ(blinkDrawn, c.blinkMoves);
    if (!c.mouthMoves) {
      EXPECT_EQ(rig.Pixel(190, 415), AnimRig::Mix(Where(190, 415, 0), Where(90, 115, 1), 255));
    }
    if (!c.blinkMoves) {
      EXPECT_EQ(rig.Pixel(170, 380), AnimRig::Mix(Where(170, 380, 0), Where(70, 80, 1), 255));
    }
  }
}

}  // namespace
}  // namespace kestra::test
