// Looking up the files a story names in a game folder, as the engine's loaders would find them.
#include "routes/GameAssets.h"

#include <cstdio>

#include "app/DataLocation.h"
#include "platform/FileSystem.h"
#include "res/PackArchive.h"

namespace kestra::routes {

// Answers whether a game folder holds a file of a given kind. The constructor locates graphics and
// voices once and opens the voice archive; Has then serves each question from the `known` map or
// passes it to Look, which applies the search rule of that kind. Misses are kept as well as hits,
// so a file added after its name was asked for goes unseen by the same object.
const char* AssetKindName(AssetKind kind) {
  switch (kind) {
    case AssetKind::Picture:
      return "picture";
    case AssetKind::Voice:
      return "voice";
    case AssetKind::Sound:
      return "sound";
    case AssetKind::Music:
      return "music";
    case AssetKind::Movie:
      return "movie";
  }
  return "file";
}

GameFolderAssets::GameFolderAssets(const std::string& gameDir)
    : location(std::make_unique<DataLocation>()) {
  // An authoring machine has no game disc: only the folder itself counts.
  location->volumeFinder = [](std::string_view) { return std::string(); };
  location->SetProgramDir(ByteString(std::string_view(gameDir)));
  location->LocateGraphics();
  const ByteString pack = location->LocateVoices();
  if (!pack.Empty()) {
    voicePack = std::make_unique<PackArchive>();
    // An archive that fails to open is dropped, so a null pointer in Look covers both cases and
    // leaves the loose files to be tried.
    if (Failed(voicePack->Open(pack.CStr()))) voicePack.reset();
  }
}

// Defined here because the header only forward-declares DataLocation and PackArchive, and
// unique_ptr needs the complete types to delete them.
GameFolderAssets::~GameFolderAssets() = default;

bool GameFolderAssets::Has(AssetKind kind, const ByteString& name) {
  const auto key = std::make_pair(static_cast<int>(kind), std::string(name.View()));
  auto it = known.find(key);
  if (it != known.end()) return it->second;
  const bool found = Look(kind, name);
  known.emplace(key, found);
  return found;
}

bool GameFolderAssets::Look(AssetKind kind, const ByteString& name) {
  // Names that would leave their folder are refused by every loader, so they count as missing.
  if (name.Empty() || !IsSafeDataName(name.View())) return false;
  switch (kind) {
    case AssetKind::Picture:
      return location->PictureExists(name) != 0;
    case AssetKind::Voice:
    case AssetKind::Sound: {
      if (name.View().find_first_of("/\\") != std::string_view::npos) return false;
      if (voicePack && voicePack->FindByName((name + ".eog").CStr()) >= 0) return true;
      const ByteString dir = location->voiceDir;
      return FileExists((dir + name + ".eog").View()) || FileExists((dir + name + ".wav").View());
    }
    case AssetKind::Music: {
      char digits[16];
      // Pads to at least two digits: "7" gives "07" and "100" stays "100". A name that does not
      // start with a number counts as track 0, "00".
      std::snprintf(digits, sizeof digits, "%02d", std::atoi(name.CStr()));
      int found = 0;
      location->MusicPath(ByteString(digits) + ".eog", &found);
      if (!found) location->MusicPath(ByteString(digits) + ".wav", &found);
      return found != 0;
    }
    case AssetKind::Movie: {
      int found = 0;
      // The callback only tests the path it is handed. If it is not called, `found` stays 0 and
      // the movie counts as missing.
      location->OpenMovie(name, [&found](const ByteString& path) {
        found = FileExists(path.View()) ? 1 : 0;
        return found;
      });
      return found != 0;
    }
  }
  return false;
}

}  // namespace kestra::routes
