// The program's life: start-up in its fixed order, the main loop, and teardown.
#pragma once

#include "platform/WinTypes.h"
#include "res/ByteString.h"

namespace kestra {

class Platform;

// Runs the game on the installed backend (ActivePlatform) from start-up to teardown and returns
// the process exit code: 0 after a normal quit, when another instance already runs, and when a
// compile-only run mode finished; non-zero when the start failed (the reason is on stderr or in
// a message box) or a compile failed.
int GameMain(const ByteString& commandLine, const ByteString& programDir);

// One pass of message handling, as the main loop and long operations (transitions) pump: the
// message goes to the window procedure.
void DispatchMessage(const WindowMessage& message);

// The main loop alone: pumps messages and ticks the scenes until scene 10 is current.
void RunMainLoop(Platform& platform);

}  // namespace kestra
