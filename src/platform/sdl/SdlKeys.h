// The table from SDL key codes to the virtual-key codes the window procedure expects.
#pragma once

namespace kestra {

// sdlKey is an SDL_Keycode, sdlScancode an SDL_Scancode (plain ints here so that no SDL header
// leaks). The key code decides; the scan code is the fallback for keys whose code SDL leaves
// layout-specific. 0 for keys the engine has no code for.
int VirtualKeyFromSdl(int sdlKey, int sdlScancode);

}  // namespace kestra
