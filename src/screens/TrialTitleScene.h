// Scene 9: the trial build's title menu after the logo: new game, settings, quit.
#pragma once

#include "app/Scene.h"
#include "platform/WinTypes.h"
#include "screens/TitleDialog.h"

namespace kestra {

class BlitSurface;

// "p_title_trial" holds the 800x600 background, the buttons' images below it (normal from y 600,
// highlighted from y 776, in the column x 440..684) and, at (0,600)-(440,890), the mark shown
// once the story has been played to its end (global flag 111).
class TrialTitleScene final : public Scene {
 public:
  enum State {
    kFirstEntry = 0,
    kBackFromGame = 1,
    kBackFromSettings = 2,
    kMenu = 3,
    kQuitDialog = 7,
  };
  enum Area { kNewGame = 0, kSettings = 1, kQuit = 2, kYes = 3, kNo = 4 };
  struct Button {
    int x, y;
    RECT normal;
    RECT lit;
  };
  static constexpr int kButtonCount = 3;
  static constexpr int kButtonWidth = 244;
  static constexpr int kButtonHeight = 44;
  static const Button kButtons[kButtonCount];
  static constexpr int kMusic = 3;
  static constexpr int kCompletedFlag = 111;

  TrialTitleScene() = default;
  ~TrialTitleScene() override;

  void Reset() override { state = kFirstEntry; }
  void Release() override;
  int Step() override;
  void Frame() override;

  int State() const { return state; }
  int Hover() const { return hover; }
  int KeySelection() const { return keySelection; }

  // Where the arrow keys move the selection from `from` (-1: none).
  static int SideNeighbour(int from);      // Left and Right
  static int VerticalNeighbour(int from);  // Up and Down

 private:
  void DrawMenu();
  void ShowMenu();
  void LayoutAreas();
  void DrawButton(int index, bool lit);
  void Act(int area);
  void DialogFrame();
  void Select(int area);

  int state = kFirstEntry;
  int hover = -1;
  int keySelection = -1;
  int previousSelection = -1;
  bool prepared = false;
  BlitSurface* menu = nullptr;
  BlitSurface* work = nullptr;
  TitleDialog dialog;
};

}  // namespace kestra
