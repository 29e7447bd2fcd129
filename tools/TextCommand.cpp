// kestra-tool text: draws a marked-up line with the engine's text code into a PNG, to check fonts
// by eye.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ToolCommand.h"
#include "gfx/BlitSurface.h"
#include "gfx/ScreenOutput.h"
#include "platform/Encoding.h"
#include "platform/FontService.h"
#include "res/MemoryFile.h"
#include "res/PngStream.h"
#include "text/FontManager.h"
#include "text/GlyphRenderer.h"
#include "text/TextBox.h"

namespace kestra::tool {
namespace {

constexpr const char* kUsage =
    "usage: kestra-tool text TEXT OUT.png [--face F] [--size N] [--width W] [--aa] [--sjis]\n"
    "Draws TEXT with the engine's text code into OUT.png, so fonts can be checked by eye.\n"
    "TEXT is UTF-8 as typed in a terminal and becomes Shift-JIS; --sjis takes its bytes as\n"
    "they are.\n"
    "Without --aa the text box draws it on the plain path, with its whole markup (@AB bold,\n"
    "@AS shadow, @C + RRGGBB colour, @N line end, @NC/@NR alignment, @S + 3 digits size, ...).\n"
    "With --aa the anti-aliased glyph path rasterizes it: \"@n\" (or \"@N\") ends a line and\n"
    "other markup is drawn as text.\n"
    "  --face F    face name (UTF-8 like TEXT), default \"\xEF\xBC\xAD\xEF\xBC\xB3 "
    "\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF\"\n"
    "  --size N    character height in pixels, default 22\n"
    "  --width W   picture width in pixels, default 800\n"
    "Prints the font file the face resolved to and where the face aliases came from.\n";

// A COLORREF holds red in its low byte, while the picture's pixels hold blue there. Run therefore
// rebuilds this colour as 0x242838 before comparing it with pixels.
constexpr COLORREF kBackground = RGB(36, 40, 56);
constexpr int kMargin = 8;

// text and out are filled only when the whole command line parsed; with ok false they stay empty
// and Run prints the usage instead.
struct Options {
  std::string text;
  std::string out;
  std::string face;
  int size = 22;
  int width = 800;
  bool antiAlias = false;
  bool sjis = false;
  bool ok = true;
};

Options Parse(int argc, char** argv) {
  Options o;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Reads the option's number from the next argument and moves i past it, so the loop does not
    // take it for a file. Accepts 1 to 4000 and leaves *out alone otherwise. "22px" fails because
    // strtol stops at the p; an empty argument gives 0 and fails the lower bound.
    auto value = [&](int* out) {
      if (i + 1 >= argc) return false;
      char* end = nullptr;
      long v = std::strtol(argv[++i], &end, 10);
      if (!end || *end || v < 1 || v > 4000) return false;
      *out = static_cast<int>(v);
      return true;
    };
    if (a == "--aa") {
      o.antiAlias = true;
    } else if (a == "--sjis") {
      o.sjis = true;
    } else if (a == "--face") {
      if (i + 1 >= argc)
        o.ok = false;
      else
        o.face = argv[++i];
    } else if (a == "--size") {
      // Height has a tighter limit than the shared one: 500 passes value() but is refused here.
      if (!value(&o.size) || o.size > 400) o.ok = false;
    } else if (a == "--width") {
      if (!value(&o.width)) o.ok = false;
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      // Only a double dash marks an option, so "-5" can be given as TEXT, while a TEXT that starts
      // with "--" is refused.
      o.ok = false;
    } else {
      files.push_back(a);
    }
  }
  // Options may stand before, between or after the two plain arguments; of those, the first is
  // TEXT and the second is OUT.png.
  if (files.size() != 2) o.ok = false;
  if (o.ok) {
    o.text = files[0];
    o.out = files[1];
  }
  return o;
}

// Saves the top height rows of the surface, which must have 32-bit pixels. height must not exceed
// the surface's own; UsedHeight guarantees that.
bool SavePng(BlitSurface& s, int height, const std::string& path) {
  const int w = s.Width();
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * height * 4);
  std::vector<const std::uint8_t*> rows(height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* d = rgba.data() + static_cast<std::size_t>(y) * w * 4;
    // These row pointers stay valid for EncodePng because rgba gets its full size up front and is
    // not resized.
    rows[y] = d;
    const std::uint32_t* p = s.Row<std::uint32_t>(y);
    for (int x = 0; x < w; ++x, d += 4) {
      // Reorders a 0xRRGGBB pixel into the bytes R, G, B, A: 0x242838 becomes 24 28 38 FF. The
      // surface's top byte is dropped and every pixel is made opaque.
      d[0] = static_cast<std::uint8_t>(p[x] >> 16);
      d[1] = static_cast<std::uint8_t>(p[x] >> 8);
      d[2] = static_cast<std::uint8_t>(p[x]);
      d[3] = 0xFF;
    }
  }
  std::vector<std::uint8_t> png;
  MemoryFile file;
  FileResult r = EncodePng(rows.data(), w, height, png);
  // Each step runs only if the one before succeeded, so r keeps the first failure for the message
  // below.
  if (Ok(r)) r = file.LoadFromMemory(png.data(), static_cast<std::uint32_t>(png.size()));
  if (Ok(r)) r = file.SaveTo(path.c_str(), static_cast<std::uint32_t>(png.size()));
  if (Failed(r))
    std::fprintf(stderr, "kestra-tool text: '%s': %s\n", path.c_str(), FileResultText(r));
  return Ok(r);
}

// Rows down to the last one the text touched, and a margin below it.
int UsedHeight(BlitSurface& s, std::uint32_t background) {
  // Starting at 0 gives a blank picture a height of 9 rows: row 0 and the margin. If the last
  // touched row is 100, the result is 109, capped at the surface height.
  int last = 0;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x)
      if ((s.Row<std::uint32_t>(y)[x] & 0xFFFFFF) != background) last = y;
  return std::min(s.Height(), last + 1 + kMargin);
}

// Always returns at least one line: empty text gives one empty line, and "a@n" gives "a" and an
// empty one.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '@' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == 'N')) {
      lines.emplace_back();
      i += 2;
      continue;
    }
    // Copies a double-byte character whole. A Shift-JIS trail byte can have the value of '@', so
    // looking at it alone could split a line inside a character. A lead byte that ends the text is
    // copied as a single byte.
    size_t n = IsSjisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    lines.back().append(text, i, n);
    i += n;
  }
  return lines;
}

// Works in three passes: measure each line, rasterize all lines stacked on one glyph surface, then
// draw each line into the picture as one wide cell. The passes share the line index, which gives
// both a line's width and its row on the glyph surface.
void DrawAntiAliased(ScreenOutput32& out, BlitSurface& picture, const std::string& text,
                     const LOGFONTA& font) {
  // Stays on until the reset at the end of the function; an early return added in between would
  // leave it on.
  SetAntiAlias(1);
  std::vector<std::string> lines = SplitLines(text);
  const int w = picture.Width();
  const int h = font.lfHeight;
  GlyphRenderer r;
  TextColourSettings settings;
  r.settings = &settings;
  r.glyphSurface = out.CreateBlitSurface(1);
  r.textSource = out.CreateBlitSurface(0);
  r.shadowSource = out.CreateBlitSurface(0);
  r.glyphSurface->Create(w, h * static_cast<int>(lines.size()));
  // The tool's sources are as wide as a whole line, since it draws a line as one cell.
  r.textSource->Create(w, h);
  r.shadowSource->Create(w, h);
  r.ClearGlyphSurface();
  r.SelectMeasureFont(font);
  std::vector<int> widths;
  for (const std::string& line : lines) {
    int width = 0;
    for (size_t i = 0; i < line.size();) {
      // single must agree with the step below: 0 for a two-byte character, 1 for one byte. The
      // test matches the one in SplitLines, so both see the same characters.
      int single =
          IsSjisLeadByte(static_cast<unsigned char>(line[i])) && i + 1 < line.size() ? 0 : 1;
      width += r.AdvanceWidth(r.MeasureContext(), CharCode(line.c_str() + i, single), single);
      i += single ? 1 : 2;
    }
    widths.push_back(width);
  }
  r.ReleaseMeasureFont();
  FontContext dc = ContextFor(*r.glyphSurface->GetDC());
  Font* f = CreateFontIndirect(font);
  SelectFont(&dc, f);
  for (size_t i = 0; i < lines.size(); ++i)
    r.RasterizeRun(&dc, 0, static_cast<int>(i) * h, lines[i].c_str(), r.glyphSurface);
  // The font is deselected before it is deleted, so the context does not keep a font that is gone.
  SelectFont(&dc, nullptr);
  DeleteFont(f);
  r.FillSourcesFromSettings(0);
  for (size_t i = 0; i < lines.size(); ++i) {
    GlyphCell cell;
    // srcY repeats the i * h used when rasterizing, while dstY adds a gap of 2 pixels per line. At
    // height 22, line index 2 is read from row 44 and drawn 48 rows below the margin.
    cell.srcY = static_cast<int>(i) * h;
    // A line wider than the picture is cut to w, the width of the glyph surface and both sources.
    cell.width = std::min(widths[i], w);
    cell.height = h;
    cell.dstY = static_cast<int>(i) * (h + 2);
    cell.valid = 1;
    cell.textColour = kDefaultTextColour;
    cell.shadowColour = kDefaultShadowColour;
    r.DrawGlyphCell(&picture, cell, POINT{kMargin, kMargin}, 0, 0);
  }
  SetAntiAlias(0);
}

void DrawTextBox(ScreenOutput32& out, BlitSurface& picture, const std::string& text,
                 const LOGFONTA& font) {
  TextBox box;
  // The box is smaller by a margin on each side, 784 pixels for a picture of 800, and is copied in
  // at that same margin below.
  if (box.Attach(&out, picture.Width() - 2 * kMargin, picture.Height() - 2 * kMargin) != 0) return;
  TextBoxStyle style;
  // Starts from the box's defaults so that only the font and line height differ; the style has to
  // be set before Redraw uses it.
  box.GetDefaultStyle(&style);
  style.font.font = font;
  style.lineHeight = static_cast<std::uint16_t>(font.lfHeight);
  box.SetStyle(&style);
  box.Redraw(text.c_str());
  picture.BltKey(kMargin, kMargin, box.Surface(), nullptr, 0x00FF00FF);
}

int Run(int argc, char** argv) {
  Options o = Parse(argc, argv);
  if (WantsHelp(argc, argv) || !o.ok) {
    std::fprintf(o.ok ? stdout : stderr, "%s", kUsage);
    return o.ok ? 0 : 2;
  }
  // Both drawing paths take Shift-JIS. --sjis affects only TEXT; a face name is converted from
  // UTF-8 either way.
  std::string text = o.sjis ? o.text : Utf8ToSjis(o.text);
  LOGFONTA font;
  font.lfHeight = o.size;
  font.lfWidth = o.size / 2;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = SHIFTJIS_CHARSET;
  SetFaceName(font, o.face.empty() ? kDefaultFaceName : Utf8ToSjis(o.face).c_str());
  std::string family;
  std::string file = MatchedFontFile(font, &family);
  if (file.empty()) {
    std::fprintf(stderr, "kestra-tool text: no font could be found\n");
    return 1;
  }
  std::printf("%s (%s), aliases: %s\n", file.c_str(), family.c_str(), FontConfigPath().c_str());

  ScreenOutput32 out;
  BlitSurface* picture = out.CreateBlitSurface(1);
  // Room for 40 lines of the character height plus 8, capped at 4000: size 22 gives 16 + 40 * 30 =
  // 1216 rows. UsedHeight later trims what the text did not reach.
  const int tall = std::min(4000, kMargin * 2 + 40 * (o.size + 8));
  if (!picture || picture->Create(o.width, tall) != 0) {
    std::fprintf(stderr, "kestra-tool text: out of memory\n");
    return 1;
  }
  // Must come before drawing, since UsedHeight finds the text by its difference from this colour.
  picture->FillRect(kBackground, nullptr);
  if (o.antiAlias)
    DrawAntiAliased(out, *picture, text, font);
  else
    DrawTextBox(out, *picture, text, font);
  const std::uint32_t background =
      (GetRValue(kBackground) << 16) | (GetGValue(kBackground) << 8) | GetBValue(kBackground);
  return SavePng(*picture, UsedHeight(*picture, background), o.out) ? 0 : 1;
}

}  // namespace

KESTRA_TOOL_COMMAND(Text, "text", "draw a marked-up line into a PNG to check fonts", kUsage, Run);

}  // namespace kestra::tool
