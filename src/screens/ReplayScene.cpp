// The scene replay list: reached scenes page by page with their captions, starting one on the game
// screen in replay mode, and ending the replay when the list comes back.
#include "screens/ReplayScene.h"

#include <cstdio>

#include "app/AppServices.h"
#include "app/GameApp.h"
#include "app/InputState.h"
#include "audio/GameSound.h"
#include "audio/SoundChannels.h"
#include "gfx/BlitSurface.h"
#include "gfx/ScreenEffects.h"
#include "gfx/ScreenOutput.h"
#include "gfx/TransitionEngine.h"
#include "save/SaveStore.h"
#include "save/SystemData.h"
#include "screens/GallerySceneGrid.h"
#include "screens/GameHud.h"
#include "screens/GameScreen.h"
#include "screens/TitleDialog.h"
#include "script/ScriptData.h"
#include "text/MessageWindow.h"
#include "vm/ChoiceDisplay.h"
#include "vm/ScriptVM.h"

namespace kestra {
namespace {

constexpr int kPageTransition = 20;
constexpr int kRedrawTransition = 10;
constexpr int kClick = ToInt(InputCode::kLeftButton);
constexpr int kRightClick = ToInt(InputCode::kRightButton);
constexpr int kWheelUp = ToInt(InputCode::kWheelUp);
constexpr int kWheelDown = ToInt(InputCode::kWheelDown);
constexpr RECT kScreen{0, 0, GameApp::kScreenWidth, GameApp::kScreenHeight};

BlitSurface* Back() { return TheGameApp().BackBlitSurface(); }

bool Usable(const BlitSurface* s) { return s && s->HasPixels(); }

// Step uses this after Frame to notice that an action has switched to another scene.
bool IsCurrent(const Scene* scene) {
  AppServices* app = Services();
  return app && app->GetScene(app->CurrentScene()) == scene;
}

// The range test comes before the flag is read, because the list can ask for any page and entry. A
// number at or past kReplaySceneCount counts as not reached and gets a placeholder.
bool Reached(int n) {
  return n >= 0 && n < kReplaySceneCount && GlobalSystemData().SceneFlag(n) == 1;
}

}  // namespace

ReplayScene::~ReplayScene() { Release(); }

// The three markers are reset along with the surfaces, so the next Enter loads everything again
// and neither sheetPage nor captionScene vouches for a picture that is gone. page is kept, so the
// list reopens on the page it was left on. Without an output nothing is changed.
void ReplayScene::Release() {
  if (!TheGameApp().Output()) return;
  FreeMenuSurface(background);
  FreeMenuSurface(sheet);
  FreeMenuSurface(work);
  caption.Release();
  captionScene = -1;
  sheetPage = -1;
  prepared = false;
}

bool ReplayScene::Startable(int n) {
  if (!Reached(n)) return false;
  const std::uint32_t start =
      GlobalSystemData().Fields().GetU(system_data::kReplayStart, static_cast<std::uint32_t>(n));
  return TheScriptVM().InCommandStream(start);
}

// Clearing the replay flag is what makes this run once per replay: Enter calls it only while the
// flag is 1.
void ReplayScene::EndReplay() {
  // The scene may have ended in the middle of anything it started.
  TheGameApp().moviePlayer.StopAll();
  TheGameHud().StopAnimations(-1);
  TheScreenEffects().Reset();
  TheChoiceDisplay().Close();
  TheSoundChannels().StopLoopSound();
  TheSoundChannels().StopVoice();
  TheScriptVM().SetReplayMode(0);
}

// A replay flag still set here means the list is coming back from a scene begun by StartScene, so
// that replay is ended before the page is drawn. The pictures are loaded only after a Release.
// captionScene is reset because Prepare replaces the surfaces that held the rendered text.
void ReplayScene::Enter() {
  if (TheScriptVM().ReplayMode() == 1) EndReplay();
  if (!prepared) {
    if (!work) work = CreateMenuSurface(GameApp::kScreenWidth, GameApp::kScreenHeight);
    LoadMenuPicture(background, "p_memory");
    caption.Prepare(TheGameApp().Output());
    captionScene = -1;
    prepared = true;
  }
}

// sheetPage names the page whose thumbnails are in sheet. It is -1 until the load has run, so the
// old page's thumbnails are never drawn on the new one, and it stays -1 for a page with no reached
// scene. File numbers start at 1: page 2 loads "p_metn03". A load that yields no pixels still sets
// sheetPage, which is why ComposePage tests the surface as well.
void ReplayScene::LoadSheet() {
  if (sheetPage == page) return;
  sheetPage = -1;
  bool any = false;
  for (int i = 0; i < kEntries; ++i) any = any || Reached(SceneAt(i));
  if (!any) return;
  char name[24];
  std::snprintf(name, sizeof name, "p_metn%02d", page + 1);
  LoadMenuPicture(sheet, name);
  sheetPage = page;
}

// Draws the whole page over whatever the target held, so an earlier highlight needs no erasing. A
// missing background or sheet only costs its own parts: the screen or the thumbnail's rectangle is
// filled with 0 instead.
void ReplayScene::ComposePage(BlitSurface* target) {
  if (!target) return;
  if (Usable(background)) {
    target->Blt(0, 0, background, &grid::kBackground);
  } else {
    target->FillRect(0, &kScreen);
  }
  const int lit = Highlighted();
  const bool sheetReady = sheetPage == page && Usable(sheet);
  for (int i = 0; i < kEntries; ++i) {
    if (Reached(SceneAt(i))) {
      const POINT at = grid::ThumbAt(i);
      const RECT source = grid::ThumbSource(i);
      if (sheetReady) {
        target->Blt(at.x, at.y, sheet, &source);
      } else {
        const RECT blank{at.x, at.y, at.x + grid::kThumbWidth, at.y + grid::kThumbHeight};
        target->FillRect(0, &blank);
      }
      // Entry and area numbers can be compared directly only because kFirstEntryArea is 0.
      if (i == lit) grid::DrawCellFrame(target, background, i);
    } else if (Usable(background)) {
      const RECT at = grid::CellRect(i);
      target->Blt(at.left, at.top, background,
                  i == lit ? &grid::kPlaceholderLit : &grid::kPlaceholder);
    }
  }
  // Areas 8 to 15 are the tabs, so area 10 lights tab 2. Any other area, kBack (18) included,
  // gives -1 for no lit tab.
  const int litTab = lit >= kFirstTab && lit < kFirstTab + kPages ? lit - kFirstTab : -1;
  grid::DrawTabsAndBack(target, background, kPages, page, litTab, lit == kBack);
  DrawCaption(target);
}

// The text is rendered only when the scene differs from captionScene, so redrawing the same
// highlight just copies it. Entry 5 on page 3 is scene 3 * 8 + 5 = 29.
void ReplayScene::DrawCaption(BlitSurface* target) {
  const int lit = Highlighted();
  if (lit < kFirstEntryArea || lit >= kFirstEntryArea + kEntries) return;
  const int n = SceneAt(lit - kFirstEntryArea);
  if (!Reached(n)) return;
  if (captionScene != n) {
    const MemoryText& text = TheScriptData().define.GetMemoryText(n);
    caption.Render(text.title, text.description);
    captionScene = n;
  }
  caption.DrawOnto(target, kCaptionX, kCaptionY);
}

// The page is composed on work, not on the back surface, because the transition takes the finished
// picture as its source. Redraw can leave out LayoutPage since its arguments are the same for
// every page.
void ReplayScene::ShowPage(int transition) {
  ComposePage(work);
  TheTransitionEngine().Transition(work, transition);
  grid::LayoutPage(kFirstEntryArea, kEntries, kFirstTab, kPages, kBack);
}

void ReplayScene::Redraw() {
  ComposePage(Back());
  PresentScreen();
}

// A first entry falls through to showing the page, so both happen in one call. After that each
// call runs one Frame until an action sets the state back. An unknown state restarts from the
// first entry and is the one case that returns 1.
int ReplayScene::Step() {
  switch (state) {
    case kFirstEntry:
      Enter();
      [[fallthrough]];
    case kShowPage:
      hover = keySelection = previousSelection = -1;
      LoadSheet();
      ShowPage(kPageTransition);
      state = kList;
      TheSoundChannels().StopMusic();
      break;
    case kRedrawPage:
      ShowPage(kRedrawTransition);
      state = kList;
      break;
    case kList:
      Frame();
      break;
    default:
      state = kFirstEntry;
      return 1;
  }
  // Leave and StartScene change the scene from inside Frame, and the pictures are freed here once
  // that has returned. Both also set kFirstEntry, so Enter loads them again before the list is
  // next drawn.
  if (!IsCurrent(this)) Release();
  return 0;
}

// Both fields take the new area, so Highlighted returns it whether mouse or keys chose it, and -1
// clears the highlight. An unchanged area returns early and saves a redraw.
void ReplayScene::Select(int area) {
  if (area == Highlighted()) return;
  previousSelection = Highlighted();
  hover = keySelection = area;
  Redraw();
}

void ReplayScene::Frame() {
  InputState& input = TheInputState();
  const int code = PollMenuInput([this](int area) { Select(area); });
  switch (code) {
    case 0:
      return;
    case kClick:
      input.ClearInput();
      // A click acts on what lies under the pointer, not on the highlight, which the arrow keys
      // may have moved elsewhere.
      Act(input.HitTest());
      return;
    case VK_RETURN:
      input.ClearInput();
      Act(Highlighted());
      return;
    case kRightClick:
    case VK_ESCAPE:
      input.ClearInput();
      Leave();
      return;
    case VK_PRIOR:
    case kWheelUp:
      input.ClearInput();
      ChangePage(page - 1);
      return;
    case VK_NEXT:
    case kWheelDown:
      input.ClearInput();
      ChangePage(page + 1);
      return;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      input.ClearInput();
      Select(grid::MoveOnPage(Highlighted(), code, kEntries, kBack));
      return;
    default:
      if (!HandleDisplayKey(code)) input.ClearInput();
      return;
  }
}

// With nothing highlighted the area is -1, which matches no range and does nothing. A reached
// scene whose recorded start lies outside the command stream is still drawn, but choosing it has
// no effect.
void ReplayScene::Act(int area) {
  if (area >= kFirstEntryArea && area < kFirstEntryArea + kEntries) {
    const int n = SceneAt(area - kFirstEntryArea);
    if (Startable(n)) StartScene(n);
  } else if (area >= kFirstTab && area < kFirstTab + kPages) {
    ChangePage(area - kFirstTab);
  } else if (area == kBack) {
    Leave();
  }
}

void ReplayScene::StartScene(int n) {
  const auto index = static_cast<std::uint32_t>(n);
  const FieldBlock recorded = GlobalSystemData().Fields();
  const std::uint32_t start = recorded.GetU(system_data::kReplayStart, index);
  const int music = static_cast<int>(recorded.GetU(system_data::kReplayMusic, index));

  SaveStore& store = GlobalSaveStore();
  // The live record is cleared before the background name goes in; the other way round the name
  // would be lost.
  store.ClearLive();
  TheGameHud().CaptureBackgrounds(Back());
  // The scene opens on the background it stood on when it was reached.
  store.Live().Fields().SetText(save_record::kBackgroundName, 0,
                                recorded.TextView(system_data::kReplayLabel, index));
  ScriptVM& vm = TheScriptVM();
  vm.Restart();
  // Set after Restart so that the recorded start is the position that stays. The stage is rebuilt
  // last, when the live record already names the background.
  vm.SetPosition(start);
  vm.Stage().RebuildStage();
  if (music != 0) {
    TheSoundChannels().PlayMusic(music, 1);
  } else {
    TheSoundChannels().FadeOutMusic(SoundChannels::kMusicFadeSeconds);
  }
  TheMessageWindow().ResetText();
  vm.SetReplayMode(1);
  if (AppServices* app = Services()) {
    app->SetScene(ToInt(SceneId::kGame));
    if (Scene* game = app->GetScene(ToInt(SceneId::kGame))) {
      // Reset comes first so that it cannot undo the mode set after it.
      game->Reset();
      game->SetMode(ToInt(GameMode::kReplayStart));
    }
  }
  // The return to the list must pass through Enter, which is where the replay is ended.
  state = kFirstEntry;
  vm.Debug().RefreshFlagWindow();
}

// The second modulo is for stepping back from the first page: -1 % 8 is -1 in C++, and (-1 + 8) %
// 8 gives 7. Stepping on from page 7 gives 0. The highlight is kept, so the same cell is lit on
// the new page with its own scene's caption.
void ReplayScene::ChangePage(int to) {
  page = (to % kPages + kPages) % kPages;
  LoadSheet();
  Redraw();
}

void ReplayScene::Leave() {
  if (AppServices* app = Services()) app->SetScene(ToInt(SceneId::kTitle));
  TheSoundChannels().FadeOutMusic(SoundChannels::kMusicFadeSeconds);
  state = kFirstEntry;
}

}  // namespace kestra
