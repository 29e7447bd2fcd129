// The running program's interpreter over the loaded scenario, the live record and the system data.
#include "save/SaveStore.h"
#include "save/SystemData.h"
#include "script/ScriptData.h"
#include "vm/ScriptVM.h"

namespace kestra {

ScriptVM& TheScriptVM() {
  static ScriptVM vm(TheScriptData().scenario, TheScriptData().aliases, GlobalSaveStore(),
                     GlobalSystemData());
  return vm;
}

}  // namespace kestra
