// Installed-font filters, the face table, run fonts, "fonttype.txt" and TextStyle's record.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/TestPaths.h"
#include "platform/Encoding.h"
#include "text/FontManager.h"
#include "text/TextStyle.h"

namespace kestra {
namespace {

// Literals in these tests are UTF-8, while face names are stored and compared as Shift-JIS bytes,
// so a Japanese name has to go through this before it is added or compared.
std::string Sjis(const char* utf8) { return Utf8ToSjis(utf8); }

// A small installed list, as the platform enumeration would fill it.
InstalledFonts& SampleFonts() {
  // The managers under test receive this object's address, so it is static to outlive them.
  // Setting the count to 0 refills the same three slots on every call instead of adding three
  // more.
  static InstalledFonts fonts;
  fonts.count = 0;
  fonts.AddFamily(kDefaultFaceName, TRUETYPE_FONTTYPE);
  fonts.AddFamily("IPAGothic", TRUETYPE_FONTTYPE);
  fonts.AddFamily(Sjis("ＭＳ 明朝").c_str(), TRUETYPE_FONTTYPE);
  return fonts;
}

// AddFamily works as an enumeration callback: it returns 1 even for a family it drops, because 1
// means "go on". Only the change in count tells whether the name was kept. "Symbolic" being kept
// shows that the "Symbol" filter compares the whole name, without regard to case, and type 0 shows
// that a font need not be flagged TrueType.
TEST(InstalledFonts, EnumerationFilters) {
  InstalledFonts fonts;
  struct Case {
    const char* name;
    unsigned type;
    bool kept;
  } cases[] = {
      {"IPAGothic", TRUETYPE_FONTTYPE, true}, {"@IPAGothic", TRUETYPE_FONTTYPE, false},
      {"$Printer", TRUETYPE_FONTTYPE, false}, {"&Device", TRUETYPE_FONTTYPE, false},
      {"Symbol", TRUETYPE_FONTTYPE, false},   {"sYmBoL", TRUETYPE_FONTTYPE, false},
      {"Symbolic", TRUETYPE_FONTTYPE, true},  {"Fixed", RASTER_FONTTYPE, false},
      {"Printer", DEVICE_FONTTYPE, false},    {"Unknown type", 0, true},
  };
  for (const Case& c : cases) {
    int before = fonts.count;
    EXPECT_EQ(fonts.AddFamily(c.name, c.type), 1) << c.name;
    EXPECT_EQ(fonts.count - before, c.kept ? 1 : 0) << c.name;
  }
  // The lookup ignores case, and a null name counts as not installed.
  EXPECT_EQ(fonts.IsInstalled("ipagothic"), 1);
  EXPECT_EQ(fonts.IsInstalled("Symbol"), 0);
  EXPECT_EQ(fonts.IsInstalled(nullptr), 0);
}

TEST(InstalledFonts, StopsAtAThousand) {
  auto fonts = std::make_unique<InstalledFonts>();
  for (int i = 0; i < kMaxInstalledFonts; ++i)
    ASSERT_EQ(fonts->AddFamily(("Face" + std::to_string(i)).c_str(), TRUETYPE_FONTTYPE), 1);
  EXPECT_EQ(fonts->count, 1000);
  // With the table full the callback answers 0, which ends an enumeration, and the count stays at
  // 1000.
  EXPECT_EQ(fonts->AddFamily("One too many", TRUETYPE_FONTTYPE), 0);
  EXPECT_EQ(fonts->count, 1000);
}

TEST(InstalledFonts, SystemEnumerationHasNoVerticalOrSymbolFamilies) {
  InstalledFonts& fonts = InstalledFonts::Instance();
  // Unlike the sample list, this reads the fonts of the machine, so the IPA fonts and the aliases
  // for the Windows names must be present for the checks below to hold.
  fonts.EnumerateSystemFonts();
  ASSERT_GT(fonts.count, 0);
  EXPECT_EQ(fonts.IsInstalled("IPAGothic"), 1);
  EXPECT_EQ(fonts.IsInstalled(kDefaultFaceName), 1) << "our aliases make the Windows name usable";
  for (int i = 0; i < fonts.count; ++i) {
    EXPECT_NE(fonts.names[i].CharAt(0), '@');
    EXPECT_NE(fonts.names[i].CompareNoCase("Symbol"), 0);
  }
}

TEST(FontManager, StartsWithTheDefaultFace) {
  FontManager fm(&SampleFonts());
  EXPECT_EQ(fm.faces[0], kDefaultFaceName);
  EXPECT_EQ(fm.faceCount, 1);
  EXPECT_EQ(fm.baseFont.lfHeight, 20);
  EXPECT_EQ(fm.baseFont.lfWidth, 10);
  EXPECT_EQ(fm.baseFont.lfWeight, 400);
  EXPECT_EQ(fm.baseFont.lfCharSet, 128);
  EXPECT_STREQ(fm.baseFont.lfFaceName, kDefaultFaceName);
}

TEST(FontManager, FaceTable) {
  FontManager fm(&SampleFonts());
  // SetFace ignores a face that is not in the installed list, so slot 0 keeps a name that can be
  // drawn.
  fm.SetFace("NotInstalled");
  EXPECT_EQ(fm.faces[0], kDefaultFaceName);
  fm.SetFace("ipagothic");
  // The installed check ignores case, but the name is stored as the caller spelled it, both in the
  // table and in the base font.
  EXPECT_EQ(fm.faces[0], "ipagothic");
  EXPECT_STREQ(fm.baseFont.lfFaceName, "ipagothic");
  // An unknown face still takes a slot, holding a copy of face 0.
  fm.AddFace("Unknown");
  fm.AddFace(Sjis("ＭＳ 明朝").c_str());
  EXPECT_EQ(fm.faceCount, 3);
  EXPECT_EQ(fm.faces[1], "ipagothic");
  EXPECT_EQ(fm.faces[2], Sjis("ＭＳ 明朝").c_str());
  fm.SelectFace(2);
  EXPECT_EQ(std::string(fm.baseFont.lfFaceName), Sjis("ＭＳ 明朝"));
  fm.SelectFace(3);  // out of range: nothing
  EXPECT_EQ(std::string(fm.baseFont.lfFaceName), Sjis("ＭＳ 明朝"));
  // A slot no face was added to draws with face 0 rather than with no name at all.
  fm.currentFace = 50;
  EXPECT_STREQ(fm.MakeRunFont(0, 0).lfFaceName, "ipagothic");
  fm.currentFace = 2;
  EXPECT_EQ(std::string(fm.MakeRunFont(0, 0).lfFaceName), Sjis("ＭＳ 明朝"));
  // These 117 calls would bring the count from 3 to 120, but the table stops at 100 entries and
  // further faces are ignored.
  for (int i = 3; i < 120; ++i) fm.AddFace("IPAGothic");
  EXPECT_EQ(fm.faceCount, 100);
}

TEST(FontManager, RunFontsAreBoldOnlyWithAntiAliasing) {
  FontManager fm(&SampleFonts());
  // This changes only the current height. The base size stays at 20, which is what ResetFontHeight
  // goes back to at the end.
  fm.SetFontHeight(23);
  EXPECT_EQ(fm.baseSize, 20) << "SetFontHeight leaves the base size";
  SetAntiAlias(0);
  // The arguments are bold and then italic. Without anti-aliasing the bold request leaves the
  // weight at 400, while italic is still honoured. The width is half the height, rounded down: 23
  // / 2 = 11.
  LOGFONTA plain = fm.MakeRunFont(1, 1);
  EXPECT_EQ(plain.lfWeight, 400);
  EXPECT_EQ(plain.lfHeight, 23);
  EXPECT_EQ(plain.lfWidth, 11);
  EXPECT_EQ(plain.lfItalic, 1);
  SetAntiAlias(1);
  EXPECT_EQ(fm.MakeRunFont(1, 0).lfWeight, 700);
  EXPECT_EQ(fm.MakeRunFont(0, 0).lfWeight, 400);
  // The anti-alias flag is global rather than part of the manager, so it is put back to 0 for the
  // tests that follow.
  SetAntiAlias(0);
  fm.ResetFontHeight();
  EXPECT_EQ(fm.fontHeight, 20);
}

TEST(FontManager, AntiAliasCommandNeedsTrueColour) {
  SetAntiAliasFor(1, 24);
  EXPECT_EQ(AntiAlias(), 1);
  // The flag is assigned, not just raised: asking for 1 at a depth of 15 clears the 1 left by the
  // call before.
  SetAntiAliasFor(1, 15);
  EXPECT_EQ(AntiAlias(), 0);
  SetAntiAliasFor(2, 24);
  EXPECT_EQ(AntiAlias(), 0);
}

TEST(FontManager, FontTypeSettings) {
  // The text holds a face, an anti-alias value and a size, separated by blanks, commas or line
  // breaks, with C-style comments skipped and hex accepted. Numbers keep only their low byte: 300
  // becomes 300 - 256 = 44, 257 becomes 1 and -1 becomes 255. A size that is missing or 0 leaves
  // 20. Anti-aliasing also depends on the depth, so 257 turns it on at 24 bits but not at 16.
  struct Case {
    const char* text;
    int depth;
    int antiAliasBefore;
    const char* face;  // expected face 0 (nullptr: the default)
    int antiAlias;
    int size;
  } cases[] = {
      {"NotInstalled 1 24 0", 24, 0, nullptr, 1, 24},
      {"IPAGothic 0 0 0", 24, 0, "IPAGothic", 0, 20},
      {"IPAGothic 0 276", 24, 0, "IPAGothic", 0, 20},
      {"IPAGothic 0 300", 24, 0, "IPAGothic", 0, 44},
      {"IPAGothic 257 22", 24, 0, "IPAGothic", 1, 22},
      {"IPAGothic 257 22", 16, 0, "IPAGothic", 0, 22},
      {"IPAGothic 0 22", 24, 1, "IPAGothic", 1, 22},  // 0 never switches it off
      {"IPAGothic,0x1,0x10", 24, 0, "IPAGothic", 1, 16},
      {"// comment\nIPAGothic /* x */ 1\r\n18", 24, 0, "IPAGothic", 1, 18},
      {"IPAGothic", 24, 0, "IPAGothic", 0, 20},
      {"", 24, 0, nullptr, 0, 20},
      {"\"IPAGothic\" 1 -1", 24, 0, "IPAGothic", 1, 255},
  };
  for (const Case& c : cases) {
    // The flag outlives each manager, so every case sets its own starting value; otherwise the
    // result of one row would leak into the next.
    SetAntiAlias(c.antiAliasBefore);
    FontManager fm(&SampleFonts());
    fm.ApplyFontSettings(c.text, c.depth, nullptr);
    EXPECT_EQ(fm.faces[0], c.face ? c.face : kDefaultFaceName) << c.text;
    EXPECT_EQ(AntiAlias(), c.antiAlias) << c.text;
    // A size from the settings moves the base size, the current height and the base font together,
    // whereas SetFontHeight leaves the base size alone.
    EXPECT_EQ(fm.baseSize, c.size) << c.text;
    EXPECT_EQ(fm.fontHeight, c.size) << c.text;
    EXPECT_EQ(fm.baseFont.lfHeight, c.size) << c.text;
  }
  SetAntiAlias(0);
}

TEST(FontManager, FontTypeFileAndFontList) {
  std::string dir = test::ScratchDir("fonttype") + "/";
  std::string list = dir + "fontlist.log";
  // The old text is there to prove that the list is rewritten from the start and not appended to.
  ASSERT_TRUE(test::WriteFileBytes(list, "stale contents that must go\r\n"));
  ASSERT_TRUE(test::WriteFileBytes(dir + "fonttype.txt", "IPAGothic 0 22 1\r\n"));
  FontManager fm(&SampleFonts());
  fm.LoadFontSettings(ByteString(dir.c_str()), 24, list.c_str());
  EXPECT_EQ(fm.faces[0], "IPAGothic");
  EXPECT_EQ(fm.baseSize, 22);
  // The log holds every installed family in the order it was added, one to a line with CR LF, in
  // Shift-JIS bytes.
  std::string expected =
      std::string(kDefaultFaceName) + "\r\nIPAGothic\r\n" + Sjis("ＭＳ 明朝") + "\r\n";
  EXPECT_EQ(test::ReadFileBytes(list), expected);

  FontManager missing(&SampleFonts());
  // A height other than the default 20 makes the two outcomes distinguishable: a reset would show
  // 20, a plain rebuild of the base font carries the 30 over.
  missing.fontHeight = 30;
  missing.LoadFontSettings(ByteString((dir + "nowhere/").c_str()), 24, list.c_str());
  // Without the file only the base font is rebuilt (at start-up the size is 20 already).
  EXPECT_EQ(missing.fontHeight, 30);
  EXPECT_EQ(missing.baseFont.lfHeight, 30);
  EXPECT_EQ(missing.faces[0], kDefaultFaceName);
}

TEST(TextStyle, RecordDefaultsAndSetters) {
  TextStyle style;
  // The pointer refers to the style's own record, not a copy, so the checks below see the effect
  // of each setter through it.
  TextStyleRecord* r = style.GetRecord();
  EXPECT_EQ(r->size, 76);
  EXPECT_EQ(r->font.lfHeight, 16);
  EXPECT_EQ(r->font.lfWidth, 8);
  EXPECT_EQ(r->font.lfWeight, 400);
  EXPECT_EQ(r->font.lfCharSet, 128);
  EXPECT_STREQ(r->font.lfFaceName, kDefaultFaceName);
  EXPECT_EQ(r->colour, 0x00FFFFFFu);
  EXPECT_EQ(r->shadowColour, 0u);
  EXPECT_EQ(r->shadow, 0);
  EXPECT_EQ(r->bold, 1);

  // The width normally follows as half the size, but 1 / 2 is 0, so the old width of 8 stays. Size
  // 0 is ignored altogether, and 25 gives 25 / 2 = 12.
  style.SetSize(1);
  EXPECT_EQ(r->font.lfHeight, 1);
  EXPECT_EQ(r->font.lfWidth, 8) << "SetSize(1) leaves the width";
  style.SetSize(0);
  EXPECT_EQ(r->font.lfHeight, 1);
  style.SetSize(25);
  EXPECT_EQ(r->font.lfWidth, 12);
  // A 0 leaves that dimension as it is. The height changes alone here, and the width is not
  // derived from it: it stays 12 rather than becoming 15.
  style.SetCellSize(0, 30);
  EXPECT_EQ(r->font.lfWidth, 12);
  EXPECT_EQ(r->font.lfHeight, 30);

  TextStyleRecord other;
  other.size = 75;
  other.colour = 0x123456;
  // The size field guards the copy: a record that does not say 76 is refused with 8 and nothing is
  // taken from it. Null pointers give 3, success gives 0.
  EXPECT_EQ(style.SetRecord(&other), 8);
  EXPECT_EQ(r->colour, 0x00FFFFFFu);
  EXPECT_EQ(style.SetRecord(nullptr), 3);
  other.size = 76;
  EXPECT_EQ(style.SetRecord(&other), 0);
  EXPECT_EQ(r->colour, 0x123456u);
  EXPECT_EQ(style.ResetRecord(nullptr), 3);
  EXPECT_EQ(style.DrawToDC(nullptr, 0, 0, "x"), 3);
}

// Fake bold and the shadow are repeated drawing at fixed offsets.
TEST(TextStyle, ShadowAndBoldPasses) {
  auto draw = [](std::uint8_t shadow, std::uint8_t bold) {
    // The fill has 0xFF in its top byte while drawn pixels have 0 there, so untouched pixels can
    // never be counted as text or shadow.
    std::vector<std::uint32_t> px(40 * 24, 0xFFFF00FF);
    FontContext dc;
    dc.block = TextCanvas{px.data(), 40, 24, 40, 4};
    TextStyle style;
    style.SetSize(20);
    style.SetShadow(shadow);
    style.SetBold(bold);
    style.SetColour(RGB(255, 255, 255));
    style.SetShadowColour(RGB(0, 0, 255));
    EXPECT_EQ(style.DrawToDC(&dc, 4, 2, "l"), 0);
    return px;
  };
  auto columns = [](const std::vector<std::uint32_t>& px, std::uint32_t colour) {
    // Rows are 40 pixels wide and follow each other directly, so the index modulo 40 is the
    // column. The set merges all rows, leaving only the horizontal extent of a colour.
    std::set<int> cols;
    for (size_t i = 0; i < px.size(); ++i)
      if (px[i] == colour) cols.insert(static_cast<int>(i % 40));
    return cols;
  };
  auto plain = draw(0, 0);
  auto bold = draw(0, 1);
  auto shadowed = draw(1, 1);
  std::set<int> one = columns(plain, 0x00FFFFFF);
  ASSERT_FALSE(one.empty());
  std::set<int> wide = columns(bold, 0x00FFFFFF);
  // The glyph "l" covers an unbroken range of columns, so drawing it again one pixel to the right
  // adds exactly one column to the union.
  EXPECT_EQ(wide.size(), one.size() + 1) << "bold adds the pass one pixel to the right";
  // The blue COLORREF 0x00FF0000 is the pixel 0x000000FF.
  EXPECT_TRUE(columns(bold, 0x000000FF).empty());
  std::set<int> shade = columns(shadowed, 0x000000FF);
  ASSERT_FALSE(shade.empty());
  // The shadow shows right of the text: its two passes at +1 and +2 reach one column further.
  EXPECT_EQ(*shade.rbegin(), *wide.rbegin() + 1);
}

}  // namespace
}  // namespace kestra
