// A ShellSeams that writes down every call, so tests can check what the shell calls and in what
// order.
#pragma once

#include <string>
#include <vector>

#include "app/ShellSeams.h"

namespace kestra::test {

// Registers itself as the active seams for as long as it lives and logs what the shell asks of it,
// so a test only has to declare one and read its members afterwards. The start-up, release, save
// and music stream and stop calls go into one ordered list of strings. Attenuations, gauge times
// and follow-ups are kept apart, so tests can compare that list whole. The setting getters and
// loaders answer from public fields, which a test sets before it runs the shell.
class RecordingSeams : public ShellSeams {
 public:
  RecordingSeams() { SetSeams(this); }
  // Leaves no seams at all and does not restore an earlier object, so two recorders must not
  // overlap in one test.
  ~RecordingSeams() override { SetSeams(nullptr); }

  // Calls in the order they came. Where an argument matters it follows a space: LoadScenario(2) is
  // logged as "LoadScenario 2".
  std::vector<std::string> calls;
  int screenMode = 0;
  int windowStyle = 0;
  // What the two loaders report; kGoOn lets start-up proceed unless a test chooses another
  // outcome.
  LoadOutcome defineOutcome = LoadOutcome::kGoOn;
  LoadOutcome scenarioOutcome = LoadOutcome::kGoOn;
  std::vector<int> musicAttenuations;
  std::vector<int> soundAttenuations;
  std::vector<unsigned> gaugeTimes;

  void DerivePaths(GameApp&) override { calls.push_back("DerivePaths"); }
  void LocateGraphics(GameApp&) override { calls.push_back("LocateGraphics"); }
  void LocateVoicesAndStartSound(GameApp&) override {
    calls.push_back("LocateVoicesAndStartSound");
  }
  void LoadSaveAndSystemData() override { calls.push_back("LoadSaveAndSystemData"); }
  int ScreenModeSetting() override {
    calls.push_back("ScreenModeSetting");
    return screenMode;
  }
  LoadOutcome LoadDefineFile(int runMode) override {
    calls.push_back("LoadDefineFile " + std::to_string(runMode));
    return defineOutcome;
  }
  LoadOutcome LoadScenario(int runMode) override {
    calls.push_back("LoadScenario " + std::to_string(runMode));
    return scenarioOutcome;
  }
  void InitGameHud() override { calls.push_back("InitGameHud"); }
  void InitScreenEffects() override { calls.push_back("InitScreenEffects"); }
  void InitMessageWindow() override { calls.push_back("InitMessageWindow"); }
  void InitTransitions() override { calls.push_back("InitTransitions"); }
  int WindowStyleSetting() override {
    calls.push_back("WindowStyleSetting");
    return windowStyle;
  }
  void SetMessageWindowStyle(int style) override {
    calls.push_back("SetMessageWindowStyle " + std::to_string(style));
  }
  void FinishStartUp() override { calls.push_back("FinishStartUp"); }
  void OpenFlagWindow() override { calls.push_back("OpenFlagWindow"); }
  void OpenScenarioMonitor() override { calls.push_back("OpenScenarioMonitor"); }
  void StopMusic() override { calls.push_back("StopMusic"); }
  void ServiceMusicStream() override { calls.push_back("ServiceMusicStream"); }
  void ApplyMusicVolume(int attenuation) override { musicAttenuations.push_back(attenuation); }
  void ApplySoundVolume(int attenuation) override { soundAttenuations.push_back(attenuation); }
  void ShowVolumeGauge(std::uint32_t ms) override { gaugeTimes.push_back(ms); }
  void MusicFollowUp() override { ++followUps; }
  void SaveSystemData() override { calls.push_back("SaveSystemData"); }
  void ReleaseGameHud() override { calls.push_back("ReleaseGameHud"); }
  void ReleaseScreenEffects() override { calls.push_back("ReleaseScreenEffects"); }
  void ReleaseChoiceDisplay() override { calls.push_back("ReleaseChoiceDisplay"); }
  void ReleaseMessageWindow() override { calls.push_back("ReleaseMessageWindow"); }
  void ReleaseScenario() override { calls.push_back("ReleaseScenario"); }
  void ReleaseTransitions() override { calls.push_back("ReleaseTransitions"); }
  void ReleaseFlagWindow() override { calls.push_back("ReleaseFlagWindow"); }

  // Counted, not logged: Tick can call this more than once in a pass, which would clutter the
  // list.
  int followUps = 0;
};

}  // namespace kestra::test
