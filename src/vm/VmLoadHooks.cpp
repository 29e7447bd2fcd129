// The load sequence's steps forwarded to the services of the interpreter and the game screen.
#include "vm/VmLoadHooks.h"

namespace kestra {

void VmLoadHooks::PrepareGameScreen() {
  vm.Hud().HideWaitCursor();
  vm.Shell().SetGameScreenMode(1);
  vm.Shell().SetGameVoiceLine(0);
}

void VmLoadHooks::RestartMovie(const ByteString& name, const std::int32_t (&rect)[4]) {
  vm.Movie().RestartMovie(name, MovieRect{rect[0], rect[1], rect[2], rect[3]});
}

void VmLoadHooks::ClearSelection() { vm.Shell().ClearGameSelection(); }

void VmLoadHooks::RefreshFlagWindow() {
  if (vm.DebugMode() == 1) vm.Debug().RefreshFlagWindow();
}

VmLoadHooks& TheVmLoadHooks() {
  static VmLoadHooks hooks(TheScriptVM());
  return hooks;
}

}  // namespace kestra
