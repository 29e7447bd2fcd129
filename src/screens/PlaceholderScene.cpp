// Placeholder screens: coloured frames with block ids, and the routes between the scenes.
#include "screens/PlaceholderScene.h"

#include "app/AppServices.h"
#include "app/GameApp.h"
#include "app/InputState.h"

namespace kestra {
namespace {

// The placeholder that drew the back surface last: a screen that is switched back to (without
// a Reset) redraws itself, as the real screens do from their kept copies.
const PlaceholderScene* gDrawnBy = nullptr;

// Blocks repeat every 60 pixels from x = 20, so scene 9's last white block spans 500 to 540.
constexpr int kBlock = 40;
constexpr int kGap = 20;
// The title screens' start button: clicks elsewhere do nothing, so runs show that mouse
// positions reach the hit areas in 800x600 coordinates whatever the window's size.
constexpr RECT kStartButton{250, 200, 550, 400};
constexpr int kStartArea = 0;

bool HasStartButton(SceneId id) { return id == SceneId::kTitle || id == SceneId::kTrialTitle; }

// Each channel is capped at 255 so that it cannot wrap round to a dark value; the title's (96, 32,
// 32) becomes (160, 96, 96).
COLORREF Lighter(COLORREF c) {
  auto up = [](int v) { return v + 64 > 255 ? 255 : v + 64; };
  return RGB(up(GetRValue(c)), up(GetGValue(c)), up(GetBValue(c)));
}

}  // namespace

void ForgetPlaceholderDrawing() { gDrawnBy = nullptr; }

PlaceholderScene::PlaceholderScene(SceneId id) : id(id) {}

// The table is indexed by the scene id, so its order must follow the SceneId values 0 to 9; ids
// outside that range give black.
COLORREF PlaceholderScene::ColourOf(SceneId id) {
  static constexpr COLORREF kColours[] = {
      RGB(32, 32, 96),  // logo
      RGB(96, 32, 32),  // title
      RGB(32, 96, 32),  // game
      RGB(96, 96, 32),  // gallery
      RGB(96, 32, 96),  // replay
      RGB(32, 96, 96),  // music room
      RGB(128, 64, 0),  // settings
      RGB(0, 64, 128),  // save/load
      RGB(64, 128, 0),  // map
      RGB(64, 0, 128),  // trial title
  };
  int i = ToInt(id);
  return i >= 0 && i < 10 ? kColours[i] : RGB(0, 0, 0);
}

// Sends the next Step through the drawing state. The mode or return id and the loading flag are
// kept.
void PlaceholderScene::Reset() {
  state = 0;
  if (gDrawnBy == this) gDrawnBy = nullptr;
}

// The state is left alone, so a scene that is switched back to goes straight to Frame, which draws
// because gDrawnBy no longer matches.
void PlaceholderScene::Release() {
  // No pictures to free; forgetting the drawing makes the next start draw again.
  if (gDrawnBy == this) gDrawnBy = nullptr;
}

// In the other scenes the stored value is a return id or unused, so they answer −1 instead of
// passing it off as a mode.
int PlaceholderScene::GetMode() { return id == SceneId::kGame ? modeValue : -1; }

// Scenes other than these four ignore the value, which leaves their modeValue at −1.
void PlaceholderScene::SetMode(int value) {
  if (id == SceneId::kGame || id == SceneId::kConfig || id == SceneId::kSaveLoad ||
      id == SceneId::kMap) {
    modeValue = value;
    if (gDrawnBy == this) gDrawnBy = nullptr;  // the yellow row changes
  }
}

void PlaceholderScene::SetSaveLoadMode(int value) {
  if (id == SceneId::kSaveLoad) loading = value;
}

// The first call after a Reset only draws; input is read from the following call on.
int PlaceholderScene::Step() {
  if (state == 0) {
    // Loading state: a real screen loads its pictures here; then it draws and waits for input.
    Draw();
    state = 1;
    return 0;
  }
  Frame();
  return 0;
}

void PlaceholderScene::Draw() {
  GameApp& app = TheGameApp();
  app.FillBackRect(RECT{0, 0, GameApp::kScreenWidth, GameApp::kScreenHeight}, ColourOf(id));
  InputState& input = TheInputState();
  // Needed even on screens without a button, or the hit areas of the screen before would still
  // answer.
  input.ClearAreas();
  if (HasStartButton(id)) {
    app.FillBackRect(kStartButton, Lighter(ColourOf(id)));
    input.SetArea(kStartArea, kStartButton.left, kStartButton.top,
                  kStartButton.right - kStartButton.left, kStartButton.bottom - kStartButton.top);
  }
  int ident = ToInt(id);
  // The logo, scene 0, gets no blocks.
  for (int i = 0; i < ident; ++i) {
    int x = kGap + i * (kBlock + kGap);
    app.FillBackRect(RECT{x, 260, x + kBlock, 260 + kBlock}, RGB(255, 255, 255));
  }
  // A value of 0 or −1 shows nothing, and the cap of 12 ends the row at x = 700, inside the
  // screen.
  for (int i = 0; i < modeValue && i < 12; ++i) {
    int x = kGap + i * (kBlock + kGap);
    app.FillBackRect(RECT{x, 340, x + kBlock / 2, 340 + kBlock / 2}, RGB(255, 255, 0));
  }
  app.PresentBackSurface(RECT{0, 0, GameApp::kScreenWidth, GameApp::kScreenHeight});
  gDrawnBy = this;
}

// Builds the table afresh for the current id and loading flag; Frame takes the first entry whose
// code matches. Each entry reads: input code, target, whether to Reset the target, value for its
// SetMode. Passing self as that value tells a sub-screen where to return to.
std::vector<PlaceholderScene::Route> PlaceholderScene::Routes() const {
  constexpr int kClick = 1;
  constexpr int kRightClick = 2;
  const int title = ToInt(SceneId::kTitle);
  const int game = ToInt(SceneId::kGame);
  const int config = ToInt(SceneId::kConfig);
  const int saveLoad = ToInt(SceneId::kSaveLoad);
  const int quit = ToInt(SceneId::kQuit);
  const int self = ToInt(id);
  switch (id) {
    case SceneId::kLogo:
      return {{kClick, ToInt(SceneId::kTrialTitle), false, -1},
              {VK_RETURN, ToInt(SceneId::kTrialTitle), false, -1},
              {VK_SPACE, ToInt(SceneId::kTrialTitle), false, -1}};
    case SceneId::kTrialTitle:
      return {{kClick, game, true, 1},
              {VK_RETURN, game, true, 1},
              {'C', config, false, self},
              {VK_ESCAPE, quit, false, -1}};
    case SceneId::kTitle:
      return {{kClick, game, true, 1},
              {VK_RETURN, game, true, 1},
              {'L', saveLoad, false, self},
              {'C', config, false, self},
              {'M', ToInt(SceneId::kMusicRoom), true, -1},
              {'G', ToInt(SceneId::kGallery), true, -1},
              {'P', ToInt(SceneId::kReplay), true, -1},
              {VK_ESCAPE, quit, false, -1}};
    case SceneId::kGame:
      // Settings opened here get the game's id as their return id, and coming back neither resets
      // the game nor changes its mode.
      return {{kRightClick, config, false, self},
              {'C', config, false, self},
              {'R', ToInt(SceneId::kReplay), true, -1},
              {VK_ESCAPE, ToInt(SceneId::kTrialTitle), false, -1},
              {'Q', quit, false, -1}};
    case SceneId::kGallery:
    case SceneId::kMusicRoom:
      return {{kClick, title, false, -1}, {VK_ESCAPE, title, false, -1}};
    case SceneId::kReplay:
      return {{kClick, game, true, 7}, {VK_ESCAPE, title, false, -1}};
    case SceneId::kConfig:
      return {{kClick, kReturnTarget, false, -1},
              {kRightClick, kReturnTarget, false, -1},
              {VK_ESCAPE, kReturnTarget, false, -1}};
    case SceneId::kSaveLoad:
      // Only the click depends on the flag: after a load it restarts the game in mode 1, otherwise
      // it goes back. Escape goes back in both cases.
      if (loading) {
        return {{kClick, game, true, 1}, {VK_ESCAPE, kReturnTarget, false, -1}};
      }
      return {{kClick, kReturnTarget, false, -1}, {VK_ESCAPE, kReturnTarget, false, -1}};
    case SceneId::kMap:
    case SceneId::kQuit:
      break;
  }
  return {};
}

void PlaceholderScene::Frame() {
  // Covers a return without Reset, where state is still 1 and Step does not draw.
  if (gDrawnBy != this) Draw();
  InputState& input = TheInputState();
  input.Poll();
  int code = input.GetInput();
  if (code == 0) return;
  // Only clicks are tested against the button; Enter starts the game wherever the pointer is.
  if (code == 1 && HasStartButton(id) && input.HitTest() != kStartArea) {
    input.ClearInput();
    return;
  }
  // Handled before the routes because these keys change the display and stay in the scene.
  if (id == SceneId::kGame && (code == 'F' || code == 'W')) {
    input.ClearInput();
    TheGameApp().SetScreenMode(code == 'F' ? 1 : 0);
    return;
  }
  for (const Route& route : Routes()) {
    if (route.code == code) {
      // Cleared before the switch so that this press is not still waiting when the next scene
      // reads input.
      input.ClearInput();
      Leave(route);
      return;
    }
  }
}

void PlaceholderScene::Leave(const Route& route) {
  AppServices* app = Services();
  if (!app) return;
  int target = route.target;
  // A sub-screen opened from the game holds 2 and returns there; one that was never given a return
  // id falls back to the title.
  if (target == kReturnTarget) target = modeValue >= 0 ? modeValue : ToInt(SceneId::kTitle);
  // Routes have no field for the loading flag, so it is set here; it makes a click in save/load
  // lead into the game instead of back.
  if (id == SceneId::kTitle && route.code == 'L') {
    if (Scene* saveLoad = app->GetScene(target)) saveLoad->SetSaveLoadMode(1);
  }
  // Forgets this scene's drawing, so it paints itself again when it is next shown.
  Release();
  app->SetScene(target);
  Scene* next = app->GetScene(target);
  if (!next) return;
  if (route.reset) next->Reset();
  // A mode of −1 leaves the target's stored value as it was, which is how the game keeps its mode
  // across a visit to the settings.
  if (route.mode >= 0) next->SetMode(route.mode);
}

}  // namespace kestra
