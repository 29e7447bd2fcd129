// Laying out, drawing and picking the lines of a choice.
#include "vm/ChoiceDisplay.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "gfx/BlitSurface.h"
#include "gfx/SurfaceList.h"
#include "platform/Encoding.h"
#include "platform/FontService.h"
#include "platform/Platform.h"
#include "save/SystemData.h"
#include "text/FontManager.h"
#include "text/GlyphRenderer.h"
#include "text/TextStyle.h"

namespace kestra {
namespace {

// Runs an on-screen choice of up to six lines from opening to picking. Open saves the screen as a
// backdrop and prepares a normal and a hovered style; AddChoice then places each line and its hit
// area. ChoiceFrame turns mouse and keys into a hovered area and passes it to Draw, which repaints
// the backdrop and the lines, through coverage masks or with a colour key. Pick reports the chosen
// line through the hooks, restores the screen and closes the choice. Hover values are area
// numbers, kFirstArea plus the line's index, while keySelection is the index itself.
constexpr COLORREF kPlainKey = 0xFF00FF;
constexpr std::uint32_t kCoverageClear = 0xFF000000;
constexpr std::uint32_t kShadowFill = 0xFF444444;
constexpr int kTextHeight = 40;
constexpr int kTextWidth = 600;

// First line's y and the step between lines, by count. The table the story was written for
// covers two to five lines; one line sits in the middle and six share the height evenly.
void Layout(int count, int& first, int& step) {
  switch (count) {
    case 1:
      first = 255, step = 0;
      break;
    case 2:
      first = 145, step = 165;
      break;
    case 3:
      first = 100, step = 110;
      break;
    case 4:
      first = 50, step = 100;
      break;
    case 5:
      first = 30, step = 85;
      break;
    default:
      first = 20, step = 75;
      break;
  }
}

}  // namespace

// Close still calls the attached surface list and input service, so both must outlive this object.
ChoiceDisplay::~ChoiceDisplay() {
  Close();
  textBox.Release();
}

// Keeps bare pointers. Without an output Open does nothing, without input ChoiceFrame does
// nothing, and without system data Pick leaves the mode alone. Each hook may be empty, as it is
// tested before use.
void ChoiceDisplay::Attach(SurfaceList* out, InputService* in, SystemData* sys, ChoiceHooks h) {
  output = out;
  input = in;
  system = sys;
  hooks = std::move(h);
}

// Reuses the surface object when there is one and only makes its pixels anew. When Create fails
// the result is null but the member stays set, so a later call can try again and Give can still
// remove it.
BlitSurface* ChoiceDisplay::Renew(BlitSurface*& surface, int kind, int width, int height) {
  if (surface) {
    surface->Destroy();
  } else if (output) {
    surface = output->CreateBlitSurface(kind);
  }
  if (surface && surface->Create(width, height) != 0) return nullptr;
  return surface;
}

// Clearing the pointer makes a second Close harmless and has the next Renew create a new surface.
void ChoiceDisplay::Give(BlitSurface*& surface) {
  if (surface && output) output->Remove(surface);
  surface = nullptr;
}

void ChoiceDisplay::Open(int n) {
  Open(output ? output->BackSurface() : nullptr, &kCommandArea, n);
}

void ChoiceDisplay::Open(BlitSurface* back, const RECT* r, int n) {
  if (!back || !r || n < 1 || !output) return;
  area = *r;
  const int w = area.right - area.left, h = area.bottom - area.top;
  textBox.Release();
  textBox.Attach(output, w, h);
  if (textBox.GetDefaultStyle(&normalStyle) != 0) return;
  normalStyle.font.font.lfHeight = 30;
  // AddChoice centres the lines by this cell width, so the two must change together.
  normalStyle.font.font.lfWidth = 15;
  if (hooks.faceName)
    SetFaceName(normalStyle.font.font, std::string(hooks.faceName().View()).c_str());
  normalStyle.font.colour = kNormalColour;
  normalStyle.font.shadowColour = 0;
  normalStyle.font.shadow = 1;
  normalStyle.font.bold = 1;
  textBox.SetStyle(&normalStyle);
  if (BlitSurface* s = Renew(textSurface, 1, w, h)) s->FillRect(kCoverageClear, nullptr);
  Renew(colourSurface, 0, w, h);
  if (!selectPicture) selectPicture = output->CreateBlitSurface(0);
  if (selectPicture && hooks.loadPicture) hooks.loadPicture(selectPicture, ByteString("p_select"));
  hoverStyle = normalStyle;
  hoverStyle.font.colour = kHoverColour;
  if (Renew(backdrop, 0, 800, 600)) {
    const RECT whole{0, 0, 800, 600};
    // Draw starts each repaint from this copy and Pick puts it back, so it has to be taken before
    // a line is drawn.
    backdrop->Blt(0, 0, back, &whole);
  }
  // Only six items and six hit areas exist for the lines.
  count = std::min(n, kItemCount);
  active = 1;
  if (input)
    for (int a = kFirstArea; a < kFirstArea + kItemCount; ++a) input->DisableArea(a);
  // Forgets the last hover drawn, so that the first Draw isn't skipped as a repeat.
  lastHovered = -3;
}

int ChoiceDisplay::LineY(int count, int index) {
  int first = 0, step = 0;
  Layout(std::min(count, kItemCount), first, step);
  return first + index * step;
}

void ChoiceDisplay::AddChoice(int index, const ByteString& text) {
  if (index < 0 || index >= count) return;
  const int length = static_cast<int>(text.View().size());
  ChoiceItem& item = items[static_cast<std::size_t>(index)];
  // Counts one 15-pixel cell per byte, so a double-byte character takes two. Twenty bytes are 300
  // pixels wide and start at (800 - 300) / 2 - 10 = 240.
  item.x = (800 - 15 * length) / 2 - 10;
  item.y = LineY(count, index);
  item.text.reset();
  item.text.reset(new (std::nothrow) ByteString(text));
  // A line left without text is passed over by both drawing methods.
  if (!item.text) {
    ShowMessageBox(ByteString(Utf8ToSjis("メモリ確保に失敗しました")), ByteString("Kestra"),
                   MB_ICONWARNING);
    return;  // the shell ends the program; library code does not
  }
  // Starts at the same height as the picture band in DrawAntiAliased, so the whole band reacts to
  // the mouse.
  if (input) input->SetArea(kFirstArea + index, 0, item.y - 21, 800, 71);
}

void ChoiceDisplay::LayoutAreas() {
  if (!input) return;
  for (int i = 0; i < count; ++i)
    input->SetArea(kFirstArea + i, 0, items[static_cast<std::size_t>(i)].y - 21, 800, 71);
}

// The count keeps its value, but with the backdrop gone Draw returns early, and ChoiceFrame stops
// on active.
void ChoiceDisplay::Close() {
  for (ChoiceItem& item : items) item.text.reset();
  Give(backdrop);
  Give(textSurface);
  Give(colourSurface);
  Give(selectPicture);
  textBox.Release();
  active = 0;
  if (input)
    for (int a = kFirstArea; a < kFirstArea + kItemCount; ++a) input->DisableArea(a);
}

void ChoiceDisplay::Draw(BlitSurface* target, int hovered) {
  if (!target || !backdrop || count <= 0) return;
  // An unchanged hover needs no repaint, except -1, which is painted every time.
  if (hovered == lastHovered && hovered != -1) return;
  lastHovered = hovered;
  const RECT whole{0, 0, 800, 600};
  target->Blt(0, 0, backdrop, &whole);
  const int aa = hooks.antiAlias ? hooks.antiAlias() : AntiAlias();
  if (aa == 1) {
    DrawAntiAliased(target, hovered);
  } else {
    DrawPlain(target, hovered);
  }
}

void ChoiceDisplay::RenewBackdrop(BlitSurface* from, const RECT& r) {
  if (!from || !backdrop) return;
  backdrop->Blt(r.left, r.top, from, &r);
  // The next Draw must repaint even under the same hover, or the new background would not show.
  lastHovered = -3;
}

void ChoiceDisplay::DrawAntiAliased(BlitSurface* target, int hovered) {
  GlyphRenderer renderer;
  for (int i = 0; i < count; ++i) {
    const ChoiceItem& item = items[static_cast<std::size_t>(i)];
    if (!item.text) continue;
    const bool lit = hovered == kFirstArea + i;
    if (selectPicture && selectPicture->HasPixels()) {
      // The lit band comes from the picture's first 800 columns, the plain one from column 1600
      // on; the same picture also serves as the mask.
      const RECT band = lit ? RECT{0, 0, 800, kBandHeight} : RECT{1600, 0, 2400, kBandHeight};
      target->BltMask(0, item.y - 21, selectPicture, &band, selectPicture, 800, 0);
    }
    const TextBoxStyle& style = lit ? hoverStyle : normalStyle;
    const COLORREF colour = lit ? kHoverColour : kNormalColour;
    if (!textSurface || !colourSurface) continue;
    DeviceContext* dc = textSurface->GetDC();
    if (!dc) continue;
    FontContext context = ContextFor(*dc);
    Font* font = CreateFontIndirect(style.font.font);
    Font* previous = SelectFont(&context, font);
    const std::string text(item.text->View());
    textSurface->ReleaseDC();
    renderer.RasterizeRun(&context, 0, 0, text.c_str(), textSurface);
    const RECT source{0, 0, kTextWidth, kTextHeight};
    // The text surface holds only the glyphs' coverage; the colour comes from a surface filled
    // with a single one. The shadow goes down first, a pixel right and below, and the text over
    // it.
    colourSurface->FillRect(kShadowFill, nullptr);
    target->BltMask(item.x + 1, item.y + 1, colourSurface, &source, textSurface, 0, 0);
    colourSurface->FillRect(colour, nullptr);
    target->BltMask(item.x, item.y, colourSurface, &source, textSurface, 0, 0);
    // The next line is rasterized into the same surface and would otherwise mix with this one.
    textSurface->FillRect(kCoverageClear, nullptr);
    SelectFont(&context, previous);
    if (font) DeleteFont(font);
  }
}

void ChoiceDisplay::DrawPlain(BlitSurface* target, int hovered) {
  const int w = area.right - area.left;
  for (int i = 0; i < count; ++i) {
    const ChoiceItem& item = items[static_cast<std::size_t>(i)];
    if (!item.text) continue;
    textBox.SetStyle(hovered == kFirstArea + i ? &hoverStyle : &normalStyle);
    const std::string text(item.text->View());
    textBox.Redraw(text.c_str());
    if (BlitSurface* picture = textBox.Surface()) {
      const RECT source{0, 0, w, kTextHeight};
      // The key equals TextBoxStyle's default background, so the backdrop shows between the
      // glyphs. On this path only the text colour marks the hovered line.
      target->BltKey(item.x, item.y, picture, &source, kPlainKey);
    }
  }
}

void ChoiceDisplay::Pick(int a, ChoiceFrameState& state) {
  if (a < kFirstArea || a >= kFirstArea + count) return;
  const FieldBlock sys = system ? system->Fields() : FieldBlock(nullptr, 0);
  if (system) {
    // Modes 6 and 3 each last beyond the choice only if their own setting is non-zero; otherwise
    // the mode falls back to 1.
    if (sys.GetU(system_data::kSkipAfterChoice) == 0 && state.mode == 6) state.mode = 1;
    if (sys.GetU(system_data::kAutoAfterChoice) == 0 && state.mode == 3) state.mode = 1;
  }
  const ChoiceItem& item = items[static_cast<std::size_t>(a - kFirstArea)];
  if (hooks.replaceNewest)
    hooks.replaceNewest(ByteString(Utf8ToSjis("選択")), item.text ? *item.text : ByteString());
  if (hooks.skipToChoice) hooks.skipToChoice(a - 9);
  // The lines go with the choice: the screen they were drawn over comes back, and the story
  // goes on from there.
  BlitSurface* back = output ? output->BackSurface() : nullptr;
  if (back && backdrop) {
    const RECT whole{0, 0, 800, 600};
    back->Blt(0, 0, backdrop, &whole);
  }
  // Must follow the copy and the replaceNewest call, since it gives up the backdrop and frees the
  // item's text. It comes before the step hook, so that a choice opened from there isn't closed
  // again.
  Close();
  if (hooks.step) hooks.step();
  state.hover = state.keySelection = state.previousSelection = -1;
  if (input) input->ClearInput();
}

void ChoiceDisplay::ChoiceFrame(ChoiceFrameState& s, BlitSurface* target) {
  if (!input || !active) return;
  bool handedOver = false;  // the game screen took the input (a dialog, the settings, ...)
  input->Poll();
  if (input->MouseMoved()) {
    s.previousSelection = s.hover;
    input->Poll();
    s.hover = input->HitTest();
    s.keySelection = s.hover >= kFirstArea ? s.hover - kFirstArea : -1;
  } else {
    const int code = input->GetInput();
    switch (code) {
      case ToInt(InputCode::kLeftButton):
      case VK_RETURN: {
        // A click is tested at the pointer's present place, while Return takes the hover already
        // stored.
        if (code == ToInt(InputCode::kLeftButton)) {
          s.hover = input->HitTest();
          s.keySelection = s.hover - kFirstArea;
        }
        if (!s.windowShown) break;
        int a = s.hover;
        // With no area hovered, the line selected by key counts, if there is one.
        if (a < 0) a = s.keySelection >= 0 ? s.keySelection + kFirstArea : -1;
        if (a >= kFirstArea && a < kFirstArea + kItemCount) {
          Pick(a, s);
        } else if ((a == 0 || a == 1 || a == 6 || a == 7) && s.menuButton) {
          s.menuButton(a);
          handedOver = true;
        }
        break;
      }
      case VK_UP:
        s.previousSelection = s.keySelection;
        // Wraps around, and starts at the last line when none is selected: with three lines, 2
        // goes to 1, and both 0 and -1 go to 2.
        s.keySelection =
            (s.keySelection > 0 && s.keySelection < count) ? s.keySelection - 1 : count - 1;
        s.hover = s.keySelection + kFirstArea;
        break;
      case VK_DOWN:
        s.previousSelection = s.keySelection;
        s.keySelection = s.keySelection < count - 1 ? s.keySelection + 1 : 0;
        s.hover = s.keySelection + kFirstArea;
        break;
      case VK_ESCAPE:
      case 'C':
      case 'F':
      case 'W':
      case 'L':
      case 'Q':
      case 'R':
      case 'S':
        if (s.otherInput) s.otherInput(code);
        handedOver = true;
        break;
      default:
        // Without a selection the pointer is tested even at rest, so a line that appears beneath
        // it lights up. A selection made by key stays until the mouse moves or clicks.
        if (s.keySelection < 0) {
          s.hover = input->HitTest();
          s.keySelection = s.hover >= kFirstArea ? s.hover - kFirstArea : -1;
        }
        break;
    }
  }
  // After a hand-over the game screen decides what is drawn (a dialog may be open now).
  if (active && target && !handedOver) Draw(target, s.hover);
}

ChoiceDisplay& TheChoiceDisplay() {
  static ChoiceDisplay display;
  return display;
}

}  // namespace kestra
