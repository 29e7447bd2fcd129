// The settings screen: slider arithmetic, and headless runs whose changes reach the system data
// file written at exit, restoring the defaults, keyboard moves and the golden pages.
#include <gtest/gtest.h>

#include <string>

#include "common/TestPaths.h"
#include "e2e/E2eRun.h"
#include "save/SystemData.h"
#include "screens/ConfigScene.h"

namespace kestra::test {
namespace {

using C = ConfigScene;

TEST(ConfigSliders, PointerPositionsGiveTheDocumentedValues) {
  struct Case {
    int area, x, y;
    bool drag;
    int value;
  };
  const Case cases[] = {
      // Text speed: one pixel into the bar is 199, the right end whole messages at once (1).
      {C::kTextSpeed, 373, 270, false, 199},
      {C::kTextSpeed, 372, 270, false, 200},
      {C::kTextSpeed, 371, 270, false, 200},
      {C::kTextSpeed, 626, 270, false, 1},
      {C::kTextSpeed, 627, 270, false, 1},
      {C::kTextSpeed, 500, 250, false, 1},  // above its row
      {C::kAutoPause, 373, 320, false, 49},
      {C::kAutoPause, 371, 320, false, 50},
      // Music: clamped to the bar; a click reaches 99 at the end, a drag 100.
      {C::kMusicVolume, 300, 370, false, 0},
      {C::kMusicVolume, 627, 370, false, 99},
      {C::kMusicVolume, 700, 370, true, 100},
      {C::kMusicVolume, 500, 300, true, 100},
      // Voice and sound: left of the bar 0, right of it or off the row 100.
      {C::kVoiceVolume, 371, 420, false, 0},
      {C::kVoiceVolume, 499, 420, false, 49},
      {C::kVoiceVolume, 499, 420, true, 49},
      {C::kVoiceVolume, 627, 420, false, 100},
      {C::kVoiceVolume, 400, 300, true, 100},
      {C::kVoiceVolume, 400, 460, true, 100},
      {C::kSoundVolume, 423, 470, true, 20},
      {C::kRed, 500, 120, false, 128},
      {C::kOpacity, 100, 270, true, 0},
      {C::kBlue, 800, 220, true, 255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(C::SliderValue(c.area, c.x, c.y, c.drag), c.value)
        << "area " << c.area << " at " << c.x << "," << c.y << (c.drag ? " drag" : " click");
  }
}

std::string At(int ms, const std::string& action) {
  return "at " + std::to_string(ms) + " " + action + "\n";
}

struct Script {
  int t = 0;
  std::string text;
  Script& After(int ms, const std::string& action) {
    t += ms;
    text += At(t, action);
    return *this;
  }
};

std::string Click(const RECT& r, int dx = 5, int dy = 5) {
  return "click " + std::to_string(r.left + dx) + " " + std::to_string(r.top + dy);
}

RECT AreaOf(int area) { return C::FindControl(area)->rect; }

// From the start to the trial title's settings button, and from the trial title out through the
// quit dialog (Esc, Right to yes, Enter).
Script ToSettings() {
  Script s{7000, At(7000, "click 400 488")};
  s.t += 800;
  return s;
}

void QuitFromTrialTitle(Script& s) {
  s.After(1000, "key ESCAPE").After(300, "key RIGHT").After(100, "key RETURN");
}

struct Outcome {
  int code;
  std::string output;
  std::string dir;
};

Outcome RunDemo(const std::string& saveDir, const std::string& script, const std::string& name) {
  Outcome o;
  o.dir = ScratchDir(name);
  std::string input = WriteScript(o.dir, "input.txt", script);
  o.code = RunKestra("--headless --save-dir " + saveDir + " --game " + DemoGameDir() + " --input " +
                         input + " --shot-dir " + o.dir,
                     &o.output);
  return o;
}

TEST(ConfigScreen, ChangesLandInTheSystemDataAndDefaultsRestoreThem) {
  const std::string saves = ScratchDir("config-saves");
  Script s = ToSettings();
  s.After(0, "shot page-a.png");
  s.After(100, Click(AreaOf(C::kTransitionsReduced)));
  s.After(100, Click(AreaOf(C::kSkipAll)));
  s.After(100, Click(AreaOf(C::kSkipPastChoices)));
  s.After(100, "click 373 270");  // text speed, one pixel into the bar
  // The voice slider: pressed, dragged above its row (100), then back onto it at 20.
  s.After(100, "down left 400 420").After(100, "move 400 300").After(100, "shot voice-100.png");
  s.After(100, "move 423 420").After(100, "up left");
  s.After(100, "key ESCAPE").After(800, "shot back.png");
  QuitFromTrialTitle(s);
  Outcome run = RunDemo(saves, s.text, "config-change");
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(CompareWithGolden(run.dir + "/page-a.png", "screens/config-page-a.png"), "");

  SystemData d;
  d.SetDirectory(saves);
  ASSERT_EQ(d.Peek(), 0) << run.output;
  EXPECT_EQ(d.TransitionMode(), 2);
  EXPECT_EQ(d.SkipUnread(), 1);
  EXPECT_EQ(d.Data()[system_data::kSkipAfterChoice.offset], 1);
  EXPECT_EQ(d.TextSpeed(), 199);
  EXPECT_EQ(d.VoiceVolume(), 20);
  EXPECT_EQ(d.MusicVolume(), 90);
  Picture back;
  ASSERT_TRUE(LoadPicture(run.dir + "/back.png", back));
  EXPECT_EQ(back.At(400, 150), 0x282C5Au) << "Esc returned to the trial title";

  // The next start keeps them; the defaults button and yes restore every setting.
  Script r = ToSettings();
  r.After(100, Click(AreaOf(C::kDefaults))).After(300, "shot dialog.png");
  r.After(100, "click 340 320").After(800, "shot restored.png");
  r.After(100, "key ESCAPE");
  QuitFromTrialTitle(r);
  Outcome again = RunDemo(saves, r.text, "config-defaults");
  ASSERT_EQ(again.code, 0) << again.output;
  ASSERT_EQ(d.Peek(), 0);
  EXPECT_EQ(d.TransitionMode(), 0);
  EXPECT_EQ(d.SkipUnread(), 0);
  EXPECT_EQ(d.Data()[system_data::kSkipAfterChoice.offset], 0);
  EXPECT_EQ(d.TextSpeed(), 20);
  EXPECT_EQ(d.VoiceVolume(), 100);
  EXPECT_EQ(CompareWithGolden(again.dir + "/restored.png", "screens/config-page-a.png"), "");
}

TEST(ConfigScreen, PageBColourSetsWrapAndTheirSlidersEditTheChosenSet) {
  const std::string saves = ScratchDir("config-b-saves");
  Script s = ToSettings();
  s.After(100, Click(AreaOf(C::kOtherPage))).After(800, "shot page-b.png");
  // Down from nothing reaches the red slider, five more rows the colour sets (set 13).
  for (int i = 0; i < 6; ++i) s.After(100, "key DOWN");
  s.After(100, "key LEFT");                     // 13 wraps to 18: the panel colour
  s.After(100, "key UP").After(100, "key UP");  // the style row, then the opacity slider
  s.After(100, "key RIGHT").After(100, "key RIGHT").After(100, "key PAGEUP");
  s.After(100, "key ESCAPE");
  QuitFromTrialTitle(s);
  Outcome run = RunDemo(saves, s.text, "config-page-b");
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(CompareWithGolden(run.dir + "/page-b.png", "screens/config-page-b.png"), "");
  SystemData d;
  d.SetDirectory(saves);
  ASSERT_EQ(d.Peek(), 0) << run.output;
  // Set 18 is the panel colour (bytes 40..43); its opacity starts at 100.
  EXPECT_EQ(d.Data()[40], 107);
  EXPECT_EQ(d.Data()[20], 255) << "the message text colour is untouched";
}

TEST(ConfigScreen, KeysWalkTheRowsFlipOptionPairsAndStepSliders) {
  const std::string saves = ScratchDir("config-keys-saves");
  Script s = ToSettings();
  s.After(100, "key DOWN");   // nothing selected: the display pair, full screen
  s.After(100, "key RIGHT");  // the other one of the pair: window (already so)
  s.After(100, "key DOWN");   // transitions: the column is kept (reduced)
  s.After(100, "key LEFT");   // the pair flips to "on"...
  s.After(100, "key LEFT");   // ...and back to reduced
  s.After(100, "key DOWN");   // skip pair, second column: read messages only
  s.After(100, "key RIGHT");  // flips to skip all
  s.After(100, "key DOWN").After(100, "key DOWN");  // the skip-after-choice pair, then text speed
  s.After(100, "key PAGEUP");                       // five steps faster: 15
  s.After(100, "key LEFT");                         // one slower: 16
  s.After(100, "key DOWN").After(100, "key DOWN");  // past the auto pause to the music volume
  s.After(100, "key LEFT").After(100, "key PAGEDOWN");  // 89, then 84
  s.After(100, "key ESCAPE");
  QuitFromTrialTitle(s);
  Outcome run = RunDemo(saves, s.text, "config-keys");
  ASSERT_EQ(run.code, 0) << run.output;
  SystemData d;
  d.SetDirectory(saves);
  ASSERT_EQ(d.Peek(), 0) << run.output;
  EXPECT_EQ(d.ScreenMode(), 0);
  EXPECT_EQ(d.TransitionMode(), 2);
  EXPECT_EQ(d.SkipUnread(), 1);
  EXPECT_EQ(d.TextSpeed(), 16);
  EXPECT_EQ(d.AutoPause(), 50);
  EXPECT_EQ(d.MusicVolume(), 84);
  EXPECT_EQ(d.VoiceVolume(), 100);
}

TEST(ConfigScreen, DefaultsInFullScreenGoBackToAWindow) {
  const std::string saves = ScratchDir("config-full-saves");
  Script s = ToSettings();
  s.After(100, "key F");  // full screen, as the full-screen button
  s.After(100, "key ESCAPE");
  QuitFromTrialTitle(s);
  Outcome run = RunDemo(saves, s.text, "config-full");
  ASSERT_EQ(run.code, 0) << run.output;
  SystemData d;
  d.SetDirectory(saves);
  ASSERT_EQ(d.Peek(), 0) << run.output;
  EXPECT_EQ(d.ScreenMode(), 1);

  Script r = ToSettings();
  r.After(100, Click(AreaOf(C::kDefaults)))
      .After(300, "click 340 320")
      .After(800, "shot after.png");
  r.After(100, "key ESCAPE");
  QuitFromTrialTitle(r);
  Outcome again = RunDemo(saves, r.text, "config-full-defaults");
  ASSERT_EQ(again.code, 0) << again.output;
  ASSERT_EQ(d.Peek(), 0);
  EXPECT_EQ(d.ScreenMode(), 0);
  Picture after;
  ASSERT_TRUE(LoadPicture(again.dir + "/after.png", after));
  EXPECT_EQ(after.At(620, 64), 0xF0C878u) << "the window option is on again";
}

}  // namespace
}  // namespace kestra::test
