// The settings screen's drawing: each control at its value, the colour preview, the font list,
// and the composed page with the hovered control lit.
#include <cstring>

#include "app/GameApp.h"
#include "gfx/BlitSurface.h"
#include "screens/ConfigLayout.h"
#include "screens/ConfigScene.h"
#include "text/InstalledFonts.h"
#include "text/TextBox.h"

namespace kestra {

using namespace config_layout;

namespace {

constexpr RECT kBackground{0, 0, GameApp::kScreenWidth, GameApp::kScreenHeight};
constexpr int kOptionRows = 826;  // the option images' first row, under the font arrows
constexpr COLORREF kTextKey = 0x00FF00FF;
// "ＭＳ ゴシック" in Shift-JIS.
constexpr char kGothic[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";

}  // namespace

void ConfigScene::DrawControl(BlitSurface* target, const Control& c, bool lit) {
  BlitSurface* picture = page == 0 ? pageA : pageB;
  if (!target || !picture) return;
  const int w = c.rect.right - c.rect.left, h = c.rect.bottom - c.rect.top;
  const int x = c.rect.left, y = c.rect.top;
  if (IsSlider(c.area)) {
    const RECT bar{lit ? 316 : 0, 634, (lit ? 316 : 0) + 300, 668};
    target->Blt(x, y, picture, &bar);
    const RECT knob{300, 634, 316, 668};
    target->Blt(kBarLeft + KnobAlong(c.area, SliderSetting(c.area)) - 8, y, picture, &knob);
    return;
  }
  if (c.area >= kOtherPage && c.area <= kBack) {
    const int sx = 182 * (c.area - kOtherPage);
    const RECT image{sx, lit ? 702 : 668, sx + 182, (lit ? 702 : 668) + 34};
    target->Blt(x, y, picture, &image);
    return;
  }
  if (c.area == kFontUp || c.area == kFontDown) {
    const int sx = 38 * ((c.area == kFontDown ? 1 : 0) + (lit ? 2 : 0));
    const RECT image{sx, 736, sx + 38, 826};
    target->Blt(x, y, picture, &image);
    return;
  }
  if (c.area >= kFontRowFirst && c.area < kFontRowFirst + kFontRows) {
    if (IsOn(c.area) || lit) target->FillRect(lit ? RGB(80, 90, 150) : RGB(60, 50, 30), &c.rect);
    return;
  }
  // Option buttons, colour sets and styles: four states side by side (off, on, off lit, on
  // lit), cut to the control's size. Each option button has a row of its own, so its label can
  // say what it does; colour sets and styles share theirs, as a swatch or sample covers them.
  const int sx = (IsOn(c.area) ? 182 : 0) + (lit ? 364 : 0);
  const int sy = c.area < kColourSetFirst ? kOptionRows + 34 * c.area
                                          : (c.area < kStyleFirst ? kOptionRows : kOptionRows + 34);
  const RECT image{sx, sy, sx + w, sy + h};
  target->Blt(x, y, picture, &image);
  if (c.area >= kColourSetFirst && c.area < kColourSetFirst + kColourSetCount) {
    const std::uint8_t* b = ColourSetBytes(c.area);
    const RECT swatch{x + 8, y + 8, x + w - 8, y + h - 8};
    target->FillRect(RGB(b[1], b[2], b[3]), &swatch);
  } else if (c.area >= kStyleFirst && c.area < kStyleFirst + kStyleCount) {
    BlitSurface* sample = samples[c.area - kStyleFirst];
    const RECT part{0, 0, w - 12, h - 12};
    if (sample) target->Blt(x + 6, y + 6, sample, &part);
  }
}

void ConfigScene::DrawPreview(BlitSurface* target) {
  if (!target) return;
  // The message window's own sheet ("p_message") belongs to the message window; the preview
  // stands on a plain strip of sky instead.
  target->FillRect(RGB(120, 150, 200), &kPreview);
  // The message panel (set 5) over the scenery, then a line of text (set 0) with its shadow
  // (set 1).
  const std::uint8_t* panel = ColourSetBytes(kColourSetFirst + 5);
  const RECT inner{kPreview.left + 4, kPreview.top + 4, kPreview.right - 4, kPreview.bottom - 4};
  target->MultiplyColor(RGB(255 - panel[0], 255 - panel[0], 255 - panel[0]), &inner);
  target->AddColor(
      RGB(panel[1] * panel[0] / 255, panel[2] * panel[0] / 255, panel[3] * panel[0] / 255), &inner);
  if (!text || !text->Surface()) return;
  const std::uint8_t* ink = ColourSetBytes(kColourSetFirst);
  const std::uint8_t* shade = ColourSetBytes(kColourSetFirst + 1);
  TextBoxStyle st;
  text->GetDefaultStyle(&st);
  st.font.font.lfHeight = 18;
  st.font.font.lfWidth = 9;
  std::memset(st.font.font.lfFaceName, 0, sizeof(st.font.font.lfFaceName));
  std::memcpy(st.font.font.lfFaceName, kGothic, sizeof(kGothic));
  st.font.colour = RGB(ink[1], ink[2], ink[3]);
  st.font.shadowColour = RGB(shade[1], shade[2], shade[3]);
  st.font.shadow = 1;
  st.font.bold = 0;
  text->SetStyle(&st);
  text->Clear();
  // "Kestra" and a few kana, so the preview shows both kinds of glyph.
  text->Draw("Kestra \x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8");
  const RECT area{0, 0, 380, 40};
  target->BltKey(kPreview.left + 10, kPreview.top + 12, text->Surface(), &area, kTextKey);
}

void ConfigScene::DrawFontList(BlitSurface* target) {
  if (!target || !text || !text->Surface()) return;
  const InstalledFonts& fonts = InstalledFonts::Instance();
  TextBoxStyle st;
  text->GetDefaultStyle(&st);
  st.font.font.lfHeight = 16;
  st.font.font.lfWidth = 8;
  std::memset(st.font.font.lfFaceName, 0, sizeof(st.font.font.lfFaceName));
  std::memcpy(st.font.font.lfFaceName, kGothic, sizeof(kGothic));
  st.font.colour = RGB(255, 255, 255);
  st.font.shadow = 0;
  st.lineHeight = 20;
  text->SetStyle(&st);
  for (int k = 0; k < kFontRows; ++k) {
    const int index = listTop + k;
    if (index < 0 || index >= fonts.count) continue;
    text->Clear();
    text->Draw(fonts.names[index].CStr() ? fonts.names[index].CStr() : "");
    const RECT area{0, 0, 212, 20};
    target->BltKey(84, 418 + 20 * k - 2, text->Surface(), &area, kTextKey);
  }
}

void ConfigScene::ComposePage() {
  BlitSurface* picture = page == 0 ? pageA : pageB;
  if (!work) return;
  if (picture) work->Blt(0, 0, picture, &kBackground);
  for (const Control& c : Controls()) {
    if (c.page == 2 || c.page == page) DrawControl(work, c, false);
  }
  if (page == 1) {
    DrawPreview(work);
    DrawFontList(work);
  }
}

// The page as composed, with the hovered control highlighted, on the screen.
void ConfigScene::ShowSelection() {
  BlitSurface* back = TheGameApp().BackBlitSurface();
  if (!back || !work) return;
  back->Blt(0, 0, work, &kBackground);
  if (const Control* c = FindControl(hover); c && (c->page == 2 || c->page == page)) {
    DrawControl(back, *c, true);
    if (c->area >= kFontRowFirst && c->area < kFontRowFirst + kFontRows) DrawFontList(back);
  }
  PresentScreen();
}

}  // namespace kestra
