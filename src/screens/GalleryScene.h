// Scene 3: the CG gallery: pages of thumbnails of the pictures the player has seen, and each
// picture full screen with its variations.
#pragma once

#include "app/Scene.h"
#include "screens/GallerySceneCatalogue.h"

namespace kestra {

class BlitSurface;

// The grid is the shared page of GallerySceneGrid.h drawn from "p_cg" (sheet regions there),
// with the thumbnails of page p on "p_cgtn" + (p + 1) in two digits. An entry is shown as its
// thumbnail once its CG has been seen, else as the placeholder.
//
// Choices made where the design leaves the screen open:
// - All 13 tabs answer, as the sheet shows them all: a tab past the last page shows an empty page
//   (the page keys and the wheel wrap over the pages that exist).
// - A page's thumbnail sheet is loaded only when the page shows a seen entry, so a game whose
//   later pages are all unseen needs no sheets for them.
// - Esc and a right click on the grid leave the gallery as the back button does, so the screen
//   can be left from the keyboard alone; the arrow keys reach the back button too.
// - A seen thumbnail under the pointer or the keyboard gets the sheet's frame (a placeholder has
//   its own highlighted picture).
// - A picture that cannot be loaded is shown black, so paging goes on past it.
class GalleryScene final : public Scene {
 public:
  enum State {
    kFirstEntry = 0,
    kShowPage = 1,
    kBackFromPicture = 2,
    kShowPicture = 3,
    kPicture = 4,
    kGrid = 7,
  };
  enum Area { kFirstCell = 0, kFirstTab = 12, kBack = 25 };
  static constexpr int kCells = GalleryCatalogue::kCellsPerPage;
  static constexpr int kTabs = 13;

  GalleryScene() = default;
  ~GalleryScene() override;

  void Reset() override { state = kFirstEntry; }
  void Release() override;
  int Step() override;
  void Frame() override;

  int State() const { return state; }
  int Page() const { return page; }
  int CurrentCg() const { return currentCg; }

 private:
  void Enter();
  void LoadSheet();
  void ComposePage(BlitSurface* target);
  void ShowPage(int transition);
  void Redraw();
  void Select(int area);
  void Act(int area);
  // Shows page `to` as it is (a tab), or wrapped over the page count (the page keys and wheel).
  void SetPage(int to);
  void ChangePage(int to);
  void Leave();
  void ShowPicture();
  void PictureFrame();
  void ClosePicture();
  int Highlighted() const { return hover >= 0 ? hover : keySelection; }

  int state = kFirstEntry;
  int hover = -1;
  int keySelection = -1;
  int previousSelection = -1;
  int page = 0;
  int sheetPage = -1;  // the page whose thumbnails `sheet` holds
  int currentCg = 0;
  bool prepared = false;
  GalleryCatalogue catalogue;
  BlitSurface* background = nullptr;  // "p_cg"
  BlitSurface* sheet = nullptr;       // the page's thumbnails
  BlitSurface* work = nullptr;
  BlitSurface* picture = nullptr;  // the CG shown
};

}  // namespace kestra
