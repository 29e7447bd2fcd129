// The backlog view: counting entries, paging and the scrollbar, the voice icons and replaying a
// line's voice through the voice channel.
#include <string>

#include "MsgWinFixture.h"
#include "text/TextTestUtil.h"

namespace kestra::test {
namespace {

using Backlog = MsgWinTest;

// Pushes `count` entries with numbered texts and, if `voiced`, numbered voices. The backlog counts
// from the newest entry, so the last one pushed becomes index 0.
void Fill(MessageWindow& w, int count, bool voiced) {
  for (int i = 0; i < count; ++i) {
    ByteString text = Sjis(("行" + std::to_string(i)).c_str());
    ByteString voice(("v" + std::to_string(i)).c_str());
    w.PushEntry(voiced ? &voice : nullptr, nullptr, &text, nullptr);
  }
}

// Compares two 32-bit surfaces inside a rectangle whose right and bottom edges are exclusive. The
// top byte is masked off because it carries no colour. There is no bounds check, so `r` must lie
// within both surfaces.
bool SameRect(BlitSurface& a, BlitSurface& b, const RECT& r) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if ((a.Row<std::uint32_t>(y)[x] & 0xFFFFFF) != (b.Row<std::uint32_t>(y)[x] & 0xFFFFFF))
        return false;
  return true;
}

TEST_F(Backlog, OpeningCountsEntriesAndLaysOutTheHitAreas) {
  Fill(*w, 5, true);
  // Sets up an area that does not belong to the backlog, so that the check below can see it being
  // disabled.
  input.SetArea(200, 0, 0, 10, 10);
  w->OpenBacklog();
  EXPECT_EQ(w->entryCount, 5);
  EXPECT_EQ(w->scroll, 0);
  EXPECT_EQ(input.Area(200).enabled, 0) << "every other area is disabled";
  // Area 0 is the scrollbar's track. Areas 61 to 63 are the voice icons from the bottom row
  // upwards, 150 pixels apart, so 61 belongs to the newest visible entry.
  struct Want {
    int index, x, y, width, height;
  } areas[] = {{0, 757, 50, 30, 451},
               {61, 120, 360, 22, 22},
               {62, 120, 210, 22, 22},
               {63, 120, 60, 22, 22},
               {64, 590, 512, 182, 34}};
  for (const Want& a : areas) {
    const HitArea& h = input.Area(a.index);
    EXPECT_EQ(h.enabled, 1) << a.index;
    EXPECT_EQ(h.x, a.x) << a.index;
    EXPECT_EQ(h.y, a.y) << a.index;
    EXPECT_EQ(h.width, a.width) << a.index;
    EXPECT_EQ(h.height, a.height) << a.index;
  }
  // A full log counts 61.
  Fill(*w, 61, false);
  // With the five entries from before, 66 have been pushed, so a count of 61 shows that the log is
  // capped.
  w->OpenBacklog();
  EXPECT_EQ(w->entryCount, 61);
}

TEST_F(Backlog, SixtyOneEntriesScrollToTheOldestPage) {
  Fill(*w, 61, false);
  w->OpenBacklog();
  // A hundred steps are more than the 58 possible, so this also tests that scrolling stops at the
  // end: 61 entries less the 3 visible rows.
  for (int i = 0; i < 100; ++i) w->ScrollOlder();
  EXPECT_EQ(w->scroll, 58) << "entries 58, 59 and 60 visible";
  w->ScrollNewer();
  EXPECT_EQ(w->scroll, 57);
  for (int i = 0; i < 100; ++i) w->ScrollNewer();
  EXPECT_EQ(w->scroll, 0);
}

TEST_F(Backlog, DraggingTheScrollbar) {
  Fill(*w, 20, false);
  w->OpenBacklog();
  cursor = POINT{760, 10};  // above the track: the oldest page
  w->DragScrollbar();
  EXPECT_EQ(w->scroll, 17);
  cursor = POINT{760, 590};  // below it: the newest
  w->DragScrollbar();
  EXPECT_EQ(w->scroll, 0);
  // The track starts at y 50 and is 451 high. Twenty entries in 3 rows allow 18 positions of about
  // 25 px. The cursor is 225 px down, which rounds down to 8 steps from the oldest page at 17,
  // giving 9.
  cursor = POINT{760, 50 + 451 / 2};
  w->DragScrollbar();
  EXPECT_EQ(w->scroll, 20 - 8 - 3) << "451/18 per entry: 225 px is 8.98 entries";
}

TEST_F(Backlog, TwoEntriesHaveNoScrollbar) {
  Fill(*w, 2, false);
  w->OpenBacklog();
  BlitSurface* back = out->BackSurface();
  w->DrawBacklog(0);
  EXPECT_FALSE(SameRect(*back, *w->backlogWork, RECT{757, 60, 787, 490}))
      << "the track from opening stays";
  // A copy of the drawn screen is kept, so the drag below can be shown to change no pixel.
  BlitSurface* before = out->CreateBlitSurface(0);
  ASSERT_EQ(before->Create(800, 600), 0);
  before->Blt(0, 0, back, nullptr);
  cursor = POINT{760, 60};
  w->DragScrollbar();
  EXPECT_EQ(w->scroll, 0);
  EXPECT_TRUE(SameRect(*back, *before, RECT{0, 0, 800, 600})) << "dragging draws nothing";
  EXPECT_TRUE(SameRect(*back, *w->backlogWork, RECT{20, 60, 755, 200}))
      << "the top row stays empty";
  // Without a speaker the text begins below the row's first line.
  EXPECT_FALSE(SameRect(*back, *w->backlogWork, RECT{20, 360, 755, 440}));
  EXPECT_FALSE(SameRect(*back, *w->backlogWork, RECT{20, 210, 755, 290}));
}

TEST_F(Backlog, RowsShowTheirEntriesAndTheirVoiceIcons) {
  ByteString name = Sjis("葵"), text = Sjis("声のある行"), voice("aoi_001");
  // Pushed first, so this is the oldest entry and lands in the top row; the last one pushed takes
  // the bottom row.
  w->PushEntry(&voice, &name, nullptr, nullptr);  // a speaker without text, with a voice
  w->PushEntry(nullptr, nullptr, &text, nullptr);
  w->PushEntry(&voice, &name, &text, nullptr);
  w->OpenBacklog();
  ASSERT_EQ(w->entryCount, 3);
  w->DrawBacklog(0);
  EXPECT_TRUE(app.game.modes.empty()) << "reading back the newest line changes no game mode";
  EXPECT_TRUE(markers.empty());
  BlitSurface* back = out->BackSurface();
  BlitSurface& work = *w->backlogWork;
  // The icons are drawn one pixel lower than their hit areas, which start at y 360, 210 and 60.
  const RECT icon0{120, 361, 142, 383}, icon1{120, 211, 142, 233}, icon2{120, 61, 142, 83};
  EXPECT_FALSE(SameRect(*back, work, icon0));
  EXPECT_TRUE(SameRect(*back, work, icon1)) << "no voice, no icon";
  EXPECT_FALSE(SameRect(*back, work, icon2)) << "no text, still an icon";
  EXPECT_FALSE(SameRect(*back, work, RECT{20, 390, 755, 440})) << "the newest row has text";
  EXPECT_FALSE(SameRect(*back, work, RECT{20, 360, 110, 390})) << "and its speaker";
  EXPECT_TRUE(SameRect(*back, work, RECT{20, 60, 110, 140})) << "the speaker without text";
  EXPECT_TRUE(SameRect(*back, work, RECT{150, 60, 755, 140}));

  // Voices are replayed through the channel; an empty one plays nothing.
  w->ReplayRowVoice(61);
  // Area 62 is the row without a voice and 64 is no row at all, so of these four calls only 61 and
  // 63 play something.
  w->ReplayRowVoice(62);
  w->ReplayRowVoice(63);
  w->ReplayRowVoice(64);
  EXPECT_EQ(voicesPlayed, (std::vector<std::string>{"aoi_001", "aoi_001"}));
  // This call takes an entry index, not an area number. Entry 0 plays, entry 1 has no voice, and
  // 61 and -1 lie outside the log, so the total rises from two to three.
  w->ReplayVoice(0);
  w->ReplayVoice(1);
  w->ReplayVoice(61);
  w->ReplayVoice(-1);
  EXPECT_EQ(voicesPlayed.size(), 3u);
  // A voice that is present but empty is a different case from a null one, and must play nothing
  // either.
  ByteString none("");
  w->PushEntry(&none, nullptr, &text, nullptr);
  w->ReplayVoice(0);
  EXPECT_EQ(voicesPlayed.size(), 3u);
}

TEST_F(Backlog, HoverHighlightsOneThing) {
  Fill(*w, 6, true);
  w->OpenBacklog();
  w->DrawBacklog(0);
  BlitSurface* back = out->BackSurface();
  BlitSurface* normal = out->CreateBlitSurface(0);
  ASSERT_EQ(normal->Create(800, 600), 0);
  // The picture without any highlight is kept as the reference for each hover state below.
  normal->Blt(0, 0, back, nullptr);
  w->DrawBacklogHover(back, 62);
  const RECT icon1{120, 211, 142, 233};
  EXPECT_FALSE(SameRect(*back, *normal, icon1));
  EXPECT_TRUE(SameRect(*back, *normal, RECT{120, 361, 142, 383}));
  EXPECT_TRUE(SameRect(*back, *normal, RECT{590, 511, 772, 545}));
  // Moving from one area to another must also undo the earlier highlight, and -1 must leave none
  // at all.
  w->DrawBacklogHover(back, 64);
  EXPECT_TRUE(SameRect(*back, *normal, icon1));
  EXPECT_FALSE(SameRect(*back, *normal, RECT{590, 511, 772, 545}));
  w->DrawBacklogHover(back, -1);
  EXPECT_TRUE(SameRect(*back, *normal, RECT{0, 0, 800, 600}));
  w->CloseBacklog();
  EXPECT_EQ(w->textRect.left, 20);
  EXPECT_EQ(w->textRect.top, 455);
}

}  // namespace
}  // namespace kestra::test

namespace kestra::test {
namespace {

// A reviewed picture of the backlog: the darkened stage, the bands, the oldest-but-one page with
// a speaker line, a voiced line and a marked-up line, the thumb and the voice icons.
TEST_F(Backlog, ReviewedPicture) {
  BlitSurface* back = out->BackSurface();
  for (int y = 0; y < 600; ++y) {
    const RECT row{0, y, 800, y + 1};
    // The colour changes down the screen, so a band at the wrong height shows up in the
    // comparison. Red runs from 40 to 159 and blue from 180 down to 31, both within a byte.
    back->FillRect(RGB(40 + y / 5, 110, 180 - y / 4), &row);
  }
  w->BuildPanel(back);
  ByteString name = Sjis("楓"), voice("kaede_01");
  for (int i = 0; i < 6; ++i) {
    ByteString text = Sjis(
        ("「" + std::to_string(i + 1) + "行目の台詞、@cc80C0FF色つき@ccFFFFFFの言葉」").c_str());
    // Odd entries have a voice, and those not divisible by 3 have a speaker. After one step
    // towards older entries, entries 4, 3 and 2 are visible from the bottom up: 4 and 2 with a
    // speaker but no voice, 3 with a voice but no speaker.
    w->PushEntry(i % 2 ? &voice : nullptr, i % 3 ? &name : nullptr, &text, nullptr);
  }
  w->OpenBacklog();
  w->ScrollOlder();
  w->DrawBacklog(0);
  // Area 62 is the middle row, the one visible entry with a voice, so its icon is highlighted.
  w->DrawBacklogHover(back, 62);
  EXPECT_TRUE(MatchesGolden(*back, "msgwin/backlog_xrgb32.png"));
}

}  // namespace
}  // namespace kestra::test
