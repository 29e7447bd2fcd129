// Parser of scripted-input files: timed clicks, keys, shots and quit that drive a run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestra {

// One line of a script. The format, one event a line, times in ms of the engine clock:
//
//   # a comment; blank lines are ignored
//   at 1200 click 400 300        left button down at (400, 300), up 50 ms later
//   at 1300 rclick 400 300       the same with the right button; mclick: the middle one
//   at 1400 down left 10 20      button down (left|right|middle), optionally moving first
//   at 1500 up left              button up, optionally at a new position
//   at 1600 move 420 310         mouse move; with the left button down this is a drag
//   at 1700 wheel 1              wheel notches: positive away from the user, negative toward
//   at 1800 key RETURN           key down, up 50 ms later; ALT+F4 is a system key (closes)
//   at 1900 keydown CONTROL      key held (the system's auto-repeat follows) until keyup
//   at 2400 keyup CONTROL
//   at 2500 shot title.png       writes the frame on screen as PNG (relative to --shot-dir)
//   at 2600 answer no            the next message box is answered no (yes|no|ok|cancel)
//   at 2700 focus off            the window loses (off) or regains (on) activation
//   at 9000 quit                 closes the window as its close button does
//
// Key names: letters, digits, F1..F12, RETURN/ENTER, ESCAPE/ESC, SPACE, TAB, BACK, SHIFT,
// CONTROL/CTRL, ALT, UP, DOWN, LEFT, RIGHT, PRIOR/PAGEUP, NEXT/PAGEDOWN, HOME, END, INSERT,
// DELETE, NUMPAD0..9. Events at the same time keep their order in the file.
enum class ScriptAction {
  kClick,
  kDown,
  kUp,
  kMove,
  kWheel,
  kKey,
  kKeyDown,
  kKeyUp,
  kShot,
  kAnswer,
  kFocus,
  kQuit,
};

struct ScriptEvent {
  std::uint32_t at = 0;
  ScriptAction action = ScriptAction::kQuit;
  int button = 1;            // 1 left, 2 right, 4 middle (click, down, up)
  bool hasPosition = false;  // down/up may omit the position
  int x = 0;
  int y = 0;
  int amount = 0;    // wheel notches
  int key = 0;       // virtual-key code
  bool alt = false;  // ALT+NAME: sent as a system key
  int answer = 0;    // IDYES, IDNO, IDOK, IDCANCEL
  bool on = true;    // focus on/off
  std::string file;  // shot
  int line = 0;
};

// Parses a whole script from memory. On a bad line returns false with `error` naming the line;
// `events` then holds nothing. Shot names must be relative and must not climb out with "..".
bool ParseInputScript(std::string_view text, std::vector<ScriptEvent>& events, std::string& error);

}  // namespace kestra
