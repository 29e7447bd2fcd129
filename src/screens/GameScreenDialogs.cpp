// The game screen's sub-screens: the settings hand-over, the message log and the back-to-title
// and quit questions, with the copy of the screen they are opened over.
#include "screens/GameScreen.h"

#include "app/AppServices.h"
#include "audio/GameSound.h"
#include "audio/SoundChannels.h"
#include "gfx/BlitSurface.h"
#include "gfx/ScreenEffects.h"
#include "gfx/TransitionEngine.h"
#include "platform/Platform.h"
#include "save/SaveStore.h"
#include "save/SystemData.h"
#include "screens/GameHud.h"
#include "screens/GameScreenInput.h"
#include "script/ScriptData.h"
#include "text/MessageWindow.h"
#include "vm/ChoiceDisplay.h"
#include "vm/ScriptVM.h"
namespace kestra {

using namespace game_screen;

// The copy is taken before the scene changes, while the game picture is still up. The config scene
// is given the game's scene id through SetMode, and state is left at kLayout so the next Step here
// starts from the layout.
void GameScreen::OpenSettings() {
  GameApp& app = TheGameApp();
  SaveScreen();
  app.moviePlayer.StopAll();
  app.SetScene(ToInt(SceneId::kConfig));
  if (Scene* config = app.GetScene(ToInt(SceneId::kConfig))) config->SetMode(ToInt(SceneId::kGame));
  state = kLayout;
  if (ChoiceActive()) voiceLine = 0;
  // A held C must not repeat into the settings screen.
  TheInputState().Release('C');
}

void GameScreen::OpenSaveLoad(int loading) {
  GameApp& app = TheGameApp();
  // Work surface A keeps the picture a save made there takes as its thumbnail.
  SaveScreen();
  app.moviePlayer.StopAll();
  app.SetScene(ToInt(SceneId::kSaveLoad));
  if (Scene* saveLoad = app.GetScene(ToInt(SceneId::kSaveLoad))) {
    saveLoad->SetMode(ToInt(SceneId::kGame));
    saveLoad->SetSaveLoadMode(loading);
  }
  state = kLayout;
  // A held key must not repeat into the save/load screen.
  TheInputState().Release(loading ? 'L' : 'S');
}

// LightEvent restores from this same copy, so EventFrame removes its frame before ShowConfirm
// copies the screen again.
void GameScreen::SaveScreen() { TheGameApp().SaveScreen(); }

// The input that closed a sub-screen is cleared before this: whatever the player presses while
// the screen fades in is kept for the game screen.
void GameScreen::BringBackScreen() {
  // With no rebuilt screen there is nothing to fade in, and the transition is skipped.
  if (BlitSurface* screen = TheGameApp().RebuildScreen())
    TheTransitionEngine().Transition(screen, GameApp::kRebuildTransition);
}

void GameScreen::OpenLog() {
  TheInputState().ClearInput();
  SaveScreen();
  // The log is not drawn here; the state change leaves that to a later Step.
  state = kOpenLog;
}

void GameScreen::CloseLog() {
  TheMessageWindow().CloseBacklog();
  // The log and the menu share area numbers (0 is both the scroll thumb and the save button), so
  // reading resumes through kLayout, not kRunning.
  state = kLayout;
  TheInputState().ClearInput();
  BringBackScreen();
}

void GameScreen::LogFrame() {
  InputState& input = TheInputState();
  MessageWindow& window = TheMessageWindow();
  input.Poll();
  const int code = input.GetInput();
  if (input.MouseMoved()) {
    hover = input.HitTest();
    keySelection = hover;
    // Neither path into kLogDrag clears the input, unlike the other clicks here: the held button
    // carries over into the drag.
    if (hover == kLogThumb && (code == kClick || code == kDrag)) {
      state = kLogDrag;
      return;
    }
    if (!IsPointerPress(code)) return;
  }
  switch (code) {
    case kClick: {
      const int area = input.HitTest();
      if (area >= kLogFirstVoice && area <= kLogLastVoice) {
        // The row is passed as its hit area number, 61 to 63, not as an index from 0.
        window.ReplayRowVoice(area);
        input.ClearInput();
      } else if (area == kLogReturn) {
        CloseLog();
      } else if (area == kLogThumb) {
        state = kLogDrag;
      } else {
        input.ClearInput();
      }
      break;
    }
    case kRightClick:
    case VK_ESCAPE:
      CloseLog();
      break;
    case VK_UP:
    case kWheelUp:
      window.ScrollOlder();
      window.DrawBacklog(0);
      input.ClearInput();
      break;
    case VK_DOWN:
    case kWheelDown:
      window.ScrollNewer();
      window.DrawBacklog(0);
      input.ClearInput();
      break;
    case 'F':
    case 'W':
      DisplayKey(code);
      break;
    default:
      break;
  }
}

// dialogState picks the question and is also the state entered: kQuitDialog asks question 2,
// kTitleDialog asks 1 in a replayed scene and 0 otherwise.
void GameScreen::ShowConfirm(int dialogState) {
  SaveScreen();
  TheGameHud().HideWaitCursor();
  const DefineTable& define = TheScriptData().define;
  int question = kQuitQuestion;
  if (dialogState == kTitleDialog)
    question = TheScriptVM().ReplayMode() == 1 ? kReplayTitleQuestion : kTitleQuestion;
  dialog.Show(define.SystemMessage(question), kYesArea, kNoArea, kQuestionY);
  state = dialogState;
  hover = -1;
  keySelection = -1;
  TheInputState().ClearInput();
  TheGameHud().CaptureBackgrounds(Back());
}

void GameScreen::CloseDialog() {
  state = kLayout;
  TheInputState().ClearInput();
  BringBackScreen();
  // ShowConfirm captured these after showing the question, so they are taken again once the game
  // screen is back.
  TheGameHud().CaptureBackgrounds(Back());
}

void GameScreen::DialogFrame() {
  InputState& input = TheInputState();
  input.Poll();
  // Moving off both buttons sets hover and keySelection to -1, and the buttons are redrawn only
  // when the area changes.
  auto follow = [&] {
    const int was = hover;
    hover = input.HitTest();
    keySelection = hover;
    if (hover != was) dialog.DrawButtons(hover);
  };
  const int code = input.GetInput();
  if (input.MouseMoved()) {
    follow();
    if (!IsPointerPress(code)) return;
  }
  switch (code) {
    case kClick:
    case VK_RETURN: {
      // A click tests the pointer's place afresh, while Enter takes the highlighted button; with
      // neither button chosen the area is -1 and the question stays open.
      const int area = code == kClick ? input.HitTest() : (hover >= 0 ? hover : keySelection);
      if (area == kYesArea) {
        input.ClearInput();
        AppServices* app = Services();
        if (state == kQuitDialog) {
          if (app) app->SetScene(ToInt(SceneId::kQuit));
          return;
        }
        TheGameApp().moviePlayer.StopAll();
        GlobalSaveStore().Live().Fields().SetText(save_record::kMovieName, 0, "");
        TheGameHud().StopAnimations(-1);
        TheScreenEffects().Stop();
        TheChoiceDisplay().Close();
        // The story's picture and effects have been stopped, so the next visit starts from
        // preparation, not from kLayout as after CloseDialog.
        state = kPrepare;
        if (TheScriptVM().ReplayMode() == 1) {
          mode = ToInt(GameMode::kNormal);
          if (app) app->SetScene(ToInt(SceneId::kReplay));
        } else if (app) {
          app->SetScene(ToInt(SceneId::kTrialTitle));
        }
      } else if (area == kNoArea) {
        CloseDialog();
      } else {
        input.ClearInput();
      }
      return;
    }
    case kRightClick:
    case VK_ESCAPE:
      CloseDialog();
      return;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      // All four arrows toggle: 18 goes to 19, 19 to 18, and -1 (nothing chosen yet) to 18, Yes.
      keySelection = keySelection == kYesArea ? kNoArea : kYesArea;
      hover = keySelection;
      dialog.DrawButtons(hover);
      input.ClearInput();
      return;
    case 'F':
    case 'W':
      DisplayKey(code);
      return;
    default:
      // This picks up a button already under a resting pointer. Once a key has chosen one,
      // keySelection is 18 or 19 and the pointer must move to take over.
      if (keySelection < 0) follow();
      return;
  }
}

}  // namespace kestra
