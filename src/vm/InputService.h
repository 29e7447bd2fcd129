// The window input as the interpreter and its choice display read it: the current input code and
// the hit areas (app/InputState is the one implementation).
#pragma once

namespace kestra {

// Codes the window procedure writes. Any other non-zero value is the virtual-key code of a key.
enum class InputCode : int {
  kNone = 0,
  kLeftButton = 1,
  kRightButton = 2,
  kMiddleButton = 4,
  kWheelUp = 275,    // turned away from the user (positive delta)
  kWheelDown = 276,  // turned toward the user (zero or negative delta)
  kDrag = 277,       // moved while the left button is held
};

constexpr int ToInt(InputCode code) { return static_cast<int>(code); }

// The story's click areas and the choice lines own hit areas; a pick is read from the current
// code. The bodies are empty so that an interpreter without a window runs its commands all the
// same.
class InputService {
 public:
  virtual ~InputService() = default;

  // Applies the key-repeat rule once before the code is read.
  virtual void Poll() {}
  // The current code while the window is active, else 0.
  virtual int GetInput() const { return 0; }
  // The code has been acted on and is not seen again.
  virtual void ClearInput() {}
  // 1 if the cursor moved since the last HitTest.
  virtual int MouseMoved() const { return 0; }
  // Lowest enabled area under the cursor, -1 if none.
  virtual int HitTest() { return -1; }

  virtual void ClearAreas() {}
  virtual void SetArea(int /*index*/, int /*x*/, int /*y*/, int /*width*/, int /*height*/) {}
  virtual void DisableArea(int /*index*/) {}
};

}  // namespace kestra
