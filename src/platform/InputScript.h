// Parser of scripted-input files: timed clicks, keys, shots and quit that drive a run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DialogModel.h"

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
// The debug windows of run modes 1, 5 and 6 (headless too, where nothing is drawn):
//
//   at 3000 flag local 123 = 5   in the flag window: page to local flag 123, click its field,
//                                make the edit box "5" and press SET (global: a global flag);
//                                nothing after "=" leaves the box empty. Flags 0..349 only,
//                                the ones the window can show
//   at 3100 flagwin click 60 20  left button down at (60, 20) in the flag window's client area
//   at 3200 flagwin type 42      the text of the edit box that has the keyboard (may be empty)
//   at 3300 flagwin press local>>  a button: local<< local>> global<< global>> toggle (the
//                                global half shown or hidden) localset globalset (the SETs)
//   at 3400 flagwin close        the flag window's close button; monitor close: the monitor's
//   at 3500 shot monitor m.txt   the monitor's 26 lines as text; shot flagwin f.txt: the flag
//                                window's fields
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
  kDialog,  // an action in a debug window
};

struct ScriptEvent {
  std::uint32_t at = 0;
  ScriptAction action = ScriptAction::kQuit;
  int button = 1;            // 1 left, 2 right, 4 middle (click, down, up)
  bool hasPosition = false;  // down/up may omit the position
  int x = 0;
  int y = 0;
  int amount = 0;      // wheel notches
  int key = 0;         // virtual-key code
  bool alt = false;    // ALT+NAME: sent as a system key
  int answer = 0;      // IDYES, IDNO, IDOK, IDCANCEL
  bool on = true;      // focus on/off
  std::string file;    // shot
  std::string dialog;  // kDialog, and a shot of a debug window: "flagwin" or "monitor"
  DialogAction dialogAction;
  int line = 0;
};

// The flag window's buttons as scripted input names them, with their command ids.
struct FlagWindowButtonName {
  const char* name;
  int id;
};
inline constexpr FlagWindowButtonName kFlagWindowButtons[] = {
    {"local<<", 1101}, {"local>>", 1102},  {"global<<", 1203},  {"global>>", 1204},
    {"toggle", 1205},  {"localset", 1210}, {"globalset", 1211},
};
// The flags the flag window can show (seven pages of fifty).
inline constexpr int kFlagWindowShownFlags = 350;

// Parses a whole script from memory. On a bad line returns false with `error` naming the line;
// `events` then holds nothing. Shot names must be relative and must not climb out with "..".
bool ParseInputScript(std::string_view text, std::vector<ScriptEvent>& events, std::string& error);

}  // namespace kestra
