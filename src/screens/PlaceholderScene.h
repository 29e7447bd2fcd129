// A stand-in for a screen not built yet: its own colour, its id as blocks, and the scene moves.
#pragma once

#include <cstdint>
#include <vector>

#include "app/Scene.h"
#include "platform/WinTypes.h"

namespace kestra {

// Fills the screen with a colour of its own and draws its id as a row of white blocks (no text
// rendering exists yet); a second row of yellow blocks shows the value SetMode gave it (the game
// screen's mode, a sub-screen's return id). Input moves along the scene transitions of the game,
// following the switching protocol, so the shell can be driven end to end:
//
//   logo        click/Enter/Space: trial title
//   trial title click on the start button (the lighter rectangle)/Enter: game (Reset, mode 1)
//               C: settings   Esc: quit
//   title       click on the start button/Enter: game (Reset, mode 1)   L: load   C: settings
//               M: music room
//               G: gallery   P: scene replay   Esc: quit
//   game        right click/C: settings   R: scene replay   Esc: trial title   Q: quit
//               F: full screen   W: window
//   gallery, music room   click/Esc: title
//   scene replay          click: game (Reset, mode 7)   Esc: title
//   settings              click/right click/Esc: back where it came from
//   save/load             click: game after a load (Reset, mode 1), else back; Esc: back
// A real screen drew the back surface: the placeholder shown before it draws itself again when
// it is switched back to.
void ForgetPlaceholderDrawing();

class PlaceholderScene final : public Scene {
 public:
  explicit PlaceholderScene(SceneId id);

  void Reset() override;
  void Release() override;
  int Step() override;
  int GetMode() override;
  void SetMode(int value) override;
  void SetSaveLoadMode(int loading) override;
  void Frame() override;

  SceneId Id() const { return id; }
  int State() const { return state; }
  int ModeValue() const { return modeValue; }
  int Loading() const { return loading; }
  static COLORREF ColourOf(SceneId id);

 private:
  // Where an input leads: target scene (kReturnTarget: the stored return id), what to prepare.
  struct Route {
    int code;
    int target;
    bool reset;
    int mode;  // given to SetMode on the target, -1 for none
  };
  static constexpr int kReturnTarget = -2;

  void Draw();
  void Leave(const Route& route);
  std::vector<Route> Routes() const;

  SceneId id;
  int state = 0;
  int modeValue = -1;  // game: its mode (-1 until asked); sub-screens: return id
  int loading = 0;     // save/load: 1 opened for loading
};

}  // namespace kestra
