// The interpreter's screen changes, modes and waits, carried out on the scene table.
#include "app/AppShellService.h"

#include "app/AppServices.h"

namespace kestra {

// Carries out the interpreter's requests on the application's scenes. Each call finds the
// application afresh: the one given at construction, else whatever Services() returns at that
// moment, so services installed later are still picked up. Requests then go to the application
// itself, to the current scene or to the game scene. With no application or no such scene,
// commands do nothing and queries return a fallback value.
AppServices* AppShellService::App() const { return app ? app : Services(); }

Scene* AppShellService::CurrentScene() const {
  AppServices* a = App();
  // GetScene gives nullptr while quitting, so callers must test the result even when an
  // application exists.
  return a ? a->GetScene(a->CurrentScene()) : nullptr;
}

Scene* AppShellService::GameScene() const {
  AppServices* a = App();
  return a ? a->GetScene(ToInt(SceneId::kGame)) : nullptr;
}

void AppShellService::SetScene(int id) {
  if (AppServices* a = App()) a->SetScene(id);
}

int AppShellService::CurrentMode() {
  AppServices* a = App();
  return a ? a->CurrentSceneMode() : 0;
}

void AppShellService::RequestMode(int mode) {
  if (Scene* scene = CurrentScene()) scene->SetMode(mode);
}

void AppShellService::ResetCurrentScreen() {
  if (Scene* scene = CurrentScene()) scene->Reset();
}

void AppShellService::ShowReplayScreen() { SetScene(ToInt(SceneId::kReplay)); }

void AppShellService::ShowTrialTitle() { SetScene(ToInt(SceneId::kTrialTitle)); }

void AppShellService::Quit() { SetScene(ToInt(SceneId::kQuit)); }

void AppShellService::SetWait(std::uint16_t milliseconds) {
  if (AppServices* a = App()) a->SetWait(milliseconds);
}

void AppShellService::SetGameScreenMode(int mode) {
  // Reaches the game scene even when another scene is current, unlike RequestMode, which follows
  // the current one.
  if (Scene* game = GameScene()) game->SetMode(mode);
}

void AppShellService::SetGameVoiceLine(int line) {
  if (Scene* game = GameScene()) game->SetVoiceLine(line);
}

void AppShellService::ClearGameSelection() {
  if (Scene* game = GameScene()) game->ClearSelection();
}

ByteString AppShellService::Title() const {
  AppServices* a = App();
  return a ? a->Title() : ByteString();
}

// Without an application the anti-aliasing command sees a 16-bit screen, as it always has.
int AppShellService::OutputDepth() const {
  AppServices* a = App();
  return a ? a->OutputDepth() : 16;
}

AppShellService& TheAppShellService() {
  // Built on the first call with a null app, so it follows the installed services.
  static AppShellService shell;
  return shell;
}

}  // namespace kestra
