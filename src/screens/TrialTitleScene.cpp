// The trial title menu: drawing the buttons, the arrow-key moves, new game, settings, quit.
#include "screens/TrialTitleScene.h"

#include "app/GameApp.h"
#include "app/InputState.h"
#include "audio/GameSound.h"
#include "audio/SoundChannels.h"
#include "gfx/BlitSurface.h"
#include "gfx/TransitionEngine.h"
#include "save/SaveStore.h"
#include "save/SystemData.h"
#include "script/ScriptData.h"
#include "text/MessageWindow.h"
#include "vm/ScriptVM.h"

namespace kestra {
namespace {

constexpr int kMenuTransition = 20;
constexpr RECT kButtonArea{288, 406, 782, 510};  // every button lies inside: repainted per frame
constexpr RECT kBackground{0, 0, GameApp::kScreenWidth, GameApp::kScreenHeight};
constexpr RECT kCompletedMark{0, 600, 440, 890};
constexpr COLORREF kMarkKey = 0xFF00FF;  // left out of the completion mark
constexpr int kQuitQuestion = 2;         // the define file's system message

}  // namespace

const TrialTitleScene::Button TrialTitleScene::kButtons[kButtonCount] = {
    {288, 406, {440, 600, 684, 644}, {440, 776, 684, 820}},  // new game
    {288, 466, {440, 644, 684, 688}, {440, 820, 684, 864}},  // settings
    {538, 466, {440, 732, 684, 776}, {440, 908, 684, 952}},  // quit
};

TrialTitleScene::~TrialTitleScene() { Release(); }

void TrialTitleScene::Release() {
  FreeMenuSurface(menu);
  FreeMenuSurface(work);
  dialog.Release();
  prepared = false;
}

int TrialTitleScene::SideNeighbour(int from) {
  if (from == kNewGame || from == kSettings) return kQuit;
  if (from == kQuit) return kSettings;
  return kNewGame;
}

int TrialTitleScene::VerticalNeighbour(int from) { return from == kNewGame ? kSettings : kNewGame; }

void TrialTitleScene::DrawButton(int index, bool lit) {
  BlitSurface* back = TheGameApp().BackBlitSurface();
  if (!back || !menu || index < 0 || index >= kButtonCount) return;
  const Button& b = kButtons[index];
  back->Blt(b.x, b.y, menu, lit ? &b.lit : &b.normal);
}

void TrialTitleScene::DrawMenu() {
  LoadMenuPicture(menu, "p_title_trial");
  if (!work) work = CreateMenuSurface(GameApp::kScreenWidth, GameApp::kScreenHeight);
  if (!work || !menu) return;
  work->Blt(0, 0, menu, &kBackground);
  for (const Button& b : kButtons) work->Blt(b.x, b.y, menu, &b.normal);
  // The completion mark is keyed: the sheet's region holds the badge on magenta, so only the
  // badge covers the menu and the title stays readable.
  if (GlobalSystemData().GlobalFlag(kCompletedFlag) == 1)
    work->BltKey(0, 0, menu, &kCompletedMark, kMarkKey);
}

void TrialTitleScene::LayoutAreas() {
  InputState& input = TheInputState();
  input.ClearAreas();
  for (int i = 0; i < kButtonCount; ++i) {
    input.SetArea(i, kButtons[i].x, kButtons[i].y, kButtonWidth, kButtonHeight);
  }
}

// The menu comes in with the cross-fade and waits for the player with nothing selected.
void TrialTitleScene::ShowMenu() {
  DrawMenu();
  TheTransitionEngine().Transition(work, kMenuTransition);
  state = kMenu;
  LayoutAreas();
  hover = keySelection = previousSelection = -1;
}

int TrialTitleScene::Step() {
  switch (state) {
    case kFirstEntry:
      if (!prepared) {
        dialog.Prepare();
        prepared = true;
      }
      ShowMenu();
      TheSoundChannels().PlayMusic(kMusic, 1);
      PresentScreen();
      return 0;
    case kBackFromGame:
      ShowMenu();
      TheSoundChannels().StopMusic();
      TheSoundChannels().PlayMusic(kMusic, 1);
      PresentScreen();
      return 0;
    case kBackFromSettings:
      ShowMenu();
      TheSoundChannels().PlayMusic(kMusic, 1);
      PresentScreen();
      return 0;
    case kMenu:
      Frame();
      if (state == kMenu) {
        if (BlitSurface* back = TheGameApp().BackBlitSurface(); back && work) {
          back->Blt(kButtonArea.left, kButtonArea.top, work, &kButtonArea);
        }
        DrawButton(hover, true);
        PresentScreen();
      }
      return 0;
    case kQuitDialog:
      DialogFrame();
      return 0;
    default:
      return 0;
  }
}

void TrialTitleScene::Select(int area) {
  previousSelection = hover;
  hover = keySelection = area;
}

void TrialTitleScene::Frame() {
  InputState& input = TheInputState();
  const int code = PollMenuInput([this](int area) { Select(area); });
  switch (code) {
    case 0:
      return;
    case 1:  // a click acts on what is under the pointer
      Act(input.HitTest());
      return;
    case VK_RETURN:
      Act(keySelection);
      return;
    case 2:
    case VK_ESCAPE:
      Act(kQuit);
      return;
    case VK_LEFT:
    case VK_RIGHT:
      input.ClearInput();
      Select(SideNeighbour(keySelection));
      return;
    case VK_UP:
    case VK_DOWN:
      input.ClearInput();
      Select(VerticalNeighbour(keySelection));
      return;
    default:
      if (HandleDisplayKey(code)) return;
      if (keySelection < 0) Select(input.HitTest());
      return;
  }
}

void TrialTitleScene::Act(int area) {
  InputState& input = TheInputState();
  AppServices* app = Services();
  switch (area) {
    case kNewGame: {
      input.ClearInput();
      TheSoundChannels().StopMusic();
      // A new game starts from a cleared live record, as from the title: a story played to its
      // end and begun again here must not carry its flags, strings or stage into the next one.
      GlobalSaveStore().ClearLive();
      // The flag window shows the cleared flags at once (in the debug run modes).
      TheScriptVM().Debug().RefreshFlagWindow();
      TheScriptVM().SetReplayMode(0);
      // Nothing of the last game's window comes into the new one.
      TheMessageWindow().Reset(GlobalSystemData().FontName());
      TheScriptVM().Restart();
      app->SetScene(ToInt(SceneId::kGame));
      if (Scene* game = app->GetScene(ToInt(SceneId::kGame))) {
        game->Reset();
        game->SetMode(1);
      }
      TheScriptVM().Step(0);
      state = kBackFromGame;
      return;
    }
    case kSettings:
      app->SetScene(ToInt(SceneId::kConfig));
      if (Scene* config = app->GetScene(ToInt(SceneId::kConfig))) {
        config->SetMode(ToInt(SceneId::kTrialTitle));
      }
      state = kBackFromSettings;
      input.Release('C');
      return;
    case kQuit:
      if (state != kMenu) return;
      dialog.Show(TheScriptData().define.SystemMessage(kQuitQuestion), kYes, kNo);
      state = kQuitDialog;
      hover = keySelection = -1;
      input.ClearInput();
      PresentScreen();
      return;
    default:
      // A click beside the buttons, or Enter with nothing selected.
      input.ClearInput();
      return;
  }
}

void TrialTitleScene::DialogFrame() {
  switch (dialog.Frame(hover, keySelection)) {
    case TitleDialog::Answer::kYes:
      Services()->SetScene(ToInt(SceneId::kQuit));
      return;
    case TitleDialog::Answer::kNo:
      state = kBackFromSettings;  // redrawn with the cross-fade
      hover = keySelection = previousSelection = -1;
      return;
    case TitleDialog::Answer::kNone:
      return;
  }
}

}  // namespace kestra
