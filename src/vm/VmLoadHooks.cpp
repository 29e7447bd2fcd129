// The load sequence's steps forwarded to the services of the interpreter and the game screen.
#include "vm/VmLoadHooks.h"

#include "app/AppServices.h"

namespace kestra {
namespace {

Scene* GameScene(ScriptVM& vm) {
  AppServices* app = vm.App();
  return app ? app->GetScene(ToInt(SceneId::kGame)) : nullptr;
}

}  // namespace

void VmLoadHooks::PrepareGameScreen() {
  vm.Hud().HideWaitCursor();
  if (Scene* game = GameScene(vm)) {
    game->SetMode(1);
    game->SetVoiceLine(0);
  }
}

void VmLoadHooks::RestartMovie(const ByteString& name, const std::int32_t (&rect)[4]) {
  vm.Movie().RestartMovie(name, MovieRect{rect[0], rect[1], rect[2], rect[3]});
}

void VmLoadHooks::ClearSelection() {
  if (Scene* game = GameScene(vm)) game->ClearSelection();
}

void VmLoadHooks::RefreshFlagWindow() {
  if (vm.DebugMode() == 1) vm.Debug().RefreshFlagWindow();
}

VmLoadHooks& TheVmLoadHooks() {
  static VmLoadHooks hooks(TheScriptVM());
  return hooks;
}

}  // namespace kestra
