// Choosing the save folder (--save-dir, writable game folder, per-user folder) and opening it.
#include "save/SaveLocation.h"

#include <cstdlib>

#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "save/SaveStore.h"
#include "save/SystemData.h"

namespace kestra {
namespace {

// One safe path component from a game title.
std::string FolderName(const ByteString& title) {
  // Converting first matters: a Shift-JIS trail byte can be 0x5C, the backslash, while every byte
  // of a multi-byte UTF-8 character is 0x80 or above, so the loop replaces only real ASCII: "A/B"
  // becomes "A_B".
  std::string name = SjisToUtf8(title.View());
  for (char& c : name) {
    // Where char is signed, UTF-8 bytes would be negative and pass the < 0x20 test.
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) c = '_';
  }
  // "." and ".." would resolve to the kestra folder itself or its parent.
  if (name.empty() || name == "." || name == "..") name = "game";
  return name;
}

}  // namespace

std::string UserSaveDirectory(const ByteString& title) {
  std::string base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // The XDG rules ignore a relative value.
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    // An unset or empty HOME gives a path relative to the current directory.
    base = JoinPath(home && home[0] ? home : ".", ".local/share");
  }
  return JoinPath(JoinPath(base, "kestra"), FolderName(title));
}

SaveLocation ChooseSaveLocation(const std::string& gameDir, const ByteString& title,
                                const std::string& overrideDir) {
  // Taken as given, with no check that it exists or can be written.
  if (!overrideDir.empty()) return {overrideDir, "--save-dir"};
  const std::string dir = gameDir.empty() ? "." : gameDir;
  const FileInfo info = QueryFileInfo(dir);
  if (info.exists && info.isDirectory && !info.readOnly) return {dir, "game folder"};
  return {UserSaveDirectory(title), "user data folder"};
}

namespace {
// Empty means no override, as ChooseSaveLocation reads it.
std::string gSaveDirectoryOverride;
}  // namespace

void SetSaveDirectoryOverride(const std::string& dir) { gSaveDirectoryOverride = dir; }

const std::string& SaveDirectoryOverride() { return gSaveDirectoryOverride; }

SaveLocation OpenPlayerFiles(const std::string& gameDir, const ByteString& title,
                             const std::string& overrideDir) {
  const SaveLocation where = ChooseSaveLocation(gameDir, title, overrideDir);
  SaveStore& store = GlobalSaveStore();
  // The folder goes in before ReadFile, which takes no path; the system data below follows the
  // same order.
  store.SetDirectory(where.directory);
  store.SetCaption(title);
  store.ReadFile();
  SystemData& system = GlobalSystemData();
  system.SetDirectory(where.directory);
  system.SetCaption(title);
  system.Load();
  return where;
}

}  // namespace kestra
