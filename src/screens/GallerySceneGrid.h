// The page the CG gallery and the scene replay list share: a grid of thumbnail cells, a row of page
// tabs, the back button, the regions of their sheets and how the arrow keys walk the page.
#pragma once

#include "platform/WinTypes.h"

namespace kestra {

class BlitSurface;

// Both screens draw the same kind of page from their own sheet ("p_cg", "p_memory"):
//
//   (0,0)-(800,600)   the background, with the frames of the cells, tabs and back button
//   row y = 600       tab k of a page that is not shown, 40x30, at x = 40·k
//   row y = 630       the same tab under the pointer or the keyboard
//   row y = 660       tab k of the page shown, 40x30, at x = 40·k
//   (0,690)-(162,812) the placeholder of an entry not seen or not reached yet
//   (0,812)-(162,934) the same placeholder, highlighted (under the pointer or the keyboard)
//   (200,690)-(382,724) the back button; (200,724)-(382,758) the back button highlighted
//   (400,690)-(562,812) a 162x122 frame drawn around a selected thumbnail; its inside is magenta
//                     (0xFF00FF) and left out, so the thumbnail shows through
//
// Thumbnail sheets hold 160x120 pictures in rows of four from (0,0), cell c at
// (160·(c mod 4), 120·(c div 4)); the thumbnail of cell c is drawn one pixel inside its cell.
namespace grid {

constexpr int kColumns = 4;
constexpr int kCellWidth = 162;
constexpr int kCellHeight = 122;
constexpr int kThumbWidth = 160;
constexpr int kThumbHeight = 120;
constexpr int kTabWidth = 40;
constexpr int kTabHeight = 30;
constexpr RECT kBackRect{590, 512, 772, 546};
constexpr RECT kBackground{0, 0, 800, 600};
constexpr RECT kPlaceholder{0, 690, 162, 812};
constexpr RECT kPlaceholderLit{0, 812, 162, 934};
constexpr RECT kBackImage{200, 690, 382, 724};
constexpr RECT kBackImageLit{200, 724, 382, 758};
constexpr RECT kCellFrame{400, 690, 562, 812};
constexpr COLORREF kFrameKey = 0xFF00FF;

// Cell i of a page (hit area and placeholder position), 162x122.
RECT CellRect(int i);
// Where the thumbnail of cell i is drawn, and where it lies in its sheet.
POINT ThumbAt(int i);
RECT ThumbSource(int i);
// Tab k on the screen and its picture in the sheet.
RECT TabRect(int k);
enum class TabLook { kNormal, kLit, kCurrent };
RECT TabImage(int k, TabLook look);

// Lays out the page's hit areas: cells firstCell.., tabs firstTab.. (only `tabs` of them, the
// others stay disabled) and the back button. ClearAreas first.
void LayoutPage(int firstCell, int cells, int firstTab, int tabs, int backArea);
// The tabs (the current one marked, tab `litTab` highlighted unless it is current) and the back
// button, from the sheet onto `target`.
void DrawTabsAndBack(BlitSurface* target, BlitSurface* sheet, int tabs, int currentTab, int litTab,
                     bool backLit);
// The highlight of a selected cell that shows a thumbnail.
void DrawCellFrame(BlitSurface* target, BlitSurface* sheet, int cell);

// Where an arrow key (VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN) moves the selection on a page of `cells`
// cells in rows of four with the back button below them. Cells are 0..cells-1; `backArea` is the
// back button; anything else (no selection, a tab) starts at cell 0. Left and Right wrap within a
// row; Up and Down run through the rows and the back button, which sits under the last column.
int MoveOnPage(int from, int key, int cells, int backArea);

}  // namespace grid
}  // namespace kestra
