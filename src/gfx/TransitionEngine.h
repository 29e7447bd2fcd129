// The transition engine: brings a finished picture onto the screen with a numbered effect, frame
// by frame, pumping one window message per frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "platform/WinTypes.h"
#include "res/ByteString.h"

namespace kestra {

class BlitSurface;
class Surface;
class SurfaceList;

// The effects' pseudo-random generator: 15-bit values (0..32767) from a linear congruential
// sequence, so that a run seeded with the same number draws the same tiles, shakes and
// particles. Start-up seeds it from the clock; tests seed it with a number of their own.
class EffectRandom {
 public:
  void Seed(std::uint32_t value) { state = value; }
  int Next() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  }

 private:
  std::uint32_t state = 1;
};

// The generator the transitions and the screen effects share.
EffectRandom& TheEffectRandom();

// What the engine asks of the application around it. Graphics sits below the shell, so the
// shell hands these in at start-up; any that is empty does nothing (transitionMode reads 0,
// loadPicture fails).
struct TransitionHooks {
  std::function<int()> transitionMode;  // the player's setting: 0 all, 1 simple, 2 none
  std::function<void()> serviceMusic;   // what the window procedure does on the stream tick
  std::function<void()> pumpMessage;    // take at most one window message and dispatch it
  std::function<int(Surface*, const ByteString&)> loadPicture;  // 1 when loaded
  ByteString caption;  // of the engine's message boxes: the game title (Shift-JIS)
};

// The caller's parameter block: 32-bit signed little-endian integers, and for effect 50 a picture
// name from byte 32. Reads past its end give 0 (or end the name), so a short or missing block is
// harmless.
class TransitionParams {
 public:
  TransitionParams() = default;
  explicit TransitionParams(std::span<const std::uint8_t> bytes) : bytes(bytes) {}
  TransitionParams(const std::int32_t* values, std::size_t count)
      : bytes(reinterpret_cast<const std::uint8_t*>(values), count * sizeof(std::int32_t)) {}

  std::int32_t Int(std::size_t index) const;
  // The NUL-terminated name from byte 32 (empty when the block is shorter).
  ByteString PatternName() const;

 private:
  std::span<const std::uint8_t> bytes;
};

class TransitionEngine {
 public:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;

  TransitionEngine() = default;
  virtual ~TransitionEngine();
  TransitionEngine(const TransitionEngine&) = delete;
  TransitionEngine& operator=(const TransitionEngine&) = delete;

  // Once the screen output exists: takes the work surface and sets the interval to 100.
  // outputDepth 24 selects the XRGB32 pixel code, anything else the RGB555 one.
  int Init(SurfaceList* output, int outputDepth, TransitionHooks hooks = {});
  // Returns the work surface to the output (teardown, before the output goes).
  void Release();

  // Brings surface onto the back surface with the effect. 0 for a null surface (nothing done),
  // else 1. srcRect (with dstRect) limits the effect to a rectangle; callers normally pass none.
  int Transition(BlitSurface* surface, int effect, TransitionParams params = {},
                 const RECT* srcRect = nullptr, const RECT* dstRect = nullptr);
  // The dispatcher: remaps by transitionMode and runs the effect.
  int Run(int x, int y, const TransitionParams& params, const RECT* dstRect);

  void BeginFrames();
  // Music, then sleep to the next frame's deadline, then at most one window message.
  void WaitFrame();

  int Interval() const { return interval; }
  int OutputDepth() const { return outputDepth; }
  // WaitFrame calls since the last Transition began (what the effects count as frames).
  int FramesWaited() const { return framesWaited; }
  BlitSurface* WorkSurface() const { return workSurface; }

 private:
  friend class PixelTransition;

  // Notation of the effects: N, B, R, (x, y), P.
  struct Frame {
    BlitSurface* n;
    BlitSurface* b;
    RECT r;
    int x, y;
    RECT p;
  };
  // Runs effect number e (already remapped) on f.
  void RunEffect(int e, const Frame& f, const TransitionParams& params);

  bool Wide() const { return outputDepth == 24; }
  void SetInterval(int ms) { interval = ms < 0 ? 0 : ms; }
  void Present(const RECT& rect);
  void FrameOf(const RECT& rect) {
    Present(rect);
    WaitFrame();
  }
  void Save(const Frame& f);
  void Restore(const Frame& f);
  void Finish(const Frame& f);
  void ReleaseWork();
  // 800x600 surfaces an effect borrows from the output for its own length.
  BlitSurface* TakeTemporary();
  void ReturnTemporary(BlitSurface* surface);
  void Sleep(std::uint32_t ms);

  void Instant(const Frame& f);
  void PatternDissolve(const Frame& f, int frames, bool presentP);
  void CrossFade(const Frame& f, int steps, bool presentP);
  void FixedBlend(const Frame& f, int level);
  void TurningFade(const Frame& f, int effect);
  void Blinds(const Frame& f, bool columns);
  void Tiles(const Frame& f);
  void Comb(const Frame& f);
  void Doors(const Frame& f);
  void BandedDoors(const Frame& f);
  void StripWipe(const Frame& f);
  void MosaicFade(const Frame& f, bool wide);
  void Shake(const Frame& f, const TransitionParams& params);
  void FlashWhite(const Frame& f, const TransitionParams& params);
  void Tint(const Frame& f, const TransitionParams& params);
  void LineFade(const Frame& f, int effect);
  void Push(const Frame& f, int effect);

  SurfaceList* output = nullptr;
  int outputDepth = 24;
  TransitionHooks hooks;

  BlitSurface* picture = nullptr;
  BlitSurface* workSurface = nullptr;
  RECT rect{0, 0, kWidth, kHeight};
  int effect = 0;
  std::uint32_t startTime = 0;
  std::uint32_t nextFrame = 0;
  int interval = 100;
  int framesWaited = 0;
};

// The one engine of the program.
TransitionEngine& TheTransitionEngine();

// The effect number the dispatcher runs for `effect` under the player's transitionMode.
int RemapEffect(int effect, int transitionMode);
// Effects the setting turns off altogether, drawing nothing (70 and 71 with mode 2).
bool EffectSuppressed(int effect, int transitionMode);

}  // namespace kestra
