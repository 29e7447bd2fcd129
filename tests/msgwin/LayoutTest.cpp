// Message layout with the installed IPA gothic: speaker lines, markup codes, Japanese line-start
// rules and width breaks.
#include <cstring>
#include <string>

#include "MsgWinFixture.h"

namespace kestra::test {
namespace {

std::string Repeat(const char* utf8, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += utf8;
  return s;
}

using Layout = MsgWinTest;

// Without a speaker, style 0 lays out " @n@p@p@wh22" before the text: one blank cell, a line
// break of h + 1 and two thirds of a line, then 22-pixel text.
constexpr int kFirstTextLine = 4 + 21 + 6 + 6;

TEST_F(Layout, ThirtyOneFullWidthCharactersFillALineAndAFullStopHangs) {
  ASSERT_EQ(Say(nullptr, (Repeat("あ", 31) + "。" + "い").c_str()), 1);
  std::vector<GlyphCell> c = Cells();
  ASSERT_EQ(c.size(), 1u + 31 + 1 + 1);
  EXPECT_EQ(c[0].dstY, 4) << "the blank before the line break";
  for (int i = 1; i <= 31; ++i) {
    EXPECT_EQ(c[i].width, 22);
    EXPECT_EQ(c[i].dstY, kFirstTextLine);
    EXPECT_EQ(c[i].dstX, 22 * (i - 1));
  }
  EXPECT_EQ(c[31].dstX + c[31].width, 682);
  EXPECT_EQ(c[32].dstY, kFirstTextLine) << "the full stop hangs on the full line";
  EXPECT_EQ(c[32].dstX, 682);
  EXPECT_EQ(c[33].dstY, kFirstTextLine + 22 + 2) << "a width break adds h + 2";
  EXPECT_EQ(c[33].dstX, 0) << "no speaker: no indent";
}

TEST_F(Layout, AtMostTwoClosingBracketsHang) {
  ASSERT_EQ(Say(nullptr, (Repeat("あ", 31) + "」」」").c_str()), 1);
  std::vector<GlyphCell> c = Cells();
  ASSERT_EQ(c.size(), 1u + 31 + 3);
  EXPECT_EQ(c[32].dstY, kFirstTextLine);
  EXPECT_EQ(c[33].dstY, kFirstTextLine);
  EXPECT_EQ(c[34].dstY, kFirstTextLine + 24) << "the third begins the next line";
  EXPECT_EQ(c[34].dstX, 0);
}

TEST_F(Layout, AnAsciiWordPastTheLineEndMovesWhole) {
  ASSERT_EQ(Say(nullptr, (Repeat("あ", 30) + "Kestra").c_str()), 1);
  std::vector<GlyphCell> c = Cells();
  ASSERT_EQ(c.size(), 1u + 30 + 6);
  EXPECT_EQ(c[30].dstX + c[30].width, 660);
  for (int i = 31; i < 37; ++i) EXPECT_EQ(c[i].dstY, kFirstTextLine + 22) << "a word break adds h";
  EXPECT_EQ(c[31].dstX, 0);
  // Short words still fit: a space ends a word and the next one is measured on its own.
  ASSERT_EQ(Say(nullptr, "ab cd"), 1);
  c = Cells();
  ASSERT_EQ(c.size(), 6u);
  for (size_t i = 1; i < c.size(); ++i) EXPECT_EQ(c[i].dstY, kFirstTextLine);
}

TEST_F(Layout, AWordWiderThanALineStillStartsOne) {
  ASSERT_EQ(Say(nullptr, Repeat("W", 80).c_str()), 1);
  std::vector<GlyphCell> c = Cells();
  ASSERT_EQ(c.size(), 81u) << "every character is laid out";
  EXPECT_EQ(c[1].dstY, kFirstTextLine);
  EXPECT_EQ(c[1].dstX, 0);
  // It is cut where the line is full and goes on at the left of the next line.
  size_t firstLine = 0;
  for (size_t i = 1; i < c.size(); ++i) {
    EXPECT_LE(c[i].dstX + c[i].width, kLineWidth + c[i].width);
    if (c[i].dstY == kFirstTextLine) ++firstLine;
  }
  ASSERT_GT(firstLine, 50u);
  ASSERT_LT(firstLine, 80u);
  EXPECT_EQ(c[firstLine + 1].dstX, 0);
  EXPECT_EQ(c[firstLine + 1].dstY, kFirstTextLine + 24);
}

TEST_F(Layout, SpeakerContinuationLinesAreIndentedByTheOpeningBracket) {
  ASSERT_EQ(Say("葵", ("「" + Repeat("あ", 40) + "」").c_str()), 1);
  std::vector<GlyphCell> c = Cells();
  // The name at 20 pixels on line one, "@m" adds h (20), "@p@p" two sixes.
  ASSERT_GE(c.size(), 43u);
  EXPECT_EQ(c[0].dstY, 4);
  EXPECT_EQ(c[0].group, 1);
  EXPECT_EQ(c[1].group, 0);
  EXPECT_EQ(c[1].dstY, 4 + 20 + 6 + 6);
  EXPECT_EQ(c[1].dstX, 0);
  // "「" and 30 more fill the first line; the next line starts at the bracket's width.
  EXPECT_EQ(c[32].dstY, 36 + 24);
  EXPECT_EQ(c[32].dstX, 22);
  // The same text without a speaker goes back to the left edge.
  ASSERT_EQ(Say(nullptr, ("「" + Repeat("あ", 40) + "」").c_str()), 1);
  c = Cells();
  EXPECT_EQ(c[32].dstX, 0);
  EXPECT_EQ(c[32].dstY, kFirstTextLine + 24);
}

TEST_F(Layout, SizeOverridesShareTheBaseline) {
  w->SetStyle(4);  // nothing is put before the text
  ASSERT_EQ(Say(nullptr, "あ@wh30い@wh16う"), 1);
  std::vector<GlyphCell> c = Cells();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].dstY, 4);
  EXPECT_EQ(c[0].height, 20);
  EXPECT_EQ(c[1].dstY, 4 - 7) << "30/10 - 30 + 20";
  EXPECT_EQ(c[1].height, 30);
  EXPECT_EQ(c[2].dstY, 4 + 4) << "-16 + 20";
  EXPECT_EQ(c[1].srcY, 30) << "the glyph rows move down by the new size";
  EXPECT_EQ(c[2].srcY, 46);
  // The next message starts at the base size again.
  ASSERT_EQ(Say(nullptr, "え"), 1);
  EXPECT_EQ(Cells()[0].height, 20);
}

TEST_F(Layout, LineBreakCodesMoveTheLine) {
  w->SetStyle(4);
  struct Case {
    const char* code;
    int lineGrowth;
  } cases[] = {{"@n", 21}, {"@m", 20}, {"@h", 10}, {"@p", 6}};
  for (const Case& k : cases) {
    ASSERT_EQ(Say(nullptr, (std::string("あ") + k.code + "い").c_str()), 1);
    std::vector<GlyphCell> c = Cells();
    ASSERT_EQ(c.size(), 2u) << k.code;
    EXPECT_EQ(c[1].dstY - c[0].dstY, k.lineGrowth) << k.code;
    EXPECT_EQ(c[1].srcY - c[0].srcY, 20) << k.code;
    EXPECT_EQ(c[1].dstX, 0) << k.code;
  }
}

TEST_F(Layout, ColourCodes) {
  w->SetStyle(4);
  struct Case {
    const char* text;
    COLORREF text0, shadow0;
  } cases[] = {
      {"@ccFF0000あ", 0x000000FF, kDefaultShadowColour},
      {"@ccff0000あ", 0x000000FF, kDefaultShadowColour},
      {"@cc00A0ffあ", 0x00FFA000, kDefaultShadowColour},
      {"@cs102030あ", kDefaultTextColour, 0x00302010},
      {"@ccFFxx00あ", 0x000000FF, kDefaultShadowColour},  // non-hex digits count 0
      {"@ccFF0000@rあ", kDefaultTextColour, kDefaultShadowColour},
  };
  for (const Case& k : cases) {
    ASSERT_EQ(Say(nullptr, k.text), 1) << k.text;
    std::vector<GlyphCell> c = Cells();
    ASSERT_EQ(c.size(), 1u) << k.text;
    EXPECT_EQ(c[0].textColour, k.text0) << k.text;
    EXPECT_EQ(c[0].shadowColour, k.shadow0) << k.text;
    bool blockFound = false;
    for (const TextBlock& b : Blocks())
      if (b.text[0]) {
        blockFound = true;
        EXPECT_EQ(b.textColour, k.text0) << k.text;
      }
    EXPECT_TRUE(blockFound) << k.text;
  }
  // The next message starts in the default colours.
  ASSERT_EQ(Say(nullptr, "あ"), 1);
  EXPECT_EQ(Cells()[0].textColour, kDefaultTextColour);
}

TEST_F(Layout, TextCodes) {
  w->SetStyle(4);
  struct Case {
    const char* text;
    const char* shown;  // the characters of the cells, in order
  } cases[] = {
      {"a@@b", "a@b"},    {"a@xb", "axb"},     {"a@cxb", "axb"},   {"ab@", "ab"},
      {"@f007!", "-42!"}, {"@g003!", "9!"},    {"@s002!", "ok!"},  {"@s001!", "!"},
      {"@s005!", "x@y!"}, {"@ms0100ab", "ab"}, {"@l01@b@ia", "a"}, {"@kwab", "ab"},
      {"@f7x", "-42x"},  // fewer digits than the code takes: the number ends early
  };
  MessageWindowHooks h = w->Hooks();
  h.localFlag = [](int n) { return n == 7 ? -42 : 0; };
  h.globalFlag = [](int n) { return n == 3 ? 9 : 0; };
  h.stringFlag = [](int n) {
    if (n == 2) return ByteString("ok");
    if (n == 5) return ByteString("x@@y");
    return ByteString();
  };
  w->SetHooks(h);
  for (const Case& k : cases) {
    ASSERT_EQ(Say(nullptr, k.text), 1) << k.text;
    std::string shown;
    for (const TextBlock& b : Blocks()) shown += b.text;
    EXPECT_EQ(shown, k.shown) << k.text;
    EXPECT_EQ(Cells().size(), std::string(k.shown).size()) << k.text;
  }
}

TEST_F(Layout, ALeadByteWithoutItsTrailAtTheEndShowsNothing) {
  w->SetStyle(4);
  for (const char* raw : {"ab\x83", "a \x83", "\x83"}) {
    ByteString text(raw);
    w->PushEntry(nullptr, nullptr, &text, nullptr);
    ASSERT_EQ(w->ComposeEntry(0), 1);
    std::string shown;
    for (const TextBlock& b : Blocks()) shown += b.text;
    EXPECT_EQ(shown, std::string(raw, std::strlen(raw) - 1));
    EXPECT_EQ(Cells().size(), std::strlen(raw) - 1);
  }
}

TEST_F(Layout, StyleCodesReachCellsAndBlocks) {
  w->SetStyle(4);
  w->fonts.AddFace(kDefaultFaceName);
  ASSERT_EQ(Say(nullptr, "a@ms0120b@kwc@bd@ie@l01f@rg"), 1);
  std::vector<GlyphCell> c = Cells();
  ASSERT_EQ(c.size(), 7u);
  EXPECT_EQ(c[0].delay, 0);
  EXPECT_EQ(c[1].delay, 120);
  EXPECT_EQ(c[2].mark, kMarkClickWait);
  EXPECT_EQ(c[3].mark, kMarkNormal) << "the mark is for one cell";
  EXPECT_EQ(c[6].delay, 0) << "@r resets the typing delay";
  EXPECT_EQ(c[6].srcY - c[5].srcY, 20) << "@r moves to fresh glyph rows";
  std::vector<TextBlock> b = Blocks();
  auto blockOf = [&](char ch) {
    for (const TextBlock& k : b)
      if (std::string(k.text).find(ch) != std::string::npos) return k;
    return TextBlock();
  };
  EXPECT_EQ(blockOf('c').bold, 0);
  EXPECT_EQ(blockOf('d').bold, 1);
  EXPECT_EQ(blockOf('e').font.lfItalic, 1);
  EXPECT_EQ(blockOf('g').bold, 0);
  EXPECT_EQ(blockOf('g').font.lfItalic, 0);
}

TEST_F(Layout, RunsLongerThanABlockAreSplit) {
  w->SetStyle(4);
  std::string text = Repeat("i", 300);  // narrow: all on a few lines, far beyond 119 bytes a run
  ASSERT_EQ(Say(nullptr, text.c_str()), 1);
  std::string shown;
  for (const TextBlock& b : Blocks()) {
    EXPECT_LT(std::string(b.text).size(), sizeof(TextBlock{}.text));
    shown += b.text;
  }
  EXPECT_EQ(shown, text);
  // Every cell sits where its block put the character in the glyph surface.
  for (const GlyphCell& c : Cells()) EXPECT_GE(c.srcX, 0);
}

TEST_F(Layout, FlagTextsThatInsertThemselvesEnd) {
  w->SetStyle(4);
  MessageWindowHooks h = w->Hooks();
  h.stringFlag = [](int) { return ByteString("a@s000"); };
  w->SetHooks(h);
  ASSERT_EQ(Say(nullptr, "@s000"), 1);
  EXPECT_GT(Cells().size(), 10u);
  EXPECT_LE(Cells().size(), 999u);
}

TEST_F(Layout, EntriesWithoutTextOrWithout) {
  EXPECT_EQ(Say(nullptr, nullptr), -1);
  EXPECT_EQ(w->ComposeEntry(-1), -1);
  EXPECT_EQ(w->ComposeEntry(61), -1);
  ASSERT_EQ(Say(nullptr, "あいう"), 1);
  const size_t before = Cells().size();
  EXPECT_EQ(Say("葵", nullptr), 1) << "a speaker without text";
  EXPECT_EQ(Cells().size(), before) << "nothing is laid out for it";
  EXPECT_EQ(w->currentEntry, 0);
  // A line after it is typed cell by cell, not in one group with the speaker that had no text.
  ASSERT_EQ(Say(nullptr, "えお"), 1);
  for (const GlyphCell& c : Cells()) EXPECT_EQ(c.group, 0);
}

TEST_F(Layout, StylesSetTheSpaceBelowTheName) {
  struct Case {
    int style;
    int firstTextY;
  } cases[] = {{0, 4 + 20 + 12}, {1, 4 + 20 + 6}, {3, 4 + 20 + 6}, {4, 4}};
  for (const Case& k : cases) {
    w->SetStyle(k.style);
    ASSERT_EQ(Say("葵", "あ"), 1);
    std::vector<GlyphCell> c = Cells();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[1].dstY, k.firstTextY) << "style " << k.style;
    EXPECT_EQ(c[1].height, k.style == 4 ? 20 : 22) << "style " << k.style;
  }
  w->SetStyle(7);
  EXPECT_EQ(w->style, 4) << "styles outside 0..4 are ignored";
  w->SetStyle(-1);
  EXPECT_EQ(w->style, 4);
}

TEST_F(Layout, AChosenLineIsLaidOutWithItsPrefix) {
  ByteString empty;
  ByteString list = Sjis("選択肢@n1. 右@n2. 左@n");
  w->PushEntry(nullptr, &empty, &list, nullptr);
  ByteString chosen = Sjis("選択"), text = Sjis("左");
  w->ReplaceNewest(nullptr, &chosen, &text);
  EXPECT_EQ(*w->Name(0), chosen);
  EXPECT_EQ(*w->Text(0), text);
  ASSERT_EQ(w->ComposeEntry(0), 1);
  std::string shown;
  for (const TextBlock& b : Blocks()) shown += b.text;
  EXPECT_EQ(shown, Utf8ToSjis("選択：左"));
  std::vector<GlyphCell> c = Cells();
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0].srcY, 1);
  EXPECT_EQ(c[0].dstY, 4);
  EXPECT_EQ(c[0].height, 20);
}

}  // namespace
}  // namespace kestra::test
