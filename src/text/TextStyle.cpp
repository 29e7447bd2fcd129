// TextStyle: the record's defaults and setters, and drawing with shadow and fake bold passes.
#include "text/TextStyle.h"

#include <cstring>

#include "gfx/BlitSurface.h"
#include "platform/FontService.h"
#include "text/FontManager.h"

namespace kestra {

// Holds one font-and-colour record and draws runs of text with it, making shadow and fake bold by
// repeating the text a pixel apart. The setters only change the record; each draw makes a font
// from it and deletes it afterwards, so a change shows at the next draw. DrawToSurface borrows a
// surface's device context and leaves the drawing to DrawToDC.
TextStyle::TextStyle() : record(std::make_unique<TextStyleRecord>()) { Reset(); }

TextStyle::~TextStyle() = default;

int TextStyle::DrawToDC(FontContext* dc, int x, int y, const char* text) {
  if (!dc || !text) return 3;
  Font* font = CreateFontIndirect(record->font);
  Font* previous = SelectFont(dc, font);
  // The passes overlap, so an opaque background would wipe out the pass before.
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, 0);
  int length = static_cast<int>(std::strlen(text));
  // Drawn first so that the text covers it. With bold as well, text at 10, 10 is drawn at 11, 11
  // and 12, 11 for the shadow, then at 11, 10 and 10, 10.
  if (record->shadow == 1) {
    SetTextColor(dc, record->shadowColour);
    TextOut(dc, x + 1, y + 1, text, length);
    if (record->bold == 1) TextOut(dc, x + 2, y + 1, text, length);
  }
  SetTextColor(dc, record->colour);
  if (record->bold == 1) TextOut(dc, x + 1, y, text, length);
  TextOut(dc, x, y, text, length);
  SelectFont(dc, previous);
  DeleteFont(font);
  return 0;
}

FontContext ContextFor(const DeviceContext& dc) {
  FontContext context;
  context.block = TextCanvas{dc.bits, dc.width, dc.height, dc.stride, dc.bytesPerPixel};
  return context;
}

int TextStyle::DrawToSurface(BlitSurface* surface, int x, int y, const char* text) {
  if (!surface || !text) return 3;
  DeviceContext* dc = surface->GetDC();
  if (!dc) return 23;
  FontContext context = ContextFor(*dc);
  int drawn = DrawToDC(&context, x, y, text);
  int released = surface->ReleaseDC();
  // The context is released even after a failed draw, whose error then takes precedence.
  return drawn != 0 ? drawn : released;
}

int TextStyle::ResetRecord(TextStyleRecord* out) const {
  if (!out) return 3;
  *out = TextStyleRecord();
  // The other fields keep the record's defaults, among them white text and bold on.
  out->font.lfHeight = 16;
  out->font.lfWidth = 8;
  out->font.lfWeight = FW_NORMAL;
  out->font.lfCharSet = SHIFTJIS_CHARSET;
  SetFaceName(out->font, kDefaultFaceName);
  return 0;
}

void TextStyle::Reset() { ResetRecord(record.get()); }

int TextStyle::SetRecord(const TextStyleRecord* source) {
  if (!source) return 3;
  if (source->size != sizeof(TextStyleRecord)) return 8;
  std::memcpy(record.get(), source, sizeof(TextStyleRecord));
  return 0;
}

void TextStyle::SetSize(int size) {
  // Half the height, rounded down: 17 gives 8. Size 1 would give 0, so the old width stays.
  if (size > 1) record->font.lfWidth = size / 2;
  if (size > 0) record->font.lfHeight = size;
}

void TextStyle::SetCellSize(int width, int height) {
  if (width > 0) record->font.lfWidth = width;
  if (height > 0) record->font.lfHeight = height;
}

void TextStyle::SetFace(const char* name) {
  if (name) SetFaceName(record->font, name);
}

void TextStyle::SetItalic(std::uint8_t italic) { record->font.lfItalic = italic; }
void TextStyle::SetBold(std::uint8_t bold) { record->bold = bold; }
void TextStyle::SetShadow(std::uint8_t shadow) { record->shadow = shadow; }
void TextStyle::SetColour(COLORREF colour) { record->colour = colour; }
void TextStyle::SetShadowColour(COLORREF colour) { record->shadowColour = colour; }

}  // namespace kestra
