// The logo screen: black, "plogo", "pwarn", then the trial title.
#include "screens/LogoScene.h"

#include "app/GameApp.h"
#include "gfx/BlitSurface.h"
#include "gfx/TransitionEngine.h"
#include "platform/Platform.h"
#include "screens/TitleDialog.h"

namespace kestra {

LogoScene::~LogoScene() { Release(); }

void LogoScene::Reset() {
  phase = 0;
  counter = 0;
}

void LogoScene::Release() {
  FreeMenuSurface(logo);
  FreeMenuSurface(warning);
}

int LogoScene::Step() {
  if (phase == 0) {
    Release();
    GameApp& app = TheGameApp();
    app.FillBackRect(RECT{0, 0, GameApp::kScreenWidth, GameApp::kScreenHeight}, RGB(0, 0, 0));
    PresentScreen();
    LoadMenuPicture(logo, "plogo");
    LoadMenuPicture(warning, "pwarn");
    counter = 0;
    next = 0;
    phase = 1;
  }
  if (phase == 1) {
    Frame();
    return 0;
  }
  if (phase == 2) {
    TheGameApp().SetScene(ToInt(SceneId::kTrialTitle));
    Release();
  }
  return 0;
}

void LogoScene::Frame() {
  const std::uint32_t now = TimeGetTime();
  if (now < next) return;
  if (counter == 0 || counter == 1) {
    // The hold counts from the start of the fade, so each picture is on screen for 3 s in all.
    TheTransitionEngine().Transition(counter == 0 ? logo : warning, kTransition);
    next = now + kHoldMs;
    ++counter;
  } else {
    phase = 2;
  }
}

}  // namespace kestra
