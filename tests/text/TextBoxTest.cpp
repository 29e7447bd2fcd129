// TextBox: markup codes, macros, line breaking and its result codes, drawn with the IPA gothic.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/Encoding.h"
#include "text/TextBox.h"
#include "text/TextTestUtil.h"

namespace kestra {
namespace {

using test::Pixel32;

std::string S(const char* utf8) { return Utf8ToSjis(utf8); }

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// A box on a 32-bit output with its surface; the style's font can be set per test.
struct Box {
  ScreenOutput32 out;
  TextBox box;
  explicit Box(int w = 400, int h = 120) { EXPECT_EQ(box.Attach(&out, w, h), 0); }
  void Style(int fontWidth, int fontHeight, int right = -1, int lineHeight = 20) {
    TextBoxStyle st;
    ASSERT_EQ(box.GetDefaultStyle(&st), 0);
    st.font.font.lfWidth = fontWidth;
    st.font.font.lfHeight = fontHeight;
    if (right >= 0) st.right = static_cast<std::uint16_t>(right);
    st.lineHeight = static_cast<std::uint16_t>(lineHeight);
    ASSERT_EQ(box.SetStyle(&st), 0);
  }
  // Lays out the next line the way RenderAll does, without drawing it.
  std::string NextLine() {
    box.LayoutLine();
    std::string line(box.Line().View());
    box.DrawLine(box.Line());
    return line;
  }
  void Begin(const std::string& text) {
    box.Reset();
    box.SetText(text.c_str());
  }
  BlitSurface& Pixels() { return *box.Surface(); }
};

// Columns (x) holding a pixel of the given colour.
std::set<int> Columns(Surface& s, std::uint32_t colour, int x0 = 0, int x1 = -1) {
  if (x1 < 0) x1 = s.Width();
  std::set<int> cols;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = x0; x < x1; ++x)
      if (Pixel32(s, x, y) == colour) cols.insert(x);
  return cols;
}
std::set<int> Rows(Surface& s, std::uint32_t colour) {
  std::set<int> rows;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x)
      if (Pixel32(s, x, y) == colour) rows.insert(y);
  return rows;
}
bool Blank(Surface& s) {
  return Columns(s, 0x00FF00FF).size() == static_cast<size_t>(s.Width()) &&
         Rows(s, 0x00FF00FF).size() == static_cast<size_t>(s.Height()) &&
         Columns(s, 0x00FFFFFF).empty();
}

TEST(TextBox, ResultCodes) {
  TextBox loose;
  EXPECT_EQ(loose.Attach(nullptr, 10, 10), 3);
  ScreenOutput32 out;
  EXPECT_EQ(loose.Attach(&out, 0, 10), 2);
  EXPECT_EQ(loose.Attach(&out, 10, -1), 2);
  EXPECT_EQ(loose.Clear(), 19);
  EXPECT_EQ(loose.TypeNext(), 19);
  EXPECT_EQ(loose.Draw(nullptr), 3);
  EXPECT_EQ(loose.RenderAll(nullptr), 3);
  EXPECT_EQ(loose.GetDefaultStyle(nullptr), 3);
  EXPECT_EQ(loose.SetStyle(nullptr), 3);
  TextBoxStyle st;
  ASSERT_EQ(loose.GetDefaultStyle(&st), 0);
  EXPECT_EQ(st.right, 0) << "no surface: no right margin";
  st.size = 95;
  EXPECT_EQ(loose.SetStyle(&st), 8);
  EXPECT_EQ(loose.SetClosers(nullptr), 3);
  EXPECT_EQ(loose.SetClosers("ab"), 2);
  EXPECT_EQ(loose.SetClosers(S("。").substr(0, 1).c_str()), 2) << "odd length";
  EXPECT_EQ(loose.SetClosers(""), 2);
  EXPECT_EQ(loose.SetClosers((S("。") + "a").c_str()), 2);
  EXPECT_EQ(loose.SetClosers(S("。」").c_str()), 0);
  loose.DefaultClosers();
  loose.SetText("abc");
  EXPECT_EQ(loose.ParseCode(), 7);

  EXPECT_EQ(loose.Attach(&out, 300, 50), 0);
  ASSERT_NE(loose.Surface(), nullptr);
  EXPECT_EQ(loose.Surface()->Width(), 300);
  EXPECT_EQ(loose.DefaultStyle().right, 300);
  EXPECT_EQ(loose.Clear(), 0);
  EXPECT_EQ(Pixel32(*loose.Surface(), 5, 5), 0x00FF00FFu) << "cleared to the background";
}

TEST(TextBox, DefaultStyleRecord) {
  Box b(320, 40);
  TextBoxStyle st;
  ASSERT_EQ(b.box.GetDefaultStyle(&st), 0);
  EXPECT_EQ(st.size, 96);
  EXPECT_EQ(st.font.size, 76);
  EXPECT_EQ(st.font.font.lfHeight, 16);
  EXPECT_EQ(st.background, 0x00FF00FFu);
  EXPECT_EQ(st.right, 320);
  EXPECT_EQ(st.lineHeight, 20);
  EXPECT_EQ(st.lineGap, 4);
  EXPECT_EQ(b.box.Flags(), 0x101);
  b.Begin("x");
  EXPECT_EQ(b.box.CurrentStyle().y, 16) << "the first line's pen is one font height down";
}

TEST(TextBox, FullLineHangsAClosingMark) {
  Box b;
  b.Style(10, 20, 300);
  const std::string a = S("あ");
  // 13 characters end at 260 < 280; the 14th would reach 280.
  b.Begin(Repeat(a, 13) + S("。") + S("い"));
  EXPECT_EQ(b.NextLine(), Repeat(a, 13) + S("。"));
  EXPECT_EQ(b.box.LineBreakPending(), 1);
  EXPECT_EQ(b.NextLine(), S("い"));

  b.Begin(Repeat(a, 15));
  EXPECT_EQ(b.NextLine(), Repeat(a, 13)) << "only closers hang";
  EXPECT_EQ(b.NextLine(), Repeat(a, 2));

  b.box.SetFlags(0);  // no hanging: the whole width is usable, 14 fit (280 < 300)
  b.Begin(Repeat(a, 14) + S("。"));
  EXPECT_EQ(b.NextLine(), Repeat(a, 14));
  EXPECT_EQ(b.NextLine(), S("。"));
}

TEST(TextBox, WholeWordsWrap) {
  Box b;
  b.Style(10, 20, 200);
  // (line + word) * (width + 1) + x >= 180 moves the word down.
  b.Begin("abc defghijklmn op");
  EXPECT_EQ(b.NextLine(), "abc defghijklmn ") << "(4 + 11) * 11 = 165 still fits";
  EXPECT_EQ(b.NextLine(), "op") << "(16 + 2) * 11 = 198 does not";
  b.Begin("abc defghijklmnopq rs");
  EXPECT_EQ(b.NextLine(), "abc ") << "(4 + 14) * 11 = 198 does not";
  EXPECT_EQ(b.NextLine(), "defghijklmnopq ");
  EXPECT_EQ(b.NextLine(), "rs");
  b.box.SetFlags(kTextBoxHangClosers);
  b.Begin("abc defghijklmnopq rs");
  EXPECT_EQ(b.NextLine(), "abc defghijklmnop") << "without bit 8 words are cut anywhere";
}

// A word or a margin too narrow for anything used to end every line empty; the box went on
// making empty lines for ever. The first character of a line is now always taken.
TEST(TextBox, TooNarrowStillFinishes) {
  Box b(400, 300);
  b.Style(10, 20, 60);
  b.Begin("abcdefghijklmnop");
  EXPECT_EQ(b.NextLine(), "abc") << "a word longer than a line is cut by width";
  EXPECT_EQ(b.NextLine(), "def");
  EXPECT_EQ(b.box.Draw("abcdefghijklmnopqrstuvwxyz0123456789"), 0);
  b.Style(10, 20, 5);
  EXPECT_EQ(b.box.Draw((S("あいう") + "xyz").c_str()), 0);
  EXPECT_EQ(b.box.Pos(), static_cast<int>(b.box.Text().Length()));
}

TEST(TextBox, LineGapsAndExtraGap) {
  struct Case {
    const char* code;
    int extra;
  } cases[] = {{"@N", 0}, {"@NA010", 10}, {"@na007", 7}, {"@NH", 10}, {"@NX", 0}};
  for (const Case& c : cases) {
    Box b;
    b.Style(10, 20, 300, 20);
    b.Begin(S("あ") + c.code + S("い"));
    b.NextLine();
    int y0 = b.box.CurrentStyle().y;
    b.NextLine();  // the code: ends the line
    EXPECT_EQ(b.box.ExtraGap(), c.extra) << c.code;
    b.NextLine();
    EXPECT_EQ(b.box.CurrentStyle().y, y0 + 4 + 20 + c.extra) << c.code;
  }
  // "@NX": the X is text on the next line.
  Box b;
  b.Begin(std::string("a@NXb"));
  b.NextLine();
  b.NextLine();
  EXPECT_EQ(b.NextLine(), "Xb");
}

// Two-line questions of the define file hold CR LF: the box breaks the line there as at "@n",
// and no stray byte of a line end is drawn.
TEST(TextBox, LineEndsInTheTextBreakTheLineAsAtN) {
  // (A kana after "@n": "@n" followed by C, H, A, M or R is another code.)
  const std::string second = S("あい");
  for (const std::string& text :
       {"ab\r\n" + second, "ab\n" + second, "ab\r\r\n" + second, "ab@n" + second}) {
    Box b;
    b.Style(10, 20, 300, 20);
    b.Begin(text);
    std::vector<std::string> lines;
    std::vector<int> ys;
    for (int i = 0; i < 6 && b.box.Pos() < static_cast<int>(b.box.Text().Length()); ++i) {
      const std::string line = b.NextLine();
      if (!line.empty()) {
        lines.push_back(line);
        ys.push_back(b.box.CurrentStyle().y);
      }
    }
    ASSERT_EQ(lines.size(), 2u) << text;
    EXPECT_EQ(lines[0], "ab") << text;
    EXPECT_EQ(lines[1], second) << text;
    EXPECT_EQ(ys[1] - ys[0], 24) << "one line further down: " << text;
  }
  Box b;
  b.Begin(S("はい\rいいえ"));
  EXPECT_EQ(b.NextLine(), S("はいいいえ")) << "a lone CR is dropped, not drawn";
}

TEST(TextBox, AttributeCodes) {
  Box b;
  b.Begin("@AB@AI@AS@AUx");
  b.NextLine();
  const TextStyleRecord& f = b.box.CurrentStyle().font;
  EXPECT_EQ(f.bold, 1);
  EXPECT_EQ(f.font.lfItalic, 1);
  EXPECT_EQ(f.shadow, 1);
  EXPECT_EQ(f.font.lfUnderline, 1);
  b.Begin("@AB@AI@AS@AU@AEBx");
  EXPECT_EQ(b.NextLine(), "Bx") << "@AE takes only its two letters";
  const TextStyleRecord& off = b.box.CurrentStyle().font;
  EXPECT_EQ(off.bold, 0);
  EXPECT_EQ(off.font.lfItalic, 0);
  EXPECT_EQ(off.shadow, 0);
  EXPECT_EQ(off.font.lfUnderline, 0);
  b.Begin("@ab@abex");
  b.NextLine();
  EXPECT_EQ(b.box.CurrentStyle().font.bold, 0) << "letters are case-insensitive";
  b.Begin("@ASE@AIEy");
  EXPECT_EQ(b.NextLine(), "y");
}

TEST(TextBox, ColourPositionMarginAndSizeCodes) {
  Box b(500, 100);
  b.Style(10, 20, 400);
  b.Begin("@CFF0000@csa0B0c0x");
  EXPECT_EQ(b.NextLine(), "x");
  EXPECT_EQ(b.box.CurrentStyle().font.colour, 0x000000FFu);
  EXPECT_EQ(b.box.CurrentStyle().font.shadowColour, 0x00C0B0A0u);
  b.Begin("@cff0000x");
  b.NextLine();
  EXPECT_EQ(b.box.CurrentStyle().font.colour, 0x000000FFu) << "lower-case hex, same colour";
  b.Begin("@CFFzz00x");
  b.NextLine();
  EXPECT_EQ(b.box.CurrentStyle().font.colour, 0x000000FFu) << "bad hex digits count 0";

  b.Begin("@LC012x");
  b.NextLine();
  EXPECT_EQ(b.box.CurrentStyle().x, 120 + 10);
  b.Begin("@PR030@PL005@PD007@PU002x");
  b.NextLine();
  EXPECT_EQ(b.box.CurrentStyle().x, 25 + 10);
  EXPECT_EQ(b.box.CurrentStyle().y, 20 + 5);
  b.Begin("@ML050@MR250@LH030@LD009x@Ny");
  b.NextLine();
  EXPECT_EQ(b.box.CurrentStyle().left, 50);
  EXPECT_EQ(b.box.CurrentStyle().right, 250);
  b.NextLine();
  b.NextLine();
  EXPECT_EQ(b.box.CurrentStyle().x, 60) << "the next line starts at the left margin";
  EXPECT_EQ(b.box.CurrentStyle().y, 20 + 9 + 30);
  b.Begin("@ML050@MEx");
  b.NextLine();
  EXPECT_EQ(b.box.CurrentStyle().left, 0);
  EXPECT_EQ(b.box.CurrentStyle().right, 500);

  b.Begin("@S030x");
  b.NextLine();
  EXPECT_EQ(b.box.CurrentStyle().font.font.lfHeight, 30);
  EXPECT_EQ(b.box.CurrentStyle().font.font.lfWidth, 15);
  b.Begin("@SH040@SW011x");
  b.NextLine();
  EXPECT_EQ(b.box.CurrentStyle().font.font.lfHeight, 40);
  EXPECT_EQ(b.box.CurrentStyle().font.font.lfWidth, 11);
  b.Begin("@S0a5x");
  b.NextLine();
  EXPECT_EQ(b.box.CurrentStyle().font.font.lfHeight, 5) << "a non-digit shifts the value";

  b.Begin("@S030@C00FF00@PR010@Rx");
  b.NextLine();
  EXPECT_EQ(b.box.CurrentStyle().font.font.lfHeight, 20) << "@R restores the style";
  EXPECT_EQ(b.box.CurrentStyle().font.colour, 0x00FFFFFFu);
  EXPECT_EQ(b.box.CurrentStyle().x, 10 + 10) << "@R keeps the pen";
}

TEST(TextBox, UnknownCodesAreText) {
  Box b;
  b.Begin("@Qx");
  EXPECT_EQ(b.NextLine(), "Qx");
  b.Begin("@@x");
  EXPECT_EQ(b.NextLine(), "x");
  b.Begin("@AQ");
  EXPECT_EQ(b.NextLine(), "AQ");
  b.Begin("ab@");
  EXPECT_EQ(b.NextLine(), "ab");
  EXPECT_EQ(b.NextLine(), "");
  EXPECT_EQ(b.box.Pos(), 3);
}

TEST(TextBox, MacrosAcrossTexts) {
  Box b;
  // The definition draws nothing, and neither does a use in the same text.
  EXPECT_EQ(b.box.Redraw("@ZS01word@ZE@z01"), 0);
  EXPECT_TRUE(Blank(b.Pixels()));
  ASSERT_NE(b.box.Macro(1), nullptr);
  EXPECT_EQ(*b.box.Macro(1), "word");
  // A later text set into the same box expands it.
  b.box.SetText("<@z01>");
  EXPECT_EQ(b.box.Text(), "<word>");
  EXPECT_EQ(b.box.Redraw("@z01"), 0);
  EXPECT_FALSE(Blank(b.Pixels()));
  std::set<int> once = Columns(b.Pixels(), 0x00FFFFFF);
  // Two uses of the same number in a row: only the first expands; the second draws nothing.
  b.box.SetText("@z01@z01");
  EXPECT_EQ(b.box.Text(), "word@z01");
  EXPECT_EQ(b.box.Redraw("@z01@z01"), 0);
  EXPECT_EQ(Columns(b.Pixels(), 0x00FFFFFF), once);
  // Another number in between expands both; upper-case uses too.
  b.box.Draw("@ZS02-@ZE");
  b.box.SetText("@z01@z02@z01");
  EXPECT_EQ(b.box.Text(), "word-word");
  // Upper-case uses are looked for only when no lower-case one is left.
  b.box.SetText("@Z02@Z01");
  EXPECT_EQ(b.box.Text(), "-word");
  b.box.SetText("@z01@Z02@z01");
  EXPECT_EQ(b.box.Text(), "word@Z02@z01");
  // A macro that uses itself expands once.
  b.box.Draw("@ZS03a@z03@ZE");
  b.box.SetText("@z03");
  EXPECT_EQ(b.box.Text(), "a@z03");
  // Release forgets them.
  b.box.Release();
  EXPECT_EQ(b.box.Macro(1), nullptr);
}

// Two macros that use each other grew the text without end, and two different unknown uses
// sent the search back and forth between them for ever; both now finish.
TEST(TextBox, MacroExpansionAlwaysFinishes) {
  Box b;
  b.box.SetText("@z07@z08 and @z07");
  EXPECT_EQ(b.box.Text(), "@z07@z08 and @z07");
  b.box.Draw("@ZS01x@z02@ZE@ZS02y@z01@ZE");
  b.box.SetText("@z01");
  EXPECT_GT(b.box.Text().Length(), 100);
  EXPECT_LE(b.box.Text().Length(), (1 << 16) + 16);
}

TEST(TextBox, BoldRunDrawnBoldOnly) {
  Box b(200, 40);
  b.Style(10, 20, 200);
  // "l" is a thin glyph: the bold pass adds a column right of each stroke.
  b.box.Redraw("@ABll@ABEll");
  std::set<int> boldCols = Columns(b.Pixels(), 0x00FFFFFF, 0, 20);
  std::set<int> plainCols = Columns(b.Pixels(), 0x00FFFFFF, 20, 40);
  ASSERT_FALSE(plainCols.empty());
  EXPECT_EQ(boldCols.size(), plainCols.size() + 2);
  // The style's own default is bold; "@ABE" at the start gives the plain drawing.
  b.box.Redraw("@ABEllll");
  EXPECT_EQ(Columns(b.Pixels(), 0x00FFFFFF, 20, 40), plainCols);
  b.box.Redraw("llll");
  EXPECT_EQ(Columns(b.Pixels(), 0x00FFFFFF, 0, 20), boldCols);
}

TEST(TextBox, AlignmentCodesAlignTheirLine) {
  Box b(300, 80);
  b.Style(10, 20, 300);
  auto span = [&](const char* text) {
    b.box.Redraw(text);
    std::set<int> cols = Columns(b.Pixels(), 0x00FFFFFF);
    return std::make_pair(*cols.begin(), *cols.rbegin());
  };
  auto left = span("IIII");
  auto centre = span("IIII@NC");
  auto right = span("IIII@NR");
  auto middle = span("IIII@NM");
  // 40 pixels of text: centred at (0 + 300) / 2 - 20 = 130, right-aligned at 260.
  EXPECT_EQ(centre.first - left.first, 130);
  EXPECT_EQ(right.first - left.first, 260);
  EXPECT_EQ(middle.first - left.first, 125);
  // The next line is not moved.
  b.box.Redraw("II@NCII");
  std::set<int> rows = Rows(b.Pixels(), 0x00FFFFFF);
  ASSERT_FALSE(rows.empty());
  std::set<int> secondLine;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 300; ++x)
      if (y > 24 && Pixel32(b.Pixels(), x, y) == 0x00FFFFFF) secondLine.insert(x);
  ASSERT_FALSE(secondLine.empty());
  EXPECT_LT(*secondLine.begin(), 20);
}

TEST(TextBox, TypingDrawsWhatDrawDraws) {
  Box a(400, 100), b(400, 100);
  const std::string text = S("@ABあ@ABEい") + "ab@N" + S("@C00FFFFう@NA005@ASえ");
  a.box.Redraw(text.c_str());
  b.box.Clear();
  b.box.BeginTyping(text.c_str());
  int steps = 0;
  while (!b.box.IsDone() && steps < 100) {
    ASSERT_EQ(b.box.TypeNext(), 0);
    ++steps;
  }
  EXPECT_EQ(steps, 6) << "one step per character";
  EXPECT_TRUE(test::SurfaceRgb(a.Pixels()) == test::SurfaceRgb(b.Pixels()));
  // Appending more text types on from the pen.
  b.box.AppendText("z");
  EXPECT_EQ(b.box.IsDone(), 0);
  EXPECT_EQ(b.box.TypeNext(), 0);
  EXPECT_EQ(b.box.IsDone(), 1);
}

}  // namespace
}  // namespace kestra
