// Finding the dialog face through the font service and building ImGui atlases that cover the
// characters the windows show, growing when a text brings a new one.
#include "platform/debugui/DialogFont.h"

#include <imgui_freetype.h>
#include <imgui_internal.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/Encoding.h"
#include "platform/FontService.h"

namespace kestra::debugui {
namespace {

// The face the dialog templates name, found the way the game finds its message face.
std::string DialogFaceFile(int pixels) {
  LOGFONTA description;
  description.lfHeight = -pixels;
  description.lfWeight = FW_NORMAL;
  description.lfCharSet = SHIFTJIS_CHARSET;
  const std::string face = Utf8ToSjis("ＭＳ ゴシック");
  std::strncpy(description.lfFaceName, face.c_str(), sizeof(description.lfFaceName) - 1);
  return MatchedFontFile(description);
}

// The face's bytes in memory ImGui may free (the atlas owns them once given).
void* ReadFace(const std::string& path, int& size) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return nullptr;
  if (bytes.empty() || bytes.size() > 64u * 1024 * 1024) return nullptr;
  void* data = ImGui::MemAlloc(bytes.size());
  if (data) std::memcpy(data, bytes.data(), bytes.size());
  size = static_cast<int>(bytes.size());
  return data;
}

}  // namespace

bool DialogFont::Note(std::string_view utf8) {
  bool missing = false;
  ImWchar c = 0;
  for (const char* p = utf8.data(); p < utf8.data() + utf8.size();) {
    unsigned int codepoint = 0;
    const int length = ImTextCharFromUtf8(&codepoint, p, utf8.data() + utf8.size());
    if (length <= 0) break;
    p += length;
    if (codepoint == 0 || codepoint >= 0x10000) continue;
    c = static_cast<ImWchar>(codepoint);
    if (!covered[c]) {
      covered[c] = true;
      extra.push_back(c);
      missing = true;
    }
  }
  return missing;
}

bool DialogFont::Build(ImFontAtlas& atlas, int pixels) {
  if (!looked) {
    looked = true;
    file = DialogFaceFile(pixels);
    if (file.empty()) {
      std::fprintf(stderr, "kestra: no font for the debug windows; Japanese will not show\n");
    }
  }
  atlas.Clear();
  ImFontGlyphRangesBuilder builder;
  builder.AddRanges(atlas.GetGlyphRangesJapanese());
  for (ImWchar c : extra) builder.AddChar(c);
  ranges.clear();
  builder.BuildRanges(&ranges);
  // What the atlas now holds counts as covered, so only truly new characters ask for a rebuild.
  for (const ImWchar* r = ranges.Data; r && r[0]; r += 2) {
    for (unsigned int c = r[0]; c <= r[1] && c < 0x10000; ++c) covered[c] = true;
  }
  // FreeType's light hinting keeps 11- and 12-pixel kanji crisp.
  atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  atlas.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
  ImFont* font = nullptr;
  int size = 0;
  if (void* data = file.empty() ? nullptr : ReadFace(file, size)) {
    ImFontConfig config;
    config.OversampleH = config.OversampleV = 1;
    config.PixelSnapH = true;
    font = atlas.AddFontFromMemoryTTF(data, size, static_cast<float>(pixels), &config, ranges.Data);
  }
  if (!font) atlas.AddFontDefault();
  return atlas.Build() && font != nullptr;
}

}  // namespace kestra::debugui
