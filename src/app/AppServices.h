// The narrow part of GameApp the screens call, and the shell's adapters for the interpreter and
// the message window.
#pragma once

#include <cstdint>

#include "app/Scene.h"
#include "res/ByteString.h"

namespace kestra {

// Switch scenes, ask the current scene for its mode, set script waits. The screens and the
// shell's service adapters (AppShellService, the message window's hooks) do it through this
// interface rather than GameApp, so tests can stand in a small fake. The layers below app/ never
// see it: they declare what they need of the application themselves (vm/VmServices.h).
class AppServices {
 public:
  virtual ~AppServices() = default;

  // 1 and the scene becomes current if id is 0..10; 0 and nothing changes otherwise.
  virtual int SetScene(int id) = 0;
  // The table entry for id, nullptr for kQuit or an id out of range.
  virtual Scene* GetScene(int id) = 0;
  // The current SceneId (10 while quitting).
  virtual int CurrentScene() const = 0;
  // GetMode of the current scene, 0 when there is none.
  virtual int CurrentSceneMode() = 0;
  // 1 while a script-requested wait has not run out.
  virtual int IsWaiting() = 0;
  virtual void SetWait(std::uint16_t milliseconds) = 0;
  // The game title: window caption and the caption of most message boxes (Shift-JIS).
  virtual const ByteString& Title() const = 0;
  // The number given on the command line (0 normal play, 1..6 debug and compile modes).
  virtual int RunMode() const = 0;
  // Bits per pixel of the screen output: 16, or 24 for true colour (the anti-aliasing command
  // needs it).
  virtual int OutputDepth() const { return 24; }
  // Said by a scene during its step: nothing of its own is due before `time` (engine clock, ms),
  // so until then only input and the window's other messages need to wake the main loop, not
  // the 2 ms wake timer. Asked anew at every step; a step that says nothing keeps the timer.
  virtual void IdleUntil(std::uint32_t /*time*/) {}
};

// The installed services: GameApp installs itself at Init; tests may install their own.
AppServices* Services();
void SetServices(AppServices* services);

}  // namespace kestra
