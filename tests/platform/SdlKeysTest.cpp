// The SDL key table: every key the engine reacts to has its virtual-key code.
#include "platform/sdl/SdlKeys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/WinTypes.h"

namespace kestra {
namespace {

TEST(SdlKeys, KeysMapToVirtualKeyCodes) {
  struct Case {
    SDL_Keycode key;
    SDL_Scancode scan;
    int vk;
  };
  const Case cases[] = {
      {SDLK_a, SDL_SCANCODE_A, 'A'},
      {SDLK_z, SDL_SCANCODE_Z, 'Z'},
      {SDLK_0, SDL_SCANCODE_0, '0'},
      {SDLK_9, SDL_SCANCODE_9, '9'},
      {SDLK_F1, SDL_SCANCODE_F1, VK_F1},
      {SDLK_F12, SDL_SCANCODE_F12, VK_F12},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, 13},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13},
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27},
      {SDLK_SPACE, SDL_SCANCODE_SPACE, 32},
      {SDLK_UP, SDL_SCANCODE_UP, 38},
      {SDLK_DOWN, SDL_SCANCODE_DOWN, 40},
      {SDLK_LEFT, SDL_SCANCODE_LEFT, 37},
      {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 39},
      {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 17},
      {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 17},
      {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 16},
      {SDLK_LALT, SDL_SCANCODE_LALT, VK_MENU},
      {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, VK_PRIOR},
      // A layout whose letter key gives a non-ASCII key code: the key position decides.
      {0x40000000 | 0x1234, SDL_SCANCODE_Q, 'Q'},
      {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyFromSdl(c.key, c.scan), c.vk) << c.key;
}

}  // namespace
}  // namespace kestra
