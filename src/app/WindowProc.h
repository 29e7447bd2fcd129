// The main window's procedure: window messages become input codes, volume changes and quitting.
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

namespace kestra {

// Handles one message as the game's window procedure does; every handled message gives 0.
std::intptr_t WindowProc(const WindowMessage& message);

// What the system does with a message the procedure leaves alone: WM_CLOSE and Alt+F4 close the
// window (a WM_DESTROY follows); everything else is ignored.
std::intptr_t DefWindowProc(const WindowMessage& message);

// WM_SYSKEYDOWN's lParam bit that says Alt is held.
constexpr std::intptr_t kAltDownBit = std::intptr_t{1} << 29;

}  // namespace kestra
