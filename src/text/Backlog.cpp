// The backlog view of the message log: three entries a page over the darkened stage, a
// scrollbar, and voice icons that replay a line's voice.
#include <cmath>

#include "gfx/BlitSurface.h"
#include "text/MessageWindow.h"

namespace kestra {

namespace {

// Draws and drives the backlog on top of the message window's own layout state. Opening remembers
// which entry was laid out and how far it was typed, and keeps a copy of the darkened stage.
// Drawing lays the visible entries out one after another in that same state, starting at `scroll`,
// and erases by copying back from the stage copy. Closing hands the layout back to the remembered
// entry, so it relies on the values saved at opening.
constexpr int kRowPitch = 150;
constexpr int kTrackX = 757;
constexpr int kTrackTop = 50;
constexpr int kTrackHeight = 451;
constexpr int kThumbCentre = 1025;
constexpr int kIconX = 120;
constexpr RECT kReturnFace{226, 838, 408, 872};
constexpr RECT kReturnFaceLit{226, 872, 408, 906};
constexpr POINT kReturnMask{226, 1246};
constexpr POINT kReturnAt{590, 511};
constexpr int kAreaScrollbar = 0;
constexpr int kAreaFirstVoice = 61;
constexpr int kAreaReturn = 64;

// Rows run upwards: row 0 sits at y 361, row 1 at 211 and row 2 at 61.
int IconY(int row) { return 361 - kRowPitch * row; }

}  // namespace

bool MessageWindow::RowHasVoice(int row) const {
  const int entry = scroll + row;
  if (entry >= entryCount) return false;
  const ByteString* v = Voice(entry);
  return v && !v->Empty();
}

void MessageWindow::DrawVoiceIcon(BlitSurface* target, int row, int highlighted) {
  const RECT icon{90, 800, 112, 822};
  target->BltMask(kIconX, IconY(row), logSheet, &icon, logSheet, highlighted ? 134 : 112, 800);
}

void MessageWindow::OpenBacklog() {
  LoadBacklogPictures();
  // Both values must be saved before any row is drawn, because composing a row replaces what is
  // laid out.
  entryBeforeBacklog = laidOutEntry;
  typedBeforeBacklog = TypedCellCount();
  BlitSurface* back = DefaultTarget();
  if (back && logSheet && backlogWork) {
    if (savedBackground) back->Blt(windowRect.left, windowRect.top, savedBackground, nullptr);
    back->MultiplyColor(0x88888888, nullptr);
    back->BltMask(kReturnAt.x, kReturnAt.y, logSheet, &kReturnFace, logSheet, kReturnMask.x,
                  kReturnMask.y);
    // The copy is taken after the unlit return button is drawn but before the bands and the
    // scrollbar, so restoring the track from it brings back bare background.
    backlogWork->Blt(0, 0, back, nullptr);
    const RECT top{0, 600, 800, 650}, bottom{0, 700, 800, 750}, track{0, 800, 30, 1251};
    back->BltMask(0, 0, logSheet, &top, logSheet, 0, 650);
    back->BltMask(0, 550, logSheet, &bottom, logSheet, 0, 750);
    back->BltMask(kTrackX, kTrackTop, logSheet, &track, logSheet, 60, 800);
  }
  if (hooks.clearAreas) hooks.clearAreas();
  // The count ends at the first entry whose voice, name and text are all missing or empty; without
  // such an entry it stays at kLogEntries.
  entryCount = kLogEntries;
  for (int i = 0; i < kLogEntries; ++i) {
    const auto empty = [](const ByteString* s) { return !s || s->Empty(); };
    if (empty(Voice(i)) && empty(Name(i)) && empty(Text(i))) {
      entryCount = i;
      break;
    }
  }
  scroll = 0;
  if (hooks.setArea) {
    hooks.setArea(kAreaScrollbar, kTrackX, kTrackTop, 30, kTrackHeight);
    for (int row = 0; row < 3; ++row)
      hooks.setArea(kAreaFirstVoice + row, kIconX, 360 - kRowPitch * row, 22, 22);
    hooks.setArea(kAreaReturn, 590, 512, 182, 34);
  }
}

void MessageWindow::DrawBacklogThumb(BlitSurface* target, int highlighted) {
  // With two entries the division by `entryCount - 2` below would be by zero.
  if (entryCount < 3) return;
  const RECT trackArea{kTrackX, kTrackTop - 1, kTrackX + 30, kTrackTop + kTrackHeight};
  target->Blt(trackArea.left, trackArea.top, backlogWork, &trackArea);
  const RECT track{60, 800, 90, 1251};
  target->Blt(kTrackX, kTrackTop - 1, logSheet, &track);
  // The track is divided into one step for each of the `entryCount - 2` scroll positions. With 10
  // entries h is 56.375: scroll 0 puts the thumb at the bottom, y 444, scroll 7 puts it at y 50,
  // and its height is 56.
  const double h = static_cast<double>(kTrackHeight) / (entryCount - 2);
  const int top = static_cast<int>(std::trunc(h * (entryCount - scroll - 3))) + kTrackTop;
  const int half = static_cast<int>(std::trunc(h * 0.5));
  const RECT thumb{highlighted ? 30 : 0, kThumbCentre - half, highlighted ? 60 : 30,
                   kThumbCentre + half};
  target->Blt(kTrackX, top, logSheet, &thumb);
}

void MessageWindow::DrawBacklog(int dragging) {
  BlitSurface* back = DefaultTarget();
  if (!back || !backlogWork || !logSheet) return;
  const RECT rows{20, 50, 755, 500};
  back->Blt(rows.left, rows.top, backlogWork, &rows);
  for (int i = scroll; i < scroll + 3 && i < entryCount; ++i) {
    // An entry with nothing to lay out leaves the chains of another one; its row stays empty.
    if (ComposeEntry(i) == 1 && laidOutEntry == i) {
      const int top = (scroll - i) * kRowPitch + 360;
      textRect = {20, top, 790, top + 22};
      // Typing steps are run until none is left, so the row is drawn complete in one go.
      typingCursor = FirstCell();
      while (TypeStep(back, i, 1)) {
      }
    }
    if (RowHasVoice(i - scroll)) DrawVoiceIcon(back, i - scroll, 0);
  }
  DrawBacklogThumb(back, dragging);
}

void MessageWindow::DrawBacklogHover(BlitSurface* target, int hovered) {
  if (!target) target = DefaultTarget();
  if (!target || !backlogWork || !logSheet) return;
  // The icons and the button are restored from the stage copy before they are drawn again, so that
  // an earlier highlight does not remain under the masked pictures.
  for (int row = 0; row < 3; ++row) {
    const RECT place{kIconX, IconY(row), kIconX + 22, IconY(row) + 22};
    target->Blt(place.left, place.top, backlogWork, &place);
  }
  const RECT button{kReturnAt.x, kReturnAt.y, kReturnAt.x + 182, kReturnAt.y + 34};
  target->Blt(button.left, button.top, backlogWork, &button);
  DrawBacklogThumb(target, hovered == kAreaScrollbar);
  target->BltMask(kReturnAt.x, kReturnAt.y, logSheet,
                  hovered == kAreaReturn ? &kReturnFaceLit : &kReturnFace, logSheet, kReturnMask.x,
                  kReturnMask.y);
  for (int row = 0; row < 3; ++row)
    if (RowHasVoice(row)) DrawVoiceIcon(target, row, hovered == kAreaFirstVoice + row);
}

void MessageWindow::ScrollOlder() {
  // The largest scroll is `entryCount - 3`, where the last entry stands in the top row.
  if (scroll + 1 < entryCount - 2) ++scroll;
}

void MessageWindow::ScrollNewer() {
  if (scroll > 0) --scroll;
}

void MessageWindow::DragScrollbar() {
  if (entryCount < 3) return;
  POINT p{0, 0};
  if (hooks.cursorPos) p = hooks.cursorPos();
  int y = p.y;
  if (y < kTrackTop) y = kTrackTop;
  if (y > 500) y = 501;
  const double a = y - kTrackTop;
  const double h = static_cast<double>(kTrackHeight) / (entryCount - 2);
  // This inverts the thumb's placement. With 10 entries and the cursor at y 275, a is 225 and a /
  // h is just under 4, so it truncates to 3 and scroll becomes 4. At the lower end the result can
  // reach -1, which the clamp turns into 0.
  scroll = entryCount - static_cast<int>(std::trunc(a / h)) - 3;
  if (scroll < 0) scroll = 0;
  if (scroll > entryCount - 3) scroll = entryCount - 3;
  DrawBacklog(1);
}

void MessageWindow::ReplayRowVoice(int area) {
  const int row = area - kAreaFirstVoice;
  if (row < 0 || row > 2) return;
  ReplayVoice(scroll + row);
}

void MessageWindow::ReplayVoice(int entry) {
  const ByteString* v = Voice(entry);
  if (v && !v->Empty() && hooks.playVoice) hooks.playVoice(*v);
}

void MessageWindow::CloseBacklog() {
  // Drawing the rows moved the text rectangle to each of them, so the message area is set again
  // before the relayout.
  textRect = {20, 455, 790, 590};
  // The rows were laid out in the chains of the message on screen: it is laid out again and
  // its typing goes on where it was.
  const int entry = entryBeforeBacklog;
  entryBeforeBacklog = -1;
  if (entry < 0) {
    // No entry was laid out before opening, so the state left by the last row is dropped.
    laidOutEntry = -1;
    typingCursor = nullptr;
    return;
  }
  RelayoutEntry(entry, typedBeforeBacklog);
}

}  // namespace kestra
