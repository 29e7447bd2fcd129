// Glyph rasterization with the installed IPA gothic: widths, coverage, plain passes and cell draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Encoding.h"
#include "platform/FontService.h"
#include "text/FontManager.h"
#include "text/GlyphRenderer.h"
#include "text/TextStyle.h"
#include "text/TextTestUtil.h"

namespace kestra {
namespace {

using test::MakeTextSurface;
using test::Pixel32;

// Checks glyph drawing pixel by pixel, on small surfaces made from a throwaway screen output. The
// helpers build a square font, a character code, a text block and comparisons of whole surfaces.
// The tests follow text along its path: a font gives widths, blocks are rasterized into a glyph
// surface, and a cell of that surface is drawn onto a target. A process-wide anti-alias switch
// picks between coverage with opacity blending and plain text over a magenta key, so it has to be
// set before the glyph surface is cleared, filled or drawn from. Expected pixels are exact values,
// so a change in rounding or in pass order shows up as a failure.
LOGFONTA Gothic(int height, int weight = FW_NORMAL) {
  LOGFONTA d;
  d.lfHeight = height;
  d.lfWidth = height / 2;
  d.lfWeight = weight;
  d.lfCharSet = SHIFTJIS_CHARSET;
  SetFaceName(d, kDefaultFaceName);
  return d;
}

// The length of the converted string decides the flag: "あ" becomes two bytes, so the flag is 0 and
// both bytes form the code 0x82A0.
int Code(const char* utf8) {
  std::string s = Utf8ToSjis(utf8);
  return CharCode(s.c_str(), s.size() == 1);
}

// Sizes are compared first, because the loops index both surfaces with the bounds of a. The rows
// are read as 32-bit pixels, so this does not suit RGB555 surfaces.
bool SameVisiblePixels(Surface& a, Surface& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Row<std::uint32_t>(y)[x] != b.Row<std::uint32_t>(y)[x]) return false;
  return true;
}

// Tests compare the result with an exact set, which also catches stray blended shades at glyph
// edges.
std::set<std::uint32_t> Colours(Surface& s) {
  std::set<std::uint32_t> c;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) c.insert(Pixel32(s, x, y));
  return c;
}

// The block is reset before it is filled, which also drops its link to a next block. Links
// therefore have to be set after this call.
void SetBlock(TextBlock& b, int x, int y, const char* utf8, COLORREF text, COLORREF shadow,
              int bold, const LOGFONTA& font) {
  b = TextBlock();
  b.x = x;
  b.y = y;
  std::string sjis = Utf8ToSjis(utf8);
  // At most the buffer size less one is copied, so the last byte stays as the fresh block had it.
  std::strncpy(b.text, sjis.c_str(), sizeof b.text - 1);
  b.textColour = text;
  b.shadowColour = shadow;
  b.bold = bold;
  b.font = font;
  b.valid = 1;
}

// Restores the process-wide switch whatever a test does.
struct AntiAliasScope {
  explicit AntiAliasScope(int on) { SetAntiAlias(on); }
  // Leaving the scope sets 0 rather than the earlier value, so scopes do not nest: the end of an
  // inner one would also switch an outer one off.
  ~AntiAliasScope() { SetAntiAlias(0); }
};

TEST(GlyphRenderer, CharCodes) {
  EXPECT_EQ(CharCode("\x82\xA0", 0), 0x82A0);
  // Flag 1 takes the first byte alone, even when it is a lead byte.
  EXPECT_EQ(CharCode("\x82\xA0", 1), 0x82);
  EXPECT_EQ(CharCode("A", 1), 'A');
  EXPECT_EQ(CharCode("\xB1", 0), 0xB1) << "half-width katakana is a single byte";
  // 0xE0 opens the second range of lead bytes, and the trail byte 0x40 lies in the ASCII range, so
  // a check of the trail byte's high bit would get this wrong.
  EXPECT_EQ(CharCode("\xE0\x40", 0), 0xE040);
}

TEST(GlyphRenderer, AdvanceWidths) {
  ScreenOutput32 out;
  GlyphRenderer r;
  r.glyphSurface = MakeTextSurface(out, 64, 64);
  // At normal weight both modes have to agree on the advance; only the bold case further down
  // tells them apart.
  for (int aa : {0, 1}) {
    AntiAliasScope scope(aa);
    r.SelectMeasureFont(Gothic(22));
    ASSERT_NE(r.MeasureContext(), nullptr);
    // Gothic(22) asks for a half-width cell of 11, so a full-width character takes 2 * 11 = 22,
    // and so does the full-width space.
    EXPECT_EQ(r.AdvanceWidth(r.MeasureContext(), Code("あ"), 0), 22);
    EXPECT_EQ(r.AdvanceWidth(r.MeasureContext(), Code("　"), 0), 22);
    EXPECT_EQ(r.AdvanceWidth(r.MeasureContext(), ' ', 1), 11);
    r.ReleaseMeasureFont();
    EXPECT_EQ(r.MeasureContext(), nullptr);
  }
  // Bold coverage is wider than the face's B width: anti-aliased text makes room for it.
  r.SelectMeasureFont(Gothic(22, FW_BOLD));
  FontContext* dc = r.MeasureContext();
  ABC abc;
  ASSERT_TRUE(GetCharABCWidths(dc, Code("あ"), &abc));
  GLYPHMETRICS gm;
  // With no buffer the call only fills in the metrics, which is all that is needed here.
  GetGlyphOutline(dc, Code("あ"), GGO_GRAY8_BITMAP, &gm, 0, nullptr, nullptr);
  // This is a precondition: if the coverage box were no wider than B, both modes would give the
  // same sum and the checks below would prove nothing.
  ASSERT_GT(gm.gmBlackBoxX, abc.abcB);
  {
    AntiAliasScope scope(1);
    EXPECT_EQ(r.AdvanceWidth(dc, Code("あ"), 0),
              abc.abcA + abc.abcC + static_cast<int>(gm.gmBlackBoxX));
  }
  // The scope has ended and the switch is 0 again, so the same font and context now give the plain
  // A + B + C.
  EXPECT_EQ(r.AdvanceWidth(dc, Code("あ"), 0), abc.abcA + static_cast<int>(abc.abcB) + abc.abcC);
  r.ReleaseMeasureFont();
}

// Every coverage value v of the outline becomes grey (4v - 1) mod 256 at the glyph's place;
// zero coverage leaves the pixel alone.
TEST(GlyphRenderer, RasterizedCoverageMapping) {
  AntiAliasScope scope(1);
  ScreenOutput32 out;
  GlyphRenderer r;
  BlitSurface* glyphs = MakeTextSurface(out, 200, 60);
  r.glyphSurface = glyphs;
  std::map<int, int> seen;  // coverage -> grey
  std::string text = Utf8ToSjis("漢字あ永");
  // Each character of the sample is two bytes in Shift-JIS, hence the step of 2.
  for (size_t i = 0; i < text.size(); i += 2) {
    // The fill has a zero top byte while written pixels carry 0xFF there, so no written pixel can
    // be mistaken for an untouched one. The count at the end of the loop depends on this.
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 200; ++x) glyphs->Row<std::uint32_t>(y)[x] = 0x00ABCDEF;
    DeviceContext* surfaceDC = glyphs->GetDC();
    FontContext dc = ContextFor(*surfaceDC);
    Font* font = CreateFontIndirect(Gothic(40));
    SelectFont(&dc, font);
    const int x0 = 30, y0 = 5;
    std::string one = text.substr(i, 2);
    // The result counts bytes, not characters: one two-byte character gives 2.
    EXPECT_EQ(r.RasterizeRun(&dc, x0, y0, one.c_str(), glyphs), 2);
    GLYPHMETRICS gm;
    // The first call returns the buffer size and the second fills the buffer, so the test holds
    // the same coverage data to compare with.
    std::uint32_t size =
        GetGlyphOutline(&dc, CharCode(one.c_str(), 0), GGO_GRAY8_BITMAP, &gm, 0, nullptr, nullptr);
    std::vector<std::uint8_t> buf(size);
    GetGlyphOutline(&dc, CharCode(one.c_str(), 0), GGO_GRAY8_BITMAP, &gm, size, buf.data(),
                    nullptr);
    ABC abc;
    GetCharABCWidths(&dc, CharCode(one.c_str(), 0), &abc);
    TEXTMETRICA tm;
    GetTextMetrics(&dc, &tm);
    // Outline rows are padded to a multiple of four bytes: a box 37 wide has a pitch of (37 + 3) &
    // ~3 = 40.
    unsigned pitch = (gm.gmBlackBoxX + 3) & ~3u;
    // The glyph origin is measured up from the baseline. With an ascent of 35 and an origin 33
    // above the baseline, the first row is 5 + 35 - 33 = 7.
    int left = x0 + abc.abcA, top = y0 + tm.tmAscent - gm.gmptGlyphOrigin.y;
    int written = 0;
    for (unsigned row = 0; row < gm.gmBlackBoxY; ++row)
      for (unsigned col = 0; col < gm.gmBlackBoxX; ++col) {
        int v = buf[row * pitch + col];
        std::uint32_t p = glyphs->Row<std::uint32_t>(top + row)[left + col];
        // Zero has to be left out of the formula: 4 * 0 - 1 masked to a byte is 255, which would
        // turn empty pixels white.
        if (v == 0) {
          ASSERT_EQ(p, 0x00ABCDEFu);
          continue;
        }
        std::uint32_t g = static_cast<std::uint32_t>((4 * v - 1) & 0xFF);
        ASSERT_EQ(p, 0xFF000000u | g * 0x010101u) << "coverage " << v;
        seen[v] = static_cast<int>(g);
        ++written;
      }
    int untouchedOutside = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 200; ++x)
        untouchedOutside += glyphs->Row<std::uint32_t>(y)[x] == 0x00ABCDEFu;
    // Of the 12000 pixels, only those counted as written may differ from the fill, so nothing was
    // drawn outside the glyph's box.
    EXPECT_EQ(untouchedOutside, 200 * 60 - written);
    // The font is taken out of the context before it is deleted, so the context is not left
    // holding a dead font.
    SelectFont(&dc, nullptr);
    DeleteFont(font);
  }
  // The presence check comes first because indexing the map with a missing key would insert a 0
  // and hide that the samples never had that coverage.
  ASSERT_TRUE(seen.count(64) && seen.count(32) && seen.count(1));
  EXPECT_EQ(seen[64], 255);
  EXPECT_EQ(seen[32], 127);
  EXPECT_EQ(seen[1], 3);
}

TEST(GlyphRenderer, BlanksWriteNothingButAdvance) {
  AntiAliasScope scope(1);
  ScreenOutput32 out;
  GlyphRenderer r;
  BlitSurface* glyphs = MakeTextSurface(out, 120, 30);
  r.glyphSurface = glyphs;
  glyphs->FillRect(0, nullptr);
  FontContext dc = ContextFor(*glyphs->GetDC());
  Font* font = CreateFontIndirect(Gothic(22));
  SelectFont(&dc, font);
  // "　 　" then "あ": the visible glyph lands where the blanks' A + B + C put the pen.
  std::string blanks = Utf8ToSjis("　 　");
  std::string run = blanks + Utf8ToSjis("あ");
  // Two full-width spaces and one ASCII space make 2 + 1 + 2 = 5 bytes.
  EXPECT_EQ(r.RasterizeRun(&dc, 0, 0, blanks.c_str(), glyphs), 5);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 120; ++x) ASSERT_EQ(Pixel32(*glyphs, x, y), 0u);
  r.RasterizeRun(&dc, 0, 0, run.c_str(), glyphs);
  BlitSurface* alone = MakeTextSurface(out, 120, 30);
  alone->FillRect(0, nullptr);
  // The pen after the blanks is at 22 + 11 + 22 = 55. The context was made from the other surface,
  // but the surface argument decides where the pixels go.
  r.RasterizeRun(&dc, 22 + 11 + 22, 0, Utf8ToSjis("あ").c_str(), alone);
  EXPECT_TRUE(SameVisiblePixels(*glyphs, *alone));
  SelectFont(&dc, nullptr);
  DeleteFont(font);
}
// Coverage starts from 0, meaning nothing drawn, while the plain path needs the magenta key that
// the later copy skips.
TEST(GlyphRenderer, ClearColourFollowsThePath) {
  ScreenOutput32 out;
  GlyphRenderer r;
  r.glyphSurface = MakeTextSurface(out, 8, 8);
  {
    AntiAliasScope scope(1);
    r.ClearGlyphSurface();
    EXPECT_EQ(Pixel32(*r.glyphSurface, 3, 3), 0u);
  }
  r.ClearGlyphSurface();
  EXPECT_EQ(Pixel32(*r.glyphSurface, 3, 3), 0x00FF00FFu);
}

// A nonzero entry number replaces the colours of all the blocks with cyan text and blue shadow;
// entry 0 keeps each block's own pair.
TEST(GlyphRenderer, PlainBacklogEntriesAreCyanOnBlue) {
  ScreenOutput32 out;
  GlyphRenderer r;
  r.glyphSurface = MakeTextSurface(out, 200, 40);
  TextBlock blocks[3];
  SetBlock(blocks[0], 0, 0, "赤い字", RGB(255, 0, 0), RGB(0, 255, 0), 0, Gothic(20));
  SetBlock(blocks[1], 60, 0, "太字", RGB(0, 0, 0), RGB(255, 255, 255), 1, Gothic(20));
  blocks[0].next = &blocks[1];
  blocks[1].next = &blocks[2];  // valid 0: the layout ends here
  SetBlock(blocks[2], 120, 0, "見えない", RGB(1, 2, 3), RGB(4, 5, 6), 0, Gothic(20));
  blocks[2].valid = 0;
  struct Case {
    int entry;
    std::set<std::uint32_t> colours;
  } cases[] = {
      {1, {0x00FF00FF, 0x0000FFFF, 0x000000FF}},
      {5, {0x00FF00FF, 0x0000FFFF, 0x000000FF}},
      {0, {0x00FF00FF, 0x00FF0000, 0x0000FF00, 0x00000000, 0x00FFFFFF}},
  };
  for (const Case& c : cases) {
    // The surface is shared by the cases, so without this the colours of the previous case would
    // still be in the set.
    r.ClearGlyphSurface();
    r.RenderBlocks(blocks, c.entry);
    EXPECT_EQ(Colours(*r.glyphSurface), c.colours) << "entry " << c.entry;
    // The second block starts at 60 and holds two characters of 20, so it ends near 100 plus 2 for
    // the bold shadow. From 110 on, only the third block could draw.
    for (int y = 0; y < 40; ++y)
      for (int x = 110; x < 200; ++x)
        ASSERT_EQ(Pixel32(*r.glyphSurface, x, y), 0x00FF00FFu) << "the invalid block is drawn";
  }
}

// A bold plain run is the shadow at (+1, +1) and (+2, +1), then the text at (0, 0) and (+1, 0).
TEST(GlyphRenderer, BoldPlainRunIsFourPasses) {
  ScreenOutput32 out;
  GlyphRenderer r;
  r.glyphSurface = MakeTextSurface(out, 120, 40);
  BlitSurface* expected = MakeTextSurface(out, 120, 40);
  TextBlock block;
  SetBlock(block, 10, 5, "永い", RGB(250, 250, 250), RGB(10, 20, 30), 1, Gothic(22));
  r.ClearGlyphSurface();
  r.RenderBlocks(&block, 0);

  // Red and blue are both 0xFF in magenta, so the value reads the same in either channel order.
  expected->FillRect(0xFFFF00FF, nullptr);
  FontContext dc = ContextFor(*expected->GetDC());
  Font* font = CreateFontIndirect(block.font);
  SelectFont(&dc, font);
  int n = static_cast<int>(std::strlen(block.text));
  std::vector<std::pair<int, int>> passes;
  // Both shadow passes come before the text, so the text wins wherever they overlap. For a block
  // at (10, 5) the shadow goes to (11, 6) and (12, 6).
  SetTextColor(&dc, block.shadowColour);
  TextOut(&dc, 11, 6, block.text, n);
  TextOut(&dc, 12, 6, block.text, n);
  SetTextColor(&dc, block.textColour);
  TextOut(&dc, 10, 5, block.text, n);
  TextOut(&dc, 11, 5, block.text, n);
  SelectFont(&dc, nullptr);
  DeleteFont(font);
  EXPECT_TRUE(SameVisiblePixels(*r.glyphSurface, *expected));

  // Not bold: one pass of each, so fewer text pixels.
  block.bold = 0;
  r.ClearGlyphSurface();
  r.RenderBlocks(&block, 0);
  EXPECT_FALSE(SameVisiblePixels(*r.glyphSurface, *expected));
}

// A ready renderer, its settings, a black 60 x 60 target and one cell. The renderer keeps a
// pointer to the settings inside the same scene, so a scene must not be copied.
struct CellScene {
  ScreenOutput32 out;
  GlyphRenderer r;
  TextColourSettings settings;
  BlitSurface* target = nullptr;
  GlyphCell cell;

  // One "■" rasterized at (0, 0) of the glyph surface: its middle is full coverage.
  explicit CellScene(int antiAlias) {
    r.glyphSurface = MakeTextSurface(out, 100, 40);
    r.textSource = MakeTextSurface(out, 100, 100, 0);
    r.shadowSource = MakeTextSurface(out, 100, 100, 0);
    r.settings = &settings;
    target = MakeTextSurface(out, 60, 60);
    target->FillRect(0, nullptr);
    // The switch has to be set before the clear and the rendering below, which both choose their
    // path by it, and it stays set until the scene is destroyed so that the cell is drawn the same
    // way.
    SetAntiAlias(antiAlias);
    TextBlock block;
    SetBlock(block, 0, 0, "■", kDefaultTextColour, kDefaultShadowColour, 0, Gothic(22));
    r.ClearGlyphSurface();
    r.RenderBlocks(&block, 0);
    cell.srcX = 0;
    cell.srcY = 0;
    cell.width = 22;
    cell.height = 22;
    cell.dstX = 5;
    cell.dstY = 6;
    cell.valid = 1;
    // The default colours act as a marker: on the anti-aliased path a cell that carries them is
    // drawn in the configured colours instead.
    cell.textColour = kDefaultTextColour;
    cell.shadowColour = kDefaultShadowColour;
  }
  ~CellScene() { SetAntiAlias(0); }
};

TEST(GlyphRenderer, AntiAliasedCellUsesTheConfiguredOpacities) {
  struct Case {
    std::uint8_t textOpacity, shadowOpacity;
    int entry;
    std::uint32_t middle;      // the glyph's full-coverage middle
    std::uint32_t shadowOnly;  // a pixel only the shadow reaches
  } cases[] = {
      // Each pass: m = trunc(mask * opacity), channel = (t * (255 - m) + s * m) / 256. A pixel
      // the shadow covers fully becomes 0x44 * 255 / 256 = 0x43, and the text pass over it with
      // m = 0 still scales it once more by 255 / 256, to 0x42.
      {255, 255, 0, 0x00FEFEFE, 0x00424242},
      {128, 0, 0, 0x007F7F7F, 0x00000000},
      {0, 255, 0, 0x00424242, 0x00424242},
  };
  for (const Case& c : cases) {
    CellScene scene(1);
    scene.settings.textOpacity = c.textOpacity;
    scene.settings.shadowOpacity = c.shadowOpacity;
    // With a white source, full coverage and opacity 128, m is 128 and the channel over black is
    // 255 * 128 / 256 = 127, or 0x7F. At opacity 255 it is 254, or 0xFE.
    scene.settings.textRed = scene.settings.textGreen = scene.settings.textBlue = 255;
    // Drawing takes its colours from the source surfaces, so they are refilled after the settings
    // change.
    scene.r.FillSourcesFromSettings(0);
    scene.r.DrawGlyphCell(scene.target, scene.cell, POINT{10, 10}, c.entry, 0);
    // Find the glyph's rows and columns in the glyph surface.
    int left = 100, right = -1, top = 100, bottom = -1;
    for (int y = 0; y < 22; ++y)
      for (int x = 0; x < 22; ++x)
        if ((Pixel32(*scene.r.glyphSurface, x, y) & 0xFF) == 255) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    // The bounds start at 100 and -1, so this also fails when no full-coverage pixel was found.
    ASSERT_LT(left, right);
    int mx = (left + right) / 2, my = (top + bottom) / 2;
    // The cell's destination (5, 6) plus the offset (10, 10) puts the glyph surface's origin at
    // (15, 16) of the target.
    EXPECT_EQ(Pixel32(*scene.target, 15 + mx, 16 + my), c.middle)
        << int(c.textOpacity) << "/" << int(c.shadowOpacity);
    // One pixel right of and below the bottom-right corner only the shadow lands.
    EXPECT_EQ(Pixel32(*scene.target, 15 + right + 1, 16 + bottom + 1), c.shadowOnly);
  }
}

TEST(GlyphRenderer, CellColoursAgainstTheConfiguredOnes) {
  CellScene scene(1);
  scene.settings.textRed = 255;
  scene.settings.textGreen = 255;
  scene.settings.textBlue = 0;  // configured text: yellow
  scene.settings.shadowOpacity = 0;
  // With shadow opacity 0 and a black target, only the text pass adds colour: a channel of 255
  // ends as 255 * 255 / 256 = 254, or 0xFE, and a channel of 0 stays 0.
  auto middleAfter = [&](COLORREF cellText) {
    scene.target->FillRect(0, nullptr);
    scene.r.FillSourcesFromSettings(0);
    scene.cell.textColour = cellText;
    scene.r.DrawGlyphCell(scene.target, scene.cell, POINT{0, 0}, 0, 0);
    return Pixel32(*scene.target, 5 + 11, 6 + 11);
  };
  EXPECT_EQ(middleAfter(kDefaultTextColour), 0x00FEFE00u) << "default cells take the setting";
  EXPECT_EQ(middleAfter(RGB(255, 0, 0)), 0x00FE0000u) << "marked-up colours stay";
  // The first default cell after a coloured one is still in the configured colour.
  EXPECT_EQ(middleAfter(kDefaultTextColour), 0x00FEFE00u);
}

// With 16-bit output the plain path is the only one: text is drawn in RGB555 and keyed the same.
TEST(GlyphRenderer, PlainPathInRgb555) {
  ScreenOutput16 out;
  GlyphRenderer r;
  r.glyphSurface = MakeTextSurface(out, 120, 40);
  BlitSurface* target = MakeTextSurface(out, 120, 40);
  // 0x0421 is 1 in each five-bit channel, which differs from the key, the text and the shadow, so
  // background that was kept can be recognised.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) target->Row<std::uint16_t>(y)[x] = 0x0421;
  TextBlock block;
  SetBlock(block, 0, 0, "字", RGB(255, 128, 0), RGB(0, 0, 255), 0, Gothic(22));
  r.ClearGlyphSurface();
  EXPECT_EQ(r.glyphSurface->Row<std::uint16_t>(5)[5], 0x7C1F) << "magenta key in RGB555";
  r.RenderBlocks(&block, 0);
  // The cell is given no colours: on the plain path they are already in the glyph surface. A size
  // of 24 leaves room for the 22-pixel glyph and its shadow.
  GlyphCell cell;
  cell.width = 24;
  cell.height = 24;
  cell.dstX = 10;
  cell.valid = 1;
  r.DrawGlyphCell(target, cell, POINT{0, 0}, 0, 0);
  std::set<std::uint16_t> colours;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) colours.insert(target->Row<std::uint16_t>(y)[x]);
  // Eight-bit channels lose their low three bits: 255 becomes 31 and 128 becomes 16.
  const std::uint16_t orange = (31 << 10) | (16 << 5), blue = 31;
  EXPECT_EQ(colours, (std::set<std::uint16_t>{0x0421, orange, blue}));
}

TEST(GlyphRenderer, ApplyColourSettingsTakesTheWindowColours) {
  ScreenOutput32 out;
  GlyphRenderer r;
  TextColourSettings settings;
  settings.textRed = 10, settings.textGreen = 20, settings.textBlue = 30;
  settings.shadowRed = 40, settings.shadowGreen = 50, settings.shadowBlue = 60;
  settings.logTextRed = 99;  // the log set is not the window's
  r.settings = &settings;
  r.textSource = MakeTextSurface(out, 100, 100, 0);
  r.shadowSource = MakeTextSurface(out, 100, 100, 0);
  r.ApplyColourSettings();
  // A COLORREF keeps red in its low byte while a 32-bit pixel has it in bits 16 to 23, so 10, 20,
  // 30 is read back below as 0x0A141E.
  EXPECT_EQ(r.textColour, RGB(10, 20, 30));
  EXPECT_EQ(r.shadowColour, RGB(40, 50, 60));
  EXPECT_EQ(Pixel32(*r.textSource, 99, 99), 0x000A141Eu);
  EXPECT_EQ(Pixel32(*r.shadowSource, 0, 0), 0x0028323Cu);
  r.FillSourcesFromSettings(1);
  // Argument 1 selects the log colours. Only log red was changed, to 99 = 0x63; green and blue are
  // still at their default of 255.
  EXPECT_EQ(Pixel32(*r.textSource, 50, 50), 0x00630000u | (255 << 8) | 255);
}

TEST(GlyphRenderer, TextStyleNeedsASurfaceThatLendsAContext) {
  ScreenOutput32 out;
  TextStyle style;
  // Result 3 stands for a null surface or null text, 23 for a surface that lends no context, and 0
  // for success.
  EXPECT_EQ(style.DrawToSurface(nullptr, 0, 0, "a"), 3);
  EXPECT_EQ(style.DrawToSurface(MakeTextSurface(out, 8, 8, 1), 0, 0, nullptr), 3);
  EXPECT_EQ(style.DrawToSurface(MakeTextSurface(out, 8, 8, 0), 0, 0, "a"), 23);
  BlitSurface* dib = MakeTextSurface(out, 30, 20, 1);
  dib->FillRect(0, nullptr);
  EXPECT_EQ(style.DrawToSurface(dib, 2, 2, "A"), 0);
  // The double negative requires at least one white pixel, so the letter really was drawn.
  EXPECT_FALSE(Colours(*dib).count(0x00FFFFFF) == 0);
}

TEST(GlyphRenderer, PlainCellIsAKeyedCopy) {
  CellScene scene(0);
  scene.target->FillRect(RGB(1, 2, 3), nullptr);
  scene.r.DrawGlyphCell(scene.target, scene.cell, POINT{10, 10}, 0, 0);
  std::set<std::uint32_t> colours = Colours(*scene.target);
  // The background survives inside the cell as well, where key pixels are skipped. White and
  // 0x444444 are the default text and shadow colours, copied without blending.
  EXPECT_TRUE(colours.count(0x00010203));
  EXPECT_TRUE(colours.count(0x00FFFFFF));
  EXPECT_TRUE(colours.count(0x00444444));
  EXPECT_FALSE(colours.count(0x00FF00FF)) << "the magenta key is never copied";
  // Nothing outside the cell's destination rectangle changed.
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x)
      if (x < 15 || x >= 15 + 22 || y < 16 || y >= 16 + 22) {
        ASSERT_EQ(Pixel32(*scene.target, x, y), 0x00010203u);
      }
}

}  // namespace
}  // namespace kestra
