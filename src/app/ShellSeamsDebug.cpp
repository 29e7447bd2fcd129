// The debug run modes' seams: the flag window and the scenario monitor opened beside the game,
// installed as the interpreter's debug service, and closed at teardown.
#include "app/GameApp.h"
#include "app/ShellSeams.h"
#include "audio/GameSound.h"
#include "debug/FlagWindow.h"
#include "debug/ScenarioMonitor.h"
#include "platform/Platform.h"
#include "save/SaveStore.h"
#include "save/SystemData.h"
#include "script/ScriptData.h"
#include "vm/ScriptVM.h"

namespace kestra {
namespace {

constexpr const char* kFlagWindowSound = "flagwindow.wav";

// What the interpreter tells the debug tools, passed to the two windows.
class DebugToolsService final : public DebugService {
 public:
  void FlagChanged(int tag, int number) override { TheFlagWindow().Notify(tag, number); }
  void FlagRead(int tag, int number) override { TheFlagWindow().Notify(tag, number); }
  void CommandBegins(std::uint32_t position) override { TheScenarioMonitor().Update(position); }
  void RefreshFlagWindow() override {
    if (TheFlagWindow().Window()) TheFlagWindow().RefreshAll();
  }
};

DebugToolsService gDebugTools;

// The flag window's click goes out on the sound-effect channel like any effect: the sound
// archive first, then the game folder, then the loose voice folder.
void PlayFlagWindowSound() {
  SoundChannels& channels = TheSoundChannels();
  SoundDevice& device = channels.Device();
  const SoundHandle handle = SoundChannels::kSoundHandle;
  const GameApp& app = TheGameApp();
  const ByteString name(kFlagWindowSound);
  if (!device.LoadInto(handle, name) && !device.LoadInto(handle, app.programDir + name) &&
      !device.LoadInto(handle, app.dataLocation.voiceDir + name)) {
    return;
  }
  device.Play(handle);
  device.SetVolume(handle, SoundChannels::VolumeFromLevel(GlobalSystemData().SoundVolume()));
}

void InstallDebugTools() {
  FlagWindowHooks hooks;
  hooks.localFlag = [](int n) { return GlobalSaveStore().Live().NumericFlag(n); };
  hooks.globalFlag = [](int n) { return GlobalSystemData().GlobalFlag(n); };
  hooks.setLocalFlag = [](int n, std::int32_t v) { GlobalSaveStore().Live().SetNumericFlag(n, v); };
  hooks.setGlobalFlag = [](int n, std::int32_t v) { GlobalSystemData().SetGlobalFlag(n, v); };
  hooks.playSound = PlayFlagWindowSound;
  TheFlagWindow().SetHooks(std::move(hooks));
  TheScenarioMonitor().SetScenario(&TheScriptData().scenario);
  VmServices services = TheScriptVM().InstalledServices();
  services.debug = &gDebugTools;
  TheScriptVM().SetServices(services);
}

}  // namespace

void ShellSeams::OpenFlagWindow() {
  InstallDebugTools();
  Dialog& dialog = TheFlagWindow().Create();
  if (Platform* platform = ActivePlatform()) platform->OpenDialog(dialog);
}

void ShellSeams::OpenScenarioMonitor() {
  InstallDebugTools();
  Dialog& dialog = TheScenarioMonitor().Create();
  if (Platform* platform = ActivePlatform()) platform->OpenDialog(dialog);
}

// The windows close before the tools forget them; the interpreter stops telling them anything.
void ShellSeams::ReleaseFlagWindow() {
  Platform* platform = ActivePlatform();
  if (Dialog* window = TheFlagWindow().Window(); window && platform) platform->CloseDialog(*window);
  if (Dialog* window = TheScenarioMonitor().Window(); window && platform) {
    platform->CloseDialog(*window);
  }
  TheFlagWindow().Release();
  TheScenarioMonitor().Release();
  VmServices services = TheScriptVM().InstalledServices();
  if (services.debug == &gDebugTools) {
    services.debug = nullptr;
    TheScriptVM().SetServices(services);
  }
}

}  // namespace kestra
