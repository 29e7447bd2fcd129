// Start-up loading of the define file and the scenario into the script subsystem's instances.
#include "script/ScriptData.h"

namespace kestra {
namespace {

// Feeds the script subsystem's one shared instance at start-up. The define load belongs before the
// scenario load, which is handed the same define and alias tables by pointer. The picture query
// and stage preparer kept here are copied into the options of each scenario load, so they count
// only if installed before it.
PictureQuery gPictureQuery;
std::function<bool()> gStagePreparer;

}  // namespace

ScriptData& TheScriptData() {
  static ScriptData data;
  return data;
}

void SetPictureQuery(PictureQuery query) { gPictureQuery = std::move(query); }

void SetStagePreparer(std::function<bool()> prepare) { gStagePreparer = std::move(prepare); }

int StartupLoadDefine(const std::string& dataDir, int runMode, std::string& reason) {
  ScriptData& d = TheScriptData();
  reason.clear();
  return d.define.LoadDefine(kDefineBaseName, runMode, dataDir, d.aliases, nullptr, &reason);
}

int StartupLoadScenario(const std::string& dataDir, int runMode, const ByteString& windowTitle,
                        std::string& reason) {
  ScriptData& d = TheScriptData();
  ScenarioLoadOptions options;
  options.dataDir = dataDir;
  options.aliases = &d.aliases;
  // Working on a copy leaves the installed query in place when it is moved into the environment
  // below.
  PictureQuery query = gPictureQuery;
  if (!query)
    query = [dataDir](const ByteString& name) { return LoosePictureExists(dataDir, name); };
  options.env = GameCompilerEnvironment(dataDir, &d.define, std::move(query));
  options.env.windowTitle = windowTitle;
  options.prepareStage = gStagePreparer;
  ScenarioLoadResult r = LoadScenario(kScenarioBaseName, runMode, options, d.scenario);
  reason = r.reason;
  return r.result;
}

}  // namespace kestra
