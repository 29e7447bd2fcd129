// Scene 1: the full title menu with its animated opening (new game, load, gallery, replay, music
// room, settings, quit).
#pragma once

#include <cstdint>

#include "app/Scene.h"
#include "platform/WinTypes.h"
#include "screens/TitleDialog.h"

namespace kestra {

class BlitSurface;

// "p_title_a" holds the opening's eleven 800x600 frames one below the other; "p_title_b" the menu
// background in (0,0)-(800,600) and the buttons below it: button i normal at
// ((i mod 4)·195, 600 + (i div 4)·58), highlighted 116 pixels lower, 195x58 each.
class TitleScene final : public Scene {
 public:
  enum State {
    kFirstEntry = 0,
    kBackFromSubScreen = 1,
    kOpeningFirst = 2,   // 2..12: frame state - 2 of the opening
    kButtonsFirst = 13,  // 13..19: button state - 13 appears
    kFullMenu = 30,
    kMenu = 31,
    kQuitDialog = 32,
  };
  enum Area {
    kNewGame = 0,
    kLoad = 1,
    kGallery = 2,
    kReplay = 3,
    kMusicRoom = 4,
    kSettings = 5,
    kQuit = 6,
    kYes = 7,
    kNo = 8,
  };
  static constexpr int kButtonCount = 7;
  static constexpr int kButtonWidth = 195;
  static constexpr int kButtonHeight = 58;
  static constexpr int kOpeningFrames = 11;
  static constexpr int kMusic = 1;
  static constexpr std::uint32_t kFrameMs = 80;
  static constexpr std::uint32_t kHoldMs = 2000;  // the opening rests on its eighth frame
  static constexpr std::uint32_t kButtonMs = 40;

  // Where button i sits on the screen and where its images are in "p_title_b".
  static RECT ButtonRect(int i);
  static RECT NormalImage(int i);
  static RECT LitImage(int i);

  TitleScene() = default;
  ~TitleScene() override;

  void Reset() override { state = kFirstEntry; }
  void Release() override;
  int Step() override;
  void Frame() override;

  int State() const { return state; }
  int Hover() const { return hover; }

 private:
  void LayoutAreas();
  void ComposeMenu(bool withButtons);
  void DrawButton(BlitSurface* target, int index, bool lit);
  void StartMusic();
  void Act(int area);
  void DialogFrame();
  void Select(int area);
  int Opening();
  int ButtonsAppear();
  bool AnyInput();

  int state = kFirstEntry;
  int hover = -1;
  int keySelection = -1;
  int previousSelection = -1;
  std::uint32_t nextFrame = 0;
  bool prepared = false;
  BlitSurface* opening = nullptr;  // "p_title_a", freed once the opening has played
  BlitSurface* menu = nullptr;     // "p_title_b"
  BlitSurface* work = nullptr;
  TitleDialog dialog;
};

}  // namespace kestra
