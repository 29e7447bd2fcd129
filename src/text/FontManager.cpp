// Face table, base and run font descriptions, and the "fonttype.txt" settings.
#include "text/FontManager.h"

#include <cstring>
#include <string>

#include "platform/FileSystem.h"
#include "res/LogWriter.h"
#include "res/ScriptReader.h"

namespace kestra {

namespace {

int gAntiAlias = 0;

}  // namespace

int AntiAlias() { return gAntiAlias; }
void SetAntiAlias(int on) { gAntiAlias = on ? 1 : 0; }
void SetAntiAliasFor(int operand, int outputDepth) {
  gAntiAlias = (operand == 1 && outputDepth == 24) ? 1 : 0;
}

void SetFaceName(LOGFONTA& font, const char* name) {
  std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
  if (!name) return;
  size_t n = 0;
  const size_t limit = sizeof font.lfFaceName - 1;
  while (name[n] && n < limit) {
    size_t step = IsSjisLeadByte(static_cast<unsigned char>(name[n])) && name[n + 1] ? 2 : 1;
    if (n + step > limit) break;
    n += step;
  }
  std::memcpy(font.lfFaceName, name, n);
}

FontManager::FontManager(const InstalledFonts* installed) : installed(installed) {
  faces[0] = kDefaultFaceName;
  ResetBaseFont();
}

const InstalledFonts& FontManager::Installed() const {
  return installed ? *installed : InstalledFonts::Instance();
}

void FontManager::ResetBaseFont() {
  baseFont = LOGFONTA();
  baseFont.lfHeight = fontHeight;
  baseFont.lfWidth = fontHeight >> 1;
  baseFont.lfWeight = FW_NORMAL;
  baseFont.lfCharSet = SHIFTJIS_CHARSET;
  SetFaceName(baseFont, faces[FaceIndex()].CStr());
}

// "@l" takes any two digits; a slot no face was added to draws with face 0, as an unknown
// face added with AddFace does.
int FontManager::FaceIndex() const {
  return currentFace >= 0 && currentFace < faceCount ? currentFace : 0;
}

void FontManager::SetFontHeight(int height) {
  fontHeight = height;
  ResetBaseFont();
}

void FontManager::ResetFontHeight() {
  fontHeight = kDefaultFontHeight;
  ResetBaseFont();
}

void FontManager::SetBaseFaceName(const char* name) { SetFaceName(baseFont, name); }

void FontManager::SelectFace(int index) {
  if (index >= 0 && index < faceCount) SetFaceName(baseFont, faces[index].CStr());
}

void FontManager::SetFace(const char* name) {
  if (!Installed().IsInstalled(name)) return;
  faces[0] = name;
  SelectFace(0);
}

void FontManager::AddFace(const char* name) {
  if (faceCount >= kMaxFaces) return;
  // An unknown face still takes its slot, so later slot numbers stay what the script expects.
  if (Installed().IsInstalled(name))
    faces[faceCount] = name;
  else
    faces[faceCount] = faces[0];
  ++faceCount;
}

LOGFONTA FontManager::MakeRunFont(int bold, std::uint8_t italic) const {
  LOGFONTA font = baseFont;
  font.lfHeight = fontHeight;
  font.lfWidth = fontHeight >> 1;
  font.lfItalic = italic;
  font.lfWeight = (AntiAlias() == 1 && bold == 1) ? FW_BOLD : FW_NORMAL;
  SetFaceName(font, faces[FaceIndex()].CStr());
  return font;
}

void FontManager::LoadFontSettings(const ByteString& dataDir, int outputDepth,
                                   const char* fontListPath) {
  ScriptReader reader;
  ByteString path = dataDir + "fonttype.txt";
  if (Failed(reader.Open(path.CStr()))) {
    ResetBaseFont();
    return;
  }
  ApplyFontSettings(reader, outputDepth, fontListPath);
}

void FontManager::ApplyFontSettings(std::string_view text, int outputDepth,
                                    const char* fontListPath) {
  ScriptReader reader;
  if (Failed(reader.OpenMemory(text.data(), static_cast<std::uint32_t>(text.size())))) {
    ResetBaseFont();
    return;
  }
  ApplyFontSettings(reader, outputDepth, fontListPath);
}

void FontManager::ApplyFontSettings(ScriptReader& reader, int outputDepth,
                                    const char* fontListPath) {
  // A face name is one token of at most 999 bytes: it cannot hold a space or a comma.
  char face[1000] = {};
  if (Ok(reader.ReadTokenLimited(face, 999)) && face[0] != '\0' && Installed().IsInstalled(face))
    faces[0] = face;
  // Only the low byte of each number counts, so 257 switches anti-aliasing on and 276 is 20.
  if ((reader.ReadInt() & 0xFF) == 1 && outputDepth == 24) SetAntiAlias(1);
  int size = reader.ReadInt() & 0xFF;
  if (size == 0) size = kDefaultFontHeight;
  baseSize = size;
  fontHeight = size;
  if ((reader.ReadInt() & 0xFF) == 1 && fontListPath) {
    RemoveFile(fontListPath);
    LogWriter log;
    if (Ok(log.SetName(fontListPath))) {
      // Write failures are ignored: the list is only a help for authors.
      const InstalledFonts& list = Installed();
      for (int i = 0; i < list.count; ++i) log.WriteLine(list.names[i].CStr(), 1);
    }
  }
  ResetBaseFont();
}

}  // namespace kestra
