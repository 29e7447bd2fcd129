// GameApp's two game-screen pictures: the one kept when another screen takes over, and the one
// composed afresh when the player comes back.
#include "app/GameApp.h"

#include "gfx/BlitSurface.h"
#include "screens/GameHud.h"
#include "screens/GameScreen.h"
#include "text/MessageWindow.h"
#include "vm/ChoiceDisplay.h"
#include "vm/Stage.h"
#include "vm/StageInstall.h"

namespace kestra {
namespace {

constexpr RECT kWhole{0, 0, GameApp::kScreenWidth, GameApp::kScreenHeight};

}  // namespace

void GameApp::SaveScreen() {
  BlitSurface* back = BackBlitSurface();
  if (!back) return;
  TheGameHud().HideGauge(back);
  if (workA) workA->Blt(0, 0, back, &kWhole);
}

BlitSurface* GameApp::RebuildScreen() {
  if (!workA) return nullptr;
  // The stage as the story last composed it (tinted by its colour mode); black before the story
  // has composed one.
  Stage* stage = TheStage();
  BlitSurface* picture = stage ? stage->StageSurface() : nullptr;
  if (picture && picture->HasPixels()) {
    workA->Blt(0, 0, picture, &kWhole);
  } else {
    workA->FillRect(0, &kWhole);
  }
  // The panel is built again so that a style, colour or font changed meanwhile shows at once.
  MessageWindow& window = TheMessageWindow();
  window.BuildPanel(picture);
  window.Relayout();
  const bool message = window.visible && window.HasMessage();
  if (message) {
    window.DrawPanel(workA);
    window.RedrawTyped(workA);
  }
  ChoiceDisplay& choice = TheChoiceDisplay();
  GameHud& hud = TheGameHud();
  if (choice.Active()) {
    // The lines stand over the screen as it was when the choice opened, with the window as it is
    // now.
    if (message) {
      window.DrawWindowButtons(workA, -1, 1);
      choice.RenewBackdrop(workA, window.windowRect);
    }
    choice.Draw(workA, -1);
    hud.HideWaitCursor();
  } else {
    if (message) window.DrawWindowButtons(workA, -1, 0);
    // The cursor waits at the end of a typed message and at a pause mark inside one.
    Scene* game = GetScene(ToInt(SceneId::kGame));
    const bool paused = game && game->GetMode() == ToInt(GameMode::kPaused);
    if (message && (window.TypingFinished() || paused)) {
      hud.ShowCursor(workA);
    } else {
      hud.HideWaitCursor();
    }
  }
  hud.CaptureBackgrounds(workA);
  return workA;
}

}  // namespace kestra
