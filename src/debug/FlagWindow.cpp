// The flag window's template, its dialog procedure and the page and hit arithmetic of its fields.
#include "debug/FlagWindow.h"

#include <algorithm>

#include "platform/Encoding.h"

namespace kestra {
namespace {

// Shows local and global flags as two paged halves of value fields, and changes one when a person
// clicks it, types a value and presses SET. Create builds the dialog, has Init measure it and
// fills it; from then on actions arrive in Act, which turns pages, reveals an edit row or writes a
// flag. The values live behind the hooks and are read again at each fill, so the dialog's texts
// are only a copy. Filling and the edit steps do nothing while `window` is null.
constexpr int kTagGlobal = 62;

// Dialog resource 101: two halves of fifty labelled value fields in five columns, each half with
// its page buttons, a title and an edit box with its SET button.
DialogTemplate FlagWindowTemplate() {
  DialogTemplate t;
  t.scriptName = "flagwin";
  t.caption = "FLAG WINDOW";
  t.points = 9;
  t.width = 417;
  // Half of this height must fall between the two halves. At 9 points 281 units make 422 pixels,
  // so the half view is 211 high: the toggle button ends at 189 and the first global value field
  // starts at 231.
  t.height = 281;
  t.placement = DialogPlacement{DialogPlacement::Origin::kOwnerClient, -200, -200};
  for (FlagKind kind : {FlagKind::kLocal, FlagKind::kGlobal}) {
    const bool local = kind == FlagKind::kLocal;
    for (int k = 0; k < FlagWindow::kFieldsPerHalf; ++k) {
      // Fields run down a column before moving right. With ten rows, local field 13 is in column
      // 1, row 3, so its label lands at x 9 + 70 = 79 and y 8 + 36 = 44.
      const int column = 70 * (k / FlagWindow::kRows);
      const int row = 12 * (k % FlagWindow::kRows);
      t.controls.push_back({FlagWindow::LabelId(kind, k), DialogItemKind::kLabel, 9 + column,
                            (local ? 8 : 156) + row, 21, 8, "F999"});
      t.controls.push_back({FlagWindow::ValueId(kind, k), DialogItemKind::kValue, 31 + column,
                            (local ? 6 : 154) + row, 23, 12, "0"});
    }
  }
  const DialogItemKind button = DialogItemKind::kButton;
  t.controls.push_back({FlagWindow::kLocalBack, button, 339, 85, 33, 20, "<<"});
  t.controls.push_back({FlagWindow::kLocalForward, button, 381, 85, 33, 20, ">>"});
  t.controls.push_back({FlagWindow::kGlobalBack, button, 339, 254, 33, 20, "<<"});
  t.controls.push_back({FlagWindow::kGlobalForward, button, 381, 254, 33, 20, ">>"});
  t.controls.push_back({-1, DialogItemKind::kLabel, 342, 8, 70, 12, "ローカル"});
  t.controls.push_back({-1, DialogItemKind::kLabel, 342, 156, 70, 12, "グローバル"});
  t.controls.push_back({FlagWindow::kToggleGlobal, button, 339, 111, 75, 15, "Global表示/非表示"});
  // The edit rows' sizes are not part of the layout we were given: each box fills the space to
  // the right edge, its label holds "f" and three digits, SET sits under the box.
  t.controls.push_back(
      {FlagWindow::kLocalEditLabel, DialogItemKind::kLabel, 344, 21, 24, 8, "F999"});
  t.controls.push_back(
      {FlagWindow::kLocalEdit, DialogItemKind::kEdit, 370, 18, 40, 12, "", FlagWindow::kEditChars});
  t.controls.push_back({FlagWindow::kLocalSet, button, 371, 35, 40, 14, "SET"});
  t.controls.push_back(
      {FlagWindow::kGlobalEditLabel, DialogItemKind::kLabel, 343, 172, 24, 8, "F999"});
  t.controls.push_back({FlagWindow::kGlobalEdit, DialogItemKind::kEdit, 369, 168, 40, 12, "",
                        FlagWindow::kEditChars});
  t.controls.push_back({FlagWindow::kGlobalSet, button, 370, 185, 40, 14, "SET"});
  return t;
}

std::string Decimal(long long value) { return std::to_string(value); }

DialogAction Action(DialogAction::Kind kind, int id = 0) {
  DialogAction a;
  a.kind = kind;
  a.id = id;
  return a;
}

// At most `chars` bytes, never half of a double-byte character.
std::string CutText(const std::string& text, int chars) {
  // Walks whole characters from the front, since a trail byte cannot be told apart on its own.
  // With room for 2 bytes, a single-byte character followed by a double-byte one keeps only the
  // first. A lone lead byte at the end counts as two, and substr then stops at the end of the
  // text.
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t step = IsSjisLeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1;
    if (end + step > static_cast<std::size_t>(chars)) break;
    end += step;
  }
  return text.substr(0, end);
}

}  // namespace

FlagWindow::FlagWindow() = default;
FlagWindow::~FlagWindow() = default;

// Replaces all hooks at once and redraws nothing; the new getters show at the next fill. A hook
// may be left empty, as each is tested before its call.
void FlagWindow::SetHooks(FlagWindowHooks newHooks) { hooks = std::move(newHooks); }

// Calling this again replaces the dialog, so a reference returned earlier must no longer be used.
// Init has to run before RefreshAll, which fills through the `window` pointer set there.
Dialog& FlagWindow::Create() {
  DialogProcedure& procedure = *this;
  dialog = std::make_unique<Dialog>(FlagWindowTemplate(), procedure);
  // The dialog's initialisation: the global half starts hidden, and so do both edit rows.
  dialog->SetClientHeight(dialog->FullHeight() / 2);
  // ButtonDown reveals a half's edit row when one of its fields is clicked, and PressSet hides it
  // again.
  for (int id :
       {kLocalEditLabel, kLocalEdit, kLocalSet, kGlobalEditLabel, kGlobalEdit, kGlobalSet}) {
    dialog->Show(id, false);
  }
  globalShown = 0;
  Init(dialog.get());
  RefreshAll();
  return *dialog;
}

// Passing null resets pages and highlights but leaves the hit rectangles and row pitch as they
// were.
void FlagWindow::Init(Dialog* newWindow) {
  window = newWindow;
  localPage = globalPage = 0;
  highlightedLocalField = highlightedGlobalField = -1;
  highlightedLocal = highlightedGlobal = -1;
  if (!window) return;
  // A column's rectangle runs from its first value field to the bottom of its last; rows are as
  // far apart as the fields.
  for (int half = 0; half < 2; ++half) {
    const FlagKind kind = half == 0 ? FlagKind::kLocal : FlagKind::kGlobal;
    for (int c = 0; c < kColumns; ++c) {
      // The index is used unchecked, so the template must contain every value field id.
      const DialogItem& first = window->Item(window->IndexOf(ValueId(kind, c * kRows)));
      const DialogItem& last = window->Item(window->IndexOf(ValueId(kind, c * kRows + kRows - 1)));
      // Right and bottom are exclusive. At 9 points the first local column covers y 9 to 189,
      // exactly ten rows of 18 pixels, so a hit can never give a row past the last.
      hitRects[half * kColumns + c] = {first.x, first.y, first.x + first.width,
                                       last.y + last.height};
    }
  }
  // In pixels, 18 at 9 points. Measured on the local half and used for both, which share the same
  // spacing.
  rowPitch = window->Item(window->IndexOf(ValueId(FlagKind::kLocal, 1))).y -
             window->Item(window->IndexOf(ValueId(FlagKind::kLocal, 0))).y;
}

void FlagWindow::RefreshAll() {
  FillLocal();
  FillGlobal();
}

void FlagWindow::FillLocal() { Fill(FlagKind::kLocal); }

void FlagWindow::FillGlobal() { Fill(FlagKind::kGlobal); }

void FlagWindow::Fill(FlagKind kind) {
  if (!window) return;
  const bool local = kind == FlagKind::kLocal;
  const int page = local ? localPage : globalPage;
  const int highlighted = local ? highlightedLocal : highlightedGlobal;
  // Only a field showing the highlighted flag is white: one that scrolled away or belongs to a
  // flag touched earlier is not.
  int field = -1;
  for (int k = 0; k < kFieldsPerHalf; ++k) {
    // On page 2, field 13 shows flag 2 × 50 + 13 = 113. Flag numbers start at 0, so a highlighted
    // number of -1 matches no field.
    const int n = page * kFieldsPerHalf + k;
    window->SetText(LabelId(kind, k), (local ? "f" : "g") + Decimal(n));
    // SetText raises the dialog's revision only when the text differs, so refilling unchanged
    // values causes no redraw by itself.
    window->SetText(ValueId(kind, k), Decimal(GetFlag(kind, n)));
    if (n == highlighted) field = k;
  }
  (local ? highlightedLocalField : highlightedGlobalField) = field;
  // Sets the state of every field, which also clears the highlight left by an earlier flag or
  // page.
  for (int k = 0; k < kFieldsPerHalf; ++k) window->SetHighlighted(ValueId(kind, k), k == field);
}

// Marks the flag just touched and rereads both halves. Any tag other than kTagGlobal counts as
// local. The page is not turned, so the highlight appears only once the flag's page is open. The
// sound hook runs even when there is no window.
void FlagWindow::Notify(int tag, int number) {
  if (hooks.playSound) hooks.playSound();
  (tag == kTagGlobal ? highlightedGlobal : highlightedLocal) = static_cast<std::int16_t>(number);
  FillLocal();
  FillGlobal();
}

// A number out of range or an empty hook reads as 0, so fields beyond the last flag still show
// something.
std::int32_t FlagWindow::GetFlag(FlagKind kind, int number) const {
  if (number < 0 || number >= kFlagCount) return 0;
  const auto& get = kind == FlagKind::kGlobal ? hooks.globalFlag : hooks.localFlag;
  return get ? get(number) : 0;
}

// The refill reads the value back through the getter, so the field shows what the owner stored,
// not what was passed in.
void FlagWindow::SetFlag(FlagKind kind, int number, std::int32_t value) {
  if (number < 0 || number >= kFlagCount) return;
  const auto& set = kind == FlagKind::kGlobal ? hooks.setGlobalFlag : hooks.setLocalFlag;
  if (set) set(number, value);
  Fill(kind);
}

// Maps client pixels to a flag number. At 9 points, y 63 in the second local column gives row (63
// - 9) / 18 = 3; on page 2 that is 3 + 10 + 100 = 113. Labels and the gaps between columns hit
// nothing. Whether the global half is visible is not considered here; ButtonDown checks that
// first.
std::optional<FlagField> FlagWindow::FieldAt(int x, int y) const {
  for (int i = 0; i < 2 * kColumns; ++i) {
    const HitRect& r = hitRects[i];
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
    const bool local = i < kColumns;
    const int column = i % kColumns;
    const int row = (y - r.top) / rowPitch;
    const int page = local ? localPage : globalPage;
    return FlagField{local ? FlagKind::kLocal : FlagKind::kGlobal,
                     row + kRows * column + page * kFieldsPerHalf};
  }
  return std::nullopt;
}

// Only lets go of the pointer; the Dialog object stays held until the next Create replaces it.
void FlagWindow::Release() { window = nullptr; }

// The dialog procedure.
void FlagWindow::Act(Dialog& d, const DialogAction& action) {
  switch (action.kind) {
    case DialogAction::Kind::kCommand:
      // Tested before the visibility check because the template has no control with this id, and
      // IsShown is false for an unknown one.
      if (action.id == kCancel) {
        d.End();
        return;
      }
      // A hidden button cannot be pressed.
      if (!d.IsShown(action.id)) return;
      switch (action.id) {
        case kLocalBack:
          ChangePage(FlagKind::kLocal, -1);
          break;
        case kLocalForward:
          ChangePage(FlagKind::kLocal, 1);
          break;
        case kGlobalBack:
          ChangePage(FlagKind::kGlobal, -1);
          break;
        case kGlobalForward:
          ChangePage(FlagKind::kGlobal, 1);
          break;
        case kToggleGlobal:
          ToggleGlobal();
          break;
        case kLocalSet:
          PressSet(FlagKind::kLocal);
          break;
        case kGlobalSet:
          PressSet(FlagKind::kGlobal);
          break;
      }
      return;
    case DialogAction::Kind::kButtonDown:
      ButtonDown(action.x, action.y);
      return;
    case DialogAction::Kind::kEditText:
      EditText(action.id, action.text);
      return;
    case DialogAction::Kind::kClose:
      d.End();
      return;
    case DialogAction::Kind::kSetFlag:
      SetByHand(action.global ? FlagKind::kGlobal : FlagKind::kLocal, action.number, action.text);
      return;
  }
}

// Pages stop at both ends instead of wrapping. The highlighted flag's number is kept, so Fill
// marks it again when its page comes back.
void FlagWindow::ChangePage(FlagKind kind, int delta) {
  int& page = kind == FlagKind::kLocal ? localPage : globalPage;
  if (page + delta < 0 || page + delta > kLastPage) return;
  (kind == FlagKind::kLocal ? highlightedLocalField : highlightedGlobalField) = -1;
  page += delta;
  Fill(kind);
}

// Only the client height changes. The global fields are filled while hidden too, so showing them
// needs no refill.
void FlagWindow::ToggleGlobal() {
  if (!window) return;
  globalShown = globalShown == 1 ? 0 : 1;
  window->SetClientHeight(globalShown ? window->FullHeight() : window->FullHeight() / 2);
}

void FlagWindow::PressSet(FlagKind kind) {
  if (!window) return;
  const bool local = kind == FlagKind::kLocal;
  const int labelId = local ? kLocalEditLabel : kGlobalEditLabel;
  const int editId = local ? kLocalEdit : kGlobalEdit;
  const int setId = local ? kLocalSet : kGlobalSet;
  // The label reads "f123" or "g7": the number starts at its second character.
  const std::string_view label = window->Text(labelId);
  const int number = DialogDecimal(label.empty() ? label : label.substr(1));
  // Text without digits sets the flag to 0, and "12abc" sets it to 12.
  const std::int32_t value = DialogDecimal(CutText(std::string(window->Text(editId)), kEditChars));
  SetFlag(kind, number, value);
  for (int id : {labelId, editId, setId}) window->Show(id, false);
}

// The client height test keeps clicks off the global half while it is hidden, since its hit
// rectangles exist all the time.
void FlagWindow::ButtonDown(int x, int y) {
  if (!window || x < 0 || y < 0 || x >= window->ClientWidth() || y >= window->ClientHeight()) {
    return;
  }
  const std::optional<FlagField> field = FieldAt(x, y);
  if (!field) return;
  const bool local = field->kind == FlagKind::kLocal;
  const int labelId = local ? kLocalEditLabel : kGlobalEditLabel;
  const int editId = local ? kLocalEdit : kGlobalEdit;
  for (int id : {labelId, editId, local ? kLocalSet : kGlobalSet}) window->Show(id, true);
  // This label is where the chosen flag is remembered: PressSet reads the number back from it, so
  // turning the page before pressing SET does not change the target.
  window->SetText(labelId, (local ? "f" : "g") + Decimal(field->number));
  window->SetText(editId, Decimal(GetFlag(field->kind, field->number)));
  window->RequestFocus(editId);
}

void FlagWindow::EditText(int id, const std::string& text) {
  if (!window) return;
  // An id of 0 stands for the box that last got the focus, as ButtonDown requested it.
  if (id == 0) id = window->Focus().id;
  if ((id != kLocalEdit && id != kGlobalEdit) || !window->IsShown(id)) return;
  window->SetText(id, CutText(text, kEditChars));
}

// Plays the steps a person would take, sent through the dialog's Act, so the same checks apply.
// The order matters: the click opens the edit row, typing into a hidden box is refused, and SET
// has to be visible to be pressed.
void FlagWindow::SetByHand(FlagKind kind, int number, const std::string& text) {
  if (!window || number < 0 || number > kLastPage * kFieldsPerHalf + kFieldsPerHalf - 1) return;
  const bool local = kind == FlagKind::kLocal;
  auto press = [&](int id) { window->Act(Action(DialogAction::Kind::kCommand, id)); };
  // Without this the click below would fall outside the client area and be dropped.
  if (!local && !globalShown) press(kToggleGlobal);
  const int target = number / kFieldsPerHalf;
  // Each press moves one page, so kLastPage presses are enough. The limit also ends the loop when
  // the dialog has ended and ignores the presses.
  for (int guard = 0; guard <= kLastPage; ++guard) {
    const int page = local ? localPage : globalPage;
    if (page == target) break;
    if (local) {
      press(page < target ? kLocalForward : kLocalBack);
    } else {
      press(page < target ? kGlobalForward : kGlobalBack);
    }
  }
  const DialogItem& field = window->Item(window->IndexOf(ValueId(kind, number % kFieldsPerHalf)));
  DialogAction click = Action(DialogAction::Kind::kButtonDown);
  // Aims at the middle of the field, well inside its hit rectangle.
  click.x = field.x + field.width / 2;
  click.y = field.y + field.height / 2;
  window->Act(click);
  DialogAction type = Action(DialogAction::Kind::kEditText, local ? kLocalEdit : kGlobalEdit);
  type.text = text;
  window->Act(type);
  press(local ? kLocalSet : kGlobalSet);
}

// The window as text: each half's page, its fields row by row with the highlighted value in
// brackets, and the edit rows.
std::string FlagWindow::Dump(const Dialog& d) const {
  std::string out = "FLAG WINDOW, global half ";
  out += globalShown ? "shown\n" : "hidden\n";
  for (FlagKind kind : {FlagKind::kLocal, FlagKind::kGlobal}) {
    const bool local = kind == FlagKind::kLocal;
    out +=
        (local ? "local page " : "global page ") + Decimal(local ? localPage : globalPage) + "\n";
    for (int row = 0; row < kRows; ++row) {
      std::string line;
      for (int c = 0; c < kColumns; ++c) {
        // Fields are numbered down the columns but written across, so the first line on page 0
        // holds flags 0, 10, 20, 30 and 40.
        const int k = c * kRows + row;
        std::string value(d.Text(ValueId(kind, k)));
        if (d.IsHighlighted(ValueId(kind, k))) value = "[" + value + "]";
        std::string cell = std::string(d.Text(LabelId(kind, k))) + " " + value;
        // Pads to 16 characters, or by one blank when the cell is longer, so neighbours never run
        // together. The last column gets no trailing blanks.
        if (c + 1 < kColumns) cell.resize(std::max<std::size_t>(cell.size() + 1, 16), ' ');
        line += cell;
      }
      out += line + "\n";
    }
    const int labelId = local ? kLocalEditLabel : kGlobalEditLabel;
    const int editId = local ? kLocalEdit : kGlobalEdit;
    out += local ? "local edit: " : "global edit: ";
    if (d.IsShown(editId)) {
      // Dialog texts are Shift-JIS while a dump is UTF-8, so what was typed is converted.
      out += std::string(d.Text(labelId)) + " \"" + SjisToUtf8(d.Text(editId)) + "\"\n";
    } else {
      out += "hidden\n";
    }
  }
  return out;
}

FlagWindow& TheFlagWindow() {
  // Built on the first call and kept until the program ends, so every caller shares the same
  // pages, hooks and dialog.
  static FlagWindow window;
  return window;
}

}  // namespace kestra
