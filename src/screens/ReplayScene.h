// Scene 4: the scene replay list: the story scenes the player has reached, page by page, with a
// caption, and a chosen one played again on the game screen in replay mode.
#pragma once

#include <cstdint>

#include "app/Scene.h"
#include "screens/ReplaySceneCaption.h"

namespace kestra {

class BlitSurface;

// The list is the shared page of GallerySceneGrid.h drawn from "p_memory" (the same sheet regions
// as the gallery's "p_cg"), 8 entries in two rows, with the thumbnails of page p on "p_metn" +
// (p + 1) in two digits. Scene n = page·8 + entry has been reached when entry n of the system
// data's scene flags is 1. The caption of the hovered reached scene is drawn in the free third
// row of the page, at kCaptionX, kCaptionY.
//
// What a replayed scene may change. The scene is played from a cleared live record, so the
// player's running story is not touched, and the replay is ended (the replay flag cleared, the
// scene's movies, animations, weather, choice, loop sound and voice stopped) whenever the list
// is shown again. While the flag is set:
// - the save file is never written by the story: the auto-save command does nothing, since it
//   would store the replay's state over one of the player's games;
// - CG marks are not set by the CG-flag command; a picture the replay shows by name still marks
//   itself seen, as it does in play;
// - scenes already reached stay as they were recorded;
// - read marks are set as in play: a message the player reads in a replay has been read, so
//   skip mode may pass it later;
// - global flags change and are saved as in play, and settings changed from the game screen
//   are kept.
class ReplayScene final : public Scene {
 public:
  enum State { kFirstEntry = 0, kShowPage = 1, kRedrawPage = 2, kList = 7 };
  enum Area { kFirstEntryArea = 0, kFirstTab = 8, kBack = 18 };
  static constexpr int kEntries = 8;
  static constexpr int kPages = 8;
  static constexpr int kCaptionX = 56;
  static constexpr int kCaptionY = 380;

  ReplayScene() = default;
  ~ReplayScene() override;

  void Reset() override { state = kFirstEntry; }
  void Release() override;
  int Step() override;
  void Frame() override;

  int State() const { return state; }
  int Page() const { return page; }

  // 1 when scene n was reached and can be started: registered, with a start position inside the
  // scenario's commands (a damaged system data file must not start the story anywhere).
  static bool Startable(int n);

 private:
  void Enter();
  void EndReplay();
  void LoadSheet();
  void ComposePage(BlitSurface* target);
  void ShowPage(int transition);
  void Redraw();
  void DrawCaption(BlitSurface* target);
  void Select(int area);
  void Act(int area);
  void StartScene(int n);
  void ChangePage(int to);
  void Leave();
  int Highlighted() const { return hover >= 0 ? hover : keySelection; }
  int SceneAt(int entry) const { return page * kEntries + entry; }

  int state = kFirstEntry;
  int hover = -1;
  int keySelection = -1;
  int previousSelection = -1;
  int page = 0;
  int sheetPage = -1;
  bool prepared = false;
  BlitSurface* background = nullptr;  // "p_memory"
  BlitSurface* sheet = nullptr;
  BlitSurface* work = nullptr;
  ReplayCaption caption;
  int captionScene = -1;  // the scene whose caption is rendered
};

}  // namespace kestra
