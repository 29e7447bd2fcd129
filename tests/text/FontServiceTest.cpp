// The font service against the installed IPA fonts: face matching, metrics, coverage, text output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Encoding.h"
#include "platform/FontService.h"

namespace kestra {
namespace {

LOGFONTA Describe(const char* faceUtf8, int height, int weight = FW_NORMAL, int italic = 0) {
  LOGFONTA d;
  d.lfHeight = height;
  // Half the height is the width at which a face keeps its own proportions, so tests that are not
  // about stretching use it.
  d.lfWidth = height / 2;
  d.lfWeight = weight;
  d.lfItalic = static_cast<std::uint8_t>(italic);
  d.lfCharSet = SHIFTJIS_CHARSET;
  std::string sjis = Utf8ToSjis(faceUtf8);
  std::strncpy(d.lfFaceName, sjis.c_str(), sizeof d.lfFaceName - 1);
  return d;
}

// Builds the character code the glyph calls take: a single byte as it is, or the Shift-JIS lead
// byte times 256 plus the trail byte. "あ" is 0x82 0xA0 and gives 0x82A0. The casts matter because
// plain char may be signed, and bytes from 0x80 up would turn negative. The text must hold one
// character, not none.
unsigned Code(const char* utf8) {
  std::string s = Utf8ToSjis(utf8);
  if (s.size() == 1) return static_cast<unsigned char>(s[0]);
  return static_cast<unsigned char>(s[0]) * 256u + static_cast<unsigned char>(s[1]);
}

// A context over a pixel buffer owned by the test.
struct Canvas {
  std::vector<std::uint32_t> pixels;
  FontContext dc;
  Canvas(int w, int h, std::uint32_t fill) : pixels(static_cast<size_t>(w) * h, fill) {
    // The context points into this object's own vector, so the vector must not be resized, and a
    // copied Canvas would still draw into the buffer of the one it was copied from.
    dc.block = TextCanvas{pixels.data(), w, h, w, 4};
  }
};

TEST(FontService, WindowsFaceNamesReachTheIpaFonts) {
  struct Case {
    const char* face;
    const char* family;
  } cases[] = {
      {"ＭＳ ゴシック", "IPAGothic"},    {"MS Gothic", "IPAGothic"},
      {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"ＭＳ 明朝", "IPAMincho"},
      {"ＭＳ Ｐ明朝", "IPAPMincho"},     {"IPAGothic", "IPAGothic"},
      {"IPAPGothic", "IPAPGothic"},      {"MS Mincho", "IPAMincho"},
      {"MS PMincho", "IPAPMincho"},
  };
  // The Windows names are resolved through this alias file, so its absence is reported first,
  // before the cases below fail for a less obvious reason.
  EXPECT_FALSE(FontConfigPath().empty()) << "the shipped alias file was not found";
  for (const Case& c : cases) {
    std::string family;
    std::string file = MatchedFontFile(Describe(c.face, 20), &family);
    EXPECT_EQ(family, c.family) << c.face << " -> " << file;
  }
}
TEST(FontService, FullWidthCharacterAdvancesItsHeight) {
  Canvas canvas(64, 64, 0);
  Font* font = CreateFontIndirect(Describe("ＭＳ ゴシック", 22));
  ASSERT_NE(font, nullptr);
  SelectFont(&canvas.dc, font);
  for (const char* ch : {"あ", "漢", "「", "。"}) {
    ABC abc;
    ASSERT_TRUE(GetCharABCWidths(&canvas.dc, Code(ch), &abc));
    // The advance is A + B + C: space before, ink width, space after. Even the small "。" adds up
    // to 22, since its side spaces make up for the little ink. abcB is unsigned while A and C can
    // be negative, so it is cast to keep the sum signed.
    EXPECT_EQ(abc.abcA + static_cast<int>(abc.abcB) + abc.abcC, 22) << ch;
  }
  ABC half;
  ASSERT_TRUE(GetCharABCWidths(&canvas.dc, Code("A"), &half));
  EXPECT_EQ(half.abcA + static_cast<int>(half.abcB) + half.abcC, 11);
  TEXTMETRICA tm;
  ASSERT_TRUE(GetTextMetrics(&canvas.dc, &tm));
  EXPECT_EQ(tm.tmHeight, 22);
  EXPECT_GT(tm.tmAscent, 15);
  EXPECT_LT(tm.tmAscent, 22);
  // The font is taken out of the context before it is deleted, so that the context is never left
  // pointing at a freed font. The other tests keep the same order.
  SelectFont(&canvas.dc, nullptr);
  DeleteFont(font);
}

// A width of half the height is the face's own shape; other widths stretch or squeeze it.
TEST(FontService, WidthStretchesTheFace) {
  // The advance scales with width against half the height: at height 20, width 15 gives 20 * 15 /
  // 10 = 30 and width 5 gives 10. Width 10 at height 21 still counts as unstretched because 21 / 2
  // rounds down to 10, and width 0 asks for the natural shape.
  struct Case {
    int height, width, fullWidthAdvance;
  } cases[] = {{20, 10, 20}, {21, 10, 21}, {20, 15, 30}, {20, 5, 10}, {20, 0, 20}};
  Canvas canvas(8, 8, 0);
  for (const Case& c : cases) {
    LOGFONTA d = Describe("ＭＳ ゴシック", c.height);
    d.lfWidth = c.width;
    Font* font = CreateFontIndirect(d);
    SelectFont(&canvas.dc, font);
    ABC abc;
    ASSERT_TRUE(GetCharABCWidths(&canvas.dc, Code("あ"), &abc));
    EXPECT_EQ(abc.abcA + static_cast<int>(abc.abcB) + abc.abcC, c.fullWidthAdvance)
        << c.height << "/" << c.width;
    TEXTMETRICA tm;
    GetTextMetrics(&canvas.dc, &tm);
    // Stretching is horizontal only; the height stays the one asked for.
    EXPECT_EQ(tm.tmHeight, c.height);
    SelectFont(&canvas.dc, nullptr);
    DeleteFont(font);
  }
}

TEST(FontService, ItalicLeansTheCoverage) {
  Canvas canvas(8, 8, 0);
  Font* upright = CreateFontIndirect(Describe("ＭＳ ゴシック", 30));
  Font* italic = CreateFontIndirect(Describe("ＭＳ ゴシック", 30, FW_NORMAL, 1));
  GLYPHMETRICS a, b;
  SelectFont(&canvas.dc, upright);
  // With a size of 0 and no buffer the call only fills in the metrics, which is all this
  // comparison needs.
  GetGlyphOutline(&canvas.dc, Code("I"), GGO_GRAY8_BITMAP, &a, 0, nullptr, nullptr);
  SelectFont(&canvas.dc, italic);
  GetGlyphOutline(&canvas.dc, Code("I"), GGO_GRAY8_BITMAP, &b, 0, nullptr, nullptr);
  EXPECT_GT(b.gmBlackBoxX, a.gmBlackBoxX + 2) << "a vertical stroke becomes a slanted one";
  SelectFont(&canvas.dc, nullptr);
  DeleteFont(upright);
  DeleteFont(italic);
}

TEST(FontService, NoFontNoAnswer) {
  Canvas canvas(8, 8, 0);
  ABC abc;
  TEXTMETRICA tm;
  // No font was selected into this context, so every query has to report failure through its own
  // return value instead of falling back to a default face. TextOut must also accept a null
  // context and return false.
  EXPECT_FALSE(GetCharABCWidths(&canvas.dc, 'a', &abc));
  EXPECT_FALSE(GetTextMetrics(&canvas.dc, &tm));
  EXPECT_EQ(GetGlyphOutline(&canvas.dc, 'a', GGO_GRAY8_BITMAP, nullptr, 0, nullptr, nullptr),
            GDI_ERROR);
  EXPECT_FALSE(TextOut(&canvas.dc, 0, 0, "a", 1));
  EXPECT_FALSE(TextOut(nullptr, 0, 0, "a", 1));
}

TEST(FontService, CoverageHas65LevelsAndPaddedRows) {
  Canvas canvas(8, 8, 0);
  Font* font = CreateFontIndirect(Describe("ＭＳ ゴシック", 22));
  SelectFont(&canvas.dc, font);
  GLYPHMETRICS gm;
  MAT2 identity;
  // Getting a glyph takes two calls: the first, without a buffer, returns the number of bytes
  // needed, and the second fills a buffer of that size.
  std::uint32_t size =
      GetGlyphOutline(&canvas.dc, Code("あ"), GGO_GRAY8_BITMAP, &gm, 0, nullptr, &identity);
  ASSERT_NE(size, GDI_ERROR);
  // Rows are padded to a multiple of 4 bytes, so a box 21 pixels wide has a pitch of (21 + 3) & ~3
  // = 24. Reading the buffer with the box width as the stride would skew every row after the
  // first.
  unsigned pitch = (gm.gmBlackBoxX + 3) & ~3u;
  EXPECT_EQ(size, pitch * gm.gmBlackBoxY);
  std::vector<std::uint8_t> buffer(size);
  ASSERT_EQ(GetGlyphOutline(&canvas.dc, Code("あ"), GGO_GRAY8_BITMAP, &gm, size, buffer.data(),
                            &identity),
            size);
  int maxValue = 0, inBetween = 0;
  for (unsigned row = 0; row < gm.gmBlackBoxY; ++row)
    for (unsigned col = 0; col < pitch; ++col) {
      int v = buffer[row * pitch + col];
      if (col >= gm.gmBlackBoxX) {
        EXPECT_EQ(v, 0) << "padding must be empty";
      }
      maxValue = std::max(maxValue, v);
      if (v > 0 && v < 64) ++inBetween;
    }
  // Coverage runs from 0 to 64, not to 255, so code that blends with it must scale by 64.
  EXPECT_EQ(maxValue, 64);
  EXPECT_GT(inBetween, 0) << "coverage should have grey levels";
  // A buffer even one byte short is refused with GDI_ERROR rather than filled in part.
  EXPECT_EQ(GetGlyphOutline(&canvas.dc, Code("あ"), GGO_GRAY8_BITMAP, &gm, size - 1, buffer.data(),
                            &identity),
            GDI_ERROR);
  EXPECT_EQ(GetGlyphOutline(&canvas.dc, Code("あ"), 5, &gm, 0, nullptr, &identity), GDI_ERROR);
  // Blanks report the 1 x 1 box the rasterizer recognises them by.
  for (const char* blank : {" ", "　"}) {
    // For a blank, 0 is a valid answer meaning no bitmap bytes, distinct from GDI_ERROR, and the
    // metrics are still filled in.
    EXPECT_EQ(
        GetGlyphOutline(&canvas.dc, Code(blank), GGO_GRAY8_BITMAP, &gm, 0, nullptr, &identity), 0u);
    EXPECT_EQ(gm.gmBlackBoxX, 1u);
    EXPECT_EQ(gm.gmBlackBoxY, 1u);
  }
  SelectFont(&canvas.dc, nullptr);
  DeleteFont(font);
}

TEST(FontService, SyntheticBoldWidensTheBlackBoxNotTheWidths) {
  Canvas canvas(8, 8, 0);
  Font* regular = CreateFontIndirect(Describe("ＭＳ ゴシック", 22));
  Font* bold = CreateFontIndirect(Describe("ＭＳ ゴシック", 22, FW_BOLD));
  ASSERT_NE(regular, bold);
  GLYPHMETRICS plain, heavy;
  ABC plainAbc, heavyAbc;
  SelectFont(&canvas.dc, regular);
  GetCharABCWidths(&canvas.dc, Code("あ"), &plainAbc);
  GetGlyphOutline(&canvas.dc, Code("あ"), GGO_GRAY8_BITMAP, &plain, 0, nullptr, nullptr);
  SelectFont(&canvas.dc, bold);
  GetCharABCWidths(&canvas.dc, Code("あ"), &heavyAbc);
  GetGlyphOutline(&canvas.dc, Code("あ"), GGO_GRAY8_BITMAP, &heavy, 0, nullptr, nullptr);
  // For the regular font the ink box and abcB agree. For synthetic bold only the box grows while
  // abcB keeps the regular value, so bold text is laid out like regular text, and a glyph buffer
  // must be sized from the box, not from abcB.
  EXPECT_EQ(plain.gmBlackBoxX, plainAbc.abcB);
  EXPECT_EQ(heavyAbc.abcB, plainAbc.abcB);
  EXPECT_GT(heavy.gmBlackBoxX, heavyAbc.abcB);
  SelectFont(&canvas.dc, nullptr);
  DeleteFont(regular);
  DeleteFont(bold);
}

TEST(FontService, TextOutIsMonochromeAndStaysInsideTheBlock) {
  constexpr std::uint32_t kKey = 0xFFFF00FF;
  Canvas canvas(40, 30, kKey);
  Font* font = CreateFontIndirect(Describe("ＭＳ ゴシック", 22));
  SelectFont(&canvas.dc, font);
  // A COLORREF keeps red in its low byte, so this value is 0x00563412, while the canvas stores red
  // in the third byte. The pixels therefore have to come out as 0x00123456.
  SetTextColor(&canvas.dc, RGB(0x12, 0x34, 0x56));
  SetBkMode(&canvas.dc, TRANSPARENT);
  std::string text = Utf8ToSjis("漢字");
  // Drawn partly outside on every side: nothing may be written past the block.
  ASSERT_TRUE(TextOut(&canvas.dc, 25, -5, text.c_str(), static_cast<int>(text.size())));
  // The two 22-pixel characters make a run 44 wide. At (25, -5) it crosses the right and top edges
  // of the 40 x 30 block, and here at (-10, 15) the left and bottom ones.
  ASSERT_TRUE(TextOut(&canvas.dc, -10, 15, text.c_str(), static_cast<int>(text.size())));
  int drawn = 0;
  for (std::uint32_t p : canvas.pixels) {
    // Only the untouched fill or the exact text colour may appear; a blended edge pixel would mean
    // the output was anti-aliased.
    EXPECT_TRUE(p == kKey || p == 0x00123456u) << std::hex << p;
    drawn += p != kKey;
  }
  EXPECT_GT(drawn, 40);
  SelectFont(&canvas.dc, nullptr);
  DeleteFont(font);
}

// Type far larger than the canvas draws just the part that falls on it.
TEST(FontService, HugeTypeIsClippedToTheCanvas) {
  constexpr std::uint32_t kKey = 0xFFFF00FF;
  Canvas canvas(40, 30, kKey);
  LOGFONTA d = Describe("ＭＳ ゴシック", 400);
  d.lfUnderline = 1;
  Font* font = CreateFontIndirect(d);
  SelectFont(&canvas.dc, font);
  SetTextColor(&canvas.dc, RGB(255, 255, 255));
  std::string text = Utf8ToSjis("■■");
  // The first square's cell spans x from -100 to 300 and y from -150 to 250, so the whole canvas
  // lies well inside its ink and clipping has to cut on all four sides.
  ASSERT_TRUE(TextOut(&canvas.dc, -100, -150, text.c_str(), static_cast<int>(text.size())));
  int drawn = 0;
  for (std::uint32_t p : canvas.pixels) {
    ASSERT_TRUE(p == kKey || p == 0x00FFFFFFu);
    drawn += p != kKey;
  }
  EXPECT_EQ(drawn, 40 * 30) << "the middle of a 400-pixel square covers the whole canvas";
  // Entirely outside: nothing changes.
  Canvas far(40, 30, kKey);
  SelectFont(&far.dc, font);
  // Drawing that misses the canvas completely still counts as success.
  ASSERT_TRUE(TextOut(&far.dc, 5000, -5000, text.c_str(), static_cast<int>(text.size())));
  for (std::uint32_t p : far.pixels) ASSERT_EQ(p, kKey);
  SelectFont(&canvas.dc, nullptr);
  SelectFont(&far.dc, nullptr);
  DeleteFont(font);
}

TEST(FontService, TextOutAdvancesByABCWidths) {
  Canvas one(200, 30, 0), two(200, 30, 0);
  Font* font = CreateFontIndirect(Describe("ＭＳ ゴシック", 20));
  for (Canvas* c : {&one, &two}) {
    SelectFont(&c->dc, font);
    SetTextColor(&c->dc, RGB(255, 255, 255));
  }
  std::string run = Utf8ToSjis("aあ");
  // The run is three bytes, one for "a" and two for "あ". Drawing it in one call must give the same
  // pixels as drawing the characters separately, the second placed at the A + B + C advance of the
  // first.
  TextOut(&one.dc, 0, 0, run.c_str(), static_cast<int>(run.size()));
  ABC a;
  GetCharABCWidths(&two.dc, 'a', &a);
  TextOut(&two.dc, 0, 0, run.c_str(), 1);
  TextOut(&two.dc, a.abcA + static_cast<int>(a.abcB) + a.abcC, 0, run.c_str() + 1, 2);
  EXPECT_EQ(one.pixels, two.pixels);
  SelectFont(&one.dc, nullptr);
  SelectFont(&two.dc, nullptr);
  DeleteFont(font);
}

TEST(FontService, EnumerationListsIpaFamiliesAndResolvedWindowsNames) {
  std::vector<FontFamilyInfo> families;
  // Returning 1 asks for the next family, so this collects the full list.
  EnumFontFamilies([&](const FontFamilyInfo& f) {
    families.push_back(f);
    return 1;
  });
  auto has = [&](const char* utf8) {
    // Family names arrive in Shift-JIS, so the wanted name is converted before the comparison. The
    // same font can be listed under both its Latin and its Japanese name.
    std::string sjis = Utf8ToSjis(utf8);
    for (const auto& f : families)
      if (f.faceName == sjis) return true;
    return false;
  };
  EXPECT_TRUE(has("IPAGothic"));
  EXPECT_TRUE(has("IPAゴシック"));
  EXPECT_TRUE(has("IPAPMincho"));
  EXPECT_TRUE(has("ＭＳ ゴシック"));
  EXPECT_TRUE(has("ＭＳ Ｐ明朝"));
  int calls = 0;
  // The first call returns 1 and goes on, the second returns 0, so the counter must stop at 2
  // although more families are available.
  EnumFontFamilies([&](const FontFamilyInfo&) { return ++calls < 2 ? 1 : 0; });
  EXPECT_EQ(calls, 2) << "returning 0 stops the enumeration";
}

}  // namespace
}  // namespace kestra
