// The load sequence's calls into the running game, routed through the interpreter's services.
#pragma once

#include "save/SaveStore.h"
#include "vm/ScriptVM.h"

namespace kestra {

// SaveStore::Load rebuilds the game around the restored live record in a fixed order; each of its
// steps lands on the service of the subsystem that owns it, and the interpreter resumes at the
// recorded position. Installed on the program's save store once the scenario is loaded.
class VmLoadHooks final : public LoadHooks {
 public:
  explicit VmLoadHooks(ScriptVM& vm) : vm(vm) {}

  void ResetMessageWindow() override { vm.Message().Reset(); }
  void StopMusic() override { vm.Sound().StopMusic(); }
  // Number 0 (a silent game) stops the music in the channel.
  void PlayMusic(int number) override { vm.Sound().PlayMusic(number); }
  // A choice the replaced game had open goes with it; a loaded game that stands at a choice
  // opens its own again when the interpreter steps.
  void RebuildStage() override {
    vm.Choice().Close();
    vm.Stage().RebuildStage();
  }
  void PlayLoopSound(const ByteString& name) override { vm.Sound().PlayLoopSound(name); }
  void StopLoopSound() override { vm.Sound().StopLoopSound(); }
  void PrepareGameScreen() override;
  void RestartMovie(const ByteString& name, const std::int32_t (&rect)[4]) override;
  void ReleaseChoice() override { vm.Choice().Close(); }
  void ClearSelection() override;
  void SetPosition(std::uint32_t position) override { vm.SetPosition(position); }
  void Step() override { vm.Step(0); }
  void RefreshFlagWindow() override;

 private:
  ScriptVM& vm;
};

// The hooks of the program's interpreter.
VmLoadHooks& TheVmLoadHooks();

}  // namespace kestra
