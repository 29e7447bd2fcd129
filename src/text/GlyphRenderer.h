// Turns laid-out text blocks into pixels of the glyph surface and draws single glyph cells from it:
// grey-level coverage blended in colour (anti-aliased) or keyed copies of plain text.
#pragma once

#include <cstdint>

#include "platform/FontService.h"
#include "platform/WinTypes.h"

namespace kestra {

class BlitSurface;

// A run of equally styled text, as the message layout closes it.
struct TextBlock {
  int x = 0;
  int y = 0;
  COLORREF textColour = 0;
  COLORREF shadowColour = 0;
  char text[120] = {};  // at most 119 bytes and a NUL
  LOGFONTA font;
  int bold = 0;
  int valid = 0;
  TextBlock* next = nullptr;
};

// One character to type: where it lies in the glyph surface and where it goes in the text area.
struct GlyphCell {
  int srcX = 0;
  int srcY = 0;
  int width = 0;
  int height = 0;
  int dstX = 0;
  int dstY = 0;
  int valid = 0;
  int group = 0;
  COLORREF textColour = 0;
  COLORREF shadowColour = 0;
  int delay = 0;
  int mark = 0;
  GlyphCell* next = nullptr;
};

// The 16 appearance bytes of the system data, in their stored order.
struct TextColourSettings {
  std::uint8_t textOpacity = 255;
  std::uint8_t textRed = 255, textGreen = 255, textBlue = 255;
  std::uint8_t shadowOpacity = 255;
  std::uint8_t shadowRed = 0x44, shadowGreen = 0x44, shadowBlue = 0x44;
  std::uint8_t logTextOpacity = 255;
  std::uint8_t logTextRed = 255, logTextGreen = 255, logTextBlue = 255;
  std::uint8_t logShadowOpacity = 255;
  std::uint8_t logShadowRed = 0x44, logShadowGreen = 0x44, logShadowBlue = 0x44;
};
static_assert(sizeof(TextColourSettings) == 16, "the appearance settings are 16 bytes");

constexpr COLORREF kDefaultTextColour = 0xFFFFFF;
constexpr COLORREF kDefaultShadowColour = 0x444444;
// Fixed colours of older log entries on the plain path: cyan text with a blue shadow.
constexpr COLORREF kLogPlainTextColour = 0x00FFFF00;
constexpr COLORREF kLogPlainShadowColour = 0x00FF0000;
constexpr std::uint32_t kAntiAliasClearColour = 0xFF000000;
constexpr std::uint32_t kPlainClearColour = 0xFFFF00FF;

// A Shift-JIS character's code: lead * 256 + trail for a double-byte one, else the byte.
int CharCode(const char* text, int isSingleByte);

// Rasterizing and drawing for one message window. The surfaces and the records belong to the
// message window; this object only points at them, and keeps the measuring font and the colours
// the two colour sources were last filled with.
class GlyphRenderer {
 public:
  GlyphRenderer();
  ~GlyphRenderer();
  GlyphRenderer(const GlyphRenderer&) = delete;
  GlyphRenderer& operator=(const GlyphRenderer&) = delete;

  BlitSurface* glyphSurface = nullptr;
  BlitSurface* textSource = nullptr;
  BlitSurface* shadowSource = nullptr;
  // Read on every use; the owner points it at the system data's bytes.
  const TextColourSettings* settings = nullptr;
  // The message window's current colours, which ApplyColourSettings sets.
  COLORREF textColour = kDefaultTextColour;
  COLORREF shadowColour = kDefaultShadowColour;

  // With anti-aliasing on, also queries the glyph's coverage size and black box (kept for the
  // rasterizer) and widens the advance to A + C + box width when the box is wider than B.
  int AdvanceWidth(FontContext* dc, int character, int isSingleByte);
  int RasterizeRun(FontContext* dc, int x, int y, const char* text, BlitSurface* target);
  void RenderBlocks(const TextBlock* first, int entryIndex);
  void SelectMeasureFont(const LOGFONTA& description);
  void ReleaseMeasureFont();
  void ChangeMeasureFont(const LOGFONTA& description);
  // The context measuring happens in; valid between SelectMeasureFont and ReleaseMeasureFont.
  FontContext* MeasureContext() { return measuring ? &measureContext : nullptr; }
  std::uint32_t ClearColour() const;
  void ClearGlyphSurface();
  void ApplyColourSettings();
  // Step one of a typing step on the anti-aliased path: both sources in the configured colours,
  // the window set (logFlag 0) or the log set (logFlag 1).
  void FillSourcesFromSettings(int logFlag);
  void DrawGlyphCell(BlitSurface* target, const GlyphCell& cell, POINT origin, int entryIndex,
                     int logFlag);
  // Start-up state: the sources are taken to hold the default colours.
  void ResetRememberedColours();

 private:
  const TextColourSettings& Settings() const;
  COLORREF WantedColour(COLORREF cellColour, COLORREF defaultColour, COLORREF configured) const;

  FontContext measureContext;
  Font* measureFont = nullptr;
  Font* previousFont = nullptr;
  bool measuring = false;
  std::uint32_t lastOutlineSize = 0;
  GLYPHMETRICS lastMetrics;
  // What each source holds now, and the configured colour FillSourcesFromSettings put there.
  COLORREF textFill = kDefaultTextColour;
  COLORREF shadowFill = kDefaultShadowColour;
  COLORREF configuredText = kDefaultTextColour;
  COLORREF configuredShadow = kDefaultShadowColour;
};

}  // namespace kestra
