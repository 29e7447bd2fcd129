// Puts the stage and the choice display into the running program: the interpreter's services,
// and their teardown (a load reaches them through the interpreter's services).
#pragma once

#include <functional>

#include "res/ByteString.h"

namespace kestra {

class HudService;
class InputService;
class Stage;
struct StageHooks;
class Surface;
class SurfaceList;

using PictureLoader = std::function<int(Surface*, const ByteString&)>;

// Links the stage to the game overlay: the layers it draws, the background it composes, what it
// shows and what it takes away, and the mouths a placed character stops (the message window's
// panel is the caller's).
void AddHudLinks(StageHooks& hooks, std::function<HudService&()> hud);
// Makes the program's stage over `output` (once the screen exists and the scenario is loaded),
// attaches the choice display to the window input, and installs both on TheScriptVM.
void InstallStage(SurfaceList* output, InputService* input, PictureLoader loadPicture);
// The stage made by InstallStage, or null.
Stage* TheStage();
// Closes the choice display and gives the stage's surfaces back (teardown, before the output).
void ReleaseStage();

}  // namespace kestra
