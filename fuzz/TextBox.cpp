// Fuzz target: text box markup and macros (two texts into one box, drawn and typed), a block of
// arbitrary bytes rasterized on both glyph paths, and the "fonttype.txt" settings.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "gfx/BlitSurface.h"
#include "gfx/ScreenOutput.h"
#include "text/FontManager.h"
#include "text/GlyphRenderer.h"
#include "text/TextBox.h"

using namespace kestra;

// Splits the input into a flag byte and a byte string, and runs them through a text box, a glyph
// renderer and a font manager in turn. The string is cut at its first NUL into two texts for the
// box, while the font settings get it whole. The output, the installed fonts, the renderer and its
// surface are static and carry over between inputs; the box, the block and the font manager are
// made anew. Results are not compared with anything, so a finding here is a crash or a hang.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ScreenOutput32 out;
  static InstalledFonts installed;
  if (size < 2) return 0;
  const std::uint8_t flags = data[0];
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t cut = bytes.find('\0');
  std::string first = bytes.substr(0, cut);
  // Without a NUL, cut is npos and cut + 1 would wrap to 0, making the second text a copy of the
  // first.
  std::string second = cut == std::string::npos ? std::string() : bytes.substr(cut + 1);

  TextBox box;
  if (box.Attach(&out, 160 + (flags & 0x3F), 48) != 0) return 0;
  box.SetFlags(((flags & 0x40) ? kTextBoxHangClosers : 0) |
               ((flags & 0x80) ? kTextBoxWholeWords : 0));
  TextBoxStyle style;
  box.GetDefaultStyle(&style);
  style.font.font.lfHeight = 12;
  style.font.font.lfWidth = 6;
  box.SetStyle(&style);
  box.SetClosers(second.c_str());
  box.Redraw(first.c_str());
  box.Redraw(second.c_str());
  box.BeginTyping(first.c_str());
  // The cap ends the run even when the box never reports that it is done.
  for (int i = 0; i < 400 && !box.IsDone(); ++i) box.TypeNext();
  box.Release();

  static GlyphRenderer glyphs;
  static BlitSurface* glyphSurface = nullptr;
  if (!glyphSurface) {
    glyphSurface = out.CreateBlitSurface(1);
    glyphSurface->Create(200, 60);
    glyphs.glyphSurface = glyphSurface;
  }
  TextBlock block;
  std::memcpy(block.text, first.data(), std::min(first.size(), sizeof block.text));
  // The signed cast lets x run from -384 to 381 and y from -20 to 25, so blocks also land partly
  // or wholly off the 200 x 60 surface.
  block.x = static_cast<std::int8_t>(flags) * 3;
  block.y = (flags & 0x0F) * 3 - 20;
  block.font.lfHeight = 8 + (flags & 0x1F);
  // With flags 0x25 the height is 8 + 5 = 13 and the width 13 / 2 + 3 = 9.
  block.font.lfWidth = block.font.lfHeight / 2 + (flags & 0x20 ? 3 : 0);
  block.font.lfWeight = flags & 0x40 ? FW_BOLD : FW_NORMAL;
  block.font.lfItalic = flags >> 7;
  block.bold = flags & 1;
  block.valid = 1;
  for (int aa : {0, 1}) {
    SetAntiAlias(aa);
    glyphs.ClearGlyphSurface();
    glyphs.RenderBlocks(&block, flags & 2);
  }
  SetAntiAlias(0);

  FontManager fonts(&installed);
  fonts.ApplyFontSettings(bytes, flags & 1 ? 24 : 16, nullptr);
  fonts.AddFace(first.c_str());
  fonts.SelectFace(flags);
  return 0;
}
