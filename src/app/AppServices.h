// The narrow part of GameApp that lower subsystems (interpreter, message window, screens) call
// upwards.
#pragma once

#include <cstdint>

#include "app/Scene.h"
#include "res/ByteString.h"

namespace kestra {

// The design has lower subsystems reach up into the application: switch scenes, ask the current
// scene for its mode, set script waits. They do it through this interface so that they never
// include GameApp or a concrete screen, and tests can stand in a small fake.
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
};

// The installed services: GameApp installs itself at Init; tests may install their own.
AppServices* Services();
void SetServices(AppServices* services);

}  // namespace kestra
