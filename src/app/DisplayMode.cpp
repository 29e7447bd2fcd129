// Saving the desktop mode and switching the backend's window to full screen and back.
#include "app/DisplayMode.h"

#include "platform/Platform.h"

namespace kestra {

// Keeps one shared record of the desktop mode and a flag for whether full screen is on, so that
// Restore acts only after a successful EnterFullScreen.
DisplayMode& TheDisplayMode() {
  static DisplayMode mode;
  return mode;
}

void DisplayMode::Save() {
  saved = DisplayModeRecord{};
  if (Platform* platform = ActivePlatform()) {
    DisplayInfo desktop = platform->DesktopMode();
    saved.width = desktop.width;
    saved.height = desktop.height;
    saved.bitsPerPixel = desktop.bitsPerPixel;
    saved.refreshRate = desktop.refreshRate;
  }
  saved.fields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  changed = 0;
}

// The size is only recorded; the platform is asked just to turn full screen on.
int DisplayMode::EnterFullScreen(int width, int height) {
  DisplayModeRecord wanted = saved;
  wanted.width = width;
  wanted.height = height;
  wanted.fields = DM_PELSWIDTH | DM_PELSHEIGHT;
  Platform* platform = ActivePlatform();
  // Nothing is stored before the switch succeeds, so a failed call leaves the flag and the last
  // request intact.
  if (!platform || !platform->SetFullScreen(true)) return 0;
  requested = wanted;
  changed = 1;
  return 1;
}

void DisplayMode::Restore() {
  if (changed != 1) return;
  if (Platform* platform = ActivePlatform()) platform->SetFullScreen(false);
  changed = 0;
}

}  // namespace kestra
