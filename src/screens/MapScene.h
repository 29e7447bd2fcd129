// Scene 8: the map on which the player picks where the story goes next, or saves, loads or
// returns to the title.
#pragma once

#include <array>
#include <vector>

#include "app/Scene.h"
#include "platform/WinTypes.h"
#include "screens/TitleDialog.h"

namespace kestra {

class BlitSurface;

// The places the story currently allows, as hit areas 4..13 (place k is area k + 3) in the order
// they are offered: decided by the current place (local flag 100), the story's progress (local
// flag 30) and the alternative sets (local flag 34 at 2). A current place outside 1..10 offers
// none.
std::vector<int> OfferedPlaces(int current, int progress, int alternative);

// "p_map" holds the 800x600 map, then below it: row 600 the bar buttons' normal images (save,
// load, title, back at x 0, 67, 134, 203, each 65x22), row 622 the bar itself, whose own image
// of a button is that button's highlighted look; from row 644 one 178x39 label per place
// (place k at row 644 + 39·(k − 1): normal in x 0..178, highlighted in x 178..356, the mask of
// both from x 356); and at (0,1034)-(418,1210) the side panel of the fully open map.
// "p_map_first" is the same map before it is fully open: its lower right (400,442)-(800,600)
// stands where the side panel would.
class MapScene final : public Scene {
 public:
  enum State {
    kFirstEntry = 0,
    kDraw = 1,
    kDialog = 2,
    kMenu = 3,
  };
  enum Area {
    kSave = 0,
    kLoad = 1,
    kTitle = 2,
    kBack = 3,
    kFirstPlace = 4,
    kLastPlace = 13,
    kPanelBack = 15,  // inside the side panel: the same as kBack
    kYes = 18,
    kNo = 19,
  };
  // Flags the map reads and writes.
  static constexpr int kCurrentPlaceFlag = 100;  // local
  static constexpr int kProgressFlag = 30;       // local
  static constexpr int kAlternativeFlag = 34;    // local
  static constexpr int kActedFlag = 50;          // local, 0 whenever the player acts
  static constexpr int kResultFlag = 101;        // local: 1..10 the place, 0 back
  static constexpr int kFullyOpenFlag = 3;       // global
  static constexpr int kBarY = 553;
  static constexpr int kBarX = 445;
  static constexpr int kBarButtonWidth = 65;
  static constexpr int kBarButtonHeight = 22;
  static constexpr int kLabelWidth = 178;
  static constexpr int kLabelHeight = 39;
  static constexpr int kMenuTransition = 20;

  // The rectangle of a bar button (0..3), a place area (4..13) or the panel's back area (15);
  // an empty one for anything else.
  static RECT AreaRect(int area);
  // Where a place area's label lies in "p_map", normal or highlighted.
  static RECT LabelImage(int area, bool lit);

  MapScene() = default;
  ~MapScene() override;

  void Reset() override { state = kFirstEntry; }
  void Release() override;
  int Step() override;
  // The scene to go back to when a place is chosen (the game screen asks for 2).
  void SetMode(int id) override { returnId = id; }
  void Frame() override;

  // Clears the hit areas and lays out the bar and the offered places from the flags, drawing
  // them into the work surface when the pictures are there.
  void LayOut();
  // What a click or Enter on `area` does.
  void Act(int area);
  // The yes of the back-to-title dialog.
  void BackToTitle();

  int StateValue() const { return state; }
  int ReturnId() const { return returnId; }
  int Hover() const { return hover; }
  int KeySelection() const { return keySelection; }
  // The areas on show: the bar, then the places in the order offered.
  const std::vector<int>& Shown() const { return shown; }
  const std::vector<int>& Places() const { return places; }

  // Arrow keys: Left and Right along the bar (wrapping) or along the places; Up and Down through
  // the places in the order offered, with the bar after the last and before the first.
  int Neighbour(int from, int key) const;

 private:
  void Prepare();
  void DialogFrame();
  void Select(int area);
  void Leave();
  void OpenSaveLoad(bool loading);
  // The selected control lit on the back surface, the one lit before painted back from the work
  // surface.
  void DrawSelection();
  void DrawControl(BlitSurface* target, int area, bool lit);
  bool IsShown(int area) const;
  int BarCount() const { return fullyOpen ? 4 : 3; }

  int state = kFirstEntry;
  int hover = -1;
  int keySelection = -1;
  int previousSelection = -1;
  int returnId = ToInt(SceneId::kGame);
  int drawnLit = -1;       // the control drawn highlighted on the back surface
  bool fullyOpen = false;  // global flag 3 when the map was laid out
  std::vector<int> shown;
  std::vector<int> places;
  bool prepared = false;
  BlitSurface* map = nullptr;    // "p_map"
  BlitSurface* first = nullptr;  // "p_map_first"
  BlitSurface* work = nullptr;
  TitleDialog dialog;
};

}  // namespace kestra
