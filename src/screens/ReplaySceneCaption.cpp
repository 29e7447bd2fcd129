// The replay list's caption: line breaking, rendering through a glyph renderer of its own, and
// the coloured or keyed copy onto the screen.
#include "screens/ReplaySceneCaption.h"

#include <algorithm>
#include <cstring>

#include "gfx/BlitSurface.h"
#include "gfx/SurfaceList.h"
#include "text/FontManager.h"
#include "text/MessageWindow.h"

namespace kestra {
namespace {

constexpr char kLineBreak[] = "@n";

// Gives either a surface with its pixels created or null. One whose Create fails is taken out of
// the list again, so the caller has nothing to clean up.
BlitSurface* MakeSurface(SurfaceList* output, int kind, int width, int height) {
  BlitSurface* s = output->CreateBlitSurface(kind);
  if (s && s->Create(width, height) != 0) {
    output->Remove(s);
    return nullptr;
  }
  return s;
}

// The pointer is cleared through the reference, so a second call finds null and removes nothing.
void Free(SurfaceList* output, BlitSurface*& s) {
  if (s && output) output->Remove(s);
  s = nullptr;
}

}  // namespace

ReplayCaption::~ReplayCaption() { Release(); }

// All or nothing: if one surface is missing, the others are released too, so Render and DrawOnto
// need to test only glyphSurface. Releasing first lets it be called again on a prepared caption.
bool ReplayCaption::Prepare(SurfaceList* list) {
  Release();
  if (!list) return false;
  output = list;
  // The glyph surface lends its device context to the font service, so it is of kind 1.
  glyphs.glyphSurface = MakeSurface(output, 1, kWidth, kHeight);
  glyphs.textSource = MakeSurface(output, 0, kWidth, kHeight);
  glyphs.shadowSource = MakeSurface(output, 0, kWidth, kHeight);
  // The player's text colours and opacities are those of the message window.
  glyphs.settings = TheMessageWindow().glyphs.settings;
  if (!glyphs.glyphSurface || !glyphs.textSource || !glyphs.shadowSource) {
    Release();
    return false;
  }
  lineCount = 0;
  return true;
}

void ReplayCaption::Release() {
  Free(output, glyphs.glyphSurface);
  Free(output, glyphs.textSource);
  Free(output, glyphs.shadowSource);
  lineCount = 0;
}

// Fills each line greedily. With width 40 and characters 10 wide, "abcde@nf" gives "abcd", "e" and
// "f": the e would reach 50, so it starts a new line. The last line is added even when empty, so
// an empty text yields one empty line.
std::vector<ByteString> ReplayCaption::BreakLines(
    const ByteString& text, int width, int maxBytes,
    const std::function<int(int code, bool single)>& advance) {
  std::vector<ByteString> lines;
  const std::string_view all = text.View();
  std::string line;
  int x = 0;
  for (std::size_t pos = 0; pos < all.size();) {
    // Testing for the break here is sound only because pos always stands at the start of a
    // character: the second byte of a Shift-JIS character can itself be 0x40, the code of '@'.
    if (all.compare(pos, 2, kLineBreak) == 0) {
      lines.emplace_back(line);
      line.clear();
      x = 0;
      pos += 2;
      continue;
    }
    const auto lead = static_cast<unsigned char>(all[pos]);
    // A lead byte at the very end has no partner and is taken as a single byte, so nothing past
    // the text is read.
    const bool single = !(IsSjisLeadByte(lead) && pos + 1 < all.size());
    const std::size_t size = single ? 1 : 2;
    const int code = CharCode(all.data() + pos, single ? 1 : 0);
    const int w = std::max(0, advance(code, single));
    // A character wider than the whole line still gets a line to itself. Without the empty test, a
    // blank line would be added before it.
    if (!line.empty() && (x + w > width || static_cast<int>(line.size() + size) > maxBytes)) {
      lines.emplace_back(line);
      line.clear();
      x = 0;
    }
    line.append(all.substr(pos, size));
    x += w;
    pos += size;
  }
  lines.emplace_back(line);
  return lines;
}

// Face and character set come from the message window's font; only size and style are fixed here.
// A weight of 0 is FW_DONTCARE, the default weight.
LOGFONTA ReplayCaption::CaptionFont() const {
  LOGFONTA font = TheMessageWindow().fonts.baseFont;
  font.lfHeight = kFontHeight;
  font.lfWidth = kCharWidth;
  font.lfItalic = 0;
  font.lfWeight = 0;
  return font;
}

void ReplayCaption::Render(const ByteString& title, const ByteString& description) {
  lineCount = 0;
  lineWidths.clear();
  if (!glyphs.glyphSurface) return;
  glyphs.ClearGlyphSurface();
  if (title.Empty() && description.Empty()) return;
  ByteString joined(title);
  // The break is added even when one text is empty, so a description without a title starts on the
  // second line.
  joined.Append(kLineBreak);
  joined.Append(description);

  const LOGFONTA font = CaptionFont();
  // One byte is held back for the terminating zero. The blocks start zeroed, so copying at most
  // this many bytes leaves the text terminated.
  constexpr int kRunBytes = static_cast<int>(sizeof(TextBlock::text)) - 1;
  glyphs.SelectMeasureFont(font);
  FontContext* dc = glyphs.MeasureContext();
  // Used for both breaking and measuring, so the two agree on every width. Without a measuring
  // context it falls back to 10 pixels for a single byte and 20 for a double one.
  auto advance = [&](int code, bool single) {
    return dc ? glyphs.AdvanceWidth(dc, code, single ? 1 : 0) : kCharWidth * (single ? 1 : 2);
  };
  std::vector<ByteString> lines = BreakLines(joined, kWidth, kRunBytes, advance);
  if (static_cast<int>(lines.size()) > kLines) lines.resize(kLines);
  for (const ByteString& line : lines) {
    int width = 0;
    const std::string_view run = line.View();
    for (std::size_t pos = 0; pos < run.size();) {
      const bool single =
          !(IsSjisLeadByte(static_cast<unsigned char>(run[pos])) && pos + 1 < run.size());
      width += std::max(0, advance(CharCode(run.data() + pos, single ? 1 : 0), single));
      pos += single ? 1 : 2;
    }
    // A column more for the shadow and for glyphs that reach past their advance.
    lineWidths.push_back(std::min(kWidth, width + 2));
  }
  // The font can go only now, since advance measured with it up to the last line.
  glyphs.ReleaseMeasureFont();

  // The player's window colours: the plain path draws them as the block colours, the
  // anti-aliased one blends the sources filled with them in DrawOnto.
  glyphs.ApplyColourSettings();
  // Sized once up front, because the blocks are chained by address through next and a growing
  // vector would move them.
  std::vector<TextBlock> blocks(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    TextBlock& b = blocks[i];
    b.x = 0;
    b.y = static_cast<int>(i) * kLineHeight;
    b.textColour = glyphs.textColour;
    b.shadowColour = glyphs.shadowColour;
    const std::string_view run = lines[i].View();
    std::memcpy(b.text, run.data(), std::min(run.size(), sizeof b.text - 1));
    b.font = font;
    b.valid = 1;
    b.next = i + 1 < lines.size() ? &blocks[i + 1] : nullptr;
  }
  glyphs.RenderBlocks(blocks.data(), 0);
  lineCount = static_cast<int>(lines.size());
}

// Without anti-aliasing the lines are copied in one piece, leaving out the clear colour. With it,
// the glyph surface serves as a mask through which the shadow and text colours are blended line by
// line.
void ReplayCaption::DrawOnto(BlitSurface* target, int x, int y) {
  if (!target || !glyphs.glyphSurface || lineCount == 0) return;
  if (AntiAlias() != 1) {
    const RECT all{0, 0, kWidth, lineCount * kLineHeight};
    target->BltKey(x, y, glyphs.glyphSurface, &all, kPlainClearColour);
    return;
  }
  const TextColourSettings* s = glyphs.settings;
  // Opacities run from 0 to 255 and are scaled to 0 to 1; without settings the result is fully
  // opaque.
  const float shadowOpacity = (s ? s->shadowOpacity : 255) * (1.0f / 255.0f);
  const float textOpacity = (s ? s->textOpacity : 255) * (1.0f / 255.0f);
  // Every line's shadow first, so that no shadow falls over the text of the line above.
  for (int pass = 0; pass < 2; ++pass) {
    BlitSurface* colour = pass == 0 ? glyphs.shadowSource : glyphs.textSource;
    const int shift = pass == 0 ? 1 : 0;
    for (int i = 0; i < lineCount; ++i) {
      const int top = i * kLineHeight;
      const RECT line{0, 0, lineWidths[static_cast<std::size_t>(i)], kLineHeight};
      target->BltMaskFade(x + shift, y + top + shift, colour, &line, glyphs.glyphSurface, 0, top,
                          pass == 0 ? shadowOpacity : textOpacity);
    }
  }
}

}  // namespace kestra
