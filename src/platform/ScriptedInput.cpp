// Turning scripted clicks, keys and moves into the window messages a real mouse and keyboard send.
#include "platform/ScriptedInput.h"

#include <algorithm>

namespace kestra {
namespace {

// Expands script events into timed low-level steps, then plays them out as their time comes. Load
// builds the steps and sorts them; TakeDue walks them with nextStep, merges in the auto-repeat of
// a held key and hands each step to Deliver. Deliver updates the cursor, the held-button bits and
// the repeat timer, and appends the result to the caller's list. That state carries from one step
// to the next, so steps have to be delivered in time order.
std::uintptr_t ButtonBit(int button) {
  return button == 1 ? MK_LBUTTON : button == 2 ? MK_RBUTTON : MK_MBUTTON;
}

// Same numbering as ButtonBit: 1 is left, 2 is right, other numbers fall to middle. The mappings
// must agree, or a press would send one button's message with another's bit.
std::uint32_t DownMessage(int button) {
  return button == 1 ? WM_LBUTTONDOWN : button == 2 ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
}

std::uint32_t UpMessage(int button) {
  return button == 1 ? WM_LBUTTONUP : button == 2 ? WM_RBUTTONUP : WM_MBUTTONUP;
}

// Key messages: repeat count 1 in the low word; bit 29 for Alt, bit 30 when the key was down.
std::intptr_t KeyLParam(bool alt, bool wasDown, bool up) {
  std::intptr_t l = 1;
  if (alt) l |= std::intptr_t{1} << 29;
  // A release implies the key was down, so it sets bit 30 as well as 31: a first press is
  // 0x00000001, a repeat 0x40000001, a release 0xC0000001.
  if (wasDown || up) l |= std::intptr_t{1} << 30;
  if (up) l |= std::intptr_t{1} << 31;
  return l;
}

}  // namespace

void ScriptedInput::Load(const std::vector<ScriptEvent>& events) {
  steps.clear();
  nextStep = 0;
  for (const ScriptEvent& e : events) {
    Step s;
    s.at = e.at;
    switch (e.action) {
      case ScriptAction::kClick:
      case ScriptAction::kDown:
      case ScriptAction::kUp:
        if (e.hasPosition) {
          Step move = s;
          move.kind = StepKind::kMove;
          move.x = e.x;
          move.y = e.y;
          // Pushed ahead of the press, which reads its position from the cursor this move sets.
          steps.push_back(move);
        }
        s.button = e.button;
        s.kind = e.action == ScriptAction::kUp ? StepKind::kButtonUp : StepKind::kButtonDown;
        steps.push_back(s);
        if (e.action == ScriptAction::kClick) {
          // s still holds the button, so the release matches its press. A positioned click at 100
          // becomes a move at 100, a press at 100 and a release at 150.
          s.kind = StepKind::kButtonUp;
          s.at = e.at + kClickMs;
          steps.push_back(s);
        }
        break;
      case ScriptAction::kMove:
        s.kind = StepKind::kMove;
        s.x = e.x;
        s.y = e.y;
        steps.push_back(s);
        break;
      case ScriptAction::kWheel:
        s.kind = StepKind::kWheel;
        s.amount = e.amount;
        steps.push_back(s);
        break;
      case ScriptAction::kKey:
      case ScriptAction::kKeyDown:
      case ScriptAction::kKeyUp:
        s.key = e.key;
        s.alt = e.alt;
        s.kind = e.action == ScriptAction::kKeyUp ? StepKind::kKeyUp : StepKind::kKeyDown;
        s.hold = e.action == ScriptAction::kKeyDown;
        steps.push_back(s);
        if (e.action == ScriptAction::kKey) {
          s.kind = StepKind::kKeyUp;
          s.at = e.at + kClickMs;
          steps.push_back(s);
        }
        break;
      default:
        s.kind = StepKind::kOther;
        s.event = e;
        steps.push_back(s);
        break;
    }
  }
  // A generated release can fall after a later event: a click at 100 ends at 150, past an event at
  // 120. The sort is stable so that a move stays ahead of its press at the same time.
  std::stable_sort(steps.begin(), steps.end(),
                   [](const Step& a, const Step& b) { return a.at < b.at; });
  lastTime = steps.empty() ? 0 : steps.back().at;
}

std::uint32_t ScriptedInput::NextTime() const {
  std::uint32_t next = nextStep < steps.size() ? steps[nextStep].at : kNever;
  return std::min(next, nextRepeat);
}

void ScriptedInput::TakeDue(std::uint32_t now, std::vector<ScriptOutput>& out) {
  for (;;) {
    std::uint32_t stepAt = nextStep < steps.size() ? steps[nextStep].at : kNever;
    // On a tie the step goes first, so a keyup due at the same time as a repeat cancels that
    // repeat.
    if (stepAt <= now && stepAt <= nextRepeat) {
      Deliver(steps[nextStep++], out);
    } else if (nextRepeat <= now) {
      Emit(out, WM_KEYDOWN, static_cast<std::uintptr_t>(heldKey), KeyLParam(false, true, false));
      // Counted from the scheduled time, not from now, so a late call catches up: after a keydown
      // at 1000, a call at 1540 emits the repeats of 1500 and 1533.
      nextRepeat += kRepeatRateMs;
    } else {
      return;
    }
  }
}

void ScriptedInput::Emit(std::vector<ScriptOutput>& out, std::uint32_t message,
                         std::uintptr_t wParam, std::intptr_t lParam) {
  ScriptOutput o;
  o.kind = ScriptOutput::Kind::kMessage;
  o.message = WindowMessage{message, wParam, lParam};
  out.push_back(o);
}

void ScriptedInput::Deliver(const Step& step, std::vector<ScriptOutput>& out) {
  switch (step.kind) {
    case StepKind::kMove:
      if (step.x == cursor.x && step.y == cursor.y) return;  // no move, no message
      cursor = POINT{step.x, step.y};
      Emit(out, WM_MOUSEMOVE, buttons, MakeMouseLParam(cursor.x, cursor.y));
      return;
    case StepKind::kButtonDown:
      // The bit changes before the message is built, so a press reports its own button as held and
      // a release does not.
      buttons |= ButtonBit(step.button);
      Emit(out, DownMessage(step.button), buttons, MakeMouseLParam(cursor.x, cursor.y));
      return;
    case StepKind::kButtonUp:
      buttons &= ~ButtonBit(step.button);
      Emit(out, UpMessage(step.button), buttons, MakeMouseLParam(cursor.x, cursor.y));
      return;
    case StepKind::kWheel:
      // One wheel notch is 120; an amount of -1 gives a delta of -120, stored as 0xFF88 in the
      // high word.
      Emit(out, WM_MOUSEWHEEL, MakeWheelWParam(step.amount * 120, buttons),
           MakeMouseLParam(cursor.x, cursor.y));
      return;
    case StepKind::kKeyDown:
      Emit(out, step.alt ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<std::uintptr_t>(step.key),
           KeyLParam(step.alt, false, false));
      if (step.hold) {
        heldKey = step.key;
        nextRepeat = step.at + kRepeatDelayMs;
      }
      return;
    case StepKind::kKeyUp:
      Emit(out, step.alt ? WM_SYSKEYUP : WM_KEYUP, static_cast<std::uintptr_t>(step.key),
           KeyLParam(step.alt, true, true));
      // Releasing some other key leaves the repeat running.
      if (heldKey == step.key) {
        heldKey = 0;
        nextRepeat = kNever;
      }
      return;
    case StepKind::kOther:
      break;
  }
  ScriptOutput o;
  switch (step.event.action) {
    case ScriptAction::kShot:
      o.kind = ScriptOutput::Kind::kShot;
      o.file = step.event.file;
      o.dialog = step.event.dialog;
      break;
    case ScriptAction::kDialog:
      o.kind = ScriptOutput::Kind::kDialog;
      o.dialog = step.event.dialog;
      o.action = step.event.dialogAction;
      break;
    case ScriptAction::kAnswer:
      o.kind = ScriptOutput::Kind::kAnswer;
      o.answer = step.event.answer;
      break;
    case ScriptAction::kFocus:
      o.kind = ScriptOutput::Kind::kFocus;
      o.on = step.event.on;
      break;
    default:
      o.kind = ScriptOutput::Kind::kQuit;
      break;
  }
  out.push_back(o);
}

}  // namespace kestra
