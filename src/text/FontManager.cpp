// Face table, base and run font descriptions, and the "fonttype.txt" settings.
#include "text/FontManager.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace kestra {

namespace {

int gAntiAlias = 0;

// Cuts "fonttype.txt" into tokens the way the engine's script reader does: carriage return,
// line feed, tab, space and comma separate; "//" and "/* */" comments are skipped; a double
// quote starts a token that runs to the next one. Only what the four settings need.
class SettingsTokens {
 public:
  explicit SettingsTokens(std::string_view text) : text(text) {}

  // False at the end of the text (a NUL byte ends it too).
  bool Next(std::string& token, size_t maxBytes) {
    token.clear();
    SkipSeparators();
    if (AtEnd()) return false;
    if (text[pos] == '"') {
      ++pos;
      while (!AtEnd() && text[pos] != '"') Take(token, maxBytes);
      if (!AtEnd()) ++pos;
      return true;
    }
    while (!AtEnd()) {
      SkipComments();
      if (AtEnd() || IsSeparator(text[pos]) || text[pos] == '"') break;
      Take(token, maxBytes);
    }
    return true;
  }

  // A number in the reader's notations; a token that cannot be read counts as 0.
  std::int32_t NextInt() {
    std::string token;
    if (!Next(token, 999)) return 0;
    return ParseInt(token);
  }

 private:
  bool AtEnd() const { return pos >= text.size() || text[pos] == '\0'; }
  static bool IsSeparator(char c) {
    return c == '\r' || c == '\n' || c == '\t' || c == ' ' || c == ',' || c == '\0';
  }
  void Take(std::string& token, size_t maxBytes) {
    if (token.size() < maxBytes) token.push_back(text[pos]);
    ++pos;
  }
  void SkipComments() {
    while (pos + 1 < text.size() && text[pos] == '/') {
      if (text[pos + 1] == '/') {
        pos += 2;
        while (!AtEnd() && text[pos] != '\n') ++pos;
        if (!AtEnd()) ++pos;
      } else if (text[pos + 1] == '*') {
        pos += 2;
        while (!AtEnd() && !(text[pos] == '*' && pos + 1 < text.size() && text[pos + 1] == '/'))
          ++pos;
        if (!AtEnd()) pos += 2;
      } else {
        break;
      }
    }
  }
  void SkipSeparators() {
    for (;;) {
      SkipComments();
      if (AtEnd() || !IsSeparator(text[pos])) return;
      ++pos;
    }
  }
  static std::int32_t ParseInt(const std::string& t) {
    std::uint32_t value = 0;
    auto hex = [](char c) {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
      for (size_t i = 2; i < t.size() && hex(t[i]) >= 0; ++i) value = value * 16 + hex(t[i]);
      return static_cast<std::int32_t>(value);
    }
    auto bit = [](char c, bool withDigits) {
      if (c == '*' || c == 'O' || c == 'o' || (withDigits && c == '1')) return 1;
      if (c == '-' || c == 'X' || c == 'x' || (withDigits && c == '0')) return 0;
      return -1;
    };
    if (t.size() >= 2 && t[0] == '0' && (t[1] == 'b' || t[1] == 'B')) {
      for (size_t i = 2; i < t.size() && bit(t[i], true) >= 0; ++i)
        value = value * 2 + bit(t[i], true);
      return static_cast<std::int32_t>(value);
    }
    if (!t.empty() && (t[0] == 'O' || t[0] == 'o' || t[0] == 'X' || t[0] == 'x')) {
      for (size_t i = 0; i < t.size() && bit(t[i], false) >= 0; ++i)
        value = value * 2 + bit(t[i], false);
      return static_cast<std::int32_t>(value);
    }
    size_t i = 0;
    bool negative = !t.empty() && t[0] == '-';
    if (negative) i = 1;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) value = value * 10 + (t[i] - '0');
    return static_cast<std::int32_t>(negative ? 0u - value : value);
  }

  std::string_view text;
  size_t pos = 0;
};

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
  SetFaceName(baseFont, faces[currentFace].CStr());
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
  int face = currentFace >= 0 && currentFace < kMaxFaces ? currentFace : 0;
  SetFaceName(font, faces[face].CStr());
  return font;
}

void FontManager::LoadFontSettings(const ByteString& dataDir, int outputDepth,
                                   const char* fontListPath) {
  std::string path(dataDir.View());
  path += "fonttype.txt";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ApplyFontSettings(std::string_view(), outputDepth, fontListPath);
    return;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ApplyFontSettings(text, outputDepth, fontListPath);
}

void FontManager::ApplyFontSettings(std::string_view text, int outputDepth,
                                    const char* fontListPath) {
  SettingsTokens tokens(text);
  std::string face;
  if (tokens.Next(face, 999) && !face.empty() && Installed().IsInstalled(face.c_str()))
    faces[0] = face.c_str();
  // Only the low byte of each number counts, so 257 switches anti-aliasing on and 276 is 20.
  if ((tokens.NextInt() & 0xFF) == 1 && outputDepth == 24) SetAntiAlias(1);
  int size = tokens.NextInt() & 0xFF;
  if (size == 0) size = kDefaultFontHeight;
  baseSize = size;
  fontHeight = size;
  if ((tokens.NextInt() & 0xFF) == 1 && fontListPath) {
    std::remove(fontListPath);
    const InstalledFonts& list = Installed();
    for (int i = 0; i < list.count; ++i) {
      // Each line is appended on its own, as the engine's log writer does; failures are ignored.
      std::ofstream out(fontListPath, std::ios::binary | std::ios::app);
      if (!out) break;
      out << list.names[i].View() << "\r\n";
    }
  }
  ResetBaseFont();
}

}  // namespace kestra
