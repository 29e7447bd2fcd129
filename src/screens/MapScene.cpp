// The map screen: the places offered from where the story stands, the bar with save, load, title
// and back, keyboard and mouse selection, and the way back to the story or to the title.
#include "screens/MapScene.h"

#include <algorithm>

#include "app/GameApp.h"
#include "app/InputState.h"
#include "gfx/BlitSurface.h"
#include "gfx/ScreenEffects.h"
#include "gfx/TransitionEngine.h"
#include "save/SaveStore.h"
#include "save/SystemData.h"
#include "screens/GameHud.h"
#include "script/ScriptData.h"
#include "vm/ChoiceDisplay.h"

namespace kestra {
namespace {

constexpr int kClick = ToInt(InputCode::kLeftButton);
constexpr RECT kBackground{0, 0, GameApp::kScreenWidth, GameApp::kScreenHeight};
constexpr int kButtonRow = 600;  // the bar buttons' normal images
constexpr int kBarRow = 622;     // the bar, whose image of each button is its lit look
constexpr int kLabelRow = 644;   // place 1's label; each next place 39 rows lower
constexpr int kLabelMaskX = 356;
constexpr RECT kSidePanel{0, 1034, 418, 1210};
constexpr POINT kSidePanelAt{378, 411};
constexpr RECT kFirstCorner{400, 442, 800, 600};  // of "p_map_first", drawn where it lies
constexpr int kQuestionY = 259;
constexpr int kTitleQuestion = 0;  // the define file's "back to the title?"

// Left edges of the bar buttons, relative to the bar: save, load, title, back.
constexpr int kBarOffsets[4] = {0, 67, 134, 203};

struct PlaceArea {
  int x, y;
};
// Areas 4..13: places 1..10.
constexpr PlaceArea kPlaceAreas[10] = {{476, 270}, {610, 130}, {530, 60},  {250, 240}, {380, 90},
                                       {256, 440}, {662, 340}, {110, 510}, {50, 180},  {30, 90}};

constexpr RECT kPanelBackRect{703, 486, 703 + 83, 486 + 90};

int Area(int place) { return place + 3; }

}  // namespace

std::vector<int> OfferedPlaces(int current, int progress, int alternative) {
  std::vector<int> places;
  auto offer = [&](std::initializer_list<int> list) {
    for (int place : list) places.push_back(Area(place));
  };
  const bool alternativeSet = alternative == 2;
  switch (current) {
    case 1:
      offer({1, 2, 4, 6, 7});
      if (progress >= 5) offer({5});
      break;
    case 2:
      offer({2, 3, 1});
      break;
    case 3:
      offer({2, 3});
      break;
    case 4:
      if (alternativeSet) {
        offer({9});
      } else {
        offer({4, 1});
        if (progress >= 5) offer({5});
      }
      break;
    case 5:
      offer({5, 1, 4});
      break;
    case 6:
      offer({6, 1});
      if (progress >= 8) offer({8});
      break;
    case 7:
      offer({7, 1, 6});
      break;
    case 8:
      offer({8, 6});
      break;
    case 9:
      if (alternativeSet) {
        offer({10});
      } else {
        offer({9, 4, 10});
      }
      break;
    case 10:
      offer({10, 9});
      break;
    default:
      break;
  }
  return places;
}

RECT MapScene::AreaRect(int area) {
  if (area >= kSave && area <= kBack) {
    const int x = kBarX + kBarOffsets[area];
    return RECT{x, kBarY, x + kBarButtonWidth, kBarY + kBarButtonHeight};
  }
  if (area >= kFirstPlace && area <= kLastPlace) {
    const PlaceArea& p = kPlaceAreas[area - kFirstPlace];
    return RECT{p.x, p.y, p.x + kLabelWidth, p.y + kLabelHeight};
  }
  if (area == kPanelBack) return kPanelBackRect;
  return RECT{0, 0, 0, 0};
}

RECT MapScene::LabelImage(int area, bool lit) {
  const int x = lit ? kLabelWidth : 0;
  const int y = kLabelRow + kLabelHeight * (area - kFirstPlace);
  return RECT{x, y, x + kLabelWidth, y + kLabelHeight};
}

MapScene::~MapScene() { Release(); }

void MapScene::Release() {
  FreeMenuSurface(map);
  FreeMenuSurface(first);
  FreeMenuSurface(work);
  dialog.Release();
  prepared = false;
  // Without its pictures the map must load them again before it draws.
  state = kFirstEntry;
}

void MapScene::Prepare() {
  if (!prepared) {
    if (!work) work = CreateMenuSurface(GameApp::kScreenWidth, GameApp::kScreenHeight);
    dialog.Prepare();
    LoadMenuPicture(first, "p_map_first");
    prepared = true;
  }
  // Loaded on every visit: the story may have changed the map's picture between visits.
  LoadMenuPicture(map, "p_map");
}

int MapScene::Step() {
  switch (state) {
    case kFirstEntry:
      Prepare();
      state = kDraw;
      [[fallthrough]];
    case kDraw:
      LayOut();
      hover = keySelection = previousSelection = -1;
      drawnLit = -1;
      TheTransitionEngine().Transition(work, kMenuTransition);
      state = kMenu;
      PresentScreen();
      return 0;
    case kMenu:
      Frame();
      if (state == kMenu) {
        DrawSelection();
        PresentScreen();
      }
      return 0;
    case kDialog:
      DialogFrame();
      return 0;
    default:
      state = kDraw;
      return 1;
  }
}

void MapScene::LayOut() {
  const SaveRecord& live = GlobalSaveStore().Live();
  fullyOpen = GlobalSystemData().GlobalFlag(kFullyOpenFlag) != 0;
  places = OfferedPlaces(live.NumericFlag(kCurrentPlaceFlag), live.NumericFlag(kProgressFlag),
                         live.NumericFlag(kAlternativeFlag));
  shown.clear();
  for (int b = 0; b < BarCount(); ++b) shown.push_back(b);
  shown.insert(shown.end(), places.begin(), places.end());

  InputState& input = TheInputState();
  input.ClearAreas();
  auto setArea = [&](int area) {
    const RECT r = AreaRect(area);
    input.SetArea(area, r.left, r.top, r.right - r.left, r.bottom - r.top);
  };
  for (int area : shown) setArea(area);
  if (fullyOpen) setArea(kPanelBack);

  if (!work) return;
  // The background first on every layout, so labels of places no longer offered go away.
  if (map && map->HasPixels()) work->Blt(0, 0, map, &kBackground);
  // The corner goes under the labels: place 6's label reaches into it.
  if (fullyOpen) {
    if (map && map->HasPixels()) work->Blt(kSidePanelAt.x, kSidePanelAt.y, map, &kSidePanel);
  } else if (first && first->HasPixels()) {
    work->Blt(kFirstCorner.left, kFirstCorner.top, first, &kFirstCorner);
  }
  for (int area : places) DrawControl(work, area, false);
  if (map && map->HasPixels()) {
    const int barWidth = kBarOffsets[BarCount() - 1] + kBarButtonWidth;
    const RECT bar{0, kBarRow, barWidth, kBarRow + kBarButtonHeight};
    work->Blt(kBarX, kBarY, map, &bar);
    for (int b = 0; b < BarCount(); ++b) DrawControl(work, b, false);
  }
}

void MapScene::DrawControl(BlitSurface* target, int area, bool lit) {
  if (!target || !map || !map->HasPixels()) return;
  if (area == kPanelBack) area = kBack;  // the panel's back lights the bar's back button
  if (area >= kSave && area <= kBack) {
    const RECT at = AreaRect(area);
    const int x = kBarOffsets[area], y = lit ? kBarRow : kButtonRow;
    const RECT image{x, y, x + kBarButtonWidth, y + kBarButtonHeight};
    target->Blt(at.left, at.top, map, &image);
  } else if (area >= kFirstPlace && area <= kLastPlace) {
    const RECT at = AreaRect(area);
    const RECT image = LabelImage(area, lit);
    target->BltMask(at.left, at.top, map, &image, map, kLabelMaskX, image.top);
  }
}

void MapScene::DrawSelection() {
  int lit = hover >= 0 ? hover : keySelection;
  if (lit == kPanelBack) lit = kBack;
  if (lit == drawnLit) return;
  BlitSurface* back = TheGameApp().BackBlitSurface();
  if (!back) return;
  if (drawnLit >= 0 && work) {
    const RECT was = AreaRect(drawnLit);
    back->Blt(was.left, was.top, work, &was);
  }
  if (lit >= 0) {
    // A label's highlight is masked: the map around it comes from the work surface first.
    const RECT now = AreaRect(lit);
    if (work) back->Blt(now.left, now.top, work, &now);
    DrawControl(back, lit, true);
  }
  drawnLit = lit;
}

bool MapScene::IsShown(int area) const {
  if (area == kPanelBack) return fullyOpen;
  return std::find(shown.begin(), shown.end(), area) != shown.end();
}

void MapScene::Select(int area) {
  previousSelection = hover >= 0 ? hover : keySelection;
  hover = keySelection = area;
}

int MapScene::Neighbour(int from, int key) const {
  const int bar = BarCount();
  const int count = static_cast<int>(places.size());
  if (from == kPanelBack) from = kBack;
  const auto placeAt =
      std::find(places.begin(), places.end(), from) - places.begin();  // count when not a place
  const bool onBar = from >= kSave && from < bar;
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT: {
      const int step = key == VK_RIGHT ? 1 : -1;
      if (placeAt < count) return places[(placeAt + step + count) % count];
      if (!onBar) return key == VK_RIGHT ? kSave : bar - 1;
      return (from + step + bar) % bar;
    }
    case VK_DOWN:
      if (placeAt < count) return placeAt + 1 < count ? places[placeAt + 1] : kSave;
      return count > 0 ? places.front() : kSave;
    case VK_UP:
      if (placeAt < count) return placeAt > 0 ? places[placeAt - 1] : kSave;
      return count > 0 ? places.back() : kSave;
    default:
      return from;
  }
}

void MapScene::Frame() {
  InputState& input = TheInputState();
  const int code = PollMenuInput([this](int area) { Select(area); });
  switch (code) {
    case 0:
      return;
    case kClick:
      Act(input.HitTest());
      return;
    case VK_RETURN:
      Act(hover >= 0 ? hover : keySelection);
      return;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      input.ClearInput();
      Select(Neighbour(hover >= 0 ? hover : keySelection, code));
      return;
    default:
      // Page keys, the wheel and every other input do nothing here.
      if (!HandleDisplayKey(code)) input.ClearInput();
      return;
  }
}

void MapScene::Act(int area) {
  TheInputState().ClearInput();
  GlobalSaveStore().Live().SetNumericFlag(kActedFlag, 0);
  if (!IsShown(area)) return;
  switch (area) {
    case kSave:
    case kLoad:
      OpenSaveLoad(area == kLoad);
      return;
    case kTitle:
      dialog.Show(TheScriptData().define.SystemMessage(kTitleQuestion), kYes, kNo, kQuestionY);
      state = kDialog;
      hover = keySelection = -1;
      PresentScreen();
      return;
    case kBack:
    case kPanelBack:
      GlobalSaveStore().Live().SetNumericFlag(kResultFlag, 0);
      Leave();
      return;
    default:
      GlobalSaveStore().Live().SetNumericFlag(kResultFlag, area - 3);
      Leave();
      return;
  }
}

void MapScene::OpenSaveLoad(bool loading) {
  AppServices* app = Services();
  if (!app) return;
  const int saveLoad = ToInt(SceneId::kSaveLoad);
  app->SetScene(saveLoad);
  if (Scene* screen = app->GetScene(saveLoad)) {
    screen->SetSaveLoadMode(loading ? 1 : 0);
    screen->SetMode(ToInt(SceneId::kMap));
  }
  // Back from saving or loading the map is drawn again and faded in.
  state = kDraw;
}

void MapScene::Leave() {
  if (AppServices* app = Services()) app->SetScene(returnId);
  state = kFirstEntry;
  hover = keySelection = previousSelection = -1;
  TheInputState().ClearInput();
}

void MapScene::DialogFrame() {
  switch (dialog.Frame(hover, keySelection)) {
    case TitleDialog::Answer::kYes:
      BackToTitle();
      return;
    case TitleDialog::Answer::kNo:
      state = kDraw;
      return;
    case TitleDialog::Answer::kNone:
      return;
  }
}

void MapScene::BackToTitle() {
  GameApp& app = TheGameApp();
  app.moviePlayer.StopAll();
  GlobalSaveStore().Live().Fields().SetText(save_record::kMovieName, 0, "");
  TheGameHud().StopAnimations(-1);
  // The effect belongs to the story's picture, which is not on screen: it is forgotten without
  // painting that picture back over the map (the title fades in from what is shown).
  TheScreenEffects().Reset();
  TheChoiceDisplay().Close();
  state = kDraw;
  hover = keySelection = previousSelection = -1;
  TheInputState().ClearInput();
  if (AppServices* services = Services()) services->SetScene(ToInt(SceneId::kTitle));
}

}  // namespace kestra
