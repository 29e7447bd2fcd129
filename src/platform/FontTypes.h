// Plain GDI-shaped value types of the font service: font descriptions, glyph metrics, text
// canvases.
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

namespace kestra {

// A font description in the shape the engine's records store it (and copy whole, so its layout
// is fixed: 60 bytes). Height is the character cell height in pixels; a width of height / 2 is the
// face's normal shape, other widths stretch or squeeze it; weight 700 asks for bold.
struct LOGFONTA {
  std::int32_t lfHeight = 0;
  std::int32_t lfWidth = 0;
  std::int32_t lfEscapement = 0;
  std::int32_t lfOrientation = 0;
  std::int32_t lfWeight = 0;
  std::uint8_t lfItalic = 0;
  std::uint8_t lfUnderline = 0;
  std::uint8_t lfStrikeOut = 0;
  std::uint8_t lfCharSet = 0;
  std::uint8_t lfOutPrecision = 0;
  std::uint8_t lfClipPrecision = 0;
  std::uint8_t lfQuality = 0;
  std::uint8_t lfPitchAndFamily = 0;
  char lfFaceName[32] = {};  // Shift-JIS, NUL-terminated
};
static_assert(sizeof(LOGFONTA) == 60, "LOGFONTA is stored inside fixed-size records");

constexpr std::int32_t FW_NORMAL = 400;
constexpr std::int32_t FW_BOLD = 700;
constexpr std::uint8_t SHIFTJIS_CHARSET = 128;

// Font types reported by the family enumeration.
constexpr unsigned RASTER_FONTTYPE = 0x0001;
constexpr unsigned DEVICE_FONTTYPE = 0x0002;
constexpr unsigned TRUETYPE_FONTTYPE = 0x0004;

// A, B, C widths: A is the space before the black box, B its width, C the space after it; the
// advance is A + B + C.
struct ABC {
  int abcA = 0;
  unsigned abcB = 0;
  int abcC = 0;
};

// What the glyph outline query reports. The origin is the black box's top-left corner relative
// to the pen on the baseline: x to the right, y upwards.
struct GLYPHMETRICS {
  unsigned gmBlackBoxX = 0;
  unsigned gmBlackBoxY = 0;
  POINT gmptGlyphOrigin;
  short gmCellIncX = 0;
  short gmCellIncY = 0;
};

struct TEXTMETRICA {
  int tmHeight = 0;
  int tmAscent = 0;
  int tmDescent = 0;
  int tmAveCharWidth = 0;
  int tmMaxCharWidth = 0;
  int tmWeight = 0;
};

// Glyph outline format: 8 bits per pixel, coverage 0..64, rows padded to 4 bytes.
constexpr unsigned GGO_GRAY8_BITMAP = 6;
constexpr std::uint32_t GDI_ERROR = 0xFFFFFFFFu;

struct MAT2 {
  // 16.16 fixed point; the identity is {1, 0, 0, 1}.
  std::int32_t eM11 = 0x10000;
  std::int32_t eM12 = 0;
  std::int32_t eM21 = 0;
  std::int32_t eM22 = 0x10000;
};

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// The pixels that text is drawn into: a surface's device-context store lends its block (the text
// subsystem copies the block's description in here). Rows are `stride` pixels apart; a pixel is
// 4 bytes (0x00RRGGBB) or 2 bytes (0RRRRRGGGGGBBBBB).
struct TextCanvas {
  void* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  int bytesPerPixel = 4;
};

class Font;

// The font service's side of a GDI device context: the canvas and the drawing state the text
// calls use. The font belongs to the font service; the context only points at the one selected
// into it.
struct FontContext {
  TextCanvas block;
  Font* font = nullptr;
  COLORREF textColour = 0;
  int bkMode = OPAQUE;
  unsigned textAlign = 0;
};

}  // namespace kestra
