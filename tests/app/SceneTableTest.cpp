// The scene table: SetScene bounds, Tick's hand-over between scenes, modes and waits.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/DisplayMode.h"
#include "app/GameApp.h"
#include "app/RecordingSeams.h"
#include "platform/headless/HeadlessPlatform.h"
#include "save/SystemData.h"
#include "screens/PlaceholderScene.h"

namespace kestra {
namespace {

// A scene whose Step runs a scripted function, writing its name into a shared log.
class ScriptedScene : public Scene {
 public:
  // The log is held by reference, so scenes sharing one vector show the order of calls across all
  // of them.
  ScriptedScene(std::string name, std::vector<std::string>& log)
      : name(std::move(name)), log(log) {}
  void Reset() override { log.push_back(name + ".Reset"); }
  // Must not write to the log: the fixture destroys log before app, and app owns the scenes.
  void Release() override {}
  // Logs first, then runs the script, so the entry stands even if the script switches scenes.
  // Non-zero asks Tick for another step, zero yields; a scene without a script yields at once.
  int Step() override {
    log.push_back(name + ".Step");
    return onStep ? onStep() : 0;
  }
  int GetMode() override { return mode; }
  void Frame() override {}

  std::string name;
  std::vector<std::string>& log;
  std::function<int()> onStep;
  // Returned by GetMode. It differs from the 0 that CurrentSceneMode gives for an empty entry, so
  // tests can tell the two apart.
  int mode = -1;
};

// Holds a GameApp whose table is empty until a test installs scenes. Installed scenes share one
// log, and the recording seams count Tick's music follow-ups.
class SceneTableTest : public ::testing::Test {
 protected:
  // Ownership moves into the app's table; the raw pointer is handed back so a test can still set
  // onStep or mode. It is valid only while the table holds the scene.
  ScriptedScene* Install(int id, const std::string& name) {
    auto scene = std::make_unique<ScriptedScene>(name, log);
    ScriptedScene* raw = scene.get();
    app.InstallScene(id, std::move(scene));
    return raw;
  }

  GameApp app;
  std::vector<std::string> log;
  test::RecordingSeams seams;
};

// Entry 10 is a legal target although it holds no scene: it is the quit entry. A refused id
// returns 0 and leaves currentScene as it was.
TEST_F(SceneTableTest, SetSceneAcceptsZeroToTenOnly) {
  app.currentScene = 3;
  EXPECT_EQ(app.SetScene(11), 0);
  EXPECT_EQ(app.currentScene, 3);
  EXPECT_EQ(app.SetScene(-1), 0);
  EXPECT_EQ(app.currentScene, 3);
  EXPECT_EQ(app.SetScene(0), 1);
  EXPECT_EQ(app.currentScene, 0);
  EXPECT_EQ(app.SetScene(10), 1);
  EXPECT_EQ(app.currentScene, 10);
}

// Switching only changes the number. Reset would show in the log if SetScene called it on the way.
TEST_F(SceneTableTest, SetSceneCallsNothingOnEitherScene) {
  Install(1, "a");
  Install(2, "b");
  app.currentScene = 1;
  app.SetScene(2);
  EXPECT_TRUE(log.empty());
}

// The empty quit entry and an id outside the table both give nullptr, so a caller cannot tell them
// apart by the result.
TEST_F(SceneTableTest, GetSceneReturnsEntriesAndNothingOutsideTheTable) {
  ScriptedScene* a = Install(4, "a");
  EXPECT_EQ(app.GetScene(4), a);
  EXPECT_EQ(app.GetScene(10), nullptr);
  EXPECT_EQ(app.GetScene(11), nullptr);
  EXPECT_EQ(app.GetScene(-1), nullptr);
}

TEST_F(SceneTableTest, StepThatSwitchesAndAsksAgainHandsTheCallToTheNewScene) {
  ScriptedScene* a = Install(0, "a");
  ScriptedScene* b = Install(9, "b");
  int bSteps = 0;
  a->onStep = [&] {
    app.SetScene(9);
    return 1;
  };
  // Gives 1, 1, 0 and, on the fourth call, 0 again: three steps in the round that a began and one
  // in the extra round.
  b->onStep = [&] { return ++bSteps < 3 ? 1 : 0; };
  app.currentScene = 0;
  EXPECT_EQ(app.Tick(), 1);
  // a's non-zero result goes straight on to b, until b yields; as the scene changed during the
  // pass, b then gets one more round of its own before Tick returns.
  EXPECT_EQ(log, (std::vector<std::string>{"a.Step", "b.Step", "b.Step", "b.Step", "b.Step"}));
  // Once per round and not per step: five steps were logged but there were only two rounds.
  EXPECT_EQ(seams.followUps, 2);
  EXPECT_EQ(app.currentScene, 9);
}

// A yield normally ends the pass, but a changed scene number starts another round, so the new
// scene need not wait for the next Tick.
TEST_F(SceneTableTest, SwitchWithZeroStillGivesTheNewSceneItsStepsInTheSamePass) {
  ScriptedScene* a = Install(1, "a");
  Install(2, "b");
  a->onStep = [&] {
    app.SetScene(2);
    return 0;
  };
  app.currentScene = 1;
  EXPECT_EQ(app.Tick(), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"a.Step", "b.Step"}));
  EXPECT_EQ(seams.followUps, 2);  // the music follow-up after each scene's steps
}

// IdleUntil lets a step name the time it next needs to run. Tick must drop what earlier steps
// said, or the app could sleep on a deadline that no longer applies.
TEST_F(SceneTableTest, OnlyTheYieldingStepSaysWhenTheSceneIsNextDue) {
  ScriptedScene* a = Install(2, "a");
  Install(3, "b");
  app.currentScene = 2;
  struct Case {
    std::function<int()> step;
    std::optional<std::uint32_t> due;
  };
  int calls = 0;
  const Case cases[] = {
      // The earliest of what one step says; clock wrap-around counts as later.
      {[&] {
         // Order does not matter: 600 wins over both the 700 before it and the 900 after it.
         app.IdleUntil(700);
         app.IdleUntil(600);
         app.IdleUntil(900);
         return 0;
       },
       600},
      {[&] {
         // Across the 32-bit wrap, 5 comes 21 ms after 0xFFFFFFF0, so a plain unsigned minimum
         // would wrongly pick 5.
         app.IdleUntil(0xFFFFFFF0u);
         app.IdleUntil(5);
         return 0;
       },
       0xFFFFFFF0u},
      // A step that asks to run again says nothing for the step after it.
      {[&] {
         // The first call names 500 and asks for another step; the second yields without naming a
         // time, so nothing is left.
         if (++calls == 1) app.IdleUntil(500);
         return calls == 1 ? 1 : 0;
       },
       std::nullopt},
      // Nor does the scene handed over to.
      {[&] {
         // Scene 2 names 500, but scene 3 takes the last step of the pass and names nothing.
         app.IdleUntil(500);
         app.SetScene(3);
         return 0;
       },
       std::nullopt},
  };
  for (const Case& c : cases) {
    // Set again for each case, since the hand-over case leaves scene 3 current.
    app.currentScene = 2;
    a->onStep = c.step;
    app.Tick();
    // The same app runs all cases, so an empty result also shows that the deadline of the case
    // before was dropped.
    EXPECT_EQ(app.IdleDeadline(), c.due);
  }
}

// Scene 0 is installed only to show that Tick does not fall back to another entry.
TEST_F(SceneTableTest, TickOnTheQuitEntryReturnsZeroAndCallsNothing) {
  Install(0, "a");
  app.currentScene = 10;
  EXPECT_EQ(app.Tick(), 0);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(seams.followUps, 0);
}

// The step returns 1, asking for more, but the switch to entry 10 outweighs that: no further step
// runs.
TEST_F(SceneTableTest, StepThatQuitsEndsTheTickWithZero) {
  ScriptedScene* a = Install(2, "a");
  a->onStep = [&] {
    app.SetScene(10);
    return 1;
  };
  app.currentScene = 2;
  EXPECT_EQ(app.Tick(), 0);
  EXPECT_EQ(log, std::vector<std::string>{"a.Step"});
}

TEST_F(SceneTableTest, CurrentSceneModeAsksTheCurrentScene) {
  ScriptedScene* game = Install(2, "game");
  Install(6, "config");
  game->mode = 4;
  app.currentScene = 2;
  EXPECT_EQ(app.CurrentSceneMode(), 4);
  app.currentScene = 6;
  EXPECT_EQ(app.CurrentSceneMode(), -1);
  // No scene to ask here, so the answer is 0 and not the -1 of a scene without a mode.
  app.currentScene = 10;
  EXPECT_EQ(app.CurrentSceneMode(), 0);
}

TEST_F(SceneTableTest, InitBuildsTenResetScenesAndLeavesTheQuitEntryEmpty) {
  HeadlessPlatform platform;
  SetActivePlatform(&platform);
  ASSERT_EQ(app.Init(ByteString("5"), ByteString("/games/x")), 1);
  EXPECT_EQ(app.runMode, 5);
  // Init adds the closing slash that the given directory lacked.
  EXPECT_EQ(app.programDir, "/games/x/");
  EXPECT_EQ(app.currentScene, 0);
  for (int id = 0; id < 10; ++id) {
    ASSERT_NE(app.GetScene(id), nullptr) << id;
    // Screens not built yet stand in as placeholders of their own id.
    if (auto* scene = dynamic_cast<PlaceholderScene*>(app.GetScene(id))) {
      EXPECT_EQ(ToInt(scene->Id()), id);
      EXPECT_EQ(scene->State(), 0);
    }
  }
  EXPECT_EQ(app.sceneTable[10], nullptr);
  // Init goes no further than these two seams; loading and the other start-up steps are not part
  // of it.
  EXPECT_EQ(seams.calls, (std::vector<std::string>{"DerivePaths", "LocateGraphics"}));
  EXPECT_EQ(Services(), &app);
  EXPECT_EQ(app.CurrentSceneMode(), -1);
  app.Release();
  for (int id = 0; id < kSceneCount; ++id) EXPECT_EQ(app.GetScene(id), nullptr);
  // The platform is a local of this test, so it must be unset before it goes out of scope.
  SetActivePlatform(nullptr);
}

// Leading blanks are skipped, a sign is taken, and reading stops at the first other character:
// "3x" gives 3, and text without a number gives 0.
TEST_F(SceneTableTest, RunModeIsTheNumberAtTheStartOfTheCommandLine) {
  struct Case {
    const char* line;
    int mode;
  };
  const Case cases[] = {{"", 0}, {"2", 2}, {"abc", 0}, {"3x", 3}, {"-1", -1}, {" 6", 6}};
  for (const Case& c : cases) {
    app.Init(ByteString(c.line), ByteString("."));
    EXPECT_EQ(app.runMode, c.mode) << c.line;
  }
}

TEST_F(SceneTableTest, WaitRunsUntilItsEndTimeIsPassed) {
  HeadlessPlatform platform;
  SetActivePlatform(&platform);
  platform.SetNow(0);
  EXPECT_EQ(app.IsWaiting(), 0) << "no wait was set, even at clock 0";
  platform.SetNow(50);
  app.SetWait(100);
  // 50 + 100. The end time itself still counts as waiting, so the wait is over at 151.
  EXPECT_EQ(app.waitUntil, 150u);
  platform.SetNow(150);
  EXPECT_EQ(app.IsWaiting(), 1);
  platform.SetNow(151);
  EXPECT_EQ(app.IsWaiting(), 0);
  // IsWaiting clears the end time once it has passed; 0 stands for no wait, which is why clock 0
  // did not count as waiting above.
  EXPECT_EQ(app.waitUntil, 0u);
  SetActivePlatform(nullptr);
}

TEST_F(SceneTableTest, CentreWindowPutsTheClientAreaInTheMiddle) {
  HeadlessPlatform platform;  // 3-pixel frame, 19-pixel caption, 1024x768 screen
  SetActivePlatform(&platform);
  platform.CreateMainWindow(ByteString("t"), 800, 600);
  app.CentreWindow();
  RECT r = platform.WindowRect();
  EXPECT_EQ(r.left, (1024 - 806) / 2);
  // (768 - 606) / 2 is 81, less the caption 62. The client area then starts at 62 + 19 + 3 = 84
  // and ends at 684, leaving 84 below as well.
  EXPECT_EQ(r.top, (768 - 606) / 2 - 19);
  EXPECT_EQ(r.right - r.left, 806);
  EXPECT_EQ(r.bottom - r.top, 625);
  SetActivePlatform(nullptr);
}

// Without a window or with a zero width SetupScreen returns 0. A 16-bit display still succeeds,
// with a message box as the only warning.
TEST_F(SceneTableTest, SetupScreenPicksTheDepthAndWarnsBelowSeventeenBits) {
  {
    HeadlessPlatform platform;
    SetActivePlatform(&platform);
    EXPECT_EQ(app.SetupScreen(800, 600), 0) << "no window yet";
    platform.CreateMainWindow(ByteString("t"), 800, 600);
    EXPECT_EQ(app.SetupScreen(0, 600), 0);
    EXPECT_EQ(app.SetupScreen(800, 600), 1);
    // The output depth is 24 although the back surface uses 32-bit pixels.
    EXPECT_EQ(app.outputDepth, 24);
    EXPECT_EQ(app.trueColour, 1);
    EXPECT_EQ(app.BackSurface().format, PixelFormat::XRGB32);
    EXPECT_TRUE(platform.MessageBoxes().empty());
  }
  PlatformOptions sixteen;
  sixteen.depth = 16;
  HeadlessPlatform platform(sixteen);
  SetActivePlatform(&platform);
  platform.CreateMainWindow(ByteString("t"), 800, 600);
  EXPECT_EQ(app.SetupScreen(800, 600), 1);
  EXPECT_EQ(app.outputDepth, 16);
  EXPECT_EQ(app.trueColour, 0);
  EXPECT_EQ(app.outputWidth, 800);
  EXPECT_EQ(app.outputHeight, 600);
  EXPECT_EQ(app.BackSurface().format, PixelFormat::RGB555);
  // An assertion that stops the test, because the next line reads the first entry.
  ASSERT_EQ(platform.MessageBoxes().size(), 1u);
  const RecordedMessageBox& box = platform.MessageBoxes()[0];
  // "このゲームは、" in Shift-JIS, the caption is the title, and the warning icon.
  EXPECT_EQ(box.text.substr(0, 14), "\x82\xb1\x82\xcc\x83\x51\x81\x5b\x83\x80\x82\xcd\x81\x41");
  EXPECT_NE(box.text.find("\r\n"), std::string::npos);
  EXPECT_EQ(box.caption, "VELKA2 Trial Edition");
  EXPECT_EQ(box.style, MB_ICONWARNING);
  // A red fill lands in 5-5-5 form and comes back as full red in the presented frame.
  app.FillBackRect(RECT{0, 0, 800, 600}, RGB(255, 0, 0));
  app.PresentBackSurface(RECT{0, 0, 800, 600});
  // 255 becomes 31 in five bits, and 31 widens back to 255.
  EXPECT_EQ(platform.Frame().At(400, 300), 0xFF0000u);
  SetActivePlatform(nullptr);
}

}  // namespace
}  // namespace kestra

namespace kestra {
namespace {

TEST(ScreenMode, FullScreenAndBackStoreTheSettingAndRecentre) {
  HeadlessPlatform platform;
  SetActivePlatform(&platform);
  platform.CreateMainWindow(ByteString("t"), 800, 600);
  GameApp app;
  // Saved while still windowed, so there is a mode to go back to.
  TheDisplayMode().Save();
  app.SetScreenMode(1);
  EXPECT_TRUE(platform.IsFullScreen());
  EXPECT_EQ(GlobalSystemData().ScreenMode(), 1);
  EXPECT_EQ(TheDisplayMode().Changed(), 1);
  // The window is 806 wide with its frame, so left is 109 after the switch.
  EXPECT_EQ(platform.WindowRect().left, (1024 - 806) / 2);
  // Also puts the global setting back to windowed for tests that run later.
  app.SetScreenMode(0);
  EXPECT_FALSE(platform.IsFullScreen());
  EXPECT_EQ(GlobalSystemData().ScreenMode(), 0);
  EXPECT_EQ(TheDisplayMode().Changed(), 0);
  SetActivePlatform(nullptr);
}

}  // namespace
}  // namespace kestra
