// Start-up steps in order, the main loop that interleaves messages with scene steps, teardown.
#include "app/GameMain.h"

#include <cstdio>
#include <cstdlib>

#include "app/DisplayMode.h"
#include "app/GameApp.h"
#include "app/ShellSeams.h"
#include "app/StoryWarp.h"
#include "app/WindowProc.h"
#include "gfx/ScreenOutput.h"
#include "platform/InstanceLock.h"
#include "platform/PerfTrace.h"
#include "platform/Platform.h"

namespace kestra {
namespace {

constexpr std::uint32_t kWakeTimerMs = 2;

int ExitCodeFor(LoadOutcome outcome) { return outcome == LoadOutcome::kEnd ? 0 : 1; }

void Teardown(Platform& platform) {
  GameApp& app = TheGameApp();
  ShellSeams& seams = Seams();
  platform.SetTimer(0);
  seams.SaveSystemData();
  seams.ReleaseGameHud();
  seams.ReleaseScreenEffects();
  seams.ReleaseChoiceDisplay();
  seams.ReleaseMessageWindow();
  seams.ReleaseScenario();
  seams.ReleaseTransitions();
  app.Release();
  seams.ReleaseFlagWindow();
  TheDisplayMode().Restore();
}

}  // namespace

void DispatchMessage(const WindowMessage& message) { WindowProc(message); }

void RunMainLoop(Platform& platform) {
  GameApp& app = TheGameApp();
  WindowMessage message{};
  while (app.currentScene != ToInt(SceneId::kQuit)) {
    if (platform.GetMessage(message)) {
      DispatchMessage(message);
    } else {
      // The backend has nothing more to deliver, ever: leave as the close button would.
      DispatchMessage(WindowMessage{WM_DESTROY, 0, 0});
    }
    app.Tick();
    // Once the first frame is on the screen, what start-up put off is done.
    if (app.Output() && app.Output()->Presents() > 0) app.FinishStartUp();
    // A scene with nothing due for a while lets the wait sleep past the wake timer's ticks.
    platform.SetIdleUntil(app.IdleDeadline());
    if (platform.PeekMessage(message)) DispatchMessage(message);
  }
}

int GameMain(const ByteString& commandLine, const ByteString& programDir) {
  Platform* backend = ActivePlatform();
  if (!backend) {
    std::fprintf(stderr, "kestra: no platform backend installed\n");
    return 1;
  }
  Platform& platform = *backend;
  GameApp& app = TheGameApp();
  ShellSeams& seams = Seams();

  // 1. The random generator is seeded from the clock.
  std::srand(TimeGetTime());
  // 2. Paths, the scene table, the graphics data.
  if (!app.Init(commandLine, programDir)) return 1;
  // 3. One game window only: a second start ends at once, silently. Runs without a window
  // (tests, tools, compiles) neither take the lock nor give way to it.
  InstanceLock lock;
  if (!platform.Headless() && lock.Acquire(app.title.View()) == InstanceLock::Result::kHeldByOther)
    return 0;
  // 4. Remember the desktop's display mode.
  TheDisplayMode().Save();
  // 5-7. The window, shown and focused, with no input-method editor (the backends open none).
  if (!platform.CreateMainWindow(app.title, GameApp::kScreenWidth, GameApp::kScreenHeight)) {
    std::fprintf(stderr, "kestra: the game window could not be opened\n");
    return 1;
  }
  PerfTrace("startup window");
  // 8. The screen output in the desktop's colour depth.
  app.SetupScreen(GameApp::kScreenWidth, GameApp::kScreenHeight);
  PerfTrace("startup screen");
  // 9. Voices and the sound device.
  seams.LocateVoicesAndStartSound(app);
  PerfTrace("startup sound");
  // 10. The save store and the system data.
  seams.LoadSaveAndSystemData();
  PerfTrace("startup saves");
  // 11. Full screen if the settings say so.
  if (seams.ScreenModeSetting() == 1) TheDisplayMode().EnterFullScreen(800, 600);
  // 12.
  app.CentreWindow();
  // 13. The run mode was read from the command line by Init (atoi: empty or not a number is 0).
  // 14. The define file, then the scenario; either may end the program here, with no teardown.
  LoadOutcome outcome = seams.LoadDefineFile(app.runMode);
  if (outcome != LoadOutcome::kGoOn) return ExitCodeFor(outcome);
  outcome = seams.LoadScenario(app.runMode);
  if (outcome != LoadOutcome::kGoOn) return ExitCodeFor(outcome);
  PerfTrace("startup scenario");
  // 15. Overlay, screen effects, message window, transitions; the message window's style.
  seams.InitGameHud();
  seams.InitScreenEffects();
  seams.InitMessageWindow();
  seams.InitTransitions();
  int style = seams.WindowStyleSetting();
  if (style >= 0 && style <= 4) seams.SetMessageWindowStyle(style);
  PerfTrace("startup subsystems");
  // 16. Debug dialogs by run mode.
  if (app.runMode == 1 || app.runMode == 6) seams.OpenFlagWindow();
  if (app.runMode == 5 || app.runMode == 6) seams.OpenScenarioMonitor();
  // 17.
  app.CentreWindow();
  // 18. A 2 ms timer whose only job is to keep the message wait returning often.
  platform.SetTimer(kWakeTimerMs);
  // An author's --warp goes straight into the story, past the logo and the title.
  if (!app.warpLabel.Empty()) {
    app.FinishStartUp();
    std::string error;
    if (!WarpToLabel(app.warpLabel, error)) {
      std::fprintf(stderr, "kestra: --warp: %s\n", error.c_str());
      Teardown(platform);
      platform.DestroyMainWindow();
      return 1;
    }
  }
  // 19.
  RunMainLoop(platform);
  // 20.
  Teardown(platform);
  platform.DestroyMainWindow();
  return 0;
}

}  // namespace kestra
