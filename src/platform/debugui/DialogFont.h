// The dialogs' face ("ＭＳ ゴシック", which our font aliases resolve to IPAGothic) for Dear ImGui,
// with the glyphs of Japanese and of every text the window has had to show.
#pragma once

#include <imgui.h>

#include <string>
#include <string_view>
#include <vector>

namespace kestra::debugui {

class DialogFont {
 public:
  // Notes the characters of a UTF-8 text; true when one of them is not in the atlas yet.
  bool Note(std::string_view utf8);
  // (Re)builds `atlas` with one font `pixels` tall; false when the face could not be loaded, in
  // which case the atlas holds ImGui's own font (Latin only).
  bool Build(ImFontAtlas& atlas, int pixels);
  const std::string& File() const { return file; }

 private:
  std::vector<bool> covered = std::vector<bool>(0x10000, false);
  std::vector<ImWchar> extra;  // characters seen beyond the Japanese ranges
  ImVector<ImWchar> ranges;    // must outlive the atlas built from it
  std::string file;
  bool looked = false;
};

}  // namespace kestra::debugui
