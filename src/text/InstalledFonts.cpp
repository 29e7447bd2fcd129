// Installed font families: the enumeration call-back's filters and the case-insensitive lookup.
#include "text/InstalledFonts.h"

#include "platform/FontService.h"

namespace kestra {

InstalledFonts& InstalledFonts::Instance() {
  static InstalledFonts fonts;
  return fonts;
}

void InstalledFonts::EnumerateSystemFonts() {
  count = 0;
  EnumFontFamilies([this](const FontFamilyInfo& family) {
    return AddFamily(family.faceName.c_str(), family.fontType);
  });
}

int InstalledFonts::AddFamily(const char* faceName, unsigned fontType) {
  if (count >= kMaxInstalledFonts) return 0;
  if (fontType & (RASTER_FONTTYPE | DEVICE_FONTTYPE)) return 1;
  if (!faceName) return 1;
  // Vertical-writing variants and the printer's pseudo families are no choice for messages.
  if (faceName[0] == '@' || faceName[0] == '$' || faceName[0] == '&') return 1;
  ByteString name(faceName);
  if (name.CompareNoCase("Symbol") == 0) return 1;
  names[count] = name;
  ++count;
  return 1;
}

int InstalledFonts::IsInstalled(const char* name) const {
  if (!name) return 0;
  for (int i = 0; i < count; ++i)
    if (names[i].CompareNoCase(name) == 0) return 1;
  return 0;
}

}  // namespace kestra
