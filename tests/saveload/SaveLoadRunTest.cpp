// The save/load screen in headless runs of the real game: saving from the game screen and
// loading it back, pages and buttons, the two questions, and saves that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "common/TestPaths.h"
#include "platform/Encoding.h"
#include "save/SaveStore.h"
#include "save/SystemData.h"
#include "saveload/SaveLoadGame.h"
#include "screens/MapScene.h"
#include "screens/TitleScene.h"

namespace kestra::test {
namespace {

namespace fs = std::filesystem;

// Inside the first row, the second row, the tab of page k; the buttons; the question's yes/no.
constexpr const char* kRow0 = "400 137";
constexpr const char* kRow1 = "400 242";
constexpr const char* kDeleteButton = "411 529";
constexpr const char* kYes = "349 325";
constexpr const char* kNo = "451 325";
constexpr const char* kAway = "790 590";  // over nothing on either screen

std::string Saves(const std::string& name) { return ScratchDir(name + "-saves"); }

// The slots as a second store reads them from the folder.
struct OnDisk {
  explicit OnDisk(const std::string& dir) {
    store.SetDirectory(dir);
    read = store.ReadFile();
  }
  bool Used(int slot) const { return read && store.Slot(slot)->Used(); }
  std::string LastMessage(int slot) const {
    return SjisToUtf8(store.Slot(slot)->Fields().TextView(save_record::kLastMessage));
  }
  SaveStore store;
  bool read = false;
};

// The share of pixels two pictures have in common.
double Alike(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 0;
  std::size_t same = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) same += a.pixels[i] == b.pixels[i];
  return static_cast<double>(same) / a.pixels.size();
}

Picture Bmp(const std::string& path, const std::string& scratch) {
  Picture p;
  const std::string png = scratch + "/" + fs::path(path).stem().string() + ".png";
  if (RunCommand(std::string(KESTRA_TOOL_BIN) + " png " + path + " " + png) == 0)
    LoadPicture(png, p);
  return p;
}

// The first message is saved into slot 1 from the game screen; a second run loads it with L
// and goes on reading: the picture and the story are those of the game that was saved.
TEST(SaveLoadRun, SavedFromTheGameScreenAndLoadedBackTheStoryGoesOnAsItWas) {
  ASSERT_FALSE(SaveLoadGameDir().empty());
  const std::string saves = Saves("roundtrip");
  Script a = ToFirstMessage();
  a.After(500, "shot game.png").After(100, "key S").After(1500, "shot list.png");
  a.After(100, std::string("click ") + kRow0).After(800, "shot saved.png");
  a.After(100, "key ESCAPE").After(1500, std::string("move ") + kAway);
  a.After(300, "shot back.png").After(100, std::string("click ") + kAway);
  a.After(2500, "shot second.png").After(100, "quit");
  GameRun saving = RunGame("roundtrip-save", saves, a.text);
  ASSERT_EQ(saving.code, 0) << saving.output;

  const Picture game = saving.Shot("game.png");
  const Picture list = saving.Shot("list.png");
  const Picture saved = saving.Shot("saved.png");
  EXPECT_EQ(list.At(100, 130), kThumbWindow) << "slot 1 starts empty";
  EXPECT_EQ(list.At(70, 65), kCurrentTab) << "page 1";
  EXPECT_EQ(list.At(300, 300), kSlotField);
  // The caption gains the date line and the message at once, beside the new thumbnail.
  EXPECT_NE(saved.At(100, 130), kThumbWindow);
  std::string why;
  EXPECT_TRUE(SameButForCursor(game, saving.Shot("back.png"), &why)) << why;

  OnDisk disk(saves);
  ASSERT_TRUE(disk.Used(0));
  EXPECT_EQ(disk.LastMessage(0), "ヒロ「一つ目のメッセージです。」");
  for (int s = 1; s < kSaveSlotCount; ++s) EXPECT_FALSE(disk.Used(s)) << s;
  std::string listing;
  ASSERT_EQ(RunCommand(std::string(KESTRA_TOOL_BIN) + " saves --game " + SaveLoadGameDir() +
                           " --save-dir " + saves,
                       &listing),
            0);
  EXPECT_NE(listing.find("No.001  20"), std::string::npos) << listing;
  EXPECT_NE(listing.find("ヒロ「一つ目のメッセージです。」"), std::string::npos) << listing;
  // The thumbnail is the saved screen shrunk the way the thumbnail tool does it.
  const Picture thumb = Bmp(saves + "/p_SaveThumb00.bmp", saving.dir);
  ASSERT_EQ(thumb.width, 120);
  ASSERT_EQ(thumb.height, 90);
  ASSERT_EQ(RunCommand(std::string(KESTRA_TOOL_BIN) + " thumb " + saving.dir + "/game.png " +
                       saving.dir + "/expected.bmp"),
            0);
  EXPECT_GT(Alike(thumb, Bmp(saving.dir + "/expected.bmp", saving.dir)), 0.97);

  // The second run has read on to the second message before it loads the first back.
  Script b = ToFirstMessage();
  b.After(100, std::string("click ") + kAway).After(2500, "shot before.png");
  b.After(100, "key L").After(1500, "shot loadlist.png");
  b.After(100, std::string("click ") + kRow0).After(2500, std::string("move ") + kAway);
  b.After(300, "shot loaded.png").After(100, std::string("click ") + kAway);
  b.After(2500, "shot second.png").After(100, "quit");
  GameRun loading = RunGame("roundtrip-load", saves, b.text);
  ASSERT_EQ(loading.code, 0) << loading.output;
  EXPECT_TRUE(SameButForCursor(saving.Shot("second.png"), loading.Shot("before.png"), &why)) << why;
  const Picture loadList = loading.Shot("loadlist.png");
  EXPECT_EQ(loadList.At(20, 20), kLoadPage);
  EXPECT_NE(loadList.At(100, 130), kThumbWindow) << "slot 1 shows its thumbnail";
  EXPECT_TRUE(SameButForCursor(game, loading.Shot("loaded.png"), &why)) << why;
  EXPECT_TRUE(SameButForCursor(saving.Shot("second.png"), loading.Shot("second.png"), &why)) << why;
}

// A pixel of row r's frame that only the hover band changes.
std::uint32_t RowBand(const Picture& p, int r) { return p.At(740, 180 + 105 * r); }
std::uint32_t TabAt(const Picture& p, int k) { return p.At(71 + 47 * k, 52); }
std::uint32_t ButtonAt(const Picture& p, int x) { return p.At(x, 514); }

TEST(SaveLoadRun, PagesWrapTheKeysWalkRowsTabsAndButtonsAndTheModeSwitches) {
  ASSERT_FALSE(SaveLoadGameDir().empty());
  Script s = ToFirstMessage();
  // The pointer rests over nothing, so only the keys light anything.
  s.After(500, "key S").After(1500, std::string("move ") + kAway);
  s.After(100, "key PRIOR").After(1000, "shot page15.png");
  s.After(100, "key NEXT").After(1000, "shot page1.png");
  s.After(100, "wheel -1").After(1000, "shot page2.png").After(100, "wheel 1");
  s.After(1000, "key DOWN").After(300, "shot row1.png");
  s.After(100, "key DOWN").After(100, "key DOWN").After(100, "key DOWN").After(100, "key DOWN");
  s.After(300, "shot switch.png").After(100, "key RIGHT").After(100, "key RIGHT");
  s.After(300, "shot back.png").After(100, "key RIGHT").After(300, "shot tabs.png");
  s.After(100, "key LEFT").After(1000, "shot left.png");
  s.After(100, "key UP").After(300, "shot up.png");
  s.After(100, "click 146 529").After(1500, "shot load.png");
  s.After(100, "click 146 529").After(1500, "shot save.png").After(100, "quit");
  GameRun run = RunGame("pages", Saves("pages"), s.text);
  ASSERT_EQ(run.code, 0) << run.output;

  EXPECT_EQ(TabAt(run.Shot("page15.png"), 14), kCurrentTab) << "Page Up from the first page";
  EXPECT_EQ(TabAt(run.Shot("page15.png"), 0), kTab);
  EXPECT_EQ(TabAt(run.Shot("page1.png"), 0), kCurrentTab) << "Page Down from the last page";
  EXPECT_EQ(TabAt(run.Shot("page2.png"), 1), kCurrentTab) << "the wheel turned toward the player";
  const Picture row1 = run.Shot("row1.png");
  EXPECT_EQ(RowBand(row1, 0), kBand);
  EXPECT_EQ(RowBand(row1, 1), kSlotField);
  const Picture button = run.Shot("switch.png");
  EXPECT_EQ(RowBand(button, 3), kSlotField);
  EXPECT_EQ(ButtonAt(button, 60), kLitButton) << "below the last row: the mode switch";
  EXPECT_EQ(ButtonAt(run.Shot("back.png"), 595), kLitButton);
  EXPECT_EQ(ButtonAt(run.Shot("back.png"), 60), kButton);
  // Past the last button onto the tabs, and along the tabs round to the last page.
  EXPECT_EQ(ButtonAt(run.Shot("tabs.png"), 595), kButton);
  EXPECT_EQ(TabAt(run.Shot("left.png"), 14), kCurrentTab);
  EXPECT_EQ(ButtonAt(run.Shot("up.png"), 60), kLitButton) << "up from the tabs: the buttons";
  EXPECT_EQ(run.Shot("load.png").At(20, 20), kLoadPage);
  EXPECT_EQ(run.Shot("save.png").At(20, 20), kSavePage);
}

// Saves the first message into slot 1 in a run of its own.
void SaveFirstMessage(const std::string& saves, const std::string& name) {
  Script s = ToFirstMessage();
  s.After(500, "key S").After(1500, std::string("click ") + kRow0).After(800, "quit");
  GameRun run = RunGame(name, saves, s.text);
  ASSERT_EQ(run.code, 0) << run.output;
  ASSERT_TRUE(OnDisk(saves).Used(0));
}

TEST(SaveLoadRun, OverwritingAsksFirstAndNoKeepsTheSlotByteForByte) {
  ASSERT_FALSE(SaveLoadGameDir().empty());
  const std::string saves = Saves("overwrite");
  SaveFirstMessage(saves, "overwrite-first");
  const std::string file = ReadFileBytes(saves + "/v2_save.sav");
  const std::string thumb = ReadFileBytes(saves + "/p_SaveThumb00.bmp");
  ASSERT_FALSE(thumb.empty());
  for (const char* answer : {kNo, kYes}) {
    const bool yes = answer == kYes;
    SCOPED_TRACE(yes ? "yes" : "no");
    Script s = ToFirstMessage();
    s.After(100, std::string("click ") + kAway).After(2500, "key S");
    s.After(1500, std::string("click ") + kRow0).After(500, "shot question.png");
    s.After(100, std::string("click ") + answer).After(800, "shot answered.png").After(100, "quit");
    GameRun run = RunGame(yes ? "overwrite-yes" : "overwrite-no", saves, s.text);
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.Shot("question.png").At(20, 20), kSavePage) << "the list dims under the box";
    EXPECT_EQ(run.Shot("answered.png").At(20, 20), kSavePage);
    OnDisk disk(saves);
    if (yes) {
      EXPECT_EQ(disk.LastMessage(0), "ミナ「二つ目のメッセージです。」");
      EXPECT_NE(ReadFileBytes(saves + "/p_SaveThumb00.bmp"), thumb);
    } else {
      EXPECT_TRUE(ReadFileBytes(saves + "/v2_save.sav") == file);
      EXPECT_TRUE(ReadFileBytes(saves + "/p_SaveThumb00.bmp") == thumb);
    }
  }
}

TEST(SaveLoadRun, DeleteAllLeavesNumbersOnlyAndAFileOfEmptySlots) {
  ASSERT_FALSE(SaveLoadGameDir().empty());
  const std::string saves = Saves("delete");
  Script s = ToFirstMessage();
  s.After(500, "key S").After(1500, std::string("click ") + kRow0);
  s.After(800, std::string("click ") + kRow1).After(800, "shot two.png");
  s.After(100, std::string("click ") + kDeleteButton).After(500, "key LEFT");
  s.After(100, "key RETURN").After(800, "shot deleted.png").After(100, "quit");
  GameRun run = RunGame("delete", saves, s.text);
  ASSERT_EQ(run.code, 0) << run.output;
  // The caption text of a row right of "■No.00N": the date, the title, the message.
  auto captionText = [](const Picture& p, int r) {
    for (int y = 86 + 105 * r; y < 176 + 105 * r; ++y)
      for (int x = y < 110 + 105 * r ? 275 : 184; x < 740; ++x)
        if (p.At(x, y) == 0xFFFFFF) return true;
    return false;
  };
  const Picture two = run.Shot("two.png");
  EXPECT_TRUE(captionText(two, 0));
  EXPECT_TRUE(captionText(two, 1));
  EXPECT_NE(two.At(100, 235), kThumbWindow);
  const Picture deleted = run.Shot("deleted.png");
  for (int r = 0; r < 4; ++r) {
    EXPECT_FALSE(captionText(deleted, r)) << r;
    EXPECT_EQ(deleted.At(100, 130 + 105 * r), kThumbWindow) << r;
  }
  OnDisk disk(saves);
  ASSERT_TRUE(disk.read);
  for (int slot = 0; slot < kSaveSlotCount; ++slot) EXPECT_FALSE(disk.Used(slot)) << slot;
}

TEST(SaveLoadRun, ASaveTheDiskRefusesKeepsTheOldFileAndThumbnailAndSaysSo) {
  ASSERT_FALSE(SaveLoadGameDir().empty());
  const std::string saves = Saves("diskfull");
  SaveFirstMessage(saves, "diskfull-first");
  const std::string file = ReadFileBytes(saves + "/v2_save.sav");
  const std::string thumb = ReadFileBytes(saves + "/p_SaveThumb00.bmp");
  Script s = ToFirstMessage();
  s.After(100, std::string("click ") + kAway).After(2500, "key S");
  s.After(1500, std::string("move ") + kAway).After(300, "shot before.png");
  s.After(100, std::string("click ") + kRow0).After(500, std::string("click ") + kYes);
  s.After(800, std::string("move ") + kAway).After(300, "shot over.png");
  s.After(100, std::string("click ") + kRow1).After(800, std::string("move ") + kAway);
  s.After(300, "shot into.png").After(100, "quit");
  // The save file is 3 MB; the thumbnails, shots and system data are far below 1 MB.
  GameRun run = RunGame("diskfull", saves, s.text, 1024);
  ASSERT_EQ(run.code, 0) << run.output;
  const std::size_t told = run.output.find("セーブできませんでした");
  ASSERT_NE(told, std::string::npos) << run.output;
  EXPECT_NE(run.output.find("セーブできませんでした", told + 1), std::string::npos)
      << "each refused save is told";
  // The list shows the slots as they are on disk: unchanged.
  const Picture before = run.Shot("before.png");
  EXPECT_EQ(Alike(before, run.Shot("over.png")), 1.0);
  EXPECT_EQ(Alike(before, run.Shot("into.png")), 1.0);
  EXPECT_TRUE(ReadFileBytes(saves + "/v2_save.sav") == file);
  EXPECT_TRUE(ReadFileBytes(saves + "/p_SaveThumb00.bmp") == thumb);
  EXPECT_FALSE(fs::exists(saves + "/p_SaveThumb01.bmp"));
}

TEST(SaveLoadRun, AMissingOrDamagedThumbnailLeavesTheEmptyWindowAndTheRestOfTheList) {
  ASSERT_FALSE(SaveLoadGameDir().empty());
  const std::string saves = Saves("thumbs");
  SaveFirstMessage(saves, "thumbs-first");
  const std::string thumb = saves + "/p_SaveThumb00.bmp";
  const std::string good = ReadFileBytes(thumb);
  const std::pair<const char*, std::string> cases[] = {
      {"cut short", good.substr(0, 200)},
      {"not a picture", std::string(32454, 'x')},
      {"missing", ""},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    if (bytes.empty()) {
      fs::remove(thumb);
    } else {
      ASSERT_TRUE(WriteFileBytes(thumb, bytes));
    }
    Script s = ToFirstMessage();
    s.After(500, "key L").After(1500, "shot list.png").After(100, "quit");
    GameRun run = RunGame("thumbs", saves, s.text);
    ASSERT_EQ(run.code, 0) << run.output;
    const Picture list = run.Shot("list.png");
    EXPECT_EQ(list.At(100, 130), kThumbWindow);
    bool caption = false;
    for (int x = 280; x < 740 && !caption; ++x) caption = list.At(x, 95) == 0xFFFFFF;
    EXPECT_TRUE(caption) << "the slot's date line";
    EXPECT_EQ(run.output.find("p_SaveThumb"), std::string::npos) << run.output;
  }
}

std::string Centre(const RECT& r) {
  return std::to_string((r.left + std::min<int>(r.right, 800)) / 2) + " " +
         std::to_string((r.top + r.bottom) / 2);
}

// Opened from the map the screen saves the map's own thumbnail and refuses to turn to loading;
// opened there for loading it may turn to saving. From the full title it only loads, and the
// game loaded there is the one saved on the map, back on the game screen.
TEST(SaveLoadRun, TheMapSavesWithItsThumbnailAndTheTitleOnlyLoads) {
  ASSERT_FALSE(SaveLoadGameDir().empty());
  const std::string saves = Saves("map-title");
  const std::string away = std::string("move ") + kAway;
  const std::string modeSwitch = "click 146 529";
  Script s = ToFirstMessage();
  s.After(100, std::string("click ") + kAway).After(2500, "shot second.png");
  s.After(100, std::string("click ") + kAway).After(1500, "shot map.png");
  s.After(100, "click " + Centre(MapScene::AreaRect(MapScene::kSave))).After(1500, away);
  s.After(300, "shot mapsave.png").After(100, modeSwitch).After(1500, "shot mapsave2.png");
  s.After(100, std::string("click ") + kRow0).After(800, "key ESCAPE").After(1500, "shot map2.png");
  s.After(100, "click " + Centre(MapScene::AreaRect(MapScene::kLoad))).After(1500, away);
  s.After(300, "shot mapload.png").After(100, modeSwitch).After(1500, "shot mapload2.png");
  s.After(100, "key ESCAPE").After(1500, "click " + Centre(MapScene::AreaRect(MapScene::kTitle)));
  s.After(500, std::string("click ") + kYes).After(1000, "click 10 10");
  s.After(1500, "click " + Centre(TitleScene::ButtonRect(TitleScene::kLoad))).After(1500, away);
  s.After(300, "shot titleload.png").After(100, modeSwitch).After(1500, "shot titleload2.png");
  s.After(100, std::string("click ") + kRow0).After(2500, away).After(300, "shot loaded.png");
  s.After(100, "quit");
  GameRun run = RunGame("map-title", saves, s.text);
  ASSERT_EQ(run.code, 0) << run.output;

  const Picture mapSave = run.Shot("mapsave.png");
  EXPECT_EQ(mapSave.At(20, 20), kSavePage);
  EXPECT_EQ(ButtonAt(mapSave, 60), kSavePage) << "no switch to loading is drawn";
  EXPECT_EQ(ButtonAt(mapSave, 325), kButton);
  EXPECT_EQ(run.Shot("mapsave2.png").At(20, 20), kSavePage) << "nor taken";
  EXPECT_EQ(run.Shot("map2.png").At(20, 20), run.Shot("map.png").At(20, 20)) << "back on the map";
  const Picture thumb = Bmp(saves + "/p_SaveThumb00.bmp", run.dir);
  ASSERT_EQ(thumb.width, 120);
  EXPECT_EQ(std::count(thumb.pixels.begin(), thumb.pixels.end(), kMapThumb), 120 * 90)
      << "the map's thumbnail";
  const Picture mapLoad = run.Shot("mapload.png");
  EXPECT_EQ(mapLoad.At(20, 20), kLoadPage);
  EXPECT_EQ(ButtonAt(mapLoad, 60), kButton) << "from loading the map may turn to saving";
  EXPECT_EQ(run.Shot("mapload2.png").At(20, 20), kSavePage);

  const Picture titleLoad = run.Shot("titleload.png");
  EXPECT_EQ(titleLoad.At(20, 20), kLoadPage);
  EXPECT_EQ(ButtonAt(titleLoad, 60), kLoadPage) << "no switch to saving is drawn";
  EXPECT_EQ(run.Shot("titleload2.png").At(20, 20), kLoadPage) << "nor taken";
  std::string why;
  EXPECT_TRUE(SameButForCursor(run.Shot("second.png"), run.Shot("loaded.png"), &why)) << why;
  EXPECT_TRUE(OnDisk(saves).Used(0));
  EXPECT_EQ(OnDisk(saves).LastMessage(0), "ミナ「二つ目のメッセージです。」");
}

// How many pixels of the movie's rectangle differ between two frames, and how many outside it.
struct Differences {
  int inside = 0;
  int outside = 0;
};
Differences Compare(const Picture& a, const Picture& b) {
  Differences d;
  for (int y = 0; y < 400; ++y) {  // above the message window
    for (int x = 0; x < 800; ++x) {
      if (a.At(x, y) == b.At(x, y)) continue;
      (x >= 100 && x < 400 && y >= 100 && y < 300 ? d.inside : d.outside)++;
    }
  }
  return d;
}

// The story plays a looping movie in a rectangle. The save screen stops it; a game loaded with
// it recorded starts it again in its rectangle, unless the player switched movies off.
TEST(SaveLoadRun, ALoadedGameStartsItsMovieAgainInItsRectangleWhenMoviesAreOn) {
  ASSERT_FALSE(MovieGameDir().empty());
  const std::string saves = Saves("movie");
  const std::string away = std::string("move ") + kAway;
  Script a = ToFirstMessage();
  a.After(100, "shot playing.png").After(100, "key S").After(1500, std::string("click ") + kRow0);
  a.After(800, "key ESCAPE").After(1500, away).After(300, "shot stopped.png").After(100, "quit");
  GameRun saving = RunGame("movie-save", saves, a.text, 0, MovieGameDir());
  ASSERT_EQ(saving.code, 0) << saving.output;
  const Picture stopped = saving.Shot("stopped.png");
  const Differences playing = Compare(saving.Shot("playing.png"), stopped);
  ASSERT_GT(playing.inside, 20000) << "the movie shows in its rectangle";
  EXPECT_EQ(playing.outside, 0);

  for (const bool moviesOn : {true, false}) {
    SCOPED_TRACE(moviesOn ? "movies on" : "movies off");
    SystemData system;
    system.SetDirectory(saves);
    ASSERT_EQ(system.Load(), ScrambledFile::ReadResult::kOk);
    system.SetGlobalFlag(10, moviesOn ? 0 : 1);
    ASSERT_EQ(system.Save(), 0);
    Script b = ToFirstMessage();
    b.After(100, "key L").After(1500, "shot list.png").After(100, std::string("click ") + kRow0);
    b.After(1500, away);
    b.After(300, "shot loaded.png").After(100, "quit");
    GameRun loading =
        RunGame(moviesOn ? "movie-on" : "movie-off", saves, b.text, 0, MovieGameDir());
    ASSERT_EQ(loading.code, 0) << loading.output;
    EXPECT_EQ(loading.Shot("list.png").At(250, 280), kSlotField) << "no movie over the list";
    const Differences loaded = Compare(loading.Shot("loaded.png"), stopped);
    if (moviesOn) {
      EXPECT_GT(loaded.inside, 20000);
    } else {
      EXPECT_EQ(loaded.inside, 0);
    }
    EXPECT_EQ(loaded.outside, 0);
  }
}

// White text in the message window's text area.
bool ShowsMessage(const Picture& p) {
  for (int y = 485; y < 590; ++y)
    for (int x = 30; x < 780; ++x)
      if (p.At(x, y) == 0xFFFFFF) return true;
  return false;
}

// The picture above the message window.
Picture Stage(const Picture& p) {
  Picture top{p.width, 420, {}};
  top.pixels.assign(p.pixels.begin(), p.pixels.begin() + static_cast<std::ptrdiff_t>(800 * 420));
  return top;
}

// Saved at a choice (by the menu bar's save button), the game comes back showing the choice,
// and loaded at a choice (with L) too; the loaded choice takes its branch. (The question before
// the choice is not part of a saved game: the loaded game shows the lines over the stage.)
TEST(SaveLoadRun, AGameSavedAtAChoiceComesBackToIt) {
  ASSERT_FALSE(ChoiceGameDir().empty());
  const std::string saves = Saves("choice");
  const std::string away = std::string("move ") + kAway;
  Script a = ToFirstMessage();
  a.After(100, std::string("click ") + kAway).After(1500, away).After(300, "shot choice.png");
  a.After(100, "click 270 464")
      .After(1500, "shot list.png")
      .After(100, std::string("click ") + kRow0);
  a.After(800, "key ESCAPE").After(1500, away).After(300, "shot back.png").After(100, "quit");
  GameRun saving = RunGame("choice-save", saves, a.text, 0, ChoiceGameDir());
  ASSERT_EQ(saving.code, 0) << saving.output;
  const Picture choice = saving.Shot("choice.png");
  EXPECT_EQ(saving.Shot("list.png").At(20, 20), kSavePage);
  std::string why;
  EXPECT_TRUE(SameButForCursor(choice, saving.Shot("back.png"), &why)) << why;
  EXPECT_TRUE(OnDisk(saves).Used(0));

  Script b = ToFirstMessage();
  b.After(100, std::string("click ") + kAway).After(1500, "key L");
  b.After(1500, std::string("click ") + kRow0).After(1500, away).After(300, "shot loaded.png");
  b.After(100, "click 400 160").After(2500, away).After(300, "shot north.png").After(100, "quit");
  GameRun loading = RunGame("choice-load", saves, b.text, 0, ChoiceGameDir());
  ASSERT_EQ(loading.code, 0) << loading.output;
  EXPECT_TRUE(SameButForCursor(Stage(choice), Stage(loading.Shot("loaded.png")), &why)) << why;
  const Picture north = loading.Shot("north.png");
  EXPECT_FALSE(SameButForCursor(Stage(choice), Stage(north))) << "the lines went with the pick";
  EXPECT_TRUE(ShowsMessage(north));
}

}  // namespace
}  // namespace kestra::test
