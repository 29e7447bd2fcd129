// Key auto-repeat, the active-window test on input, and hit testing over the 550 areas.
#include "app/InputState.h"

#include <cstdint>

#include "platform/Platform.h"
#include "platform/WinTypes.h"

namespace kestra {
namespace {

bool MainWindowActive() {
  Platform* platform = ActivePlatform();
  return platform && platform->HasWindow() && platform->IsActiveWindow();
}

POINT CursorInClient() {
  Platform* platform = ActivePlatform();
  if (!platform) return POINT{};
  return platform->CursorPos();
}

}  // namespace

InputState& TheInputState() {
  static InputState state;
  return state;
}

void InputState::Poll() {
  std::uint32_t now = TimeGetTime();
  if (repeat.running) repeat.elapsed = now - repeat.start;
  if (input == 0) {
    releasedEarly = false;
    return;
  }
  if (releasedEarly && reported) {
    // Released before its first report: reported once, and gone now.
    StopRepeatFor(input);
    input = 0;
    releasedEarly = false;
    return;
  }
  reported = true;
  if (!repeat.running || repeat.key != input) {
    // A new key or button: report it now and wait 400 ms before the first repeat.
    repeat.running = true;
    repeat.start = now;
    repeat.elapsed = 0;
    repeat.threshold = kFirstRepeatMs;
    repeat.key = input;
  } else if (repeat.elapsed < repeat.threshold) {
    // Held Ctrl is the skip key and must be seen on every poll.
    if (input != 17) input = 0;
  } else {
    repeat.start = now;
    repeat.elapsed = 0;
    repeat.threshold = kNextRepeatMs;
  }
}

int InputState::GetInput() const { return MainWindowActive() ? input : 0; }

int InputState::IsInputActive() const { return MainWindowActive() && input != 0 ? 1 : 0; }

int InputState::Is(int code) const { return input == code ? 1 : 0; }

void InputState::StopRepeatFor(int code) {
  if (repeat.running && repeat.key == code) {
    repeat.running = false;
    repeat.start = 0;
    repeat.elapsed = 0;
  }
}

void InputState::ClearInput() {
  StopRepeatFor(input);
  input = 0;
  releasedEarly = false;
}

void InputState::Release(int code) {
  StopRepeatFor(code);
  input = 0;
  releasedEarly = false;
}

void InputState::KeyUp(int code) {
  // A drag is no press: the button's release ends it at once.
  if (input != 0 && input != ToInt(InputCode::kDrag) && !reported) {
    // A press no poll has seen yet outlives its own release (reported once, then gone) and any
    // other key's: a Shift let go between a key's press and its release must not eat the key.
    StopRepeatFor(code);
    if (input == code) releasedEarly = true;
    return;
  }
  Release(code);
}

void InputState::ClearAreas() {
  for (HitArea& area : areas) area.enabled = 0;
}

void InputState::SetArea(int index, int x, int y, int width, int height) {
  if (index < 0 || index >= kAreaCount) return;
  areas[index] = HitArea{x, y, width, height, 1};
}

void InputState::DisableArea(int index) {
  if (index >= 0 && index < kAreaCount) areas[index].enabled = 0;
}

int InputState::HitTest() {
  POINT p = CursorInClient();
  lastMouseX = p.x;
  lastMouseY = p.y;
  for (int i = 0; i < kAreaCount; ++i) {
    const HitArea& a = areas[i];
    if (a.enabled && a.x <= p.x && p.x < a.x + a.width && a.y <= p.y && p.y < a.y + a.height) {
      return i;
    }
  }
  return -1;
}

int InputState::NthEnabled(int n) const {
  if (n < 0) return -1;
  for (int i = 0; i < kAreaCount; ++i) {
    if (areas[i].enabled && n-- == 0) return i;
  }
  return -1;
}

int InputState::MouseMoved() const {
  POINT p = CursorInClient();
  return p.x != lastMouseX || p.y != lastMouseY ? 1 : 0;
}

void InputState::ResetAll() { *this = InputState(); }

}  // namespace kestra
