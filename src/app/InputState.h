// The input every screen polls: the current input code with key auto-repeat, and 550 hit areas.
#pragma once

#include <array>
#include <cstdint>

#include "vm/InputService.h"

namespace kestra {

// Auto-repeat timer of the key that is down.
struct KeyRepeat {
  bool running = false;  // a flag, not start 0, so that a key pressed at clock 0 still repeats
  std::uint32_t start = 0;
  std::uint32_t elapsed = 0;
  std::uint32_t threshold = 0;
  int key = 0;
};

struct HitArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int enabled = 0;
};

// The interpreter and its choice display read it through InputService.
class InputState final : public InputService {
 public:
  static constexpr int kAreaCount = 550;
  static constexpr std::uint32_t kFirstRepeatMs = 400;
  static constexpr std::uint32_t kNextRepeatMs = 150;

  // Advances the repeat timer and applies the repeat rule; every screen calls it once before
  // reading input. A held key is reported once, then after 400 ms, then every 150 ms; a held
  // Ctrl on every poll; a click once per press.
  void Poll() override;
  // The current code while the main window is active, else 0.
  int GetInput() const override;
  // 1 if the main window is active and there is a code.
  int IsInputActive() const;
  // 1 if the current code is `code` (no window test).
  int Is(int code) const;
  // Screens call this once they have acted on an input, so it is not seen twice.
  void ClearInput() override;
  // Screens: stop repeating `code` and drop the current code, whatever it is.
  void Release(int code);
  // The window procedure: key or button `code` went up. A press no poll has seen yet is kept
  // until one has reported it, whatever went up (a tap sends its press and release together, a
  // capital letter its Shift's release in between); otherwise as Release.
  void KeyUp(int code);

  void ClearAreas() override;
  void SetArea(int index, int x, int y, int width, int height) override;
  // The area stops answering HitTest (its rectangle is kept).
  void DisableArea(int index) override;
  // Lowest enabled area under the cursor, -1 if none; remembers the cursor position.
  int HitTest() override;
  // Index of the (n+1)-th enabled area, -1 if there are fewer or n < 0.
  int NthEnabled(int n) const;
  // 1 if the cursor moved since the last HitTest (the position is not stored).
  int MouseMoved() const override;

  // The window procedure writes the code; screens never do.
  void SetInput(int code) {
    input = code;
    reported = false;
    releasedEarly = false;
  }
  int RawInput() const { return input; }
  const HitArea& Area(int index) const { return areas[index]; }
  const KeyRepeat& Repeat() const { return repeat; }
  int LastMouseX() const { return lastMouseX; }
  int LastMouseY() const { return lastMouseY; }

  // Back to the state at start-up (tests; GameApp::Init).
  void ResetAll();

 private:
  void StopRepeatFor(int code);

  KeyRepeat repeat;
  int input = 0;
  bool reported = false;       // a poll has reported the current code
  bool releasedEarly = false;  // its key or button went up before that
  std::array<HitArea, kAreaCount> areas{};
  int lastMouseX = 0;
  int lastMouseY = 0;
};

// The one instance shared by the window procedure and every screen.
InputState& TheInputState();

}  // namespace kestra
