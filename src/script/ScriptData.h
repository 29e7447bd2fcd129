// The script subsystem's single instances and the start-up loaders the application shell calls.
#pragma once

#include <functional>
#include <string>

#include "res/ByteString.h"
#include "script/AliasTable.h"
#include "script/DefineTable.h"
#include "script/GameCompile.h"
#include "script/ScenarioLoader.h"

namespace kestra {

// The define tables, the alias table shared by the define file, the compiler and the message
// texts, and the loaded scenario the interpreter runs.
struct ScriptData {
  DefineTable define;
  AliasTable aliases;
  Scenario scenario;
};
ScriptData& TheScriptData();

// The graphics side installs the real picture lookup (archive and loose files); until then the
// compiler checks loose files in the data folder's "cg".
void SetPictureQuery(PictureQuery query);
// The interpreter installs the creation of its pictures and text canvas (false ends the program).
void SetStagePreparer(std::function<bool()> prepare);

// Start-up step 14. Each returns 1 to go on and 0 to end the program; on 0 `reason` is empty
// when the end is what the run mode asked for (a compile that succeeded) and one line otherwise.
int StartupLoadDefine(const std::string& dataDir, int runMode, std::string& reason);
int StartupLoadScenario(const std::string& dataDir, int runMode, const ByteString& windowTitle,
                        std::string& reason);

}  // namespace kestra
