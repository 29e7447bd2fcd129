// A dialog of the program's own resources: its template in dialog units, its controls' texts and
// states, and the procedure that answers what the person does; the platform only draws it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DialogModel.h"

namespace kestra {

// The dialog font's base units: a dialog unit is a quarter of the average character width across
// and an eighth of the character height down.
struct DialogUnits {
  int baseX = 6;
  int baseY = 12;
  int ToX(int units) const;
  int ToY(int units) const;
};

// The base units of "ＭＳ ゴシック" at `points` on a 96-dpi screen: the cell is points × 4/3
// pixels tall and, the face being a fixed-pitch gothic, half that wide.
DialogUnits GothicDialogUnits(int points);

// One control of a dialog template, placed in dialog units.
struct DialogControl {
  int id = 0;  // -1 for a static nobody addresses
  DialogItemKind kind = DialogItemKind::kLabel;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  const char* text = "";  // UTF-8 here, Shift-JIS once made
  int maxChars = 0;
};

struct DialogTemplate {
  std::string_view scriptName;
  const char* caption = "";  // UTF-8
  int points = 9;
  int width = 0;  // dialog units
  int height = 0;
  DialogPlacement placement;
  std::vector<DialogControl> controls;
};

class Dialog;

// What a dialog procedure is: the owner of a dialog answers its actions and says what it shows.
class DialogProcedure {
 public:
  virtual ~DialogProcedure() = default;
  virtual void Act(Dialog& dialog, const DialogAction& action) = 0;
  virtual std::string Dump(const Dialog& dialog) const = 0;  // UTF-8
};

class Dialog final : public DialogModel {
 public:
  Dialog(const DialogTemplate& layout, DialogProcedure& procedure);

  // The control with this id, -1 when there is none.
  int IndexOf(int id) const;
  // Control texts are Shift-JIS; setting one that does not exist does nothing.
  void SetText(int id, std::string_view text);
  std::string_view Text(int id) const;
  void Show(int id, bool shown);
  bool IsShown(int id) const;
  void SetHighlighted(int id, bool on);
  bool IsHighlighted(int id) const;
  const DialogItem& Item(int index) const { return items[static_cast<std::size_t>(index)]; }
  // Client pixels: the template size at the dialog font's scale.
  int FullWidth() const { return fullWidth; }
  int FullHeight() const { return fullHeight; }
  void SetClientHeight(int height);
  void RequestFocus(int id);
  // EndDialog: the window goes for good.
  void End();
  const DialogUnits& Units() const { return units; }

  // DialogModel: what the backend reads and reports.
  std::string_view ScriptName() const override { return scriptName; }
  std::string Caption() const override { return caption; }
  int FontPixels() const override { return units.baseY; }
  int ClientWidth() const override { return fullWidth; }
  int ClientHeight() const override { return clientHeight; }
  DialogPlacement Placement() const override { return placement; }
  const std::vector<DialogItem>& Items() const override { return items; }
  DialogFocus Focus() const override { return focus; }
  std::uint64_t Revision() const override { return revision; }
  bool Ended() const override { return ended; }
  void Act(const DialogAction& action) override;
  std::string Dump() const override { return procedure.Dump(*this); }

 private:
  DialogItem* Find(int id);
  const DialogItem* Find(int id) const;

  DialogProcedure& procedure;
  std::string scriptName;
  std::string caption;
  DialogUnits units;
  DialogPlacement placement;
  int fullWidth = 0;
  int fullHeight = 0;
  int clientHeight = 0;
  std::vector<DialogItem> items;
  std::vector<int> indexById;  // control id to index in `items`, -1 for none
  DialogFocus focus;
  std::uint64_t revision = 1;
  bool ended = false;
};

// The decimal value of a text as the dialogs read their boxes: blanks, a sign, digits up to the
// first other character; no digits give 0, and values beyond 32 bits stop at the nearest limit.
std::int32_t DialogDecimal(std::string_view text);

}  // namespace kestra
