// Fuzz target: text box markup and macros (two texts into one box, drawn and typed), and the
// "fonttype.txt" settings, from arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "gfx/BlitSurface.h"
#include "gfx/ScreenOutput.h"
#include "text/FontManager.h"
#include "text/TextBox.h"

using namespace kestra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ScreenOutput32 out;
  static InstalledFonts installed;
  if (size < 2) return 0;
  const std::uint8_t flags = data[0];
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t cut = bytes.find('\0');
  std::string first = bytes.substr(0, cut);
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
  for (int i = 0; i < 400 && !box.IsDone(); ++i) box.TypeNext();
  box.Release();

  FontManager fonts(&installed);
  fonts.ApplyFontSettings(bytes, flags & 1 ? 24 : 16, nullptr);
  fonts.AddFace(first.c_str());
  fonts.SelectFace(flags);
  return 0;
}
