// The CG gallery: the grid of seen entries page by page, and the seen pictures full screen.
#include "screens/GalleryScene.h"

#include <algorithm>
#include <cstdio>

#include "app/AppServices.h"
#include "app/GameApp.h"
#include "app/InputState.h"
#include "audio/GameSound.h"
#include "audio/SoundChannels.h"
#include "gfx/BlitSurface.h"
#include "gfx/ScreenEffects.h"
#include "gfx/TransitionEngine.h"
#include "save/SystemData.h"
#include "screens/GallerySceneGrid.h"
#include "screens/GameHud.h"
#include "screens/TitleDialog.h"
#include "script/ScriptData.h"

namespace kestra {
namespace {

// Runs the gallery as a state machine advanced by Step. First entry falls through to showing the
// page: the catalogue is rebuilt, the page's thumbnail sheet loaded, and the page composed on the
// work surface for a transition. After that, input moves one highlight, changes the page or opens
// a seen entry full screen. Opening, paging and closing a picture only set `state`, and the next
// Step does the drawing. Closing returns to the page that holds the last picture shown, and the
// surfaces are freed once another scene is current.
constexpr int kPageTransition = 20;
constexpr int kReturnTransition = 10;
constexpr int kPictureTransition = 20;
constexpr int kClick = ToInt(InputCode::kLeftButton);
constexpr int kRightClick = ToInt(InputCode::kRightButton);
constexpr int kWheelUp = ToInt(InputCode::kWheelUp);
constexpr int kWheelDown = ToInt(InputCode::kWheelDown);
constexpr RECT kScreen{0, 0, GameApp::kScreenWidth, GameApp::kScreenHeight};

BlitSurface* Back() { return TheGameApp().BackBlitSurface(); }

bool Usable(const BlitSurface* s) { return s && s->HasPixels(); }

// Compares the scene object, not an id; without app services no scene counts as current.
bool IsCurrent(const Scene* scene) {
  AppServices* app = Services();
  return app && app->GetScene(app->CurrentScene()) == scene;
}

}  // namespace

GalleryScene::~GalleryScene() { Release(); }

// Resetting `sheetPage` and `prepared` goes with freeing the surfaces: a stale `sheetPage` would
// make LoadSheet skip loading, and a stale `prepared` would make Enter skip the background.
// Without an output, nothing changes.
void GalleryScene::Release() {
  if (!TheGameApp().Output()) return;
  FreeMenuSurface(background);
  FreeMenuSurface(sheet);
  FreeMenuSurface(work);
  FreeMenuSurface(picture);
  sheetPage = -1;
  prepared = false;
}

void GalleryScene::Enter() {
  if (!prepared) {
    if (!work) work = CreateMenuSurface(GameApp::kScreenWidth, GameApp::kScreenHeight);
    LoadMenuPicture(background, "p_cg");
    prepared = true;
  }
  // Nothing of the story's weather or animations belongs over the gallery.
  TheScreenEffects().Reset();
  TheGameHud().StopAnimations(-1);
}

void GalleryScene::LoadSheet() {
  if (sheetPage == page) return;
  // The surface may still hold another page's thumbnails, so it is disowned first; a page with
  // nothing seen leaves it at -1, and a later visit tries again.
  sheetPage = -1;
  if (!catalogue.PageHasSeen(page)) return;
  char name[24];
  std::snprintf(name, sizeof name, "p_cgtn%02d", (page + 1) % 100);
  // A missing sheet is reported once by the loader; the page then shows its seen cells blank.
  LoadMenuPicture(sheet, name);
  sheetPage = page;
}

// Paints from back to front: background or black, then the cells, then tabs and back button. Cells
// past the last entry stay bare background.
void GalleryScene::ComposePage(BlitSurface* target) {
  if (!target) return;
  if (Usable(background)) {
    target->Blt(0, 0, background, &grid::kBackground);
  } else {
    target->FillRect(0, &kScreen);
  }
  // Cells, tabs and the back button share one number range, so one value names the highlight. It
  // can be compared with `c` directly because kFirstCell is 0.
  const int lit = Highlighted();
  const bool sheetReady = sheetPage == page && Usable(sheet);
  for (int c = 0; c < kCells; ++c) {
    const int cg = catalogue.EntryAt(page, c);
    if (cg < 0) continue;
    if (catalogue.Seen(cg)) {
      const POINT at = grid::ThumbAt(c);
      const RECT source = grid::ThumbSource(c);
      if (sheetReady) {
        target->Blt(at.x, at.y, sheet, &source);
      } else {
        const RECT blank{at.x, at.y, at.x + grid::kThumbWidth, at.y + grid::kThumbHeight};
        target->FillRect(0, &blank);
      }
      if (c == lit) grid::DrawCellFrame(target, background, c);
    } else if (Usable(background)) {
      const RECT at = grid::CellRect(c);
      target->Blt(at.left, at.top, background,
                  c == lit ? &grid::kPlaceholderLit : &grid::kPlaceholder);
    }
  }
  // Area 14 is tab 2 (14 - 12); a highlight outside the tabs gives -1, which matches no tab.
  const int litTab = lit >= kFirstTab && lit < kFirstTab + kTabs ? lit - kFirstTab : -1;
  grid::DrawTabsAndBack(target, background, kTabs, page, litTab, lit == kBack);
}

void GalleryScene::ShowPage(int transition) {
  ComposePage(work);
  TheTransitionEngine().Transition(work, transition);
  // Showing a picture cleared the click areas, so they must be registered again whenever the grid
  // returns.
  grid::LayoutPage(kFirstCell, kCells, kFirstTab, kTabs, kBack);
}

// Draws straight to the back buffer without a transition. The areas need no new layout, as their
// positions are the same on every page.
void GalleryScene::Redraw() {
  ComposePage(Back());
  PresentScreen();
}

int GalleryScene::Step() {
  switch (state) {
    case kFirstEntry:
      Enter();
      [[fallthrough]];
    case kShowPage:
      // The marks may have changed since the last visit.
      catalogue = GalleryCatalogue::FromGame(TheScriptData().define, GlobalSystemData());
      hover = keySelection = previousSelection = -1;
      LoadSheet();
      ShowPage(kPageTransition);
      state = kGrid;
      TheSoundChannels().StopMusic();
      break;
    // Keeps the catalogue and the page that ClosePicture chose; only the transition differs in
    // length from a fresh entry.
    case kBackFromPicture:
      ShowPage(kReturnTransition);
      state = kGrid;
      break;
    case kShowPicture:
      ShowPicture();
      state = kPicture;
      break;
    case kPicture:
      PictureFrame();
      // PictureFrame may have moved on to another picture or closed this one, stopping the
      // animations; then nothing more is drawn in this step.
      if (state == kPicture) {
        ScreenEffects& effects = TheScreenEffects();
        if (effects.Type() != 0) {
          effects.Step();
          effects.Draw();
        }
        TheGameHud().DrawAnimations(Back());
        PresentScreen();
      }
      break;
    case kGrid:
      Frame();
      break;
    // An unknown state is the one case that returns 1; the next Step starts again from Enter.
    default:
      state = kFirstEntry;
      return 1;
  }
  if (!IsCurrent(this)) Release();
  return 0;
}

// Sets both selections to the same area, because Highlighted prefers `hover`: an old hover would
// otherwise hide a move made with the arrow keys. The early return avoids a redraw while the
// highlight stays put.
void GalleryScene::Select(int area) {
  if (area == Highlighted()) return;
  previousSelection = Highlighted();
  hover = keySelection = area;
  Redraw();
}

void GalleryScene::Frame() {
  InputState& input = TheInputState();
  const int code = PollMenuInput([this](int area) { Select(area); });
  switch (code) {
    case 0:
      return;
    case kClick:
      input.ClearInput();
      // A click acts on the area under the pointer, while Enter acts on the highlight, which may
      // be -1 and then matches nothing in Act.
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
      Select(grid::MoveOnPage(Highlighted(), code, kCells, kBack));
      return;
    default:
      if (!HandleDisplayKey(code)) input.ClearInput();
      return;
  }
}

void GalleryScene::Act(int area) {
  if (area >= kFirstCell && area < kFirstCell + kCells) {
    const int cg = catalogue.EntryAt(page, area - kFirstCell);
    // An empty cell gives -1, which Seen rejects, so empty cells and placeholders do not respond.
    if (!catalogue.Seen(cg)) return;
    currentCg = cg;
    state = kShowPicture;
  } else if (area >= kFirstTab && area < kFirstTab + kTabs) {
    SetPage(area - kFirstTab);
  } else if (area == kBack) {
    Leave();
  }
}

void GalleryScene::SetPage(int to) {
  page = to;
  LoadSheet();
  Redraw();
}

// Wraps in both directions: with 5 pages, -1 becomes 4 and 5 becomes 0. From tab 12, beyond those
// pages, the next page is 13 % 5 = 3. PageCount is at least 1, so the modulo never divides by
// zero.
void GalleryScene::ChangePage(int to) {
  const int pages = catalogue.PageCount();
  SetPage((to % pages + pages) % pages);
}

void GalleryScene::Leave() {
  TheScreenEffects().Reset();
  if (AppServices* app = Services()) app->SetScene(ToInt(SceneId::kTitle));
  TheSoundChannels().FadeOutMusic(SoundChannels::kMusicFadeSeconds);
  // The next visit goes through Enter and reads the seen marks again.
  state = kFirstEntry;
}

void GalleryScene::ShowPicture() {
  TheScreenEffects().Reset();
  // The grid's areas must not answer while the picture covers them; ShowPage puts them back.
  TheInputState().ClearAreas();
  const ByteString& name = catalogue.Name(currentCg);
  if (!picture) picture = CreateMenuSurface();
  const bool loaded = picture && TheGameApp().dataLocation.LoadPicture(picture, name) == 1;
  if (work) {
    // The picture's first 800x600; a smaller one stands on black.
    work->FillRect(0, &kScreen);
    if (loaded) work->Blt(0, 0, picture, &kScreen);
    TheTransitionEngine().Transition(work, kPictureTransition);
  }
  if (loaded) TheGameHud().StartFullAnimations(name, picture);
}

void GalleryScene::PictureFrame() {
  InputState& input = TheInputState();
  input.Poll();
  const int code = input.GetInput();
  if (code == 0) return;
  input.ClearInput();
  int next = -1;
  switch (code) {
    case kClick:
    case VK_RETURN:
    case VK_NEXT:
    case VK_RIGHT:
    case VK_DOWN:
    case kWheelDown:
      // Searches the whole list, so variations without a thumbnail are reached here. If the
      // current picture is the only one seen, the search comes back to it and it is shown again.
      next = catalogue.NextSeen(currentCg);
      break;
    case VK_PRIOR:
    case VK_LEFT:
    case VK_UP:
    case kWheelUp:
      next = catalogue.PreviousSeen(currentCg);
      break;
    case kRightClick:
    case VK_ESCAPE:
      ClosePicture();
      return;
    default:
      HandleDisplayKey(code);
      return;
  }
  if (next < 0) return;
  TheGameHud().StopAnimations(-1);
  currentCg = next;
  state = kShowPicture;
}

void GalleryScene::ClosePicture() {
  TheGameHud().StopAnimations(-1);
  TheScreenEffects().Stop();
  // Paging may have gone far from the page the picture was opened on. A picture before the first
  // entry has no page, and the old one stays. The page must be settled before LoadSheet picks its
  // sheet.
  const int holder = catalogue.PageOf(currentCg);
  if (holder >= 0) page = holder;
  LoadSheet();
  hover = keySelection = previousSelection = -1;
  state = kBackFromPicture;
}

}  // namespace kestra
