// The save/load screen's geometry and drawing: the page, its tabs, the four slot rows with their
// captions and thumbnails, and the bottom buttons.
#include <cstring>

#include "app/GameApp.h"
#include "app/InputState.h"
#include "gfx/BlitSurface.h"
#include "gfx/ScreenOutput.h"
#include "gfx/TransitionEngine.h"
#include "save/SaveStore.h"
#include "screens/SaveLoadScene.h"
#include "screens/SaveSlotCaption.h"
#include "screens/SaveThumbnail.h"
#include "text/TextBox.h"

namespace kestra {
namespace {

constexpr RECT kPageRect{0, 0, GameApp::kScreenWidth, GameApp::kScreenHeight};
// Magenta marks the pixels that the keyed copies of the band and the captions leave out.
constexpr COLORREF kKey = 0xFF00FF;
constexpr int kRowX = 46;
constexpr int kRowY = 86;
constexpr int kRowStep = 105;
constexpr int kRowWidth = 708;
constexpr int kRowHeight = 102;
constexpr int kThumbX = 52;
constexpr int kCaptionX = 182;
constexpr int kCaptionWidth = 572;  // to the slot frame's right edge
constexpr int kCaptionHeight = 90;
constexpr int kTabX = 51;
constexpr int kTabY = 51;
constexpr int kTabStep = 47;
constexpr int kTabWidth = 40;
constexpr int kTabHeight = 30;
constexpr int kButtonY = 512;
constexpr int kButtonWidth = 182;
constexpr int kButtonHeight = 34;
// These rows of the page picture are stacked without gaps, each starting where the one before
// ends: tabs at 600, 630 and 660 (30 high), the band at 690 (102 high), then buttons at 792 and
// 826 (34 high). Changing a height means moving every row below it.
constexpr int kNormalTabRow = 600;
constexpr int kHoveredTabRow = 630;
constexpr int kCurrentTabRow = 660;
constexpr int kBandRow = 690;
constexpr int kButtonRow = 792;
constexpr int kLitButtonRow = 826;

RECT Sized(int x, int y, int width, int height) { return RECT{x, y, x + width, y + height}; }

}  // namespace

// Row 3 starts at 86 + 3 * 105 = 401 and ends at 503, just above the buttons at 512. The step
// exceeds the height by 3, which is the gap between rows.
RECT SaveLoadScene::RowRect(int r) {
  return Sized(kRowX, kRowY + kRowStep * r, kRowWidth, kRowHeight);
}

RECT SaveLoadScene::TabRect(int k) {
  return Sized(kTabX + kTabStep * k, kTabY, kTabWidth, kTabHeight);
}

// The two switch buttons share the left place, as only the one SwitchArea names is offered at a
// time. Any other area gets the place of kBack.
RECT SaveLoadScene::ButtonRect(int area) {
  switch (area) {
    case kToLoad:
    case kToSave:
      return Sized(55, kButtonY, kButtonWidth, kButtonHeight);
    case kDeleteAll:
      return Sized(320, kButtonY, kButtonWidth, kButtonHeight);
    default:
      return Sized(590, kButtonY, kButtonWidth, kButtonHeight);
  }
}

// The image has the same x as the tab on the screen and only the row depends on the look: tab 2
// when hovered is cut from x 145, y 630.
RECT SaveLoadScene::TabImage(int k, TabLook look) {
  const int row = look == TabLook::kCurrent   ? kCurrentTabRow
                  : look == TabLook::kHovered ? kHoveredTabRow
                                              : kNormalTabRow;
  return Sized(kTabX + kTabStep * k, row, kTabWidth, kTabHeight);
}

RECT SaveLoadScene::BandImage() { return Sized(0, kBandRow, kRowWidth, kRowHeight); }

// Columns are one button width apart: the switch at 0, delete at 182, back at 364. Both switch
// buttons use column 0, since saving and loading each have a page picture of their own.
RECT SaveLoadScene::ButtonImage(int area, bool lit) {
  const int column = area == kDeleteAll ? 1 : area == kBack ? 2 : 0;
  return Sized(kButtonWidth * column, lit ? kLitButtonRow : kButtonRow, kButtonWidth,
               kButtonHeight);
}

// Saving cannot switch to loading when opened from the map, nor loading to saving when opened from
// the title. Layout, drawing, clicks and arrow keys all ask this, so a switch that is not offered
// is neither shown nor reachable.
bool SaveLoadScene::SwitchAllowed() const { return mode == kSaving ? !FromMap() : !FromTitle(); }

// Old areas are cleared first, so a switch button that is no longer offered leaves no clickable
// spot behind. This has to run again whenever the mode changes, which TurnPage sees to.
void SaveLoadScene::LayoutAreas() {
  InputState& input = TheInputState();
  input.ClearAreas();
  auto set = [&input](int area, const RECT& r) {
    input.SetArea(area, r.left, r.top, r.right - r.left, r.bottom - r.top);
  };
  for (int r = 0; r < kRowsPerPage; ++r) set(kFirstRow + r, RowRect(r));
  for (int k = 0; k < kPageCount; ++k) set(kFirstTab + k, TabRect(k));
  if (SwitchAllowed()) set(SwitchArea(), ButtonRect(SwitchArea()));
  set(kDeleteAll, ButtonRect(kDeleteAll));
  set(kBack, ButtonRect(kBack));
}

// The band goes down first so that caption and thumbnail lie over it. Slots count on through the
// pages: with four rows each, row 1 of page 2 is slot 9. An unused slot still gets its caption,
// but no thumbnail.
void SaveLoadScene::DrawRow(int r, bool lit) {
  BlitSurface* sheet = PagePicture();
  const RECT frame = RowRect(r);
  if (lit && sheet && sheet->HasPixels()) {
    const RECT band = BandImage();
    work->BltKey(frame.left, frame.top, sheet, &band, kKey);
  }
  SaveStore& store = GlobalSaveStore();
  const int slot = page * kRowsPerPage + r;
  const SaveRecord* record = store.Slot(slot);
  if (!record) return;
  if (captions && captions->Surface()) {
    // One text box serves all rows, so its surface must be copied to the page before the next row
    // redraws it. The same holds for thumb below.
    captions->Redraw(SlotCaption(slot, *record).CStr());
    const RECT text{0, 0, kCaptionWidth, kCaptionHeight};
    work->BltKey(kCaptionX, frame.top - 2, captions->Surface(), &text, kKey);
  }
  // A slot whose picture is missing or damaged keeps the empty thumbnail window of the page.
  if (record->Used() && LoadSaveThumbnail(thumb, store.ThumbnailPath(slot))) {
    const RECT picture{0, 0, kThumbnailWidth, kThumbnailHeight};
    work->Blt(kThumbX, frame.top, thumb, &picture);
  }
}

// Rebuilds the whole page on work, which removes any earlier highlight. Tabs and buttons are cut
// from the page picture and are skipped without it; captions and thumbnails are still drawn, over
// a fill of 0.
void SaveLoadScene::Compose() {
  if (!work) return;
  BlitSurface* sheet = PagePicture();
  const bool drawn = sheet && sheet->HasPixels();
  if (drawn) {
    work->Blt(0, 0, sheet, &kPageRect);
  } else {
    work->FillRect(0, nullptr);
  }
  if (drawn) {
    for (int k = 0; k < kPageCount; ++k) {
      // The current page is tested first, so pointing at its tab does not change its look.
      const TabLook look = k == page                ? TabLook::kCurrent
                           : hover == kFirstTab + k ? TabLook::kHovered
                                                    : TabLook::kNormal;
      const RECT image = TabImage(k, look);
      const RECT place = TabRect(k);
      work->Blt(place.left, place.top, sheet, &image);
    }
  }
  for (int r = 0; r < kRowsPerPage; ++r) DrawRow(r, hover == kFirstRow + r);
  if (!drawn) return;
  const int buttons[] = {SwitchArea(), kDeleteAll, kBack};
  for (int area : buttons) {
    if (area == SwitchArea() && !SwitchAllowed()) continue;
    const RECT image = ButtonImage(area, hover == area);
    const RECT place = ButtonRect(area);
    work->Blt(place.left, place.top, sheet, &image);
  }
}

// Transition 0 copies the page to the back surface and presents it at once, as for a moved
// highlight; any other value hands it to the transition engine.
void SaveLoadScene::Show(int transition) {
  if (!work) return;
  if (transition != 0) {
    TheTransitionEngine().Transition(work, transition);
    return;
  }
  if (BlitSurface* back = TheGameApp().BackBlitSurface()) back->Blt(0, 0, work, &kPageRect);
  PresentScreen();
}

void SaveLoadScene::ShowList(int transition) {
  Compose();
  Show(transition);
}

}  // namespace kestra
