// The title menu: the opening animation, the buttons coming in, the menu and its actions.
#include "screens/TitleScene.h"

#include "app/GameApp.h"
#include "app/InputState.h"
#include "audio/GameSound.h"
#include "audio/SoundChannels.h"
#include "gfx/BlitSurface.h"
#include "gfx/TransitionEngine.h"
#include "platform/Platform.h"
#include "save/SaveStore.h"
#include "save/SystemData.h"
#include "script/ScriptData.h"
#include "text/MessageWindow.h"
#include "vm/ScriptVM.h"

namespace kestra {
namespace {

// Plays an opening, brings the buttons in one by one and then runs the menu, with one state number
// deciding what a call to Step does. During the opening and the button phase that number also
// counts what has been drawn, paced by nextFrame. The menu is composed in the work surface and
// reaches the screen through a transition. Act sets kBackFromSubScreen as it leaves for another
// scene, so the next Step after the return builds the picture, music, script state and hit areas
// anew.
constexpr int kMenuTransition = 20;
constexpr int kOpeningTransition = 22;
constexpr RECT kBackground{0, 0, GameApp::kScreenWidth, GameApp::kScreenHeight};
constexpr int kQuitQuestion = 2;
constexpr int kHoldState = 9;  // reaching it, the opening holds its frame

}  // namespace

// The buttons form a staircase down to the left: button 0 is at (583, 174), button 3 at (463,
// 354).
RECT TitleScene::ButtonRect(int i) {
  const int x = 583 - 40 * i, y = 174 + 60 * i;
  return RECT{x, y, x + kButtonWidth, y + kButtonHeight};
}

// The images lie below the 600 rows of the background, four to a row: button 5 is in column 1 of
// the second row.
RECT TitleScene::NormalImage(int i) {
  const int x = (i % 4) * kButtonWidth, y = 600 + (i / 4) * kButtonHeight;
  return RECT{x, y, x + kButtonWidth, y + kButtonHeight};
}

RECT TitleScene::LitImage(int i) {
  RECT r = NormalImage(i);
  // The lit images start two rows further down, so the normal ones must fit in two rows, eight
  // buttons at most.
  r.top += 2 * kButtonHeight;
  r.bottom += 2 * kButtonHeight;
  return r;
}

TitleScene::~TitleScene() { Release(); }

void TitleScene::Release() {
  FreeMenuSurface(opening);
  FreeMenuSurface(menu);
  FreeMenuSurface(work);
  dialog.Release();
  // Makes the next first entry create the surfaces and prepare the dialog again.
  prepared = false;
}

void TitleScene::LayoutAreas() {
  InputState& input = TheInputState();
  input.ClearAreas();
  for (int i = 0; i < kButtonCount; ++i) {
    const RECT r = ButtonRect(i);
    // The area number is the button index, so a HitTest result can serve both as the hovered
    // button and as the action given to Act.
    input.SetArea(i, r.left, r.top, kButtonWidth, kButtonHeight);
  }
}

void TitleScene::DrawButton(BlitSurface* target, int index, bool lit) {
  if (!target || !menu || index < 0 || index >= kButtonCount) return;
  const RECT image = lit ? LitImage(index) : NormalImage(index);
  const RECT at = ButtonRect(index);
  target->Blt(at.left, at.top, menu, &image);
}

void TitleScene::ComposeMenu(bool withButtons) {
  if (!work || !menu) return;
  work->Blt(0, 0, menu, &kBackground);
  if (withButtons) {
    for (int i = 0; i < kButtonCount; ++i) DrawButton(work, i, false);
  }
}

void TitleScene::StartMusic() {
  SoundChannels& sound = TheSoundChannels();
  sound.StopLoopSound();
  sound.StopVoice();
  sound.StopMusic();
  sound.PlayMusic(kMusic, 1);
}

bool TitleScene::AnyInput() {
  InputState& input = TheInputState();
  input.Poll();
  if (input.GetInput() == 0) return false;
  // The press that skips the animation is used up, so that it does not also act on the menu that
  // follows.
  input.ClearInput();
  return true;
}

int TitleScene::Step() {
  InputState& input = TheInputState();
  if (state == kFirstEntry) {
    input.ClearInput();
    if (!prepared) {
      if (!work) work = CreateMenuSurface(GameApp::kScreenWidth, GameApp::kScreenHeight);
      LoadMenuPicture(menu, "p_title_b");
      dialog.Prepare();
      prepared = true;
    }
    // The opening is freed after it has played; a new start loads it again.
    if (!opening || !opening->HasPixels()) LoadMenuPicture(opening, "p_title_a");
    // Composed without buttons because the opening ends in a transition to this picture, onto
    // which the buttons are then drawn singly.
    ComposeMenu(false);
    TheTransitionEngine().Transition(opening, kMenuTransition);
    TheScriptVM().SetReplayMode(0);
    TheScriptVM().Restart();
    LayoutAreas();
    hover = keySelection = previousSelection = -1;
    StartMusic();
    state = kOpeningFirst;
    nextFrame = 0;
    PresentScreen();
    return 0;
  }
  if (state >= kOpeningFirst && state < kButtonsFirst) return Opening();
  if (state >= kButtonsFirst && state < kButtonsFirst + kButtonCount) return ButtonsAppear();
  switch (state) {
    case kFullMenu:
      // The hit areas and the empty selection set at first entry still hold here, so this case,
      // unlike the next one, does not renew them.
      FreeMenuSurface(opening);
      ComposeMenu(true);
      TheTransitionEngine().Transition(work, kMenuTransition);
      state = kMenu;
      return 0;
    case kBackFromSubScreen:
      // Answering no to the quit question also comes through here, since the dialog replaced the
      // hit areas and darkened the screen; the music therefore starts over as well.
      input.ClearInput();
      ComposeMenu(true);
      TheTransitionEngine().Transition(work, kMenuTransition);
      state = kMenu;
      StartMusic();
      TheScriptVM().SetReplayMode(0);
      TheScriptVM().Restart();
      LayoutAreas();
      hover = keySelection = previousSelection = -1;
      return 0;
    case kMenu:
      Frame();
      // Frame may have opened the quit dialog, already drawn on the back surface; drawing the
      // buttons now would put them over it.
      if (state == kMenu) {
        BlitSurface* back = TheGameApp().BackBlitSurface();
        for (int i = 0; i < kButtonCount; ++i) DrawButton(back, i, i == hover);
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

int TitleScene::Opening() {
  if (AnyInput()) {
    state = kFullMenu;
    return 1;
  }
  const std::uint32_t now = TimeGetTime();
  if (now < nextFrame) return 0;
  const int frame = state - kOpeningFirst;
  if (BlitSurface* back = TheGameApp().BackBlitSurface(); back && opening) {
    // The frames are stacked in one picture: frame 2 is its rows 1200 to 1799.
    const RECT source{0, frame * 600, 800, (frame + 1) * 600};
    back->Blt(0, 0, opening, &source);
  }
  ++state;
  nextFrame = now + kFrameMs;
  // Tested after the increment, so the frame drawn in this very call is the one that stays up for
  // kHoldMs.
  if (state == kHoldState) nextFrame = now + kHoldMs;
  PresentScreen();
  if (state == kButtonsFirst) {
    TheTransitionEngine().Transition(work, kOpeningTransition);
    FreeMenuSurface(opening);
  }
  return 0;
}

int TitleScene::ButtonsAppear() {
  if (AnyInput()) {
    state = kFullMenu;
    return 1;
  }
  const std::uint32_t now = TimeGetTime();
  if (now < nextFrame) return 0;
  DrawButton(TheGameApp().BackBlitSurface(), state - kButtonsFirst, false);
  PresentScreen();
  ++state;
  nextFrame = now + kButtonMs;
  // The full menu does not look at nextFrame, so no delay follows the last button.
  if (state == kButtonsFirst + kButtonCount) state = kFullMenu;
  return 0;
}

void TitleScene::Select(int area) {
  previousSelection = hover;
  // Pointer and keys share one selection: moving the pointer changes what Enter will act on.
  hover = keySelection = area;
}

void TitleScene::Frame() {
  InputState& input = TheInputState();
  const int code = PollMenuInput([this](int area) { Select(area); });
  switch (code) {
    case 0:
      return;
    case 1:
      Act(input.HitTest());
      return;
    case VK_RETURN:
      Act(keySelection);
      return;
    case VK_ESCAPE:
      Act(kQuit);
      return;
    case VK_LEFT:
    case VK_UP: {
      input.ClearInput();
      // Wraps from the first button to the last enabled one.
      int last = kButtonCount - 1;
      while (last > 0 && input.NthEnabled(last) < 0) --last;
      Select(keySelection > 0 ? keySelection - 1 : input.NthEnabled(last));
      return;
    }
    case VK_RIGHT:
    case VK_DOWN:
      input.ClearInput();
      Select(keySelection >= 0 && keySelection < kButtonCount - 1 ? keySelection + 1
                                                                  : input.NthEnabled(0));
      return;
    default:
      if (!HandleDisplayKey(code) && keySelection < 0) Select(input.HitTest());
      return;
  }
}

void TitleScene::Act(int area) {
  InputState& input = TheInputState();
  AppServices* app = Services();
  auto open = [&](SceneId id, bool reset) {
    app->SetScene(ToInt(id));
    Scene* next = app->GetScene(ToInt(id));
    // Without a reset the scene goes on in the state it last had, as the load and settings screens
    // do.
    if (next && reset) next->Reset();
    return next;
  };
  switch (area) {
    case kNewGame: {
      input.ClearInput();
      TheSoundChannels().StopMusic();
      if (Scene* game = open(SceneId::kGame, true)) game->SetMode(1);
      state = kBackFromSubScreen;
      TheSoundChannels().FadeOutMusic(SoundChannels::kMusicFadeSeconds);
      GlobalSaveStore().ClearLive();
      // The flag window shows the cleared flags at once (in the debug run modes).
      TheScriptVM().Debug().RefreshFlagWindow();
      TheScriptVM().SetReplayMode(0);  // a scene replayed before is over
      TheMessageWindow().Reset(GlobalSystemData().FontName());
      TheScriptVM().Restart();
      // The first script step comes last: it must find the live data cleared, replay mode off and
      // the message window reset, not what the previous game left.
      TheScriptVM().Step(0);
      return;
    }
    case kLoad:
      state = kBackFromSubScreen;
      if (Scene* saveLoad = open(SceneId::kSaveLoad, false)) {
        saveLoad->SetMode(ToInt(SceneId::kTitle));
        saveLoad->SetSaveLoadMode(1);
      }
      input.Release('L');
      return;
    case kGallery:
    case kReplay:
    case kMusicRoom:
      input.ClearInput();
      open(area == kGallery  ? SceneId::kGallery
           : area == kReplay ? SceneId::kReplay
                             : SceneId::kMusicRoom,
           true);
      state = kBackFromSubScreen;
      return;
    case kSettings:
      if (Scene* config = open(SceneId::kConfig, false)) config->SetMode(ToInt(SceneId::kTitle));
      state = kBackFromSubScreen;
      input.Release('C');
      return;
    case kQuit:
      dialog.Show(TheScriptData().define.SystemMessage(kQuitQuestion), kYes, kNo);
      state = kQuitDialog;
      // Nothing is selected at first, so Enter alone does not confirm quitting; an arrow key or
      // the pointer must pick a button before it.
      hover = keySelection = -1;
      input.ClearInput();
      PresentScreen();
      return;
    default:
      input.ClearInput();
      return;
  }
}

void TitleScene::DialogFrame() {
  switch (dialog.Frame(hover, keySelection)) {
    case TitleDialog::Answer::kYes:
      Services()->SetScene(ToInt(SceneId::kQuit));
      return;
    case TitleDialog::Answer::kNo:
      state = kBackFromSubScreen;
      return;
    case TitleDialog::Answer::kNone:
      return;
  }
}

}  // namespace kestra
