// The save/load screen's states and input: entering, choosing rows, pages and buttons by mouse
// and keys, saving, loading, the two questions, and leaving to where it was opened from.
#include "screens/SaveLoadScene.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/AppServices.h"
#include "app/GameApp.h"
#include "app/GameMovies.h"
#include "app/InputState.h"
#include "gfx/BlitSurface.h"
#include "gfx/ScreenOutput.h"
#include "gfx/TransitionEngine.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"
#include "save/SaveStore.h"
#include "save/SystemData.h"
#include "screens/SaveThumbnail.h"
#include "script/ScriptData.h"
#include "text/MessageWindow.h"
#include "text/TextBox.h"
#include "vm/ChoiceDisplay.h"

namespace kestra {
namespace {

constexpr int kPageTransition = 20;
constexpr int kQuestionY = 259;
constexpr int kClick = ToInt(InputCode::kLeftButton);
constexpr int kRightClick = ToInt(InputCode::kRightButton);
constexpr int kWheelUp = ToInt(InputCode::kWheelUp);
constexpr int kWheelDown = ToInt(InputCode::kWheelDown);
// Global flag 10 set: the player switched movies off.
constexpr int kMoviesOffFlag = 10;

bool IsRow(int area) {
  return area >= SaveLoadScene::kFirstRow &&
         area < SaveLoadScene::kFirstRow + SaveLoadScene::kRowsPerPage;
}

bool IsTab(int area) {
  return area >= SaveLoadScene::kFirstTab &&
         area < SaveLoadScene::kFirstTab + SaveLoadScene::kPageCount;
}

bool IsButton(int area) { return area >= SaveLoadScene::kToLoad && area <= SaveLoadScene::kBack; }

}  // namespace

SaveLoadScene::SaveLoadScene() = default;

SaveLoadScene::~SaveLoadScene() { Release(); }

void SaveLoadScene::Release() {
  FreeMenuSurface(savePage);
  FreeMenuSurface(loadPage);
  FreeMenuSurface(work);
  FreeMenuSurface(mapThumb);
  FreeMenuSurface(thumb);
  FreeMenuSurface(shrink);
  captions.reset();
  dialog.Release();
  prepared = false;
}

void SaveLoadScene::Prepare() {
  if (!prepared) {
    work = CreateMenuSurface(GameApp::kScreenWidth, GameApp::kScreenHeight);
    thumb = CreateMenuSurface();
    shrink = CreateMenuSurface();
    dialog.Prepare();
    captions = std::make_unique<TextBox>();
    if (ScreenOutput* output = TheGameApp().Output()) captions->Attach(output, 600, 230);
    TextBoxStyle style;
    if (captions->GetDefaultStyle(&style) == 0) {
      style.font.font.lfHeight = 20;
      style.font.font.lfWidth = 10;
      style.right = 572;
      captions->SetStyle(&style);
    }
    prepared = true;
  }
  // The map's picture stands in for the screen a game saved from the map leaves behind; other
  // callers never need it, so a game without a map ships none and hears nothing about it.
  if (FromMap() && !mapThumb) LoadMenuPicture(mapThumb, "map_thumb");
  if (mode == kSaving && !savePage) LoadMenuPicture(savePage, "p_save");
  if (mode == kLoading && !loadPage) LoadMenuPicture(loadPage, "p_load");
}

int SaveLoadScene::Step() {
  switch (state) {
    case kFirstEntry:
      Prepare();
      state = kShowList;
      return 1;
    case kShowList:
      LayoutAreas();
      row = -1;
      hover = keySelection = previousSelection = -1;
      ShowList(kPageTransition);
      state = kList;
      return 0;
    case kList:
      Frame();
      return 0;
    case kOverwriteDialog:
    case kDeleteDialog:
      DialogFrame();
      return 0;
    default:
      state = kShowList;
      return 1;
  }
}

void SaveLoadScene::Select(int area) {
  if (area == hover) return;
  previousSelection = hover;
  hover = keySelection = area;
  row = IsRow(area) ? area - kFirstRow : -1;
  ShowList(0);
}

void SaveLoadScene::Frame() {
  InputState& input = TheInputState();
  const int code = PollMenuInput([this](int area) { Select(area); });
  switch (code) {
    case 0:
      return;
    case kClick:
      input.ClearInput();
      Act(input.HitTest());
      return;
    case VK_RETURN:
      input.ClearInput();
      Act(keySelection >= 0 ? keySelection : hover);
      return;
    case kRightClick:
    case VK_ESCAPE:
      input.ClearInput();
      Leave(false);
      return;
    case VK_PRIOR:
    case kWheelUp:
      input.ClearInput();
      TurnPage(page == 0 ? kPageCount - 1 : page - 1);
      return;
    case VK_NEXT:
    case kWheelDown:
      input.ClearInput();
      TurnPage(page == kPageCount - 1 ? 0 : page + 1);
      return;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      input.ClearInput();
      Navigate(code);
      return;
    default:
      HandleDisplayKey(code);
      return;
  }
}

// The keyboard moves over three bands: the tabs at the top, the four rows, the buttons at the
// bottom. Up and Down go from band to band (round from the buttons to the tabs); along the tabs
// Left and Right turn the page (round from the first tab to the last); along the buttons they
// step from button to button, and past either end onto the tabs.
void SaveLoadScene::Navigate(int key) {
  std::vector<int> buttons;
  if (SwitchAllowed()) buttons.push_back(SwitchArea());
  buttons.push_back(kDeleteAll);
  buttons.push_back(kBack);
  const int currentTab = kFirstTab + page;
  const int s = keySelection >= 0 ? keySelection : hover;
  int next = s;
  if (key == VK_UP || key == VK_DOWN) {
    const bool down = key == VK_DOWN;
    if (IsTab(s)) {
      next = down ? kFirstRow : buttons.front();
    } else if (IsRow(s)) {
      const int r = s - kFirstRow;
      if (down) {
        next = r == kRowsPerPage - 1 ? buttons.front() : s + 1;
      } else {
        next = r == 0 ? currentTab : s - 1;
      }
    } else if (IsButton(s)) {
      next = down ? currentTab : kFirstRow + kRowsPerPage - 1;
    } else {
      next = kFirstRow;
    }
  } else {
    const int step = key == VK_RIGHT ? 1 : -1;
    if (IsTab(s)) {
      TurnPage((page + step + kPageCount) % kPageCount);
      hover = keySelection = kFirstTab + page;
      return;
    }
    if (IsButton(s)) {
      std::size_t i = 0;
      while (i < buttons.size() && buttons[i] != s) ++i;
      const int at = static_cast<int>(i) + step;
      next = at < 0 || at >= static_cast<int>(buttons.size()) ? currentTab : buttons[at];
    } else if (!IsRow(s)) {
      next = currentTab;
    }
  }
  if (next != s) Select(next);
}

void SaveLoadScene::TurnPage(int newPage) {
  page = newPage;
  LayoutAreas();
  // The selection stays where it was on the new page (a mode switch becomes the other one, or
  // none where that is not offered); without one, what lies under the pointer is lit.
  int kept = keySelection >= 0 ? keySelection : hover;
  if (kept == kToLoad || kept == kToSave) kept = SwitchAllowed() ? SwitchArea() : -1;
  hover = keySelection = kept;
  if (hover < 0) hover = TheInputState().HitTest();
  row = IsRow(hover) ? hover - kFirstRow : -1;
  ShowList(kPageTransition);
  state = kList;
}

void SaveLoadScene::Act(int area) {
  if (IsRow(area)) {
    const int slot = page * kRowsPerPage + (area - kFirstRow);
    const SaveRecord* record = GlobalSaveStore().Slot(slot);
    const bool used = record && record->Used();
    if (mode == kSaving) {
      if (used) {
        pendingSlot = slot;
        Ask(kOverwriteQuestion, kOverwriteDialog);
      } else {
        SaveInto(slot);
      }
    } else if (used) {
      LoadFrom(slot);
    } else {
      ShowList(0);
    }
    return;
  }
  if (IsTab(area)) {
    TurnPage(area - kFirstTab);
    return;
  }
  switch (area) {
    case kToLoad:
    case kToSave:
      if (area != SwitchArea() || !SwitchAllowed()) return;
      mode = mode == kSaving ? kLoading : kSaving;
      Prepare();
      TurnPage(page);
      return;
    case kDeleteAll:
      Ask(kDeleteAllQuestion, kDeleteDialog);
      return;
    case kBack:
      Leave(false);
      return;
    default:
      return;
  }
}

void SaveLoadScene::SaveInto(int slot) {
  SaveStore& store = GlobalSaveStore();
  const SaveRecord* before = store.Slot(slot);
  const bool overwriting = before && before->Used();
  if (store.SaveOrKeep(slot) != 1) {
    // "The game could not be saved (path). Check the free space and the write permission of
    // the folder." and, over an earlier save, "The earlier save in this slot is kept as it was."
    std::string text = "セーブできませんでした（" + store.File().Path() +
                       "）。\r\n空き容量と書き込み権限を確かめてください。";
    if (overwriting) text += "\r\nこのスロットの以前のセーブデータはそのまま残っています。";
    Tell(text.c_str());
  } else {
    // The game screen as it was left, or from the map its stand-in picture.
    Surface* picture = FromMap() ? static_cast<Surface*>(mapThumb) : TheGameApp().workA;
    const std::string path = store.ThumbnailPath(slot);
    const int written = WriteSaveThumbnail(picture, shrink, path);
    if (written != 0) {
      // The game is saved; a thumbnail of the game this one replaced must not stand beside it.
      RemoveFile(path);
      std::fprintf(stderr, "kestra: the thumbnail of save slot %d was not written (%s)\n", slot + 1,
                   FileResultText(static_cast<FileResult>(written)));
    }
  }
  ShowList(0);
  state = kList;
}

void SaveLoadScene::LoadFrom(int slot) {
  SaveStore& store = GlobalSaveStore();
  const int result = store.Load(slot);
  TheInputState().ClearInput();
  if (result < 0) {
    if (store.LastLoadRefusal() == LoadRefusal::kUnreadableFile) {
      // "The save data could not be read, so nothing was loaded."
      Tell("セーブデータを読み込めなかったため、ロードしませんでした。");
    }
    // The file may hold something else now: show it as it is.
    ShowList(0);
    return;
  }
  AppServices* app = Services();
  Scene* game = app ? app->GetScene(ToInt(SceneId::kGame)) : nullptr;
  // A game resumed inside a block types its message again over the rebuilt stage.
  if (result == 1) TheMessageWindow().DrawPanel();
  // The game screen starts afresh on the loaded story (whatever it showed before, and from
  // wherever this screen was opened), as it does for a new game.
  if (game) game->Reset();
  if (FromTitle()) {
    if (game) game->SetMode(2);
  } else if (result == 2) {
    TheChoiceDisplay().Close();
  }
  returnId = ToInt(SceneId::kGame);
  state = kFirstEntry;
  loadedSlot = slot;
  Leave(true);
}

void SaveLoadScene::DeleteAll() {
  if (GlobalSaveStore().DeleteAll() != 1) {
    // "The save data could not be deleted: the save file could not be written. Nothing was
    // deleted."
    Tell(("セーブデータを削除できませんでした（" + GlobalSaveStore().File().Path() +
          "に書き込めません）。\r\nセーブデータはそのまま残っています。")
             .c_str());
  }
}

void SaveLoadScene::Ask(int question, int dialogState) {
  dialog.Show(TheScriptData().define.SystemMessage(question), kYes, kNo, kQuestionY);
  PresentScreen();
  state = dialogState;
  hover = keySelection = -1;
  TheInputState().ClearInput();
}

void SaveLoadScene::DialogFrame() {
  const TitleDialog::Answer answer = dialog.Frame(hover, keySelection);
  if (answer == TitleDialog::Answer::kNone) return;
  const int asked = state;
  state = kList;
  LayoutAreas();
  hover = keySelection = -1;
  if (answer == TitleDialog::Answer::kYes) {
    if (asked == kOverwriteDialog) {
      SaveInto(pendingSlot);
      return;
    }
    DeleteAll();
  }
  ShowList(0);
}

void SaveLoadScene::Leave(bool loaded) {
  AppServices* app = Services();
  if (app) app->SetScene(returnId);
  if (!FromMap()) {
    if (!loaded && !FromTitle()) {
      // The game screen is composed afresh: what changed while this screen was up shows.
      if (BlitSurface* screen = TheGameApp().RebuildScreen())
        TheTransitionEngine().Transition(screen, GameApp::kRebuildTransition);
    } else if (loaded) {
      // A movie the loaded story was showing plays again where it was (slots 90..99 have had it
      // started by the load itself).
      const SaveRecord& live = GlobalSaveStore().Live();
      const ByteString movie = live.Fields().Text(save_record::kMovieName);
      if (GlobalSystemData().GlobalFlag(kMoviesOffFlag) == 0 && !movie.Empty() && loadedSlot < 90) {
        const FieldBlock f = live.Fields();
        TheGameMovies().RestartMovie(
            movie,
            MovieRect{f.Get32(save_record::kMovieRect, 0), f.Get32(save_record::kMovieRect, 1),
                      f.Get32(save_record::kMovieRect, 2), f.Get32(save_record::kMovieRect, 3)});
      }
    }
  }
  // Every visit starts from the first state, wherever the screen goes back to.
  state = kFirstEntry;
  hover = keySelection = previousSelection = -1;
  row = -1;
  TheInputState().ClearInput();
}

void SaveLoadScene::Tell(const char* utf8Text) {
  AppServices* app = Services();
  ShowMessageBox(ByteString(Utf8ToSjis(utf8Text)), app ? app->Title() : ByteString(),
                 MB_OK | MB_ICONWARNING);
}

}  // namespace kestra
