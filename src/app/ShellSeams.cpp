// Where the subsystems built after the shell plug into start-up, the window procedure and teardown.
#include "app/ShellSeams.h"

#include "app/GameApp.h"
#include "save/SaveLocation.h"
#include "save/SystemData.h"

namespace kestra {
namespace {

ShellSeams gDefaultSeams;
ShellSeams* gSeams = &gDefaultSeams;

}  // namespace

ShellSeams& Seams() { return *gSeams; }

void SetSeams(ShellSeams* seams) { gSeams = seams ? seams : &gDefaultSeams; }

// Data location: paths under app.programDir, the graphics archive or loose pictures.
void ShellSeams::DerivePaths(GameApp& /*app*/) {}

void ShellSeams::LocateGraphics(GameApp& /*app*/) {}

// Sound: the voice archive and the sound device.
void ShellSeams::LocateVoicesAndStartSound(GameApp& /*app*/) {}

// Persistence: the save store and the system data.
void ShellSeams::LoadSaveAndSystemData() {
  const GameApp& app = TheGameApp();
  OpenPlayerFiles(std::string(app.programDir.View()), app.title, SaveDirectoryOverride());
}

int ShellSeams::ScreenModeSetting() { return GlobalSystemData().ScreenMode(); }

// Script: the define file and the scenario, compiled or loaded by run mode.
LoadOutcome ShellSeams::LoadDefineFile(int /*runMode*/) { return LoadOutcome::kGoOn; }

LoadOutcome ShellSeams::LoadScenario(int /*runMode*/) { return LoadOutcome::kGoOn; }

// Game overlay, screen effects, message window, transitions.
void ShellSeams::InitGameHud() {}

void ShellSeams::InitScreenEffects() {}

void ShellSeams::InitMessageWindow() {}

void ShellSeams::InitTransitions() {}

int ShellSeams::WindowStyleSetting() { return GlobalSystemData().WindowStyle(); }

void ShellSeams::SetMessageWindowStyle(int /*style*/) {}

// Debug dialogs.
void ShellSeams::OpenFlagWindow() {}

void ShellSeams::OpenScenarioMonitor() {}

// Music and sound while running.
void ShellSeams::StopMusic() {}

void ShellSeams::ServiceMusicStream() {}

void ShellSeams::ApplyMusicVolume(int /*attenuation*/) {}

void ShellSeams::ApplySoundVolume(int /*attenuation*/) {}

// Game overlay: the volume gauge.
void ShellSeams::ShowVolumeGauge(std::uint32_t /*milliseconds*/) {}

void ShellSeams::MusicFollowUp() {}

// Teardown.
void ShellSeams::SaveSystemData() { GlobalSystemData().Save(); }

void ShellSeams::ReleaseGameHud() {}

void ShellSeams::ReleaseScreenEffects() {}

void ShellSeams::ReleaseChoiceDisplay() {}

void ShellSeams::ReleaseMessageWindow() {}

void ShellSeams::ReleaseScenario() {}

void ShellSeams::ReleaseFlagWindow() {}

}  // namespace kestra
