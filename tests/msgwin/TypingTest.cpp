// Typing: one cell per step into the target, the speaker's name with the first character, the
// click-wait and end-of-page marks, and the pace on the headless virtual clock.
#include <algorithm>

#include "MsgWinFixture.h"
#include "platform/headless/HeadlessPlatform.h"
#include "text/MessageWindowTypist.h"

namespace kestra::test {
namespace {

using Typing = MsgWinTest;

// Pixels of the back surface inside the text area that differ from the panel.
int InkedPixels(MessageWindow& w, ScreenOutput& out) {
  BlitSurface* back = out.BackSurface();
  int n = 0;
  for (int y = w.textRect.top; y < w.textRect.bottom; ++y)
    for (int x = w.textRect.left; x < w.textRect.right; ++x) {
      // The back surface is indexed by screen position, but the panel has its own origin at the
      // window's corner. Subtracting windowRect turns a screen pixel into the panel pixel that
      // lies under it.
      const int px = x - w.windowRect.left, py = y - w.windowRect.top;
      // The back surface's depth picks the pixel type for both surfaces, so the count only means
      // something when the panel has the same format.
      if (BytesPerPixel(back->FormatType()) == 4) {
        // Only the low 24 bits hold colour in a 4-byte pixel. The top byte is masked off so that a
        // difference there doesn't count as ink.
        if ((back->Row<std::uint32_t>(y)[x] & 0xFFFFFF) !=
            (w.panel->Row<std::uint32_t>(py)[px] & 0xFFFFFF))
          ++n;
      } else if (back->Row<std::uint16_t>(y)[x] != w.panel->Row<std::uint16_t>(py)[px]) {
        ++n;
      }
    }
  return n;
}

TEST_F(Typing, TheNameIsTypedWithTheFirstCharacter) {
  w->BuildPanel(out->BackSurface());
  ASSERT_EQ(Say("葵", "あいう"), 1);
  w->RestartTyping();
  EXPECT_EQ(InkedPixels(*w, *out), 0) << "restarting draws the bare panel";
  GlyphCell* first = w->FirstCell();
  ASSERT_EQ(w->TypingCursor(), first);
  EXPECT_EQ(w->TypeStep(nullptr, -1, 0), 1);
  // The chain is name, 'あ', 'い', 'う'. One step passed two cells, so the cursor now stands on 'い'.
  EXPECT_EQ(w->TypingCursor(), first->next->next) << "name and 'あ' in one step";
  const int afterFirst = InkedPixels(*w, *out);
  EXPECT_GT(afterFirst, 50);
  EXPECT_EQ(w->TypeStep(nullptr, -1, 0), 1);
  EXPECT_GT(InkedPixels(*w, *out), afterFirst);
  // The step that types the last cell already returns 0, so 0 means nothing is left after this
  // call, not that the call drew nothing.
  EXPECT_EQ(w->TypeStep(nullptr, -1, 0), 0) << "'う' was the last cell";
  EXPECT_EQ(w->TypingCursor(), nullptr);
  // A step past the end must be harmless: the mode list and the marker list below still hold one
  // entry each.
  EXPECT_EQ(w->TypeStep(nullptr, -1, 0), 0);
  ASSERT_EQ(app.game.modes, std::vector<int>{kModeEndOfPage});
  ASSERT_EQ(markers.size(), 1u);
  const GlyphCell& last = *first->next->next->next;
  // The end-of-page mark starts at the right edge of the last glyph and sits 22 pixels above that
  // cell's bottom edge. Cell positions are relative to textRect, hence the added offsets.
  EXPECT_EQ(markers[0].x, w->textRect.left + last.dstX + last.width);
  EXPECT_EQ(markers[0].y, w->textRect.top + last.dstY + last.height - 22);
  // Four calls were made but three delays recorded: the name shares the step of 'あ', and the call
  // after the end adds none.
  EXPECT_EQ(app.game.delays, (std::vector<int>{0, 0, 0}));
}

TEST_F(Typing, AClickWaitMarkHoldsAfterItsCharacter) {
  // The mark belongs to the character that follows it, so the cells are a blank, 'い', 'あ' with the
  // click-wait, and 'う'.
  ASSERT_EQ(Say(nullptr, "い@kwあう"), 1);
  w->RestartTyping();
  EXPECT_EQ(w->TypeStep(nullptr, -1, 0), 1);  // the blank before the line break
  EXPECT_EQ(w->TypeStep(nullptr, -1, 0), 1);  // い
  EXPECT_TRUE(app.game.modes.empty());
  EXPECT_EQ(w->TypeStep(nullptr, -1, 0), 1);  // あ carries the mark
  ASSERT_EQ(app.game.modes, std::vector<int>{kModeClickWait});
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0].kind, kModeClickWait);
  // TypeStep itself doesn't hold at a click-wait. The next call types 'う', which is also the last
  // cell, so the end-of-page mode follows directly.
  EXPECT_EQ(w->TypeStep(nullptr, -1, 0), 0);
  EXPECT_EQ(app.game.modes, (std::vector<int>{kModeClickWait, kModeEndOfPage}));
}

TEST_F(Typing, OlderEntriesAndAHiddenWindowAskNothingOfTheScreen) {
  ASSERT_EQ(Say(nullptr, "@kwあ"), 1);
  w->RestartTyping();
  // Typing runs to the end over a cell with a click-wait mark, yet with 3 and 1 as arguments
  // neither that mark nor the end of the page reaches the mode or marker lists.
  while (w->TypeStep(nullptr, 3, 1)) {
  }
  EXPECT_TRUE(app.game.modes.empty());
  EXPECT_TRUE(markers.empty());
  w->RestartTyping();
  w->ToggleWindow();
  EXPECT_EQ(w->visible, 0);
  // Here 0 comes back although cells remain, so a caller can't take 0 alone as finished. The
  // cursor, still on the first cell, tells the two cases apart.
  EXPECT_EQ(w->TypeStep(nullptr, -1, 0), 0);
  EXPECT_EQ(w->TypingCursor(), w->FirstCell()) << "nothing typed while hidden";
  w->ToggleWindow();
  EXPECT_EQ(w->visible, 1);
}

TEST_F(Typing, ResettingTheTextLeavesNothingToType) {
  // Height, colour, delay, mark and visibility are all moved away from their defaults first, so
  // that the reset has something to restore.
  w->fonts.SetFontHeight(30);
  ASSERT_EQ(Say("葵", "@ccFF0000@ms0050@kwあい"), 1);
  w->RestartTyping();
  w->ToggleWindow();
  w->ResetText();
  EXPECT_EQ(w->visible, 1);
  EXPECT_EQ(w->TypingCursor(), nullptr);
  EXPECT_EQ(w->TypeStep(nullptr, -1, 0), 0);
  // The first cell still exists after a reset and is only flagged invalid, so code walking the
  // chain has to test valid as well as null.
  EXPECT_EQ(w->FirstCell()->valid, 0);
  EXPECT_EQ(w->fonts.fontHeight, 20);
  EXPECT_EQ(w->fonts.baseFont.lfHeight, 20);
  EXPECT_EQ(w->textColour, kDefaultTextColour);
  EXPECT_NE(w->Text(0), nullptr) << "the log is kept";
  // A message without codes shows that nothing leaks from the earlier one. Cell 0 is the blank, so
  // 'う' is cell 1.
  ASSERT_EQ(Say(nullptr, "う"), 1);
  std::vector<GlyphCell> c = Cells();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[1].mark, kMarkNormal);
  EXPECT_EQ(c[1].delay, 0);
  EXPECT_EQ(c[1].textColour, kDefaultTextColour);
}

// Makes a headless platform the active one for the length of a test. The destructor body runs
// before the member is destroyed, so the active pointer is cleared while the platform still
// exists.
struct PaceScope {
  HeadlessPlatform platform;
  PaceScope() { SetActivePlatform(&platform); }
  ~PaceScope() { SetActivePlatform(nullptr); }
};

int TypedCells(MessageWindow& w) {
  int n = 0;
  // Counts the valid cells before the cursor. With a null cursor the walk ends at the first
  // invalid cell or the end of the chain, so a finished message counts in full.
  for (GlyphCell* c = w.FirstCell(); c && c->valid && c != w.TypingCursor(); c = c->next) ++n;
  return n;
}

TEST_F(Typing, OneCharacterPerTextSpeedDelayOnTheVirtualClock) {
  PaceScope scope;
  ASSERT_EQ(Say(nullptr, "あいうえおかきくけこ"), 1);  // a blank and ten characters
  w->RestartTyping();
  MessageTypist typist(*w);
  typist.Begin(TimeGetTime());
  const int speed = 40;
  EXPECT_EQ(typist.Advance(nullptr, TimeGetTime(), speed), 1);
  EXPECT_EQ(TypedCells(*w), 1) << "the first cell appears at once";
  // 39 ms is one short of the 40 ms delay, and the further 1 ms below reaches it exactly, so a
  // cell falls due at the delay itself and not after it.
  ActivePlatform()->Sleep(39);
  typist.Advance(nullptr, TimeGetTime(), speed);
  EXPECT_EQ(TypedCells(*w), 1);
  ActivePlatform()->Sleep(1);
  typist.Advance(nullptr, TimeGetTime(), speed);
  EXPECT_EQ(TypedCells(*w), 2);
  // 125 ms hold three whole delays of 40 ms, which takes the count from 2 to 5. The spare 5 ms
  // aren't enough for another cell.
  ActivePlatform()->Sleep(3 * speed + 5);
  typist.Advance(nullptr, TimeGetTime(), speed);
  EXPECT_EQ(TypedCells(*w), 5) << "a late frame catches up, one cell per elapsed delay";
  // A click finishes the message at once.
  EXPECT_EQ(typist.Click(nullptr, TimeGetTime()), 0);
  EXPECT_EQ(w->TypingCursor(), nullptr);
  EXPECT_FALSE(typist.Typing());
  EXPECT_EQ(app.game.modes.back(), kModeEndOfPage);
}

TEST_F(Typing, CellDelaysWholeMessagesAndFramePace) {
  PaceScope scope;
  Platform& p = *ActivePlatform();
  MessageTypist typist(*w);
  // With this style the messages below have no leading blank, so 'あ' is the first cell and the
  // counts start from it.
  w->SetStyle(4);
  // "@ms" overrides the configured speed from its cell on.
  ASSERT_EQ(Say(nullptr, "あ@ms0100いうえ"), 1);
  w->RestartTyping();
  typist.Begin(TimeGetTime());
  typist.Advance(nullptr, TimeGetTime(), 10);
  p.Sleep(10);
  typist.Advance(nullptr, TimeGetTime(), 10);
  EXPECT_EQ(TypedCells(*w), 2) << "'あ' waits the text speed";
  p.Sleep(99);
  typist.Advance(nullptr, TimeGetTime(), 10);
  EXPECT_EQ(TypedCells(*w), 2) << "'い' has a delay of 100";
  p.Sleep(1);
  typist.Advance(nullptr, TimeGetTime(), 10);
  EXPECT_EQ(TypedCells(*w), 3);

  // Speed 1 shows the whole message at once; "@ms0001" does the same for the rest.
  ASSERT_EQ(Say(nullptr, "あいうえ"), 1);
  w->RestartTyping();
  typist.Begin(TimeGetTime());
  EXPECT_EQ(typist.Advance(nullptr, TimeGetTime(), 1), 0);
  EXPECT_EQ(w->TypingCursor(), nullptr);
  ASSERT_EQ(Say(nullptr, "あ@ms0001いうえ"), 1);
  w->RestartTyping();
  typist.Begin(TimeGetTime());
  typist.Advance(nullptr, TimeGetTime(), 200);
  p.Sleep(200);
  // 'い' falls due after the 200 ms of 'あ'. Its own delay of 1 then lets the rest through in the
  // same call, hence 0.
  EXPECT_EQ(typist.Advance(nullptr, TimeGetTime(), 200), 0);

  // Speed 0: one cell per frame, however long the frame.
  ASSERT_EQ(Say(nullptr, "あいうえ"), 1);
  w->RestartTyping();
  typist.Begin(TimeGetTime());
  typist.Advance(nullptr, TimeGetTime(), 0);
  for (int frame = 0; frame < 2; ++frame) {
    p.Sleep(500);
    typist.Advance(nullptr, TimeGetTime(), 0);
  }
  // One cell from the first call and one from each of the two frames make 3. The 500 ms per frame
  // buy no extra cells.
  EXPECT_EQ(TypedCells(*w), 3);
}

TEST_F(Typing, AClickWaitHoldsTheTypistUntilTheNextClick) {
  PaceScope scope;
  Platform& p = *ActivePlatform();
  w->SetStyle(4);
  ASSERT_EQ(Say(nullptr, "あ@kwいうえ"), 1);
  w->RestartTyping();
  MessageTypist typist(*w);
  typist.Begin(TimeGetTime());
  typist.Advance(nullptr, TimeGetTime(), 10);
  // 1000 ms at speed 10 would be ample for all four cells, so stopping at two can only come from
  // the mark on 'い'.
  p.Sleep(1000);
  typist.Advance(nullptr, TimeGetTime(), 10);
  EXPECT_EQ(TypedCells(*w), 2);
  EXPECT_TRUE(typist.WaitingForClick());
  EXPECT_EQ(typist.Click(nullptr, TimeGetTime()), 1) << "the click only releases the wait";
  EXPECT_EQ(TypedCells(*w), 2);
  EXPECT_EQ(typist.Click(nullptr, TimeGetTime()), 0) << "the next finishes the message";
  EXPECT_EQ(w->TypingCursor(), nullptr);
}

}  // namespace
}  // namespace kestra::test
