// The game screen's frames in its reading modes: normal, auto, skip and paused at a mark, and
// the keys it takes while a choice is open.
#include "screens/GameScreen.h"

#include "app/AppServices.h"
#include "audio/GameSound.h"
#include "audio/SoundChannels.h"
#include "gfx/BlitSurface.h"
#include "gfx/ScreenEffects.h"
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

void GameScreen::NormalFrame() {
  InputState& input = TheInputState();
  const int code = input.GetInput();
  const bool shown = WindowShown();
  switch (code) {
    case 0:
      if (static_cast<std::int32_t>(Now() - nextTypeAt) >= 0 && TypeOneStep()) Pace();
      return;
    case kClick:
      if (!shown) {
        ToggleWindowShown();
        input.ClearInput();
        return;
      }
      Act(hover >= 0 ? hover : keySelection);
      return;
    case kRightClick:
    case VK_SPACE:
      input.ClearInput();
      if (!MoviePlaying()) ToggleWindowShown();
      return;
    case VK_CONTROL:
      if (shown) {
        FinishTyping();
        StopVoice();
        StepInterpreter();
      }
      input.ClearInput();
      return;
    case VK_ESCAPE:
      ShowConfirm(kQuitDialog);
      return;
    case VK_UP:
    case kWheelUp:
      OpenLog();
      return;
    case 'A':
      input.ClearInput();
      if (shown) StartAuto();
      return;
    case 'C':
      input.ClearInput();
      if (shown) OpenSettings();
      return;
    case 'F':
    case 'W':
      DisplayKey(code);
      return;
    case 'P':
      input.ClearInput();
      if (shown) {
        nextTypeAt = 0;
        mode = ToInt(GameMode::kSkip);
      }
      return;
    case 'Q':
      ShowConfirm(kTitleDialog);
      return;
    case 'R':
      ReplayVoice();
      return;
    case kDrag:
      return;
    default:
      Advance();
      return;
  }
}

void GameScreen::AutoFrame() {
  InputState& input = TheInputState();
  const int code = input.GetInput();
  const int normal = ToInt(GameMode::kNormal);
  switch (code) {
    case 0: {
      const std::uint32_t now = Now();
      if (static_cast<std::int32_t>(now - nextTypeAt) < 0) return;
      if (TypeOneStep()) {
        Pace();
        return;
      }
      if (!autoPauseRunning) {
        autoPauseRunning = 1;
        autoPauseUntil = now + 40u * static_cast<std::uint32_t>(GlobalSystemData().AutoPause());
      }
      const bool voiceDone = !TheSoundChannels().Device().IsPlaying(SoundChannels::kVoiceHandle);
      if (voiceDone && static_cast<std::int32_t>(now - autoPauseUntil) >= 0) {
        autoPauseRunning = 0;
        StepInterpreter();
      }
      return;
    }
    case kClick:
    case VK_RETURN:
      if (hover == kSkipButton) {
        mode = ToInt(GameMode::kSkip);
        input.ClearInput();
      } else if (hover == kAutoButton) {
        mode = normal;
        input.ClearInput();
      } else {
        Advance();
        mode = normal;
      }
      return;
    case VK_CONTROL:
    case 'A':
      mode = normal;
      input.ClearInput();
      return;
    case kRightClick:
    case VK_SPACE:
      input.ClearInput();
      if (!MoviePlaying()) {
        ToggleWindowShown();
        PresentScreen();
      }
      mode = normal;
      return;
    case 'C':
      mode = normal;
      input.ClearInput();
      OpenSettings();
      return;
    case 'F':
    case 'W':
      DisplayKey(code);
      return;
    case 'P':
      input.ClearInput();
      nextTypeAt = 0;
      mode = ToInt(GameMode::kSkip);
      return;
    case kWheelUp:
    case kWheelDown:
      mode = normal;
      input.ClearInput();
      return;
    default:
      Advance();
      mode = normal;
      return;
  }
}

void GameScreen::SkipFrame() {
  if (WindowShown()) {
    FinishTyping();
    StepInterpreter();
  }
  if (TheScriptVM().SkipStopFlag() == 1) mode = ToInt(GameMode::kNormal);
  InputState& input = TheInputState();
  AppServices* app = Services();
  if (input.IsInputActive() && !(app && app->IsWaiting())) {
    mode = ToInt(GameMode::kNormal);
    input.ClearInput();
  }
}

void GameScreen::PausedFrame() {
  InputState& input = TheInputState();
  input.Poll();
  const int code = input.GetInput();
  if (code == 0) return;
  const bool shown = WindowShown();
  if (code == 'C') {
    input.ClearInput();
    if (shown) OpenSettings();
    return;
  }
  if (DisplayKey(code)) return;
  if (code == 'P') {
    input.ClearInput();
    if (shown) {
      nextTypeAt = 0;
      mode = ToInt(GameMode::kSkip);
    }
    return;
  }
  input.ClearInput();
  mode = ToInt(GameMode::kNormal);
  TheGameHud().HideCursor(Back());
}

void GameScreen::HandleChoiceInput(int code) {
  switch (code) {
    case 'C':
      TheInputState().ClearInput();
      OpenSettings();
      break;
    case 'Q':
      ShowConfirm(kTitleDialog);
      break;
    case VK_ESCAPE:
      ShowConfirm(kQuitDialog);
      break;
    case 'F':
    case 'W':
      DisplayKey(code);
      break;
    case 'R':
      ReplayVoice();
      break;
    default:
      TheInputState().ClearInput();
      break;
  }
}

}  // namespace kestra
