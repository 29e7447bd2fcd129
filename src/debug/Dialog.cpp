// Dialog templates made into controls at the dialog font's scale, and the control state they keep.
#include "debug/Dialog.h"

#include <cstdlib>
#include <limits>

#include "platform/Encoding.h"

namespace kestra {
namespace {

// MulDiv: a × b / c rounded half away from zero, as dialog units are mapped to pixels.
int MulDiv(int a, int b, int c) {
  const long long p = static_cast<long long>(a) * b;
  const long long q = (2 * std::llabs(p) + c) / (2LL * c);
  return static_cast<int>(p < 0 ? -q : q);
}

}  // namespace

int DialogUnits::ToX(int units) const { return MulDiv(units, baseX, 4); }

int DialogUnits::ToY(int units) const { return MulDiv(units, baseY, 8); }

DialogUnits GothicDialogUnits(int points) {
  DialogUnits u;
  u.baseY = MulDiv(points, 96, 72);
  u.baseX = MulDiv(u.baseY, 1, 2);
  return u;
}

Dialog::Dialog(const DialogTemplate& layout, DialogProcedure& procedure)
    : procedure(procedure),
      scriptName(layout.scriptName),
      caption(Utf8ToSjis(layout.caption)),
      units(GothicDialogUnits(layout.points)),
      placement(layout.placement) {
  fullWidth = units.ToX(layout.width);
  fullHeight = units.ToY(layout.height);
  clientHeight = fullHeight;
  // A template's own position is in dialog units from the owner's client area; a screen
  // position (where a dialog moves itself when it starts) is in pixels already.
  if (placement.origin == DialogPlacement::Origin::kOwnerClient) {
    placement.x = units.ToX(layout.placement.x);
    placement.y = units.ToY(layout.placement.y);
  }
  items.reserve(layout.controls.size());
  for (const DialogControl& c : layout.controls) {
    DialogItem item;
    item.id = c.id;
    item.kind = c.kind;
    // Each edge is mapped on its own, so controls that touch in the template touch on screen.
    item.x = units.ToX(c.x);
    item.y = units.ToY(c.y);
    item.width = units.ToX(c.x + c.width) - item.x;
    item.height = units.ToY(c.y + c.height) - item.y;
    item.text = Utf8ToSjis(c.text);
    item.maxChars = c.maxChars;
    items.push_back(std::move(item));
  }
  // Procedures address controls by id on every refill: find them without a search.
  for (std::size_t i = 0; i < items.size(); ++i) {
    const int id = items[i].id;
    if (id < 0) continue;
    if (static_cast<std::size_t>(id) >= indexById.size()) indexById.resize(id + 1, -1);
    if (indexById[id] < 0) indexById[id] = static_cast<int>(i);
  }
}

int Dialog::IndexOf(int id) const {
  if (id < 0 || static_cast<std::size_t>(id) >= indexById.size()) return -1;
  return indexById[static_cast<std::size_t>(id)];
}

DialogItem* Dialog::Find(int id) {
  const int i = IndexOf(id);
  return i < 0 ? nullptr : &items[static_cast<std::size_t>(i)];
}

const DialogItem* Dialog::Find(int id) const {
  const int i = IndexOf(id);
  return i < 0 ? nullptr : &items[static_cast<std::size_t>(i)];
}

void Dialog::SetText(int id, std::string_view text) {
  DialogItem* item = Find(id);
  if (!item || item->text == text) return;
  item->text.assign(text);
  ++revision;
}

std::string_view Dialog::Text(int id) const {
  const DialogItem* item = Find(id);
  return item ? std::string_view(item->text) : std::string_view();
}

void Dialog::Show(int id, bool shown) {
  DialogItem* item = Find(id);
  if (!item || item->visible == shown) return;
  item->visible = shown;
  ++revision;
}

bool Dialog::IsShown(int id) const {
  const DialogItem* item = Find(id);
  return item && item->visible;
}

void Dialog::SetHighlighted(int id, bool on) {
  DialogItem* item = Find(id);
  if (!item || item->highlighted == on) return;
  item->highlighted = on;
  ++revision;
}

bool Dialog::IsHighlighted(int id) const {
  const DialogItem* item = Find(id);
  return item && item->highlighted;
}

void Dialog::SetClientHeight(int height) {
  if (height == clientHeight) return;
  clientHeight = height;
  ++revision;
}

void Dialog::RequestFocus(int id) {
  focus.id = id;
  ++focus.serial;
  ++revision;
}

void Dialog::End() {
  if (ended) return;
  ended = true;
  ++revision;
}

void Dialog::Act(const DialogAction& action) {
  // An ended dialog has no window to act in.
  if (ended) return;
  procedure.Act(*this, action);
}

std::int32_t DialogDecimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  constexpr long long kLimit = static_cast<long long>(std::numeric_limits<std::int32_t>::max()) + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > kLimit) value = kLimit;
  }
  if (negative) return static_cast<std::int32_t>(-value);
  return static_cast<std::int32_t>(value >= kLimit ? kLimit - 1 : value);
}

}  // namespace kestra
