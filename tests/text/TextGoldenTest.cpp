// Reviewed pictures of text: a message with a speaker on both glyph paths, and a marked-up text
// box.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/Encoding.h"
#include "text/FontManager.h"
#include "text/GlyphRenderer.h"
#include "text/TextBox.h"
#include "text/TextTestUtil.h"

namespace kestra {
namespace {

struct Run {
  const char* utf8;
  COLORREF text;
  COLORREF shadow;
  bool endsLine;
};

// Lays runs out into blocks and cells the way the message window does for a name line and two
// text lines: rows of the glyph surface one font height apart, cells at the measured advances,
// continuation lines indented by the width of "「".
class MessageSketch {
 public:
  std::vector<TextBlock> blocks;
  std::vector<GlyphCell> cells;

  void Layout(GlyphRenderer& r, FontManager& fm, const std::vector<Run>& runs) {
    blocks.assign(runs.size() + 1, TextBlock());
    std::vector<GlyphCell> made;
    int rowY = 0, lineY = 4, runX = 0, indent = 0, line = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
      // The speaker's name at the base size, the text at 22.
      fm.SetFontHeight(line == 0 ? fm.baseSize : 22);
      LOGFONTA font = fm.MakeRunFont(0, 0);
      r.ChangeMeasureFont(font);
      std::string sjis = Utf8ToSjis(runs[i].utf8);
      TextBlock& b = blocks[i];
      b.x = runX;
      b.y = rowY;
      std::strncpy(b.text, sjis.c_str(), sizeof b.text - 1);
      b.textColour = runs[i].text;
      b.shadowColour = runs[i].shadow;
      b.font = font;
      b.valid = 1;
      b.next = &blocks[i + 1];
      for (size_t p = 0; p < sjis.size();) {
        int single = IsSjisLeadByte(static_cast<unsigned char>(sjis[p])) ? 0 : 1;
        int code = CharCode(sjis.c_str() + p, single);
        GlyphCell c;
        c.srcX = runX;
        c.srcY = rowY;
        c.width = r.AdvanceWidth(r.MeasureContext(), code, single);
        c.height = font.lfHeight;
        c.dstX = runX + indent;
        c.dstY = lineY;
        c.valid = 1;
        c.group = line == 0;
        c.textColour = runs[i].text;
        c.shadowColour = runs[i].shadow;
        made.push_back(c);
        runX += c.width;
        p += single ? 1 : 2;
      }
      if (runs[i].endsLine) {
        if (line == 0) {
          lineY += font.lfHeight;  // "@m"
        } else {
          lineY += font.lfHeight + 1;  // "@n"
          std::string open = Utf8ToSjis("「");
          indent = r.AdvanceWidth(r.MeasureContext(), CharCode(open.c_str(), 0), 0);
        }
        rowY += font.lfHeight;
        runX = 0;
        ++line;
      }
    }
    r.ReleaseMeasureFont();
    cells = made;
    for (size_t i = 0; i + 1 < cells.size(); ++i) cells[i].next = &cells[i + 1];
  }
};

const std::vector<Run> kMessage = {
    {"【ミナ】", kDefaultTextColour, kDefaultShadowColour, true},
    {"「今日は", kDefaultTextColour, kDefaultShadowColour, false},
    {"とても良い天気", RGB(255, 214, 90), RGB(120, 60, 0), false},
    {"だね。", kDefaultTextColour, kDefaultShadowColour, true},
    {"散歩に行こうか？」", RGB(150, 220, 255), kDefaultShadowColour, true},
};

// A panel of a few colours so blending and keying show against more than one background.
void PaintPanel(BlitSurface& s) {
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) {
      int band = (x / 90) % 2;
      s.Row<std::uint32_t>(y)[x] =
          band ? 0x00203050u + static_cast<std::uint32_t>(y / 4) : 0x00504030u + (x & 0x0F);
    }
}

void DrawMessage(int antiAlias, const char* golden) {
  SetAntiAlias(antiAlias);
  ScreenOutput32 out;
  GlyphRenderer r;
  TextColourSettings settings;  // white text, grey shadow, opaque
  r.settings = &settings;
  r.glyphSurface = test::MakeTextSurface(out, 600, 3 * 100);
  r.textSource = test::MakeTextSurface(out, 100, 100, 0);
  r.shadowSource = test::MakeTextSurface(out, 100, 100, 0);
  r.ResetRememberedColours();
  r.ApplyColourSettings();
  InstalledFonts& installed = InstalledFonts::Instance();
  installed.EnumerateSystemFonts();
  FontManager fm;
  MessageSketch sketch;
  sketch.Layout(r, fm, kMessage);
  r.ClearGlyphSurface();
  r.RenderBlocks(sketch.blocks.data(), 0);
  BlitSurface* panel = test::MakeTextSurface(out, 520, 110);
  PaintPanel(*panel);
  // Typing: the name in one step with the first character, then one cell per step.
  for (size_t i = 0; i < sketch.cells.size(); ++i) {
    if (antiAlias) r.FillSourcesFromSettings(0);
    r.DrawGlyphCell(panel, sketch.cells[i], POINT{16, 8}, 0, 0);
  }
  EXPECT_TRUE(test::MatchesGolden(*panel, golden));
  SetAntiAlias(0);
}

TEST(TextGolden, MessageAntiAliased) { DrawMessage(1, "text/message_antialiased.png"); }

TEST(TextGolden, MessagePlain) { DrawMessage(0, "text/message_plain.png"); }

TEST(TextGolden, TextBoxMarkup) {
  ScreenOutput32 out;
  TextBox box;
  ASSERT_EQ(box.Attach(&out, 420, 104), 0);
  TextBoxStyle st;
  box.GetDefaultStyle(&st);
  st.font.font.lfHeight = 20;
  st.font.font.lfWidth = 10;
  st.font.shadowColour = RGB(190, 40, 40);
  st.x = st.left = 8;
  box.SetStyle(&st);
  std::string text = Utf8ToSjis(
      "@ABE普通の文字、@AB太字@ABE、@AS影つき@ASE、@CFFA040色を変える@C"
      "FFFFFF@N@AS@AB影と太字@AE @CS0000FF@AS@C80FF80Blue shadow@ASE@NA006"
      "@AIitalic@AIE, @AUunderlined@AUE@NR@CFFFFFF@ABE中央に@NC");
  ASSERT_EQ(box.Redraw(text.c_str()), 0);
  BlitSurface* screen = test::MakeTextSurface(out, 420, 104);
  PaintPanel(*screen);
  screen->BltKey(0, 0, box.Surface(), nullptr, 0x00FF00FF);
  EXPECT_TRUE(test::MatchesGolden(*screen, "text/textbox_markup.png"));
}

}  // namespace
}  // namespace kestra
