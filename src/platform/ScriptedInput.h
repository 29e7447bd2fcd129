// Plays a parsed input script back as window messages at their engine-clock times.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/InputScript.h"
#include "platform/WinTypes.h"

namespace kestra {

// What a due script step asks of the backend.
struct ScriptOutput {
  enum class Kind { kMessage, kShot, kAnswer, kFocus, kQuit, kDialog };
  Kind kind = Kind::kMessage;
  WindowMessage message;  // kMessage
  std::string file;       // kShot
  std::string dialog;     // kDialog, and kShot of a debug window's text
  DialogAction action;    // kDialog
  int answer = 0;         // kAnswer
  bool on = true;         // kFocus
};

// Both backends use this, so a script drives the SDL window exactly as it drives a headless run.
// It keeps the mouse position and the buttons held, so mouse messages carry the MK_* state a real
// mouse would, and it produces the system's key auto-repeat (first after 500 ms, then every
// 33 ms) for a key held with `keydown`.
class ScriptedInput {
 public:
  static constexpr std::uint32_t kNever = std::numeric_limits<std::uint32_t>::max();
  static constexpr std::uint32_t kClickMs = 50;         // button or key held by click / key
  static constexpr std::uint32_t kRepeatDelayMs = 500;  // the system's typematic delay
  static constexpr std::uint32_t kRepeatRateMs = 33;    // and rate

  void Load(const std::vector<ScriptEvent>& events);
  bool HasEvents() const { return !steps.empty(); }
  // Time of the next thing to deliver, kNever when the script is played out.
  std::uint32_t NextTime() const;
  // Time of the last step of the script (0 when empty).
  std::uint32_t LastTime() const { return lastTime; }
  // Appends everything due at `now`, in order.
  void TakeDue(std::uint32_t now, std::vector<ScriptOutput>& out);
  POINT Cursor() const { return cursor; }
  // The real backend reports the real mouse here, so scripted and real moves agree.
  void SetCursor(POINT p) { cursor = p; }

 private:
  enum class StepKind { kMove, kButtonDown, kButtonUp, kWheel, kKeyDown, kKeyUp, kOther };
  struct Step {
    std::uint32_t at = 0;
    StepKind kind = StepKind::kOther;
    int x = 0, y = 0, button = 0, amount = 0, key = 0;
    bool alt = false;
    bool hold = false;  // keydown: starts the auto-repeat
    ScriptEvent event;  // kOther: shot, answer, focus, quit, dialog actions
  };

  void Deliver(const Step& step, std::vector<ScriptOutput>& out);
  void Emit(std::vector<ScriptOutput>& out, std::uint32_t message, std::uintptr_t wParam,
            std::intptr_t lParam);

  std::vector<Step> steps;
  size_t nextStep = 0;
  std::uint32_t lastTime = 0;
  POINT cursor;
  std::uintptr_t buttons = 0;  // MK_* bits held
  int heldKey = 0;
  std::uint32_t nextRepeat = kNever;
};

}  // namespace kestra
