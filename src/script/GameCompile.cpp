// Compiling a whole game folder: define file first (its aliases and system parts), then the
// scenario.
#include "script/GameCompile.h"

#include <chrono>

#include "platform/FileSystem.h"

namespace kestra {

// Compiles a game folder in two steps that share one DefineTable and one AliasTable. LoadDefine
// runs first to fill both, since the scenario step is handed the aliases in its options and asks
// the table for system parts through the CompilerEnvironment. That environment wraps the folder,
// the table and a picture query in callbacks. A failed define step ends the run before the
// scenario is loaded.
bool LoosePictureExists(const std::string& dataDir, const ByteString& name) {
  const std::string cg = JoinPath(dataDir, "cg");
  const std::string base(name.View());
  static const char* const kExtensions[] = {".cwp", ".bmp", ".png"};
  for (const char* ext : kExtensions) {
    if (FileExists(JoinPath(cg, base + ext))) return true;
  }
  return false;
}

CompilerEnvironment GameCompilerEnvironment(const std::string& dataDir, const DefineTable* define,
                                            PictureQuery pictureExists) {
  CompilerEnvironment env;
  env.pictureExists = std::move(pictureExists);
  // The callback keeps the bare pointer, so the DefineTable must outlive the environment; without
  // a table the callback is left unset.
  if (define) env.isSystemPart = [define](const ByteString& n) { return define->IsSystemPart(n); };
  env.listCgFolder = [dataDir](std::vector<CgFolderEntry>& entries) {
    const std::string cg = JoinPath(dataDir, "cg");
    // False tells a missing folder from an empty one, which returns true and adds no entries.
    if (!DirectoryExists(cg)) return false;
    // Windows matches "*.*" against every name, with or without a dot; "*" does that here.
    for (const DirEntry& e : ListDirectory(cg, "*")) {
      entries.push_back({ByteString(std::string_view(e.name)), e.isDirectory});
    }
    return true;
  };
  return env;
}

GameCompileResult CompileGameFolder(const std::string& dataDir, DefineTable& define,
                                    AliasTable& aliases, PictureQuery pictureExists,
                                    bool writePlain) {
  const auto start = std::chrono::steady_clock::now();
  GameCompileResult result;
  std::string reason;
  if (!define.LoadDefine(kDefineBaseName, 2, dataDir, aliases, nullptr, &reason, writePlain)) {
    result.reason = reason;
    return result;
  }
  ScenarioLoadOptions options;
  options.dataDir = dataDir;
  options.aliases = &aliases;
  options.env = GameCompilerEnvironment(dataDir, &define, std::move(pictureExists));
  options.writePlain = writePlain;
  Scenario scenario;
  ScenarioLoadResult load = LoadScenario(kScenarioBaseName, 2, options, scenario);
  result.scenario = load.compile;
  result.reason = load.reason;
  // An empty reason is not enough: the load must also report that a compile ran.
  result.ok = load.reason.empty() && load.compiled;
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}

}  // namespace kestra
