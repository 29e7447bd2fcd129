// The contract between a modeless tool window beside the game (the debug dialogs) and the engine
// code behind it: controls laid out in client pixels, the actions a person (or a script) takes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestra {

enum class DialogItemKind {
  kLabel,   // plain text from the top left
  kValue,   // bordered, centred text; drawn on white while highlighted
  kButton,  // a push button: pressing it is a command with its id
  kEdit,    // a one-line edit box
  kLine,    // one line of text, cut with an ellipsis where it is too long
};

struct DialogItem {
  int id = 0;
  DialogItemKind kind = DialogItemKind::kLabel;
  int x = 0;  // client pixels
  int y = 0;
  int width = 0;
  int height = 0;
  std::string text;  // Shift-JIS
  bool visible = true;
  bool highlighted = false;
  int maxChars = 0;  // edit boxes: the most characters they take
};

// Where a window opens: relative to the game window's client area or at a screen position. A
// window that would reach past the screen is moved back onto it.
struct DialogPlacement {
  enum class Origin { kOwnerClient, kScreen };
  Origin origin = Origin::kScreen;
  int x = 0;
  int y = 0;
};

// What a person did in the window, or what a scripted-input line does in their place.
struct DialogAction {
  enum class Kind {
    kCommand,     // button `id` pressed (2: the cancel command, as Escape sends it)
    kButtonDown,  // left button down at (x, y) in client pixels, not over a button or edit box
    kEditText,    // edit box `id` now holds `text` (Shift-JIS)
    kClose,       // the window's close button
    kSetFlag,     // scripted: set flag `number` (`global` or local) from the edit text `text`
  };
  Kind kind = Kind::kCommand;
  int id = 0;
  int x = 0;
  int y = 0;
  std::string text;
  int number = 0;
  bool global = false;
};

// A request to put the keyboard into an edit box with its whole text selected; a new serial
// number asks again.
struct DialogFocus {
  int id = 0;
  std::uint64_t serial = 0;
};

// The engine side of one window. The backend reads the items whenever Revision() has moved,
// draws them, and reports every action through Act. Once Ended() the window goes away for good;
// the model itself lives on.
class DialogModel {
 public:
  virtual ~DialogModel() = default;
  // The name scripted input uses for this window ("flagwin", "monitor").
  virtual std::string_view ScriptName() const = 0;
  virtual std::string Caption() const = 0;  // Shift-JIS
  virtual int FontPixels() const = 0;       // the dialog font's height in pixels
  virtual int ClientWidth() const = 0;
  virtual int ClientHeight() const = 0;  // may change while the window is open
  virtual DialogPlacement Placement() const = 0;
  virtual const std::vector<DialogItem>& Items() const = 0;
  virtual DialogFocus Focus() const = 0;
  // Moves on every change of anything above.
  virtual std::uint64_t Revision() const = 0;
  virtual bool Ended() const = 0;
  virtual void Act(const DialogAction& action) = 0;
  // What the window shows, as UTF-8 text (for scripted `shot` lines).
  virtual std::string Dump() const = 0;
};

}  // namespace kestra
