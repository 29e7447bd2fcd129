// The desktop display mode saved at start-up and the switch to full screen and back.
#pragma once

#include <cstdint>

namespace kestra {

// Which fields of a display-mode record are meant.
constexpr std::uint32_t DM_BITSPERPEL = 0x00040000;
constexpr std::uint32_t DM_PELSWIDTH = 0x00080000;
constexpr std::uint32_t DM_PELSHEIGHT = 0x00100000;
constexpr std::uint32_t DM_DISPLAYFREQUENCY = 0x00400000;

struct DisplayModeRecord {
  std::uint32_t fields = 0;
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  int refreshRate = 0;
};

// Full screen on a modern desktop is the backend's desktop-sized window with the 800x600 picture
// scaled and letterboxed; the record keeps what the desktop was, and `changed` says whether the
// program has switched away from it.
class DisplayMode {
 public:
  // Reads the desktop's mode into the saved record and clears `changed`.
  void Save();
  // 1 and `changed` set when the switch worked; 0 and nothing changed otherwise.
  int EnterFullScreen(int width, int height);
  // Back to the saved mode if the program had switched.
  void Restore();

  const DisplayModeRecord& Saved() const { return saved; }
  // The record last asked for by EnterFullScreen.
  const DisplayModeRecord& Requested() const { return requested; }
  int Changed() const { return changed; }

 private:
  DisplayModeRecord saved;
  DisplayModeRecord requested;
  int changed = 0;
};

DisplayMode& TheDisplayMode();

}  // namespace kestra
