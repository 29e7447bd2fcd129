// The map in headless runs of a story compiled for the test: a place picked by click and by keys
// and read back by the story, back without choosing, save and load and back to the title.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "map/MapFixture.h"
#include "screens/MapScene.h"

namespace kestra::test {
namespace {

using namespace map_art;

// The story opens the map at place 1 before any progress, records the result in global flags
// (on disk at once) and branches on it.
const char kStory[] =
    "KestraScript\nCompileLevel 1\n"
    "FlagSet f30 4\n"
    "\"地図を開きます。\"\n"
    "Map 1\n"
    "F2FSet g300 f101\n"
    "if (f101 == 7)\n"
    "  FlagSet g301 1\n"
    "else\n"
    "  FlagSet g301 2\n"
    "endif\n"
    "\"着きました。\"\n"
    "Program 2 0\n";

constexpr int kResult = 300;  // the place the story read
constexpr int kBranch = 301;  // 1 when it took the branch of place 7, 2 otherwise

const std::string& StoryGame() {
  static const std::string dir = MapGameWith("map-story", kStory);
  return dir;
}

// New game, then Ctrl past the first message onto the map, which is shown after its fade.
InputLines ToMap() {
  InputLines in = NewGame();
  in.After(300, "key CONTROL").After(500, "shot map.png");
  return in;
}

std::string Centre(int area) {
  const RECT r = MapScene::AreaRect(area);
  return std::to_string((r.left + std::min(r.right, 800)) / 2) + " " +
         std::to_string((r.top + r.bottom) / 2);
}

std::string ClickOn(int area) { return "click " + Centre(area); }

std::string FullyOpenSaves(const std::string& name) {
  return SavesWithGlobalFlag(name, MapScene::kFullyOpenFlag, 1);
}

// A label is copied through its mask, which at full strength keeps 255/256 of each channel.
std::uint32_t Masked(std::uint32_t c) {
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) out |= ((((c >> shift) & 0xFF) * 255) >> 8) << shift;
  return out;
}

// The dialog box's face, as the demo's "p_MsgBox20" shows it through its mask.
bool DialogShown(const Picture& p) { return p.At(286, 300) == 0x272B59; }

TEST(MapRun, APlacePickedByClickOrByKeysIsWhatTheStoryReadsAndBranchesOn) {
  ASSERT_FALSE(StoryGame().empty());
  struct Case {
    const char* what;
    bool fullyOpen;
    std::vector<std::string> input;
    int result;  // -1: the story did not go on
    int branch;
  };
  const Case cases[] = {
      {"click on place 7", false, {ClickOn(10)}, 7, 1},
      {"Down to the fifth place, Enter",
       false,
       {"key DOWN", "key DOWN", "key DOWN", "key DOWN", "key DOWN", "key RETURN"},
       7,
       1},
      {"Up from nothing to the last place, Enter", false, {"key UP", "key RETURN"}, 7, 1},
      {"Down to the first place, Enter", false, {"key DOWN", "key RETURN"}, 1, 2},
      {"back without choosing", true, {ClickOn(MapScene::kBack)}, 0, 2},
      {"back in the side panel", true, {ClickOn(MapScene::kPanelBack)}, 0, 2},
      {"back by keys: Left from nothing is the last bar button",
       true,
       {"key LEFT", "key RETURN"},
       0,
       2},
      {"no back before the map is fully open",
       false,
       {ClickOn(MapScene::kBack), ClickOn(MapScene::kPanelBack), "key LEFT", "key RETURN"},
       -1,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InputLines in = ToMap();
    for (const std::string& line : c.input) in.After(150, line);
    in.After(1000, "shot after.png").After(100, "quit");
    MapRun run = RunGame("pick", StoryGame(), in, c.fullyOpen ? FullyOpenSaves("pick-saves") : "");
    ASSERT_EQ(run.code, 0) << run.output;
    if (c.result < 0) {
      EXPECT_EQ(run.GlobalFlag(kBranch), 0) << "the story stays at the map";
      EXPECT_TRUE(run.Has("after.png"));
      // Without the back button, Left then Enter reached the title button and its question.
      EXPECT_TRUE(DialogShown(run.Shot("after.png")));
      continue;
    }
    EXPECT_EQ(run.GlobalFlag(kResult), c.result);
    EXPECT_EQ(run.GlobalFlag(kBranch), c.branch);
  }
}

TEST(MapRun, AStoryThatOpensTheMapAgainAtOnceGetsItAndThenItsOwnScreenBack) {
  const std::string game = MapGameWith("map-again",
                                       "KestraScript\nCompileLevel 1\n\"地図へ。\"\n"
                                       "Map 1\nMap 2\nF2FSet g300 f101\n\"着きました。\"\n");
  ASSERT_FALSE(game.empty());
  InputLines in = ToMap();
  in.After(100, ClickOn(10)).After(1500, "shot again.png");
  // From place 2 the places are 2, 3 and 1.
  in.After(100, ClickOn(6)).After(600, "shot story.png").After(100, "quit");
  MapRun run = RunGame("again-run", game, in);
  ASSERT_EQ(run.code, 0) << run.output;
  const Picture again = run.Shot("again.png");
  EXPECT_EQ(again.At(20, 20), kBackground) << "the map again";
  EXPECT_EQ(again.At(560, 80), Masked(PlaceNormal(3)));
  EXPECT_EQ(run.GlobalFlag(kResult), 3);
  EXPECT_TRUE(ShowsGameScreen(run.Shot("story.png")));
}

TEST(MapRun, GoldenFramesBeforeAndAfterTheMapIsFullyOpenAndTheHighlights) {
  ASSERT_FALSE(StoryGame().empty());
  for (bool open : {false, true}) {
    SCOPED_TRACE(open ? "fully open" : "not yet open");
    InputLines in = ToMap();
    in.After(100, "move " + Centre(10)).After(100, "shot place-lit.png");
    in.After(100, "key DOWN").After(100, "shot save-lit.png");
    in.After(100, "key LEFT").After(100, "shot last-lit.png");
    in.After(100, "quit");
    MapRun run = RunGame("golden", StoryGame(), in, open ? FullyOpenSaves("golden-saves") : "");
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(CompareWithGolden(run.dir + "/map.png", open ? "map/open.png" : "map/first.png"), "");
    const Picture map = run.Shot("map.png");
    EXPECT_EQ(map.At(700, 500), open ? kSidePanel : kFirstCorner);
    EXPECT_EQ(map.At(740, 530) == kPanelBack, open);
    EXPECT_EQ(map.At(660, 560) == BarNormal(3), open) << "the back button";
    EXPECT_EQ(map.At(700, 150), Masked(PlaceNormal(2))) << "place 2's label";
    EXPECT_EQ(map.At(250, 530), kBackground) << "place 8 is not offered yet";
    // The mouse over place 7 lights its label; Down from the last place goes to save; Left
    // from save wraps to the last bar button.
    EXPECT_EQ(run.Shot("place-lit.png").At(700, 360), Masked(PlaceLit(7)));
    const Picture save = run.Shot("save-lit.png");
    EXPECT_EQ(save.At(470, 564), BarLit(0));
    EXPECT_EQ(save.At(700, 360), Masked(PlaceNormal(7)))
        << "the label before is drawn normal again";
    const Picture last = run.Shot("last-lit.png");
    EXPECT_EQ(last.At(470, 564), BarNormal(0));
    const int lastButton = open ? MapScene::kBack : MapScene::kTitle;
    const RECT r = MapScene::AreaRect(lastButton);
    EXPECT_EQ(last.At(r.left + 20, r.top + 11), BarLit(lastButton));
  }
}

TEST(MapRun, SaveAndLoadOpenTheirScreenAndComeBackToTheMap) {
  ASSERT_FALSE(StoryGame().empty());
  for (int button : {MapScene::kSave, MapScene::kLoad}) {
    SCOPED_TRACE(button == MapScene::kSave ? "save" : "load");
    InputLines in = ToMap();
    in.After(100, ClickOn(button)).After(600, "shot opened.png");
    in.After(100, "move 100 580").After(100, "key ESCAPE").After(600, "shot back.png");
    in.After(100, ClickOn(10)).After(600, "quit");
    MapRun run = RunGame("save-load", StoryGame(), in);
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.Shot("opened.png").At(20, 20), kBackground) << "another screen is shown";
    EXPECT_EQ(CompareWithGolden(run.dir + "/back.png", "map/first.png"), "");
    EXPECT_EQ(run.GlobalFlag(kResult), 7) << "the map still takes its places";
  }
}

TEST(MapRun, BackToTheTitleAsksFirstAndYesOpensTheFullTitle) {
  ASSERT_FALSE(StoryGame().empty());
  InputLines in = ToMap();
  in.After(100, ClickOn(MapScene::kTitle)).After(300, "shot asked.png");
  in.After(100, "move 100 580").After(100, "key ESCAPE").After(600, "shot kept.png");
  in.After(100, ClickOn(MapScene::kTitle)).After(300, "click 440 325").After(600, "shot no.png");
  // Into the question again: Right selects yes, Enter takes it.
  in.After(100, ClickOn(MapScene::kTitle)).After(300, "key RIGHT").After(100, "key RETURN");
  in.After(600, "shot opening.png").After(100, "click 10 10").After(1000, "shot title.png");
  in.After(100, "quit");
  MapRun run = RunGame("to-title", StoryGame(), in);
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_TRUE(DialogShown(run.Shot("asked.png")));
  EXPECT_EQ(CompareWithGolden(run.dir + "/kept.png", "map/first.png"), "") << "Esc is no";
  EXPECT_EQ(CompareWithGolden(run.dir + "/no.png", "map/first.png"), "");
  const Picture opening = run.Shot("opening.png");
  EXPECT_FALSE(DialogShown(opening));
  EXPECT_NE(opening.At(20, 20), kBackground);
  EXPECT_EQ(CompareWithGolden(run.dir + "/title.png", "screens/title-menu.png"), "");
  EXPECT_EQ(run.GlobalFlag(kBranch), 0) << "the story did not go on";
}

}  // namespace
}  // namespace kestra::test
