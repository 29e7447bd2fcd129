// The CG gallery in headless runs of a fixture game: the grid, seen and unseen entries, the pages,
// the pictures and their variations, by mouse, wheel and keys.
#include <gtest/gtest.h>

#include "common/TestPaths.h"
#include "extras/ExtrasGame.h"
#include "save/SystemData.h"
#include "screens/GalleryScene.h"
#include "screens/GallerySceneGrid.h"
#include "screens/TitleScene.h"

namespace kestra::test {
namespace {

// 13 entries and one variation: 14 names, so two pages; the 13th entry opens page 2.
constexpr char kCgNames[] =
    "ev010 ev011 ev020 ev030 ev040 ev050 ev060 ev070 ev080 ev090 ev100 ev110 ev120 ev130";
// CG numbers seen: ev010, its variation ev011, ev030 and ev130 (page 2, cell 0).
constexpr int kSeen[] = {0, 1, 3, 13};

std::string GalleryDefine() {
  std::string d =
      "SystemMessage 0 \"タイトルに戻りますか？\"\nSystemMessage 2 \"終了しますか？\"\n";
  std::string names = kCgNames;
  // min turns the npos after the last name into the end of the string, and at = end + 1 then steps
  // past it and ends the loop. One name gives one line, so a CG number is the name's place in
  // kCgNames.
  for (std::size_t at = 0; at < names.size();) {
    const std::size_t end = std::min(names.find(' ', at), names.size());
    d += "FlagCGNameSet " + names.substr(at, end - at) + "\n";
    at = end + 1;
  }
  return d;
}

// Built on first use and shared by both tests. A failed build is kept as an empty string and not
// tried again, which is why each test checks it first. The story opens its map right after the
// first message, as ToTitleMenu needs.
const std::string& GalleryGame() {
  static const std::string dir =
      MakeExtrasGame("gallery-game", GalleryDefine(),
                     "KestraScript\nCompileLevel 1\n\"地図へ。\"\nMap 0\n", kCgNames);
  return dir;
}

// Writes the system data before the game starts, so the run opens with these pictures already
// seen. Each flag number is a place in kCgNames, variations counted: 3 is ev030.
std::string SeenSaves(const std::string& name) {
  const std::string saves = ScratchDir(name);
  SystemData d;
  d.SetDirectory(saves);
  for (int cg : kSeen) d.SetCgFlag(cg, 1);
  EXPECT_EQ(d.Save(), 0);
  return saves;
}

// A point of cell c's thumbnail away from its number.
std::uint32_t ThumbPixel(const Picture& p, int c) {
  const POINT at = grid::ThumbAt(c);
  // The thumbnail's number starts at (10, 10) with dots of 6, so two digits end at x 52 and y 40,
  // well short of this point.
  return p.At(at.x + 140, at.y + 100);
}

std::uint32_t TabPixel(const Picture& p, int k) {
  const RECT r = grid::TabRect(k);
  // The tab's number starts 8 pixels in, so this corner shows only the tab's colour.
  return p.At(r.left + 2, r.top + 2);
}

// One run walks the whole gallery and takes shots; the checks after it read them. Each step starts
// from where the last one left the screen, so a line added or moved in the script changes what
// later shots show.
TEST(Gallery, GridShowsSeenEntriesAndPlaceholdersAndPagesThroughTheSeenPictures) {
  ASSERT_FALSE(GalleryGame().empty());
  Script s = ToTitleMenu();
  s.After(100, ClickIn(TitleScene::ButtonRect(TitleScene::kGallery)));
  s.After(1200, "shot grid.png");
  s.After(100, "move " + std::to_string(grid::CellRect(1).left + 20) + " " +
                   std::to_string(grid::CellRect(1).top + 20));
  s.After(100, "shot hover-unseen.png");
  s.After(100, ClickIn(grid::CellRect(1))).After(800, "shot unseen-clicked.png");
  // The seen pictures are 0, 1, 3 and 13. From 0, four steps forward show 1, 3, 13 and 0 again,
  // and one step back shows 13.
  s.After(100, ClickIn(grid::CellRect(0))).After(1200, "shot cg0.png");
  s.After(100, "key RIGHT").After(1200, "shot cg1.png");  // the variation
  s.After(100, "wheel -1").After(1200, "shot cg3.png");
  s.After(100, "key NEXT").After(1200, "shot cg13.png");
  s.After(100, "click 400 300").After(1200, "shot wrapped.png");
  s.After(100, "key LEFT").After(1200, "shot back13.png");
  s.After(100, "key ESCAPE").After(1200, "shot page2.png");
  s.After(100, "wheel 1").After(300, "shot page1.png");
  s.After(100, "move " + std::to_string(grid::TabRect(1).left + 5) + " 60");
  s.After(200, "shot tab-hover.png");
  // Tab 4 is the page marked 5, past the two that hold entries. The next page key goes to 5, and 5
  // modulo 2 is page 1.
  s.After(100, ClickIn(grid::TabRect(4))).After(300, "shot tab5.png");
  s.After(100, "key NEXT").After(300, "shot after-tab5.png");
  s.After(100, "key ESCAPE").After(1500, "shot title.png").After(100, "quit");
  ExtrasRun run = RunExtras("gallery", GalleryGame(), SeenSaves("gallery-saves"), s.text);
  ASSERT_EQ(run.code, 0) << run.output;

  const Picture grid = run.Shot("grid.png");
  EXPECT_EQ(ThumbPixel(grid, 0), art::ThumbColour(1, 0));
  // Cell 1 is ev020, unseen: the variation ev011, seen, takes no cell.
  EXPECT_EQ(ThumbPixel(grid, 1), art::kPlaceholder);
  // Cell 2 holds ev030, the third entry but CG number 3. The thumbnail goes by the cell, the seen
  // mark by the CG number.
  EXPECT_EQ(ThumbPixel(grid, 2), art::ThumbColour(1, 2));
  for (int c = 3; c < 12; ++c) EXPECT_EQ(ThumbPixel(grid, c), art::kPlaceholder) << "cell " << c;
  EXPECT_EQ(TabPixel(grid, 0), art::kTabCurrent);
  EXPECT_EQ(TabPixel(grid, 1), art::kTab);
  EXPECT_EQ(TabPixel(grid, 12), art::kTab) << "all thirteen tabs are drawn";
  // An empty string means a match. The golden picture covers the parts of the screen that the
  // single pixels above do not.
  EXPECT_EQ(CompareWithGolden(run.dir + "/grid.png", "extras/gallery-grid.png"), "");

  EXPECT_EQ(ThumbPixel(run.Shot("hover-unseen.png"), 1), art::kPlaceholderLit);
  EXPECT_EQ(ThumbPixel(run.Shot("unseen-clicked.png"), 1), art::kPlaceholderLit)
      << "an unseen entry does not open";
  const Picture cg0 = run.Shot("cg0.png");
  EXPECT_EQ(cg0.At(50, 50), art::CgColour(0));
  EXPECT_EQ(CompareWithGolden(run.dir + "/cg0.png", "extras/gallery-cg.png"), "");
  EXPECT_EQ(run.Shot("cg1.png").At(50, 50), art::CgColour(1)) << "the variation comes next";
  EXPECT_EQ(run.Shot("cg3.png").At(50, 50), art::CgColour(3)) << "the unseen ev020 is passed";
  EXPECT_EQ(run.Shot("cg13.png").At(50, 50), art::CgColour(13));
  EXPECT_EQ(run.Shot("wrapped.png").At(50, 50), art::CgColour(0)) << "after the last, the first";
  EXPECT_EQ(run.Shot("back13.png").At(50, 50), art::CgColour(13)) << "before the first, the last";

  const Picture page2 = run.Shot("page2.png");
  EXPECT_EQ(TabPixel(page2, 1), art::kTabCurrent) << "back on the page of the picture shown";
  EXPECT_EQ(ThumbPixel(page2, 0), art::ThumbColour(2, 0));
  EXPECT_EQ(page2.At(grid::CellRect(1).left + 5, grid::CellRect(1).top + 5), art::kWell)
      << "no entry after the 13th";
  const Picture page1 = run.Shot("page1.png");
  EXPECT_EQ(TabPixel(page1, 0), art::kTabCurrent) << "the wheel wraps over the two pages";
  EXPECT_EQ(ThumbPixel(page1, 0), art::ThumbColour(1, 0));
  EXPECT_EQ(TabPixel(run.Shot("tab-hover.png"), 1), art::kTabLit);
  // A tab past the last page shows an empty page; the page keys wrap over the two that exist.
  const Picture tab5 = run.Shot("tab5.png");
  EXPECT_EQ(TabPixel(tab5, 4), art::kTabCurrent);
  EXPECT_EQ(tab5.At(grid::CellRect(0).left + 5, grid::CellRect(0).top + 5), art::kWell);
  const Picture afterTab5 = run.Shot("after-tab5.png");
  EXPECT_EQ(TabPixel(afterTab5, 1), art::kTabCurrent) << "the sixth page of two is the second";
  EXPECT_NE(run.Shot("title.png").At(50, 50), art::kPage) << "Esc leaves for the title";
}

TEST(Gallery, KeysAloneOpenAPictureAndLeave) {
  ASSERT_FALSE(GalleryGame().empty());
  Script s = ToTitleMenu();
  // The pointer is moved away from the button it clicked to a corner, so the selection below comes
  // from the keys.
  s.After(100, ClickIn(TitleScene::ButtonRect(TitleScene::kGallery))).After(1200, "move 5 5");
  s.After(100, "key RIGHT").After(200, "shot first.png");
  s.After(100, "key RIGHT").After(100, "key RIGHT").After(200, "shot third.png");
  s.After(100, "key RETURN").After(1200, "shot cg3.png");
  // Leaving the picture drops the selection, so the first Up lands on cell 0 like any first key;
  // the second wraps from the top row to cell 8.
  s.After(100, "key ESCAPE").After(1200, "key UP").After(200, "shot up0.png");
  s.After(100, "key UP").After(200, "shot up8.png");
  s.After(100, "key NEXT").After(300, "shot next-page.png");
  // The page key keeps the selection on cell 8; the three steps pass 9 and 10 and stop on 11, in
  // the bottom row, so Down leaves the cells.
  s.After(100, "key RIGHT").After(100, "key RIGHT").After(100, "key RIGHT");
  s.After(100, "key DOWN").After(200, "shot back.png");
  s.After(100, "key RETURN").After(1500, "shot title.png").After(100, "quit");
  ExtrasRun run = RunExtras("gallery-keys", GalleryGame(), SeenSaves("gallery-keys-saves"), s.text);
  ASSERT_EQ(run.code, 0) << run.output;

  auto framed = [](const Picture& p, int c) {
    const RECT r = grid::CellRect(c);
    // One pixel in from the corner lies on the frame's ring, which is four pixels wide.
    return p.At(r.left + 1, r.top + 1) == art::kFrame;
  };
  const Picture first = run.Shot("first.png");
  EXPECT_TRUE(framed(first, 0)) << "a seen thumbnail is framed when selected";
  EXPECT_FALSE(framed(first, 2));
  EXPECT_TRUE(framed(run.Shot("third.png"), 2));
  EXPECT_EQ(run.Shot("cg3.png").At(50, 50), art::CgColour(3));
  EXPECT_TRUE(framed(run.Shot("up0.png"), 0)) << "back on the grid, a key starts at cell 0";
  // Up from the top row goes round to the bottom row.
  EXPECT_EQ(ThumbPixel(run.Shot("up8.png"), 8), art::kPlaceholderLit);
  EXPECT_EQ(TabPixel(run.Shot("next-page.png"), 1), art::kTabCurrent);
  // From cell 8 three steps right reach the last column, and Down from there the back button.
  const Picture back = run.Shot("back.png");
  const RECT b = grid::kBackRect;
  EXPECT_EQ(back.At(b.left + 5, b.top + 5), art::kButtonLit);
  EXPECT_NE(run.Shot("title.png").At(50, 50), art::kPage) << "Enter on back leaves";
}

}  // namespace
}  // namespace kestra::test
