// Define file and scenario of a game folder compiled together, as run mode 2 and kestra-tool do.
#pragma once

#include <functional>
#include <string>

#include "res/ByteString.h"
#include "script/DefineTable.h"
#include "script/ScenarioLoader.h"

namespace kestra {

constexpr const char* kScenarioBaseName = "v2_sce";
constexpr const char* kDefineBaseName = "v2_define";

// The picture-existence query: true when a picture (name without extension) can be found where
// the game loads pictures from. The graphics side provides the real one (archive and loose
// files); LoosePictureExists is the fallback that looks in the data folder's "cg" only.
using PictureQuery = std::function<bool(const ByteString& name)>;
bool LoosePictureExists(const std::string& dataDir, const ByteString& name);

// The compiler's view of a game folder: its picture query, its define table's system parts and
// its "cg" folder listing.
CompilerEnvironment GameCompilerEnvironment(const std::string& dataDir, const DefineTable* define,
                                            PictureQuery pictureExists);

struct GameCompileResult {
  bool ok = false;
  std::string reason;  // one line when !ok
  ScenarioCompileResult scenario;
  double seconds = 0;
};

// Compiles "v2_define.txt" (when present) and "v2_sce.txt" in dataDir into their .dat files.
GameCompileResult CompileGameFolder(const std::string& dataDir, DefineTable& define,
                                    AliasTable& aliases, PictureQuery pictureExists,
                                    bool writePlain = false);

}  // namespace kestra
