// What a game folder holds of the files a story names: pictures, voices, sounds, music tracks and
// movies, looked for where the engine loads each from.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "res/ByteString.h"

namespace kestra {
class DataLocation;
class PackArchive;
}  // namespace kestra

namespace kestra::routes {

enum class AssetKind { Picture, Voice, Sound, Music, Movie };
const char* AssetKindName(AssetKind kind);  // "picture", "voice", ...

// Answers whether the game can load a named file. Music is named by its track number in
// decimal ("7" for "07.eog" or "07.wav").
class AssetCatalogue {
 public:
  virtual ~AssetCatalogue() = default;
  virtual bool Has(AssetKind kind, const ByteString& name) = 0;
};

// Every file is there: for exploring a story whose folder is not at hand (benchmarks, fuzzing).
class AllAssets final : public AssetCatalogue {
 public:
  bool Has(AssetKind, const ByteString&) override { return true; }
};

// A catalogue from a function, for tests.
class AssetList final : public AssetCatalogue {
 public:
  explicit AssetList(std::function<bool(AssetKind, const ByteString&)> has) : has(std::move(has)) {}
  bool Has(AssetKind kind, const ByteString& name) override { return has(kind, name); }

 private:
  std::function<bool(AssetKind, const ByteString&)> has;
};

// A game folder as the engine searches it: pictures in cg/v2_gra.pck or loose in cg/; voices and
// sounds as "<name>.eog" members of voice/v2_wave.pck or loose "voice/<name>.eog|.wav"; music as
// "bgm/NN.eog|.wav"; movies in "movie/". No installation disc is looked for. Answers are kept,
// so each name is looked up once.
class GameFolderAssets final : public AssetCatalogue {
 public:
  explicit GameFolderAssets(const std::string& gameDir);
  ~GameFolderAssets() override;
  bool Has(AssetKind kind, const ByteString& name) override;

 private:
  bool Look(AssetKind kind, const ByteString& name);

  std::unique_ptr<DataLocation> location;
  std::unique_ptr<PackArchive> voicePack;  // null without the archive
  std::map<std::pair<int, std::string>, bool> known;
};

}  // namespace kestra::routes
