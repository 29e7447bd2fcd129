// Glyph rasterization: coverage written into the glyph surface, plain text passes, the measuring
// font, and the per-cell blends and keyed copies typing draws with.
#include "text/GlyphRenderer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "gfx/BlitSurface.h"
#include "gfx/PixelType.h"
#include "platform/Platform.h"
#include "res/ByteString.h"
#include "text/FontManager.h"
#include "text/TextStyle.h"

namespace kestra {

namespace {

// "メモリ確保に失敗しました"
constexpr char kOutOfMemoryText[] =
    "\x83\x81\x83\x82\x83\x8A\x8A\x6D\x95\xDB\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82"
    "\xBD";

const TextColourSettings kDefaultSettings;

COLORREF Colour(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return RGB(r, g, b); }

// The coverage of the glyph outline format (0..64) as the grey the blends use as their mask.
constexpr std::uint32_t CoveragePixel(unsigned v) {
  // Coverage 0 must be kept out: 4 * 0 - 1 wraps around and would come out as 255, full white.
  // RasterizeRun therefore skips zero bytes and clamps the rest to 64 before calling this.
  return 0xFF000000u | (((4 * v - 1) & 0xFFu) * 0x010101u);
}
static_assert((CoveragePixel(64) & 0xFF) == 255 && (CoveragePixel(32) & 0xFF) == 127 &&
              (CoveragePixel(1) & 0xFF) == 3);

}  // namespace

int CharCode(const char* text, int isSingleByte) {
  // Read as unsigned, since a double-byte lead lies above 0x7F and a signed char would make the
  // code negative.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  if (!p) return 0;
  if (isSingleByte || !IsSjisLeadByte(p[0])) return p[0];
  // The bytes 0x82 0xA0 give 130 * 256 + 160 = 33440. The trail byte is read unchecked, so a
  // caller with a lead byte at the very end of its text passes isSingleByte instead.
  return p[0] * 256 + p[1];
}

GlyphRenderer::GlyphRenderer() = default;

GlyphRenderer::~GlyphRenderer() {
  // A measuring font still selected also holds the glyph surface's device context, so glyphSurface
  // must still point at a live surface here, or be null.
  if (measuring) ReleaseMeasureFont();
}

const TextColourSettings& GlyphRenderer::Settings() const {
  return settings ? *settings : kDefaultSettings;
}

int GlyphRenderer::AdvanceWidth(FontContext* dc, int character, int /*isSingleByte*/) {
  ABC abc;
  if (!GetCharABCWidths(dc, static_cast<unsigned>(character), &abc)) return 0;
  // A and C are the side bearings and may be negative. With A 1, B 10 and C 1 the advance is 12; a
  // black box 14 wide raises it to 1 + 1 + 14 = 16 when anti-aliasing is on.
  int width = abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
  if (AntiAlias() == 1) {
    MAT2 identity;
    // With no buffer the call writes no bitmap: it returns the number of bytes the bitmap needs
    // and fills in the metrics. RasterizeRun sizes its buffer from that number.
    std::uint32_t size = GetGlyphOutline(dc, static_cast<unsigned>(character), GGO_GRAY8_BITMAP,
                                         &lastMetrics, 0, nullptr, &identity);
    lastOutlineSize = size == GDI_ERROR ? 0 : size;
    // Bold and italic coverage is wider than the face's own black box; it gets the room.
    if (lastMetrics.gmBlackBoxX > abc.abcB)
      width = abc.abcA + abc.abcC + static_cast<int>(lastMetrics.gmBlackBoxX);
  }
  return width;
}

// Returns the number of bytes consumed: the whole length, 0 for a null text, or the position
// reached when memory runs out. A missing target, or one that is not 32-bit XRGB, leaves pixels
// null; the run is then walked without writing anything.
int GlyphRenderer::RasterizeRun(FontContext* dc, int x, int y, const char* text,
                                BlitSurface* target) {
  if (!text) return 0;
  const int length = static_cast<int>(std::strlen(text));
  std::uint32_t* pixels = nullptr;
  int width = 0, height = 0, stride = 0;
  if (target && target->FormatType() == kPixelXrgb32) {
    pixels = static_cast<std::uint32_t*>(target->Pixels());
    width = target->Width();
    height = target->Height();
    stride = target->Stride();
  }
  std::vector<std::uint8_t> buffer;
  MAT2 identity;
  for (int pos = 0; pos < length;) {
    const unsigned char lead = static_cast<unsigned char>(text[pos]);
    // A lead byte with nothing after it counts as a single byte, so that pos cannot step past the
    // end of the text.
    const int single = (IsSjisLeadByte(lead) && pos + 1 < length) ? 0 : 1;
    const int code = CharCode(text + pos, single);
    pos += single ? 1 : 2;
    // Must come before the buffer is resized, because this call sets lastOutlineSize for this very
    // character.
    const int advance = AdvanceWidth(dc, code, single);
    if (AntiAlias() != 1) {
      // Only the anti-aliased path rasterizes; without it nothing queried the coverage size.
      x += advance;
      continue;
    }
    try {
      buffer.resize(lastOutlineSize);
    } catch (const std::bad_alloc&) {
      // The process cannot go on drawing text; the shell decides what happens next.
      ShowMessageBox(ByteString(kOutOfMemoryText), ByteString(""), MB_ICONWARNING);
      // Each way out after Pixels() has given a pointer has to unlock the surface.
      if (pixels) target->Unlock();
      return pos;
    }
    GLYPHMETRICS gm;
    if (GetGlyphOutline(dc, static_cast<unsigned>(code), GGO_GRAY8_BITMAP, &gm,
                        static_cast<std::uint32_t>(buffer.size()), buffer.data(),
                        &identity) == GDI_ERROR)
      gm = GLYPHMETRICS();
    TEXTMETRICA tm;
    GetTextMetrics(dc, &tm);
    ABC abc;
    GetCharABCWidths(dc, static_cast<unsigned>(code), &abc);
    // A box of at most one pixel each way is taken as blank, as for a space: the pen moves on by
    // the plain A + B + C width and nothing is drawn.
    if (gm.gmBlackBoxX <= 1 && gm.gmBlackBoxY <= 1) {
      x += abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
      continue;
    }
    const int left = x + abc.abcA;
    // The glyph's origin is measured up from the baseline, and y is the top of the line. With y 4,
    // ascent 20 and an origin 18 above the baseline, the box starts at row 6.
    const int top = y + tm.tmAscent - gm.gmptGlyphOrigin.y;
    // Outline rows are padded to a multiple of four bytes: a box 13 wide has a pitch of 16.
    const unsigned pitch = (gm.gmBlackBoxX + 3) & ~3u;
    // The box comes from the second query but the buffer's size from the first, so the two are
    // compared before any row is read.
    if (pixels && static_cast<size_t>(pitch) * gm.gmBlackBoxY <= buffer.size()) {
      // Only the part of the black box inside the surface is visited.
      const int boxW = static_cast<int>(gm.gmBlackBoxX), boxH = static_cast<int>(gm.gmBlackBoxY);
      // With top at -3 the first three rows are skipped. A box wholly outside gives an end at or
      // below the start, and the loops do not run.
      const int rowFirst = std::max(0, -top), rowEnd = std::min(boxH, height - top);
      const int colFirst = std::max(0, -left), colEnd = std::min(boxW, width - left);
      for (int row = rowFirst; row < rowEnd; ++row) {
        const std::uint8_t* src = buffer.data() + static_cast<size_t>(row) * pitch;
        // The stride counts pixels here, not bytes, since it is added to a pointer to 32-bit
        // values.
        std::uint32_t* dst = pixels + static_cast<std::ptrdiff_t>(top + row) * stride;
        for (int col = colFirst; col < colEnd; ++col) {
          const unsigned v = src[col];
          // Zero coverage leaves the pixel alone, so the empty edge of one box does not erase a
          // neighbouring glyph it overlaps.
          if (v != 0) dst[left + col] = CoveragePixel(v > 64 ? 64 : v);
        }
      }
    }
    x += advance;
  }
  if (pixels) target->Unlock();
  return length;
}

// The walk ends at the first block whose valid is 0; records behind it may be left from a longer
// message. An entryIndex above 0 changes only the plain path, which then uses the fixed log
// colours.
void GlyphRenderer::RenderBlocks(const TextBlock* first, int entryIndex) {
  if (!glyphSurface) return;
  DeviceContext* surfaceDC = glyphSurface->GetDC();
  FontContext dc;
  if (surfaceDC) dc = ContextFor(*surfaceDC);
  const bool antiAlias = AntiAlias() == 1;
  for (const TextBlock* block = first; block && block->valid; block = block->next) {
    // The run is NUL-terminated within its 120 bytes; a full one is cut at 119.
    char run[sizeof block->text];
    std::memcpy(run, block->text, sizeof run - 1);
    run[sizeof run - 1] = '\0';
    Font* font = CreateFontIndirect(block->font);
    Font* previous = SelectFont(&dc, font);
    SetBkMode(&dc, TRANSPARENT);
    SetTextAlign(&dc, 0);
    if (antiAlias) {
      // Only grey coverage is written here; the blocks' colours play no part until DrawGlyphCell
      // blends the cells.
      RasterizeRun(&dc, block->x, block->y, run, glyphSurface);
    } else if (surfaceDC) {
      const int length = static_cast<int>(std::strlen(run));
      const COLORREF shadow = entryIndex <= 0 ? block->shadowColour : kLogPlainShadowColour;
      const COLORREF colour = entryIndex <= 0 ? block->textColour : kLogPlainTextColour;
      SetTextColor(&dc, shadow);
      TextOut(&dc, block->x + 1, block->y + 1, run, length);
      // Bold is the same text drawn again one pixel to the right. Both shadow passes come before
      // the text, so the text covers them.
      if (block->bold) TextOut(&dc, block->x + 2, block->y + 1, run, length);
      SetTextColor(&dc, colour);
      TextOut(&dc, block->x, block->y, run, length);
      if (block->bold) TextOut(&dc, block->x + 1, block->y, run, length);
    }
    // The previous font goes back first, so that the font being deleted is no longer selected in
    // the context.
    SelectFont(&dc, previous);
    DeleteFont(font);
  }
  if (surfaceDC) glyphSurface->ReleaseDC();
}

void GlyphRenderer::SelectMeasureFont(const LOGFONTA& description) {
  if (measuring) ReleaseMeasureFont();
  measureContext = FontContext();
  if (glyphSurface) {
    // This device context stays taken until ReleaseMeasureFont, so the glyph surface must not be
    // replaced in between. Without a surface, a default context does the measuring.
    if (DeviceContext* dc = glyphSurface->GetDC()) measureContext = ContextFor(*dc);
  }
  measureFont = CreateFontIndirect(description);
  previousFont = SelectFont(&measureContext, measureFont);
  measuring = true;
}

void GlyphRenderer::ReleaseMeasureFont() {
  // Makes a second call harmless, which the message window relies on when it releases everything
  // or recovers from an allocation failure.
  if (!measuring) return;
  SelectFont(&measureContext, previousFont);
  DeleteFont(measureFont);
  measureFont = nullptr;
  previousFont = nullptr;
  measuring = false;
  if (glyphSurface) glyphSurface->ReleaseDC();
}

void GlyphRenderer::ChangeMeasureFont(const LOGFONTA& description) {
  ReleaseMeasureFont();
  SelectMeasureFont(description);
}

std::uint32_t GlyphRenderer::ClearColour() const {
  // The plain colour is also the key DrawGlyphCell leaves out when copying, and the anti-aliased
  // one is black, meaning no coverage. Clearing to anything else would make the background show as
  // text.
  return AntiAlias() == 1 ? kAntiAliasClearColour : kPlainClearColour;
}

void GlyphRenderer::ClearGlyphSurface() {
  if (glyphSurface) glyphSurface->FillRect(ClearColour(), nullptr);
}

void GlyphRenderer::ApplyColourSettings() {
  const TextColourSettings& s = Settings();
  textColour = Colour(s.textRed, s.textGreen, s.textBlue);
  shadowColour = Colour(s.shadowRed, s.shadowGreen, s.shadowBlue);
  if (textSource) textSource->FillRect(textColour, nullptr);
  if (shadowSource) shadowSource->FillRect(shadowColour, nullptr);
  // The remembered fills must change together with the surfaces, because DrawGlyphCell refills a
  // source only when they differ.
  textFill = configuredText = textColour;
  shadowFill = configuredShadow = shadowColour;
}

void GlyphRenderer::FillSourcesFromSettings(int logFlag) {
  const TextColourSettings& s = Settings();
  configuredText = logFlag == 1 ? Colour(s.logTextRed, s.logTextGreen, s.logTextBlue)
                                : Colour(s.textRed, s.textGreen, s.textBlue);
  configuredShadow = logFlag == 1 ? Colour(s.logShadowRed, s.logShadowGreen, s.logShadowBlue)
                                  : Colour(s.shadowRed, s.shadowGreen, s.shadowBlue);
  if (textSource) textSource->FillRect(configuredText, nullptr);
  if (shadowSource) shadowSource->FillRect(configuredShadow, nullptr);
  textFill = configuredText;
  shadowFill = configuredShadow;
}

void GlyphRenderer::ResetRememberedColours() {
  // No surface is touched, so this holds only while the sources really contain the default
  // colours, as right after MessageWindow::Start creates them.
  textFill = configuredText = kDefaultTextColour;
  shadowFill = configuredShadow = kDefaultShadowColour;
}

// Cells in the default colours take the configured ones; cells the markup coloured keep theirs.
COLORREF GlyphRenderer::WantedColour(COLORREF cellColour, COLORREF defaultColour,
                                     COLORREF configured) const {
  // The high byte is masked off before comparing. Markup that asks for exactly the default colour
  // therefore gets the configured one too.
  return (cellColour & 0xFFFFFF) == defaultColour ? configured : cellColour;
}

void GlyphRenderer::DrawGlyphCell(BlitSurface* target, const GlyphCell& cell, POINT origin,
                                  int entryIndex, int /*logFlag: the sources are already filled*/) {
  if (!target || !glyphSurface) return;
  if (AntiAlias() != 1) {
    // The shadow is already part of the plain pixels, so a single keyed copy draws the whole cell.
    RECT r{cell.srcX, cell.srcY, cell.srcX + cell.width, cell.srcY + cell.height};
    target->BltKey(origin.x + cell.dstX, origin.y + cell.dstY, glyphSurface, &r, kPlainClearColour);
    return;
  }
  if (!textSource || !shadowSource) return;
  const TextColourSettings& s = Settings();
  // The sources are one flat colour, so reading from their corner is enough; the cell's own place
  // matters only for the mask.
  const RECT r{0, 0, cell.width, cell.height};
  COLORREF shadow = WantedColour(cell.shadowColour, kDefaultShadowColour, configuredShadow);
  if (shadow != shadowFill) {
    shadowSource->FillRect(shadow, nullptr);
    shadowFill = shadow;
  }
  // The opacity follows the entry and not the log flag: entry 0 uses the window's value even when
  // the sources hold the log's colours. A setting of 128 gives about 0.5.
  const float shadowOpacity =
      static_cast<float>(entryIndex == 0 ? s.shadowOpacity : s.logShadowOpacity) * (1.0f / 255.0f);
  target->BltMaskFade(origin.x + cell.dstX + 1, origin.y + cell.dstY + 1, shadowSource, &r,
                      glyphSurface, cell.srcX, cell.srcY, shadowOpacity);
  // The text is blended after the shadow and one pixel up and left of it, so it lies on top.
  COLORREF text = WantedColour(cell.textColour, kDefaultTextColour, configuredText);
  if (text != textFill) {
    textSource->FillRect(text, nullptr);
    textFill = text;
  }
  const float textOpacity =
      static_cast<float>(entryIndex == 0 ? s.textOpacity : s.logTextOpacity) * (1.0f / 255.0f);
  target->BltMaskFade(origin.x + cell.dstX, origin.y + cell.dstY, textSource, &r, glyphSurface,
                      cell.srcX, cell.srcY, textOpacity);
}

}  // namespace kestra
