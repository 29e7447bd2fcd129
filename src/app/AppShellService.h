// The interpreter's view of the application: its screen changes, modes and waits carried out on
// the scene table through AppServices.
#pragma once

#include "vm/VmServices.h"

namespace kestra {

class AppServices;
class Scene;

class AppShellService final : public ShellService {
 public:
  // Over `app`, or over the installed AppServices at each call when null (the running program).
  explicit AppShellService(AppServices* app = nullptr) : app(app) {}

  int CurrentMode() override;
  void RequestMode(int mode) override;
  void ResetCurrentScreen() override;
  void ShowReplayScreen() override;
  void ShowTrialTitle() override;
  void Quit() override;
  void SetWait(std::uint16_t milliseconds) override;
  void SetGameScreenMode(int mode) override;
  void SetGameVoiceLine(int line) override;
  void ClearGameSelection() override;
  ByteString Title() const override;
  int OutputDepth() const override;

 private:
  AppServices* App() const;
  Scene* CurrentScene() const;
  Scene* GameScene() const;
  void SetScene(int id);

  AppServices* app;
};

// The one the running program installs on its interpreter.
AppShellService& TheAppShellService();

}  // namespace kestra
