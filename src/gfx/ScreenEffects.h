// Weather drawn over the finished screen: streaks of rain, snow flakes and rose petals.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "platform/WinTypes.h"
#include "res/ByteString.h"

namespace kestra {

class BlitSurface;
class Surface;
class SurfaceList;

struct Flake {
  float x = 0, y = 0, vx = 0, vy = 0;
  int big = 0;
  int active = 0;
};

struct Petal {
  float x = 0, y = 0, vx = 0, vy = 0;
  int frame = 0;
  int far = 0;  // a distant petal, drawn small
  int active = 0;
};

// What the effects need from the application: pictures by name and the main loop's wake-up
// timer (every 10 ms while an effect runs, 25 ms otherwise). Empty hooks do nothing.
struct ScreenEffectHooks {
  std::function<int(Surface*, const ByteString&)> loadPicture;  // 1 when loaded
  std::function<void(std::uint32_t)> setWakeTimer;
};

// One running effect at a time (type 0: none). Start snapshots the back surface (the clean
// picture); Step moves the particles and draws the streaks onto the back surface; Draw draws the
// particles; Stop puts the clean picture back. Nothing erases an earlier frame's drawing.
class ScreenEffects {
 public:
  static constexpr RECT kWindowRect{0, 420, 800, 600};  // the message window's area

  ScreenEffects() = default;
  virtual ~ScreenEffects();
  ScreenEffects(const ScreenEffects&) = delete;
  ScreenEffects& operator=(const ScreenEffects&) = delete;

  // Takes the surfaces from the output and loads the sheets "ef_snow", "p_rosel", "p_roses".
  int Init(SurfaceList* output, ScreenEffectHooks hooks = {});
  // Snapshots the back surface; n = -1 does only that, anything else starts effect n afresh.
  void Start(int n);
  void Step();
  void Draw();
  // 0 when nothing runs; else restores and presents the clean picture and returns 1.
  int Stop();
  // Forgets the effect without touching the screen.
  void Reset();
  void StopCreating() { stopCreating = 1; }
  int LoadMaskPicture(const ByteString& name);
  // Returns every surface to the output.
  void Release();

  int Type() const { return type; }
  int StoppingCreation() const { return stopCreating; }
  std::uint32_t NextStep() const { return nextStep; }
  const std::array<Flake, 256>& Flakes() const { return flakes; }
  const std::array<Petal, 256>& Petals() const { return petals; }
  BlitSurface* Clean() const { return clean; }

 private:
  void ClearRecords();
  void WakeEvery(std::uint32_t ms);
  // A translucent streak segment: the colour outline, then the clean picture blended back.
  void Segment(const RECT& segment, COLORREF colour, int level);
  void StepStreaks();
  void StepFlakes();
  void StepPetals();
  int DrawFlakes();
  int DrawPetals();

  SurfaceList* output = nullptr;
  ScreenEffectHooks hooks;
  int type = 0;
  BlitSurface* clean = nullptr;
  BlitSurface* windowCopy = nullptr;
  Surface* snowSheet = nullptr;
  Surface* petalSheetSmall = nullptr;
  Surface* petalSheetLarge = nullptr;
  BlitSurface* occlusionMask = nullptr;
  std::uint32_t nextStep = 0;
  std::array<Flake, 256> flakes{};
  std::array<Petal, 256> petals{};
  int stopCreating = 0;
};

// The one screen-effects object of the program.
ScreenEffects& TheScreenEffects();

// The delay in ms between steps of effect type n; 0 for the types that never step.
int ScreenEffectDelay(int n);

}  // namespace kestra
