// Which folder holds the save file, the thumbnails and the system data.
#pragma once

#include <string>

#include "res/ByteString.h"

namespace kestra {

struct SaveLocation {
  std::string directory;
  // Why this folder: "--save-dir", "game folder" or "user data folder".
  const char* reason = "";
};

// The folder to keep the player's files in. An explicit folder (--save-dir) wins; otherwise the
// game folder when the process may write there, as the game has always kept them; otherwise,
// for a game installed read-only, $XDG_DATA_HOME/kestra/<title>/ (~/.local/share when unset).
// The title is Shift-JIS and becomes one UTF-8 folder name with '/' and control bytes replaced.
SaveLocation ChooseSaveLocation(const std::string& gameDir, const ByteString& title,
                                const std::string& overrideDir);

// The per-user fallback folder alone (for tools and tests).
std::string UserSaveDirectory(const ByteString& title);

// The --save-dir of the command line, kept for the start-up step that opens the files.
void SetSaveDirectoryOverride(const std::string& dir);
const std::string& SaveDirectoryOverride();

// Start-up: points the program's save store and system data at the chosen folder, with the
// title as the caption of their message boxes, and reads both files. Returns the folder.
SaveLocation OpenPlayerFiles(const std::string& gameDir, const ByteString& title,
                             const std::string& overrideDir);

}  // namespace kestra
