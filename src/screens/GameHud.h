// The game screen's overlays drawn each frame: the animated wait cursor and the volume gauge.
#pragma once

#include <cstdint>
#include <functional>

#include "res/ByteString.h"
#include "vm/VmServices.h"

namespace kestra {

class BlitSurface;
class Surface;
class SurfaceList;

// Where the overlay gets its pictures, clock and volume levels. Empty members are skipped.
struct GameHudHooks {
  SurfaceList* surfaces = nullptr;
  std::function<int(Surface*, const ByteString&)> loadPicture;  // 1 when loaded
  std::function<std::uint32_t()> clock;                         // the engine's milliseconds
  std::function<int()> voiceVolume;                             // 0..100
  std::function<int()> musicVolume;                             // 0..100
};

// The overlay remembers what lies under each of its pictures, so that hiding one paints the
// stage back without redrawing it.
class GameHud final : public HudService {
 public:
  static constexpr int kCursorSize = 22;
  static constexpr int kCursorFrames = 8;
  static constexpr std::uint32_t kCursorFrameMs = 160;
  static constexpr std::uint32_t kGaugeMs = 3000;
  static constexpr int kGaugeX = 144;
  static constexpr int kGaugeY = 10;
  static constexpr int kGaugeWidth = 512;
  static constexpr int kGaugeHeight = 64;

  GameHud() = default;
  ~GameHud() override;
  GameHud(const GameHud&) = delete;
  GameHud& operator=(const GameHud&) = delete;

  // Loads "anime_cursor" and "p_volume" and makes the background surfaces. Either picture may
  // be missing: its overlay is then simply never drawn.
  void Init(GameHudHooks hooks);
  void Release();

  void ShowCursor(BlitSurface* target);
  void HideCursor(BlitSurface* target);
  void SetCursorPos(int x, int y) {
    cursorX = x;
    cursorY = y;
  }
  // Draws the current frame when the cursor is shown and the message window is on screen.
  void DrawCursor(BlitSurface* target, bool windowShown);
  void ShowGauge(std::uint32_t milliseconds = kGaugeMs);
  void DrawGauge(BlitSurface* target);
  // Paints what lay under the gauge back onto the target and stops showing it.
  void HideGauge(BlitSurface* target);
  void CaptureBackgrounds(BlitSurface* target) override;
  // Character animations are not drawn yet; these keep their place in the frame.
  void StopAnimations(int /*slot*/) {}
  void DrawAnimations(BlitSurface* /*target*/) {}
  // The define file's loop animations of a full picture, drawn over `picture` once they run.
  void StartFullAnimations(const ByteString& /*name*/, BlitSurface* /*picture*/) {}

  // HudService.
  void HideWaitCursor() override { cursorVisible = 0; }
  void SetBlinkTiming(std::int32_t a, std::int32_t b, std::int32_t c) override {
    blinkTiming[0] = a;
    blinkTiming[1] = b;
    blinkTiming[2] = c;
  }

  int CursorVisible() const { return cursorVisible; }
  int CursorFrame() const { return cursorFrame; }
  int CursorX() const { return cursorX; }
  int CursorY() const { return cursorY; }
  int GaugeVisible() const { return gaugeVisible; }
  bool CursorLoaded() const { return cursorPicture != nullptr; }
  bool GaugeLoaded() const { return gaugePicture != nullptr; }

 private:
  std::uint32_t Now() const;
  BlitSurface* MakeSurface(int width, int height);
  void Free(BlitSurface*& surface);

  GameHudHooks hooks;
  BlitSurface* cursorPicture = nullptr;
  BlitSurface* cursorBackground = nullptr;
  BlitSurface* gaugePicture = nullptr;
  BlitSurface* gaugeBackground = nullptr;
  int cursorX = 0;
  int cursorY = 0;
  int cursorFrame = 0;
  std::uint32_t cursorNextFrame = 0;
  int cursorVisible = 0;
  bool cursorSaved = false;  // cursorBackground holds what lies under (cursorX, cursorY)
  std::uint32_t gaugeUntil = 0;
  int gaugeVisible = 0;
  bool gaugeSaved = false;
  std::int32_t blinkTiming[3] = {};
};

// The one overlay of the running program.
GameHud& TheGameHud();

}  // namespace kestra
