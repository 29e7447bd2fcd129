// Window procedure: input codes for keys and buttons, the F1-F4 volume keys, paint and destroy.
#include "app/WindowProc.h"

#include <algorithm>

#include "app/DisplayMode.h"
#include "app/GameApp.h"
#include "app/InputState.h"
#include "app/ShellSeams.h"
#include "audio/SoundChannels.h"
#include "platform/Platform.h"
#include "save/SystemData.h"

namespace kestra {
namespace {

constexpr std::uint32_t kVolumeGaugeMs = 3000;

// F1-F4 work in every scene, whatever it is doing, and never set an input code. The levels
// live in the system data, which is written at exit.
void ChangeVolume(int key) {
  SystemData& volumes = GlobalSystemData();
  ShellSeams& seams = Seams();
  switch (key) {
    case VK_F1:
      volumes.SetMusicVolume(std::max(volumes.MusicVolume() - 1, 0));
      seams.ApplyMusicVolume(SoundChannels::VolumeFromLevel(volumes.MusicVolume()));
      break;
    case VK_F2:
      volumes.SetMusicVolume(std::min(volumes.MusicVolume() + 1, 100));
      seams.ApplyMusicVolume(SoundChannels::VolumeFromLevel(volumes.MusicVolume()));
      break;
    case VK_F3:
      volumes.SetSoundVolume(std::max(volumes.SoundVolume() - 1, 0));
      seams.ApplySoundVolume(SoundChannels::VolumeFromLevel(volumes.SoundVolume()));
      break;
    case VK_F4:
      volumes.SetSoundVolume(std::min(volumes.SoundVolume() + 1, 100));
      seams.ApplySoundVolume(SoundChannels::VolumeFromLevel(volumes.SoundVolume()));
      break;
  }
  seams.ShowVolumeGauge(kVolumeGaugeMs);
}

}  // namespace

std::intptr_t DefWindowProc(const WindowMessage& message) {
  Platform* platform = ActivePlatform();
  if (!platform) return 0;
  bool altF4 = message.message == WM_SYSKEYDOWN && message.wParam == VK_F4 &&
               (message.lParam & kAltDownBit) != 0;
  if (message.message == WM_CLOSE || altF4) platform->CloseMainWindow();
  return 0;
}

std::intptr_t WindowProc(const WindowMessage& message) {
  InputState& input = TheInputState();
  switch (message.message) {
    case WM_DESTROY:
      TheGameApp().SetScene(ToInt(SceneId::kQuit));
      Seams().StopMusic();
      TheDisplayMode().Restore();
      return 0;
    case WM_PAINT:
      TheGameApp().RepaintWindow();
      return 0;
    case WM_KEYDOWN: {
      int key = static_cast<int>(message.wParam);
      if (key >= VK_F1 && key <= VK_F4) {
        ChangeVolume(key);
      } else {
        input.SetInput(key);
      }
      return 0;
    }
    case WM_KEYUP:
      input.KeyUp(static_cast<int>(message.wParam));
      return 0;
    // A button-up's wParam holds the buttons still down, not the button that went up; releasing
    // by the button's own code stops its repeat timer, so the next press is reported at once
    // instead of being swallowed for 400 ms.
    case WM_LBUTTONUP:
      input.KeyUp(ToInt(InputCode::kLeftButton));
      return 0;
    case WM_RBUTTONUP:
      input.KeyUp(ToInt(InputCode::kRightButton));
      return 0;
    case WM_MBUTTONUP:
      input.KeyUp(ToInt(InputCode::kMiddleButton));
      return 0;
    case WM_SYSKEYDOWN:
      return DefWindowProc(message);
    case WM_MOUSEMOVE:
      if (message.wParam & MK_LBUTTON) {
        input.SetInput(ToInt(InputCode::kDrag));
      } else {
        input.ClearInput();
      }
      return 0;
    case WM_LBUTTONDOWN:
      input.SetInput(ToInt(InputCode::kLeftButton));
      return 0;
    case WM_RBUTTONDOWN:
      input.SetInput(ToInt(InputCode::kRightButton));
      return 0;
    case WM_MBUTTONDOWN:
      input.SetInput(ToInt(InputCode::kMiddleButton));
      return 0;
    case WM_MOUSEWHEEL:
      input.SetInput(WheelDelta(message.wParam) > 0 ? ToInt(InputCode::kWheelUp)
                                                    : ToInt(InputCode::kWheelDown));
      return 0;
    case WM_TIMER:
    case MM_MCINOTIFY:
      return 0;
    case WM_STREAM_TICK:
      Seams().ServiceMusicStream();
      return 0;
    default:
      return DefWindowProc(message);
  }
}

}  // namespace kestra
