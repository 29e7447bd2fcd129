// The game screen's frames in its reading modes: normal, auto, skip and paused at a mark, the
// keys it takes while a choice is open, and the wait on the story's event areas.
#include "screens/GameScreen.h"

#include <algorithm>
#include <vector>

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
    case 'S':
    case 'L':
      input.ClearInput();
      if (shown) OpenSaveLoad(code == 'L' ? 1 : 0);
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

// Waiting on the story's event areas: a click or Enter on one writes its number into local flag
// 0, where the story reads it, and the story goes on; a click anywhere else does nothing.
void GameScreen::EventFrame() {
  InputState& input = TheInputState();
  input.Poll();
  hover = input.HitTest();
  const int code = input.GetInput();
  switch (code) {
    case 0:
      return;
    case kClick:
      if (hover >= 0) {
        TakeEvent(hover);
      } else {
        input.ClearInput();
      }
      return;
    case VK_RETURN: {
      const int area = keySelection >= 0 ? keySelection : hover;
      if (area >= 0) {
        TakeEvent(area);
      } else {
        input.ClearInput();
      }
      return;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      input.ClearInput();
      // The keys walk the areas in the order the story declared them.
      std::vector<int> order;
      for (const EventRecord& e : TheScriptVM().Events()) {
        const int area = e.values[4];
        if (area >= 0 && area < InputState::kAreaCount && input.Area(area).enabled &&
            std::find(order.begin(), order.end(), area) == order.end())
          order.push_back(area);
      }
      if (order.empty()) return;
      const int count = static_cast<int>(order.size());
      const int at =
          static_cast<int>(std::find(order.begin(), order.end(), keySelection) - order.begin());
      const bool forward = code == VK_RIGHT || code == VK_DOWN;
      int next = forward ? 0 : count - 1;
      if (at < count) next = (at + (forward ? 1 : count - 1)) % count;
      keySelection = order[static_cast<std::size_t>(next)];
      LightEvent(keySelection);
      return;
    }
    case VK_ESCAPE:
      LightEvent(-1);
      ShowConfirm(kQuitDialog);
      return;
    case 'F':
    case 'W':
      DisplayKey(code);
      return;
    default:
      input.ClearInput();
      return;
  }
}

void GameScreen::TakeEvent(int area) {
  LightEvent(-1);
  TheInputState().ClearInput();
  GlobalSaveStore().Live().SetNumericFlag(0, area);
  hover = keySelection = -1;
  // The game screen's own buttons come back; the story may ask for another mode on its way.
  state = kLayout;
  mode = ToInt(GameMode::kNormal);
  StepInterpreter();
}

// A frame two pixels wide round the area chosen with the keys, painted over the screen as it was
// when the areas were installed (so moving it leaves nothing behind).
void GameScreen::LightEvent(int area) {
  BlitSurface* back = Back();
  if (!back || area == eventLit) return;
  auto frameOf = [](const HitArea& a) {
    return RECT{a.x - 2, a.y - 2, a.x + a.width + 2, a.y + a.height + 2};
  };
  InputState& input = TheInputState();
  // SaveScreen kept the screen as the areas were installed.
  BlitSurface* saved = TheGameApp().workA;
  if (eventLit >= 0 && saved) {
    const RECT was = frameOf(input.Area(eventLit));
    back->Blt(was.left, was.top, saved, &was);
  }
  eventLit = area;
  if (area < 0) return;
  RECT r = frameOf(input.Area(area));
  for (int i = 0; i < 2; ++i) {
    back->FrameRect(kEventFrameColour, &r);
    ++r.left, ++r.top, --r.right, --r.bottom;
  }
}

void GameScreen::HandleChoiceInput(int code) {
  switch (code) {
    case 'C':
      TheInputState().ClearInput();
      // Like the menu button, the key works only on the window the player can see.
      if (WindowShown()) {
        mode = ToInt(GameMode::kNormal);
        OpenSettings();
      }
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
    case 'S':
    case 'L':
      // Saved at a choice, the game comes back showing the choice again.
      TheInputState().ClearInput();
      if (WindowShown()) {
        if (code == 'S') mode = ToInt(GameMode::kNormal);
        OpenSaveLoad(code == 'L' ? 1 : 0);
      }
      break;
    default:
      TheInputState().ClearInput();
      break;
  }
}

}  // namespace kestra
