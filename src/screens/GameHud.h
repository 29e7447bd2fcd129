// The game screen's overlays drawn each frame: the weather, the character and full-picture
// animations, the animated wait cursor and the volume gauge.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "res/ByteString.h"
#include "screens/GameHudAnimations.h"
#include "vm/VmServices.h"

namespace kestra {

class BlitSurface;
class DefineTable;
class ScreenEffects;
class Surface;
class SurfaceList;

// Where the overlay gets its pictures, clock, volume levels, animation tables and switches.
// Empty members are skipped (switches count as on).
struct GameHudHooks {
  SurfaceList* surfaces = nullptr;
  std::function<int(Surface*, const ByteString&)> loadPicture;  // 1 when loaded
  std::function<std::uint32_t()> clock;                         // the engine's milliseconds
  std::function<int()> voiceVolume;                             // 0..100
  std::function<int()> musicVolume;                             // 0..100
  const DefineTable* define = nullptr;  // the mouth, blink and full-picture animations
  ScreenEffects* effects = nullptr;     // the weather the game screen steps and draws
  std::function<bool()> windowShown;    // the message window is on the screen
  std::function<int()> random;          // 0..32767; empty: the effects' generator
  std::function<bool()> voicePlaying;   // the message's voice is heard
  std::function<bool()> loopsEnabled;   // full-picture animations
  std::function<bool()> blinksEnabled;
  std::function<bool()> mouthsEnabled;
};

// What the game screen's frame is doing.
struct HudFrame {
  bool windowShown = true;
  // Skip mode or a choice on show: the animations rest and nothing moves (the weather as well
  // while a choice is up, as the choice stands on the picture).
  bool skipping = false;
  bool choiceActive = false;
};

// The overlay remembers what lies under the cursor and the gauge, so that hiding one paints the
// stage back without redrawing it. The animations recompose their own rectangles instead
// (GameHudAnimations.h).
//
// The game screen's frame (DrawFrame) draws, in this order over the typed text: the weather, the
// animations, the cursor, the gauge. The weather is seen over the stage and under the message
// window: each time it steps, the stage area it may have drawn on is first painted back from the
// effect's clean picture, and after it has drawn, the message window's area is painted back
// too, so that particles neither leave trails nor cover the window. The stage keeps the clean
// picture up to date each time it is shown.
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
  // Takes the background under the gauge from the surface again; the animations are all drawn
  // afresh at the next frame.
  void CaptureBackgrounds(BlitSurface* target) override;

  // The define file's loop animations of the picture `name` shown full screen from `picture`
  // (the gallery): entry i of the picture's group in loop slot i. The picture must stay until
  // StopAnimations(-1).
  void StartFullAnimations(const ByteString& name, BlitSurface* picture);
  // The mouths of the characters in the speaker's mouth group, on the layers the stage last drew
  // and on its background.
  void StartMouthAnimations(const ByteString& speaker);
  // Loop slot n, or -1 for every animation.
  void StopAnimations(int slot) override;
  // Advances and draws the animations over the whole screen (the gallery's picture).
  void DrawAnimations(BlitSurface* target);
  // The game screen's overlays of one frame (see the class comment).
  void DrawFrame(BlitSurface* target, const HudFrame& frame);
  // The earliest time at which DrawFrame would draw something new: the cursor's next frame, the
  // gauge's end, the weather's next step, the animations' next change; the present time when
  // something is due already. Empty when nothing of the overlay moves by itself.
  std::optional<std::uint32_t> NextChange(const HudFrame& frame) const;

  // HudService.
  void BeginCommand() override;
  void StopMouths() override { animations.StopMouths(); }
  void StartMouths(const ByteString& convertedSpeaker) override {
    StartMouthAnimations(convertedSpeaker);
  }
  void HideWaitCursor() override { cursorVisible = 0; }
  void SetBlinkTiming(std::int32_t a, std::int32_t b, std::int32_t c) override;
  void BackgroundComposed(const ByteString& name, BlitSurface* picture) override;
  void LayerShown(int layer, const ByteString& name, BlitSurface* picture, int x, int y) override {
    animations.LayerShown(layer, name, picture, x, y);
  }
  void LayerChanged(int layer) override { animations.LayerChanged(layer); }
  void ResetAnimations() override { StopAnimations(-1); }
  void StageShown(std::int32_t colourMode, COLORREF colour, const RECT& rect) override;
  void ClearEnvironment() override;
  void ScreenDrawn(const RECT& rect) override;

  const CharacterAnimations& Animations() const { return animations; }
  const std::int32_t* BlinkTiming() const { return blinkTiming; }

  int CursorVisible() const { return cursorVisible; }
  int CursorFrame() const { return cursorFrame; }
  int CursorX() const { return cursorX; }
  int CursorY() const { return cursorY; }
  int GaugeVisible() const { return gaugeVisible; }
  bool CursorLoaded() const { return cursorPicture != nullptr; }
  bool GaugeLoaded() const { return gaugePicture != nullptr; }

 private:
  std::uint32_t Now() const;
  BlitSurface* Back() const;
  RECT StageArea() const;
  // Paints the clean picture over what the weather drew.
  void EraseWeather();
  // The full-picture animations of `name` from `picture` into the loop slots.
  void StartLoops(const ByteString& name, BlitSurface* picture);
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
  CharacterAnimations animations;
  ByteString backgroundName;      // the stage's background, for its own mouths
  bool redrawAnimations = false;  // something painted over them
  bool weatherDrawn = false;      // particles or streaks stand on the screen
};

// The one overlay of the running program.
GameHud& TheGameHud();

}  // namespace kestra
