// The calls the shell makes into subsystems that sit beside or below it, gathered in one place.
#pragma once

#include <cstdint>

namespace kestra {

class GameApp;

// What a start-up loader (define file, scenario) tells the entry point.
enum class LoadOutcome {
  kGoOn,  // loaded: start the game
  kEnd,   // the run mode asked only for a compile, and it succeeded: end with exit code 0
  kFail,  // nothing usable: end with a non-zero exit code (the loader has said why)
};

// Every point where start-up, the window procedure, the main loop or teardown hands over to
// another subsystem is one method here, named after what it does. The bodies in ShellSeams.cpp
// are where those subsystems plug in (the debug dialogs' bodies are empty: there are no debug
// dialogs yet). Tests install a recording subclass to check the order of the calls.
class ShellSeams {
 public:
  virtual ~ShellSeams() = default;

  // GameApp::Init: derive the data paths from the program folder, then (after the scene table
  // is built) find the graphics archive or fall back to loose pictures.
  virtual void DerivePaths(GameApp& app);
  virtual void LocateGraphics(GameApp& app);

  // Start-up step 9: find the voice archive, start the sound device (2 channels, 44100 Hz, 16 bit).
  virtual void LocateVoicesAndStartSound(GameApp& app);
  // Step 10: read the save file and the system data.
  virtual void LoadSaveAndSystemData();
  // Step 11: the system data's screen mode (1 = full screen).
  virtual int ScreenModeSetting();
  // Step 14: the define file "v2_define", then the scenario "v2_sce", each by run mode.
  virtual LoadOutcome LoadDefineFile(int runMode);
  virtual LoadOutcome LoadScenario(int runMode);
  // Step 15, in this order, then the message window's style from the system data (0..4).
  virtual void InitGameHud();
  virtual void InitScreenEffects();
  virtual void InitMessageWindow();
  virtual void InitTransitions();
  virtual int WindowStyleSetting();
  virtual void SetMessageWindowStyle(int style);
  // What step 15 leaves for later so that the first frame shows sooner (the message window's
  // sheets and fonts): done once the first frame is on the screen, or before any scene but the
  // logo steps, whichever comes first. Does nothing the second time.
  virtual void FinishStartUp();
  // Step 16: run modes 1 and 6 open the flag window, 5 and 6 the scenario monitor.
  virtual void OpenFlagWindow();
  virtual void OpenScenarioMonitor();

  // Window procedure.
  virtual void StopMusic();           // WM_DESTROY
  virtual void ServiceMusicStream();  // WM_APP + 1, the 60 ms stream tick
  // F1/F2: music channel and movie audio; F3/F4: the sound-effect channels. In 1/100 dB.
  virtual void ApplyMusicVolume(int attenuation);
  virtual void ApplySoundVolume(int attenuation);
  virtual void ShowVolumeGauge(std::uint32_t milliseconds);

  // GameApp::Tick, after the scene steps: start queued music, apply pending music changes.
  virtual void MusicFollowUp();

  // Teardown, in this order (GameApp::Release runs between ReleaseTransitions and
  // ReleaseFlagWindow).
  virtual void SaveSystemData();
  virtual void ReleaseGameHud();
  virtual void ReleaseScreenEffects();
  virtual void ReleaseChoiceDisplay();
  virtual void ReleaseMessageWindow();
  virtual void ReleaseScenario();
  // The transition engine's work surface goes back to the screen output before it is released.
  virtual void ReleaseTransitions();
  virtual void ReleaseFlagWindow();
};

// The seams the shell calls; the default object unless a test installed its own.
ShellSeams& Seams();
void SetSeams(ShellSeams* seams);  // nullptr restores the default

}  // namespace kestra
