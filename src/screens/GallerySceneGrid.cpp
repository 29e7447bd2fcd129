// The shared page of the gallery and the replay list: positions, sheet regions, keyboard walk.
#include "screens/GallerySceneGrid.h"

#include "app/InputState.h"
#include "gfx/BlitSurface.h"

namespace kestra::grid {
namespace {

// Computes where cells, tabs and the back button stand on screen and which sheet regions they are
// drawn from. LayoutPage registers the click areas from the same rectangles the drawing uses, so
// picture and pointer agree. MoveOnPage works on area numbers alone and leaves highlighting and
// redrawing to its caller.
constexpr int kCellX = 49;
constexpr int kCellY = 92;
constexpr int kCellStepX = 180;
constexpr int kCellStepY = 140;
constexpr int kTabX = 51;
constexpr int kTabY = 51;
constexpr int kTabStep = 47;
constexpr int kTabRow = 600;
constexpr int kLitTabRow = 630;
constexpr int kCurrentTabRow = 660;

bool Usable(const BlitSurface* s) { return s && s->HasPixels(); }

}  // namespace

RECT CellRect(int i) {
  const int x = kCellX + kCellStepX * (i % kColumns), y = kCellY + kCellStepY * (i / kColumns);
  return RECT{x, y, x + kCellWidth, y + kCellHeight};
}

// One pixel inside the cell, leaving its edge to the frame.
POINT ThumbAt(int i) {
  const RECT r = CellRect(i);
  return POINT{r.left + 1, r.top + 1};
}

RECT ThumbSource(int i) {
  const int x = kThumbWidth * (i % kColumns), y = kThumbHeight * (i / kColumns);
  return RECT{x, y, x + kThumbWidth, y + kThumbHeight};
}

// Tab 2 starts at x = 51 + 47 * 2 = 145. On the sheet, TabImage steps by the tab width instead, so
// the two must not be mixed.
RECT TabRect(int k) {
  const int x = kTabX + kTabStep * k;
  return RECT{x, kTabY, x + kTabWidth, kTabY + kTabHeight};
}

RECT TabImage(int k, TabLook look) {
  const int x = kTabWidth * k;
  const int y = look == TabLook::kCurrent ? kCurrentTabRow
                : look == TabLook::kLit   ? kLitTabRow
                                          : kTabRow;
  return RECT{x, y, x + kTabWidth, y + kTabHeight};
}

// Drops every earlier area first. All cells are registered, even those without an entry, so the
// caller must check what a cell holds.
void LayoutPage(int firstCell, int cells, int firstTab, int tabs, int backArea) {
  InputState& input = TheInputState();
  input.ClearAreas();
  for (int i = 0; i < cells; ++i) {
    const RECT r = CellRect(i);
    input.SetArea(firstCell + i, r.left, r.top, kCellWidth, kCellHeight);
  }
  for (int k = 0; k < tabs; ++k) {
    const RECT r = TabRect(k);
    input.SetArea(firstTab + k, r.left, r.top, kTabWidth, kTabHeight);
  }
  input.SetArea(backArea, kBackRect.left, kBackRect.top, kBackRect.right - kBackRect.left,
                kBackRect.bottom - kBackRect.top);
}

void DrawTabsAndBack(BlitSurface* target, BlitSurface* sheet, int tabs, int currentTab, int litTab,
                     bool backLit) {
  if (!target || !Usable(sheet)) return;
  for (int k = 0; k < tabs; ++k) {
    // The open page's tab keeps its current look even while highlighted.
    const TabLook look = k == currentTab ? TabLook::kCurrent
                         : k == litTab   ? TabLook::kLit
                                         : TabLook::kNormal;
    const RECT image = TabImage(k, look);
    const RECT at = TabRect(k);
    target->Blt(at.left, at.top, sheet, &image);
  }
  target->Blt(kBackRect.left, kBackRect.top, sheet, backLit ? &kBackImageLit : &kBackImage);
}

void DrawCellFrame(BlitSurface* target, BlitSurface* sheet, int cell) {
  if (!target || !Usable(sheet)) return;
  const RECT at = CellRect(cell);
  // Keyed, so the thumbnail shows through; it must be drawn after the thumbnail.
  target->BltKey(at.left, at.top, sheet, &kCellFrame, kFrameKey);
}

// Walks the cells and the back button; tabs are never a destination. `cells` must fill whole rows,
// and cells are numbered from 0. The back button sits below the last column: going down from that
// column's bottom cell reaches it, and going down again comes out at the column's top. Other
// columns wrap within themselves.
int MoveOnPage(int from, int key, int cells, int backArea) {
  const int rows = cells / kColumns;
  const int lastColumn = kColumns - 1;
  // Tested before the range check, which would otherwise send the back button to cell 0.
  if (from == backArea) {
    switch (key) {
      case VK_UP:
        return (rows - 1) * kColumns + lastColumn;
      case VK_DOWN:
        return lastColumn;
      default:
        return backArea;  // nothing beside it
    }
  }
  // No selection, or a highlighted tab, starts at the first cell whichever arrow is pressed.
  if (from < 0 || from >= cells) return 0;
  const int row = from / kColumns, column = from % kColumns;
  switch (key) {
    case VK_LEFT:
      // Adding kColumns - 1 steps one column left without going negative; column 0 wraps to the
      // last column of the same row.
      return row * kColumns + (column + lastColumn) % kColumns;
    case VK_RIGHT:
      return row * kColumns + (column + 1) % kColumns;
    case VK_UP:
      // The top row goes round to the back button, the bottom control of the page.
      if (row == 0) return column == lastColumn ? backArea : (rows - 1) * kColumns + column;
      return from - kColumns;
    case VK_DOWN:
      if (row == rows - 1) return column == lastColumn ? backArea : column;
      return from + kColumns;
    default:
      return from;
  }
}

}  // namespace kestra::grid
