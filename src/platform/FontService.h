// The platform's font and text service: installed families, fonts by description, glyph coverage
// with 65 levels, A/B/C widths, ascent, and monochrome text output into a pixel block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/FontTypes.h"

namespace kestra {

// One installed family as the enumeration reports it: the face name in Shift-JIS and its font
// type bits (RASTER_FONTTYPE, DEVICE_FONTTYPE, TRUETYPE_FONTTYPE).
struct FontFamilyInfo {
  std::string faceName;
  unsigned fontType = 0;
};

// Calls `callback` once per installed family name, in a stable order, until it returns 0.
// Families whose names cannot be written in Shift-JIS are not reported. The Windows face names
// that our shipped font configuration maps onto installed fonts ("ＭＳ ゴシック" and the like) are
// reported too, since text asked for in those faces draws with a real font.
void EnumFontFamilies(const std::function<int(const FontFamilyInfo&)>& callback);

// Makes a font from a description; never null for a usable machine (an unknown face falls back
// to the closest Japanese font), null only when no font file can be opened at all.
Font* CreateFontIndirect(const LOGFONTA& description);
void DeleteFont(Font* font);
// Selects the font into the context and returns the one that was selected before.
Font* SelectFont(FontContext* dc, Font* font);

// Shift-JIS character code: a double-byte character is lead * 256 + trail.
bool GetCharABCWidths(FontContext* dc, unsigned code, ABC* out);
// With a null buffer (or size 0) returns the bytes the coverage bitmap needs; with a buffer,
// fills it (rows padded to 4 bytes, values 0..64) and returns the same size. Fills `metrics`
// either way. GDI_ERROR for a format other than GGO_GRAY8_BITMAP, a too-small buffer or no font.
std::uint32_t GetGlyphOutline(FontContext* dc, unsigned code, unsigned format,
                              GLYPHMETRICS* metrics, std::uint32_t bufferSize, void* buffer,
                              const MAT2* transform);
bool GetTextMetrics(FontContext* dc, TEXTMETRICA* out);

COLORREF SetTextColor(FontContext* dc, COLORREF colour);
int SetBkMode(FontContext* dc, int mode);
unsigned SetTextAlign(FontContext* dc, unsigned align);

// Draws `length` bytes of Shift-JIS text with its top-left corner at (x, y), monochrome, in the
// context's text colour; only glyph pixels change, and nothing is written outside the block.
// Each character advances the pen by A + B + C of the selected font.
bool TextOut(FontContext* dc, int x, int y, const char* text, int length);

// Where the shipped fontconfig aliases were loaded from: a file, "(built in)" for the copy
// compiled into the engine, or empty when even that failed. The tool and the tests report it.
std::string FontConfigPath();

// The font file a description resolves to, with its family in UTF-8, for checks by eye and by
// tests; empty when nothing matched.
std::string MatchedFontFile(const LOGFONTA& description, std::string* familyUtf8 = nullptr);

}  // namespace kestra
