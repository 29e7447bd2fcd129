// The window panel built from the sheets and the panel colours, hiding and showing the window,
// the window buttons, and reviewed pictures of a typed message in both pixel formats.
#include <cstdlib>

#include "MsgWinFixture.h"
#include "text/TextTestUtil.h"

namespace kestra::test {
namespace {

void PaintStage(BlitSurface& s) {
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) {
      const COLORREF c = RGB(90 + (x / 4) % 120, 60 + y / 5, 140 - (x + y) % 80);
      RECT r{x, y, x + 1, y + 1};
      s.FillRect(c, &r);
    }
}

BlitSurface* Copy(ScreenOutput& out, BlitSurface& from, const RECT& r) {
  BlitSurface* s = out.CreateBlitSurface(0);
  if (!s || s->Create(r.right - r.left, r.bottom - r.top) != 0) return nullptr;
  s->Blt(0, 0, &from, &r);
  return s;
}

bool Same(Surface& a, Surface& b) { return SurfaceRgb(a) == SurfaceRgb(b); }

// A masked blend with a clear mask still scales the target by 255/256; two of them lose up to 2.
bool NearlySame(Surface& a, Surface& b, int tolerance) {
  std::vector<std::uint8_t> x = SurfaceRgb(a), y = SurfaceRgb(b);
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i)
    if (std::abs(x[i] - y[i]) > tolerance) return false;
  return true;
}

using Panel = MsgWinTest;

TEST_F(Panel, EachSheetIsLoadedTheFirstTimeItsStyleOrTheBacklogIsDrawn) {
  // Start decodes no sheet: a game shows one style at a time, and the backlog rarely.
  EXPECT_TRUE(loaded.empty());
  BlitSurface* back = out->BackSurface();
  for (int style : {0, 2, 0, 3, 1, 4, 2}) {
    w->SetStyle(style);
    w->BuildPanel(back);
  }
  // Styles 3 and 4 have no picture of their own.
  EXPECT_EQ(loaded, (std::vector<std::string>{"p_message", "p_message3", "p_message2"}));
  w->OpenBacklog();
  w->OpenBacklog();
  EXPECT_EQ(loaded,
            (std::vector<std::string>{"p_message", "p_message3", "p_message2", "p_message_log"}));
  EXPECT_EQ(w->glyphs.glyphSurface->Width(), 780);
  EXPECT_EQ(w->glyphs.glyphSurface->Height(), 405);
  EXPECT_EQ(w->savedBackground->Width(), 800);
  EXPECT_EQ(w->savedBackground->Height(), 180);
}

TEST_F(Panel, BuildingComposesOverTheStageAndStyleTwoBlendsInTheOtherOrder) {
  BlitSurface* back = out->BackSurface();
  PaintStage(*back);
  const RECT window{0, 420, 800, 600};
  BlitSurface* stage = Copy(*out, *back, window);
  w->BuildPanel(back);
  EXPECT_EQ(w->textRect.left, 32);
  EXPECT_EQ(w->textRect.top, 450);
  EXPECT_TRUE(Same(*w->savedBackground, *stage));
  EXPECT_FALSE(Same(*w->panel, *stage));
  // The panel's clear border shows the stage.
  BlitSurface* border = Copy(*out, *w->panel, RECT{0, 0, 800, 10});
  BlitSurface* stageBorder = Copy(*out, *stage, RECT{0, 0, 800, 10});
  EXPECT_TRUE(NearlySame(*border, *stageBorder, 2));
  BlitSurface* inside = Copy(*out, *w->panel, RECT{20, 20, 780, 160});
  BlitSurface* stageInside = Copy(*out, *stage, RECT{20, 20, 780, 160});
  EXPECT_FALSE(NearlySame(*inside, *stageInside, 8));
  BlitSurface* style0 = Copy(*out, *w->panel, RECT{0, 0, 800, 180});

  // The panel colour and its opacity come from the system data.
  std::uint8_t* colours = system.Data() + system_data::kGlyphColours.offset;
  colours[4] = 200;
  colours[5] = 255;
  w->BuildPanel(back);
  EXPECT_FALSE(Same(*w->panel, *style0));
  colours[4] = 100;
  colours[5] = 0;

  // Style 2 draws its own sheet, tinted picture first; with the same sheet it would differ only
  // in the order, so compare with style 0 built from style 2's sheet.
  w->SetStyle(2);
  w->BuildPanel(back);
  BlitSurface* style2 = Copy(*out, *w->panel, RECT{0, 0, 800, 180});
  std::swap(w->sheets[0], w->sheets[2]);
  w->SetStyle(0);
  w->BuildPanel(back);
  EXPECT_FALSE(Same(*w->panel, *style2)) << "the blend order matters";
  std::swap(w->sheets[0], w->sheets[2]);

  // Styles 3 and 4 have blank sheets: their panel is the stage itself.
  w->SetStyle(3);
  w->BuildPanel(back);
  EXPECT_TRUE(NearlySame(*w->panel, *stage, 2));
}

TEST_F(Panel, HidingRestoresTheStageAndShowingDrawsNothing) {
  BlitSurface* back = out->BackSurface();
  PaintStage(*back);
  BlitSurface* stage = Copy(*out, *back, RECT{0, 0, 800, 600});
  w->BuildPanel(back);
  w->DrawPanel();
  EXPECT_FALSE(Same(*back, *stage));
  w->ToggleWindow();
  EXPECT_EQ(w->visible, 0);
  EXPECT_TRUE(Same(*back, *stage));
  w->ToggleWindow();
  EXPECT_EQ(w->visible, 1);
  EXPECT_TRUE(Same(*back, *stage)) << "the game screen redraws the window itself";
}

TEST_F(Panel, WindowButtonsHighlightTheHoveredOneUnlessAChoiceIsOpen) {
  BlitSurface* back = out->BackSurface();
  w->BuildPanel(back);
  const RECT strip{237, 452, 772, 480};
  w->DrawWindowButtons(back, -1, 0);
  BlitSurface* plain = Copy(*out, *back, strip);
  struct Case {
    int hovered, choiceActive;
    bool highlighted;
  } cases[] = {{0, 0, true},  {3, 0, true}, {3, 1, false}, {2, 1, false},
               {4, 1, false}, {5, 1, true}, {8, 0, false}};
  for (const Case& k : cases) {
    w->DrawWindowButtons(back, k.hovered, k.choiceActive);
    BlitSurface* now = Copy(*out, *back, strip);
    EXPECT_EQ(!Same(*now, *plain), k.highlighted) << k.hovered << " " << k.choiceActive;
    if (k.highlighted) {
      // Only that button's place changed.
      const int x = 238 + 67 * k.hovered - strip.left;
      BlitSurface* a = Copy(*out, *now, RECT{0, 0, x, 28});
      BlitSurface* b = Copy(*out, *plain, RECT{0, 0, x, 28});
      EXPECT_TRUE(Same(*a, *b)) << k.hovered;
    }
  }
  w->ToggleWindow();
  BlitSurface* hidden = Copy(*out, *back, strip);
  w->DrawWindowButtons(back, 0, 0);
  BlitSurface* after = Copy(*out, *back, strip);
  EXPECT_TRUE(Same(*after, *hidden)) << "a hidden window draws no buttons";
}

void TypeWholeMessage(MessageWindow& w, ScreenOutput& out, const char* golden) {
  BlitSurface* back = out.BackSurface();
  PaintStage(*back);
  w.BuildPanel(back);
  ByteString name = Sjis("楓");
  ByteString text = Sjis(
      "「おはよう、@cc80C0FF葵@ccFFFFFF。今日は@b早い@rね。@kw窓の外はまだ暗いのに、もう"
      "支度が済んでいるなんて」@nMessage window: 二行目は@wh16小さく@wh22、三行目へ続く。");
  w.PushEntry(nullptr, &name, &text, nullptr);
  ASSERT_EQ(w.ComposeEntry(0), 1);
  w.RestartTyping();
  int steps = 0;
  while (w.TypeStep(nullptr, -1, 0) && steps < 1000) ++steps;
  EXPECT_GT(steps, 50);
  w.DrawWindowButtons(back, 1, 0);
  BlitSurface* window = Copy(out, *back, w.windowRect);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(MatchesGolden(*window, golden));
}

TEST_F(Panel, TypedMessageAntiAliasedXrgb32) {
  SetAntiAlias(1);
  TypeWholeMessage(*w, *out, "msgwin/typed_message_xrgb32.png");
}

TEST_F(Panel, TypedMessagePlainXrgb32) {
  TypeWholeMessage(*w, *out, "msgwin/typed_message_plain_xrgb32.png");
}

class Panel16 : public MsgWinTest {
 protected:
  Panel16() : MsgWinTest(16) {}
};

TEST_F(Panel16, TypedMessageRgb555) {
  TypeWholeMessage(*w, *out, "msgwin/typed_message_rgb555.png");
}

}  // namespace
}  // namespace kestra::test
