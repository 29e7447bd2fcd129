// The extras' rules that need no window: gallery entries and paging, the keyboard walks of the
// three screens, caption line breaking, and what the interpreter refuses during a replay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/WinTypes.h"
#include "screens/GallerySceneCatalogue.h"
#include "screens/GallerySceneGrid.h"
#include "screens/MusicRoomScene.h"
#include "screens/ReplaySceneCaption.h"
#include "vm/VmHarness.h"

namespace kestra::test {
namespace {

GalleryCatalogue Catalogue(const std::vector<std::string>& names, const std::string& seen) {
  std::vector<ByteString> n;
  std::vector<bool> s;
  for (std::size_t i = 0; i < names.size(); ++i) {
    n.emplace_back(names[i]);
    s.push_back(i < seen.size() && seen[i] == '1');
  }
  return GalleryCatalogue(std::move(n), std::move(s));
}

TEST(GalleryCatalogue, EntriesAreTheNamesEndingInZeroAndPagesCountEveryName) {
  std::vector<std::string> names;
  for (int i = 1; i <= 24; ++i) names.push_back("ev" + std::to_string(i) + "0");
  const GalleryCatalogue all = Catalogue(names, "");
  EXPECT_EQ(all.PageCount(), 3);
  for (int c = 0; c < 12; ++c) {
    EXPECT_EQ(all.EntryAt(0, c), c);
    EXPECT_EQ(all.EntryAt(1, c), 12 + c);
    EXPECT_EQ(all.EntryAt(2, c), -1) << "the third page is empty";
  }

  // Variations take no cell but count toward the pages: 13 names, 11 entries, 2 pages.
  const GalleryCatalogue mixed = Catalogue(
      {"a10", "a11", "a12", "b20", "c30", "d40", "e50", "f60", "g70", "h80", "i90", "j100", "k110"},
      "");
  EXPECT_EQ(mixed.EntryCount(), 11);
  EXPECT_EQ(mixed.PageCount(), 2);
  EXPECT_EQ(mixed.EntryAt(0, 1), 3) << "the cell after a10 is b20, not its variations";
  EXPECT_EQ(mixed.EntryAt(0, 11), -1);
  EXPECT_EQ(mixed.PageOf(2), 0) << "a variation belongs to the page of its entry";
  EXPECT_FALSE(GalleryCatalogue::IsEntryName(ByteString("")));
  EXPECT_FALSE(GalleryCatalogue::IsEntryName(ByteString("ev01")));
}

TEST(GalleryCatalogue, PagingVisitsTheSeenPicturesInListOrderAndWraps) {
  const std::vector<std::string> names = {"a0", "a1", "a2", "b0", "c0", "c1"};
  struct Case {
    const char* seen;
    int from;
    int next;
    int previous;
  };
  const Case cases[] = {
      {"111111", 0, 1, 5},  // a seen variation follows its entry
      {"100101", 0, 3, 5},  // unseen ones are passed over
      {"100101", 5, 0, 3},  // forward from the last seen goes round to the first
      {"100101", 3, 5, 0},
      {"100000", 0, 0, 0},  // the only one seen pages onto itself
      {"000000", 0, -1, -1},
      {"010001", 1, 5, 5},  // a variation seen without its entry is still paged to
  };
  for (const Case& c : cases) {
    const GalleryCatalogue cat = Catalogue(names, c.seen);
    EXPECT_EQ(cat.NextSeen(c.from), c.next) << c.seen << " from " << c.from;
    EXPECT_EQ(cat.PreviousSeen(c.from), c.previous) << c.seen << " from " << c.from;
  }
  // A picture without a name cannot be shown, whatever its mark says.
  const GalleryCatalogue gap = Catalogue({"a0", "", "b0"}, "111");
  EXPECT_FALSE(gap.Seen(1));
  EXPECT_EQ(gap.NextSeen(0), 2);
}

TEST(ExtrasKeyboard, ArrowsWalkTheGalleryAndReplayPagesThroughTheBackButton) {
  constexpr int kBack = 25;
  struct Case {
    int from;
    int key;
    int cells;
    int to;
  };
  const Case cases[] = {
      {-1, VK_DOWN, 12, 0},        {-1, VK_LEFT, 8, 0},      {0, VK_LEFT, 12, 3},
      {3, VK_RIGHT, 12, 0},        {5, VK_UP, 12, 1},        {1, VK_UP, 12, 9},
      {9, VK_DOWN, 12, 1},         {11, VK_DOWN, 12, kBack}, {3, VK_UP, 12, kBack},
      {kBack, VK_UP, 12, 11},      {kBack, VK_UP, 8, 7},     {kBack, VK_DOWN, 12, 3},
      {kBack, VK_LEFT, 12, kBack}, {7, VK_DOWN, 8, kBack},   {14, VK_RIGHT, 12, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(grid::MoveOnPage(c.from, c.key, c.cells, kBack), c.to)
        << "from " << c.from << " key " << c.key << " on " << c.cells;
  }
}

// Every track can be read and clicked: three columns of 8, 8 and 4 on the rows the room has
// always had, the first where it always was, all inside the 800x600 screen, none overlapping
// another or a button.
TEST(MusicRoomLayout, EveryTrackAreaLiesOnTheScreenInThreeColumns) {
  using M = MusicRoomScene;
  std::vector<RECT> areas;
  for (int i = 0; i < M::kTracks; ++i) {
    const RECT r = M::TrackRect(i);
    SCOPED_TRACE("track " + std::to_string(i));
    EXPECT_EQ(r.right - r.left, M::kLabelWidth);
    EXPECT_EQ(r.bottom - r.top, M::kLabelHeight);
    EXPECT_EQ(r.top, 63 + 53 * (i % 8));
    EXPECT_EQ(r.left, M::TrackRect(i / 8 * 8).left) << "a column is straight";
    EXPECT_GE(r.left, 0);
    EXPECT_LE(r.right, 800);
    EXPECT_LE(r.bottom, M::kStopRect.top);
    if (i >= 8) {
      EXPECT_GT(r.left, M::TrackRect(i - 8).right) << "right of the column before";
    }
    areas.push_back(r);
  }
  EXPECT_EQ(M::TrackRect(0).left, 36);
  // Wide enough for a number and a title.
  EXPECT_GE(M::kLabelWidth, 200);
  areas.push_back(M::kStopRect);
  areas.push_back(M::kBackRect);
  for (std::size_t a = 0; a < areas.size(); ++a) {
    for (std::size_t b = a + 1; b < areas.size(); ++b) {
      const RECT &p = areas[a], &q = areas[b];
      const bool overlap =
          p.left < q.right && q.left < p.right && p.top < q.bottom && q.top < p.bottom;
      EXPECT_FALSE(overlap) << "areas " << a << " and " << b;
    }
  }
}

TEST(ExtrasKeyboard, ArrowsWalkTheMusicRoomColumnsAndButtons) {
  using M = MusicRoomScene;
  struct Case {
    int from;
    int key;
    int to;
  };
  const Case cases[] = {
      {-1, VK_RIGHT, 0},
      {0, VK_DOWN, 1},
      {7, VK_DOWN, M::kStop},
      {0, VK_UP, M::kStop},
      {15, VK_DOWN, M::kBack},
      {19, VK_DOWN, M::kBack},
      {16, VK_UP, M::kBack},
      {0, VK_RIGHT, 8},
      {8, VK_RIGHT, 16},
      {16, VK_RIGHT, 0},
      {0, VK_LEFT, 16},
      {14, VK_RIGHT, 19},
      {M::kStop, VK_RIGHT, M::kBack},
      {M::kBack, VK_LEFT, M::kStop},
      {M::kStop, VK_UP, 7},
      {M::kBack, VK_UP, 19},
      {M::kBack, VK_DOWN, 16},
      {M::kStop, VK_DOWN, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(M::Move(c.from, c.key), c.to) << "from " << c.from << " key " << c.key;
  }
}

std::vector<std::string> Lines(const std::string& text, int width, int maxBytes) {
  // Single bytes are 10 wide, double-byte characters 20.
  std::vector<std::string> out;
  for (const ByteString& l : ReplayCaption::BreakLines(
           ByteString(text), width, maxBytes, [](int, bool single) { return single ? 10 : 20; }))
    out.emplace_back(l.View());
  return out;
}

TEST(ReplayCaption, LinesBreakAtEachMarkAndBeforeTheWidthOrTheRunSize) {
  struct Case {
    std::string text;
    int width;
    int maxBytes;
    std::vector<std::string> lines;
  };
  const std::string ka = "\x82\xa9";  // a double-byte character
  const Case cases[] = {
      {"title@ndescription", 688, 119, {"title", "description"}},
      {"a@n@nb", 688, 119, {"a", "", "b"}},
      {"abcdef", 30, 119, {"abc", "def"}},
      {"abcdef", 688, 4, {"abcd", "ef"}},
      {ka + ka + ka, 50, 119, {ka + ka, ka}},  // never split inside a character
      {"a" + ka, 688, 2, {"a", ka}},
      // "@" as the second byte of a character is not a line mark.
      {std::string("\x81@n"), 688, 119, {std::string("\x81@n")}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.text, c.width, c.maxBytes), c.lines) << c.text;
}

TEST(ReplayMode, TheStorySavesNoGameDuringAReplayAndStartsOnlyInsideItsCommands) {
  VmRig r;
  r.Load("AutoSave 3\r\nKeyWait\r\nAutoSave 4\r\nKeyWait\r\n");
  r.vm->SetReplayMode(1);
  r.Step();
  EXPECT_FALSE(r.store->Slot(3)->Used());
  EXPECT_TRUE(ReadFileBytes(r.dir + "/v2_save.sav").empty()) << "nothing was written";
  r.vm->SetReplayMode(0);
  r.Step();
  EXPECT_TRUE(r.store->Slot(4)->Used());

  EXPECT_TRUE(r.vm->InCommandStream(ScriptVM::kFirstCommand));
  EXPECT_FALSE(r.vm->InCommandStream(ScriptVM::kFirstCommand - 1));
  EXPECT_FALSE(r.vm->InCommandStream(0));
  EXPECT_FALSE(r.vm->InCommandStream(r.scenario.tables.labelTable));
  EXPECT_FALSE(r.vm->InCommandStream(0xFFFFFFFFu));
}

}  // namespace
}  // namespace kestra::test
