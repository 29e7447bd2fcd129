// Scene 7: the save slots in 15 pages of four, to save into, load from or delete all of them.
#pragma once

#include <memory>

#include "app/Scene.h"
#include "platform/WinTypes.h"
#include "screens/TitleDialog.h"

namespace kestra {

class BlitSurface;
class TextBox;

// The page pictures are "p_save" (save mode) and "p_load" (load mode), laid out alike:
//   (0,0)-(800,600)      the page: heading, four slot frames (a 120x90 thumbnail window at
//                        (52, 86 + 105r) and a dark caption field right of it), the tab row
//                        and the bottom bar, with no tab or button drawn on it;
//   y 600..630           the tabs of the other pages, tab k at x = 51 + 47k, 40x30 (as on the
//                        screen, so the row can be drawn in place);
//   y 630..660           the same tabs under the mouse;
//   y 660..690           the same tabs in their current-page look;
//   (0,690)-(708,792)    the band under a hovered slot row, drawn with magenta as the
//                        transparent colour;
//   y 792..826           the bottom buttons, 182x34: the mode switch at x 0 ("to load" on
//                        p_save, "to save" on p_load), delete all at x 182, back at x 364;
//   y 826..860           the same buttons highlighted.
// A slot caption is a text box 600x230 in a 20/10 font, wrapped inside the slot frame (572
// wide) and shown through its top 90 rows at (182, 84 + 105r).
//
// SetMode gives the scene to return to (1 or 9 the titles, 2 the game screen, 8 the map) and
// SetSaveLoadMode the starting mode. From a title only loading is offered; from the map the
// switch from saving to loading is refused, while a screen opened there for loading may still
// switch to saving.
class SaveLoadScene final : public Scene {
 public:
  enum State { kFirstEntry = 0, kShowList = 1, kList = 3, kOverwriteDialog = 4, kDeleteDialog = 5 };
  enum Area {
    kFirstRow = 0,   // 0..3: the rows of the current page
    kFirstTab = 15,  // 15..29: the page tabs
    kToLoad = 30,    // save mode only
    kToSave = 31,    // load mode only
    kDeleteAll = 32,
    kBack = 33,
    kNo = 34,
    kYes = 35,
  };
  enum Mode { kSaving = 0, kLoading = 1 };
  static constexpr int kPageCount = 15;
  static constexpr int kRowsPerPage = 4;
  // The define file's questions.
  static constexpr int kOverwriteQuestion = 5;
  static constexpr int kDeleteAllQuestion = 9;

  // Where things are on the screen and in the page pictures.
  static RECT RowRect(int row);
  static RECT TabRect(int tab);
  static RECT ButtonRect(int area);
  enum class TabLook { kNormal, kHovered, kCurrent };
  static RECT TabImage(int tab, TabLook look);
  static RECT BandImage();
  static RECT ButtonImage(int area, bool lit);

  SaveLoadScene();
  ~SaveLoadScene() override;

  void Reset() override { state = kFirstEntry; }
  void Release() override;
  int Step() override;
  void SetMode(int id) override { returnId = id; }
  void SetSaveLoadMode(int loading) override { mode = loading ? kLoading : kSaving; }
  void Frame() override;

  int State() const { return state; }
  int Page() const { return page; }
  int CurrentMode() const { return mode; }
  int ReturnId() const { return returnId; }
  int Hover() const { return hover; }

 private:
  bool FromTitle() const { return returnId == 1 || returnId == 9; }
  bool FromMap() const { return returnId == 8; }
  // The mode switch of the current mode is offered (drawn, laid out, taken).
  bool SwitchAllowed() const;
  int SwitchArea() const { return mode == kSaving ? kToLoad : kToSave; }
  BlitSurface* PagePicture() const { return mode == kSaving ? savePage : loadPage; }

  void Prepare();
  void LayoutAreas();
  // The list as it stands into the work surface, the selection lit; then onto the screen.
  void Compose();
  void DrawRow(int row, bool lit);
  void Show(int transition);
  void ShowList(int transition);

  void Select(int area);
  void Navigate(int key);
  void TurnPage(int newPage);
  void Act(int area);
  void SaveInto(int slot);
  void LoadFrom(int slot);
  void DeleteAll();
  void Ask(int question, int dialogState);
  void DialogFrame();
  void Leave(bool loaded);
  void Tell(const char* utf8Text);

  int state = kFirstEntry;
  int hover = -1;
  int keySelection = -1;
  int previousSelection = -1;
  int returnId = 1;
  int page = 0;
  int row = -1;
  int mode = kLoading;
  int pendingSlot = -1;  // the used slot the overwrite question is about
  int loadedSlot = -1;   // the slot the last load came from
  bool prepared = false;
  BlitSurface* savePage = nullptr;
  BlitSurface* loadPage = nullptr;
  BlitSurface* work = nullptr;
  BlitSurface* mapThumb = nullptr;  // "map_thumb": the thumbnail of a game saved from the map
  BlitSurface* thumb = nullptr;     // a slot's thumbnail while the list is drawn
  BlitSurface* shrink = nullptr;    // a thumbnail being made
  std::unique_ptr<TextBox> captions;
  TitleDialog dialog;
};

}  // namespace kestra
