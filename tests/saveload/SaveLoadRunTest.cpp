// The save/load screen in headless runs of the real game: saving from the game screen and
// loading it back, pages and buttons, the two questions, and saves that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/TestPaths.h"
#include "platform/Encoding.h"
#include "save/SaveStore.h"
#include "saveload/SaveLoadGame.h"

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

}  // namespace
}  // namespace kestra::test
