// Start-up and teardown order, loaders ending the run, full screen from the settings, main loop.
#include "app/GameMain.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/DisplayMode.h"
#include "app/GameApp.h"
#include "app/RecordingSeams.h"
#include "platform/headless/HeadlessPlatform.h"

namespace kestra {
namespace {

// Runs GameMain and the main loop on a headless platform with its own clock, and checks the order
// of calls that a RecordingSeams object logs. Seams declared inside a test body take the calls in
// place of the fixture's, which lets an override sample the platform in the middle of a run. The
// application and the active platform are global, so a test that installs a platform of its own
// must put the fixture's back before it ends, and TearDown releases the application while that
// platform is still installed.
class GameMainTest : public ::testing::Test {
 protected:
  void SetUp() override { SetActivePlatform(&platform); }
  void TearDown() override {
    TheGameApp().Release();
    SetActivePlatform(nullptr);
  }

  HeadlessPlatform platform;  // no script: the run closes itself at 1000 ms
  test::RecordingSeams seams;
};

TEST_F(GameMainTest, StartUpAndTeardownRunInOrder) {
  EXPECT_EQ(GameMain(ByteString(""), ByteString(".")), 0);
  // Compared whole and in order, so an additional, missing or moved call fails the test just as a
  // wrong one does.
  const std::vector<std::string> expected = {
      "DerivePaths", "LocateGraphics", "LocateVoicesAndStartSound", "LoadSaveAndSystemData",
      "ScreenModeSetting", "LoadDefineFile 0", "LoadScenario 0", "InitGameHud", "InitScreenEffects",
      "InitMessageWindow", "InitTransitions", "WindowStyleSetting", "SetMessageWindowStyle 0",
      // What start-up put off, once the logo's first frame is on the screen.
      "FinishStartUp",
      // The main loop ends on WM_DESTROY from the close at 1000 ms.
      "StopMusic", "SaveSystemData", "ReleaseGameHud", "ReleaseScreenEffects",
      "ReleaseChoiceDisplay", "ReleaseMessageWindow", "ReleaseScenario", "ReleaseTransitions",
      "ReleaseFlagWindow"};
  EXPECT_EQ(seams.calls, expected);
  EXPECT_FALSE(platform.HasWindow());
  EXPECT_EQ(TheGameApp().GetScene(0), nullptr) << "Release destroyed the scenes";
  EXPECT_GE(platform.TimeGetTime(), 1000u);
  EXPECT_GT(platform.Frame().PresentCount(), 0) << "the logo placeholder was shown";
}

TEST_F(GameMainTest, WhatStartUpPutsOffWaitsForTheFirstFrameOnTheScreen) {
  struct Watching : test::RecordingSeams {
    HeadlessPlatform* window = nullptr;
    // Starts at -1 so that a call that never came can be told from one made with no frame
    // presented.
    int presentsSeen = -1;
    void FinishStartUp() override {
      // Sampled inside the call, because by the time GameMain returns frames have been presented
      // in any case.
      presentsSeen = window->Frame().PresentCount();
      RecordingSeams::FinishStartUp();
    }
  } watching;
  watching.window = &platform;
  EXPECT_EQ(GameMain(ByteString(""), ByteString(".")), 0);
  EXPECT_EQ(std::count(watching.calls.begin(), watching.calls.end(), "FinishStartUp"), 1);
  EXPECT_GT(watching.presentsSeen, 0) << "the logo's frame came first";
}

TEST_F(GameMainTest, DebugRunModesOpenTheirDialogs) {
  struct Case {
    const char* mode;
    bool flagWindow, monitor;
  };
  // The modes are separate values, not bits: 5 shares its lowest bit with 1 yet opens the monitor
  // alone, and 3 opens neither.
  const Case cases[] = {{"0", false, false},
                        {"1", true, false},
                        {"5", false, true},
                        {"6", true, true},
                        {"3", false, false}};
  for (const Case& c : cases) {
    // Each pass needs its own platform, as the run before has already used up its clock and closed
    // its window.
    HeadlessPlatform fresh;
    SetActivePlatform(&fresh);
    seams.calls.clear();
    EXPECT_EQ(GameMain(ByteString(c.mode), ByteString(".")), 0);
    auto has = [&](const char* call) {
      return std::find(seams.calls.begin(), seams.calls.end(), call) != seams.calls.end();
    };
    EXPECT_EQ(has("OpenFlagWindow"), c.flagWindow) << c.mode;
    EXPECT_EQ(has("OpenScenarioMonitor"), c.monitor) << c.mode;
  }
  // The last local platform is gone by now, and TearDown still releases the application through
  // the active one.
  SetActivePlatform(&platform);
}

TEST_F(GameMainTest, LoaderThatEndsTheRunSkipsEverythingAfterIt) {
  struct Case {
    LoadOutcome define, scenario;
    int exitCode;
    const char* lastCall;
  };
  // Either outcome stops the run at that loader; only the exit code differs, 0 for kEnd and 1 for
  // kFail. The scenario rows let the define file go on, or LoadScenario would not be reached.
  const Case cases[] = {
      {LoadOutcome::kEnd, LoadOutcome::kGoOn, 0, "LoadDefineFile 2"},
      {LoadOutcome::kFail, LoadOutcome::kGoOn, 1, "LoadDefineFile 2"},
      {LoadOutcome::kGoOn, LoadOutcome::kEnd, 0, "LoadScenario 2"},
      {LoadOutcome::kGoOn, LoadOutcome::kFail, 1, "LoadScenario 2"},
  };
  for (const Case& c : cases) {
    HeadlessPlatform fresh;
    SetActivePlatform(&fresh);
    seams.calls.clear();
    seams.defineOutcome = c.define;
    seams.scenarioOutcome = c.scenario;
    EXPECT_EQ(GameMain(ByteString("2"), ByteString(".")), c.exitCode);
    ASSERT_FALSE(seams.calls.empty());
    // Being last also shows that no teardown step was logged after the loader.
    EXPECT_EQ(seams.calls.back(), c.lastCall);
    EXPECT_EQ(fresh.TimeGetTime(), 0u) << "the main loop never ran";
  }
  SetActivePlatform(&platform);
}

TEST_F(GameMainTest, FullScreenSettingSwitchesBeforeTheLoadersAndIsUndoneAtExit) {
  bool fullBeforeLoad = false;
  struct Watch : test::RecordingSeams {
    HeadlessPlatform* platform = nullptr;
    bool* seen = nullptr;
    // The loader is the point of sampling, since full screen is undone again before GameMain
    // returns.
    LoadOutcome LoadDefineFile(int mode) override {
      *seen = platform->IsFullScreen();
      return RecordingSeams::LoadDefineFile(mode);
    }
  } watch;
  // Everything the override reads through its pointers must be set before GameMain starts.
  watch.screenMode = 1;
  watch.platform = &platform;
  watch.seen = &fullBeforeLoad;
  EXPECT_EQ(GameMain(ByteString(""), ByteString(".")), 0);
  EXPECT_TRUE(fullBeforeLoad);
  EXPECT_FALSE(platform.IsFullScreen());
  EXPECT_EQ(TheDisplayMode().Changed(), 0);
  EXPECT_EQ(TheDisplayMode().Requested().width, 800);
  EXPECT_EQ(TheDisplayMode().Requested().height, 600);
  // Just the size is requested; no colour depth flag is among the fields.
  EXPECT_EQ(TheDisplayMode().Requested().fields, DM_PELSWIDTH | DM_PELSHEIGHT);
  EXPECT_EQ(TheDisplayMode().Saved().width, 1024);
}

TEST_F(GameMainTest, WindowStyleOutsideZeroToFourIsIgnored) {
  // The first value above the accepted range.
  seams.windowStyle = 5;
  GameMain(ByteString(""), ByteString("."));
  for (const std::string& call : seams.calls)
    EXPECT_EQ(call.rfind("SetMessageWindowStyle", 0), std::string::npos);
}

TEST_F(GameMainTest, QuitSceneEndsTheLoopAfterTheCurrentPass) {
  GameApp& app = TheGameApp();
  app.Init(ByteString(""), ByteString("."));
  platform.CreateMainWindow(ByteString("t"), 800, 600);
  platform.SetTimer(2);
  struct Quitter : Scene {
    int steps = 0;
    void Reset() override {}
    void Release() override {}
    int Step() override {
      if (++steps == 5) TheGameApp().SetScene(10);
      return 0;
    }
    void Frame() override {}
  };
  auto quitter = std::make_unique<Quitter>();
  // Ownership moves to the application below, so this pointer is what reads the count; it stays
  // good until TearDown releases the scenes.
  Quitter* raw = quitter.get();
  app.InstallScene(0, std::move(quitter));
  app.currentScene = 0;
  RunMainLoop(platform);
  EXPECT_EQ(raw->steps, 5);
  EXPECT_EQ(app.currentScene, 10);
  // Five passes of 2 ms come to about 10 ms, far short of the close at 1000 ms, so it was the
  // scene change that ended the loop.
  EXPECT_LT(platform.TimeGetTime(), 20u) << "five passes of a 2 ms timer";
}

}  // namespace
}  // namespace kestra
