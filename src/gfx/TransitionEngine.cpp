// The transition engine's frame pacing, its dispatcher and the instant effect.
#include "gfx/TransitionEngine.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "gfx/BlitSurface.h"
#include "gfx/PixelTransition.h"
#include "gfx/SurfaceList.h"
#include "platform/PerfTrace.h"
#include "platform/Platform.h"

namespace kestra {

// Puts a picture on an output's back surface under a numbered effect and paces the frames.
// Transition records the picture, number and rectangle; Run asks the transitionMode hook, drops or
// remaps the number, packs a Frame and hands it to RunEffect, which picks the drawing routine.
// Animated routines set the interval, call BeginFrames, then alternate drawing, Present and
// WaitFrame. Init has to come first, since output and workSurface come from it, and Release has to
// run while that output still exists.
EffectRandom& TheEffectRandom() {
  static EffectRandom random;
  return random;
}

TransitionEngine& TheTransitionEngine() {
  static TransitionEngine engine;
  return engine;
}

// The bytes are joined by hand, lowest first, so the result depends on neither host byte order nor
// alignment. In a 12-byte block index 2 reads bytes 8 to 11, while index 3 would need 16 bytes and
// gives 0.
std::int32_t TransitionParams::Int(std::size_t index) const {
  const std::size_t at = index * 4;
  if (at + 4 > bytes.size() || at / 4 != index) return 0;
  const std::uint32_t v = static_cast<std::uint32_t>(bytes[at]) |
                          (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
                          (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
                          (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
  return static_cast<std::int32_t>(v);
}

ByteString TransitionParams::PatternName() const {
  ByteString name;
  for (std::size_t i = 32; i < bytes.size() && bytes[i] != 0; ++i) {
    name.AppendChar(static_cast<char>(bytes[i]));
  }
  return name;
}

// Mode 1 swaps the listed effects for the four-frame dissolve 10 or the four-step fade 20, so 22
// becomes 20, while unlisted numbers such as 33 or 84 stay. Mode 2 turns each number into 0, which
// the dispatcher draws with Instant.
int RemapEffect(int effect, int transitionMode) {
  if (transitionMode == 1) {
    switch (effect) {
      case 11:
      case 12:
      case 31:
      case 32:
      case 40:
      case 41:
      case 42:
      case 50:
      case 60:
      case 61:
      case 80:
      case 81:
        return 10;
      case 21:
      case 22:
      case 23:
      case 30:
      case 46:
      case 47:
      case 48:
        return 20;
      default:
        return effect;
    }
  }
  if (transitionMode == 2) return 0;
  return effect;
}

bool EffectSuppressed(int effect, int transitionMode) {
  return transitionMode == 2 && (effect == 70 || effect == 71);
}

TransitionEngine::~TransitionEngine() { Release(); }

int TransitionEngine::Init(SurfaceList* screen, int depth, TransitionHooks newHooks) {
  // A second Init thereby hands the old work surface back to the output that made it, before
  // output is overwritten.
  Release();
  output = screen;
  outputDepth = depth;
  hooks = std::move(newHooks);
  workSurface = output ? output->CreateBlitSurface(0) : nullptr;
  interval = 100;
  return 1;
}

void TransitionEngine::Release() {
  if (output && workSurface) output->Remove(workSurface);
  workSurface = nullptr;
  output = nullptr;
  picture = nullptr;
}

int TransitionEngine::Transition(BlitSurface* surface, int effectNumber, TransitionParams params,
                                 const RECT* srcRect, const RECT* dstRect) {
  if (!surface) return 0;
  picture = surface;
  // The number is kept as asked, before remapping; CrossFade reads it to tell 24 from 20.
  effect = effectNumber;
  framesWaited = 0;
  // A source rectangle without a destination places the effect at (0, 0).
  if (srcRect) {
    rect = *srcRect;
    // Without dstRect the source rectangle doubles as the destination, so {100, 50, 300, 200}
    // lands at (100, 50).
    const RECT dst = dstRect ? *dstRect : *srcRect;
    return Run(dst.left, dst.top, params, &dst);
  }
  rect = RECT{0, 0, kWidth, kHeight};
  return Run(0, 0, params, nullptr);
}

int TransitionEngine::Run(int x, int y, const TransitionParams& params, const RECT* dstRect) {
  BlitSurface* back = output ? output->BackSurface() : nullptr;
  if (!back || !picture) return 1;
  const int mode = hooks.transitionMode ? hooks.transitionMode() : 0;
  // Tested on the number as asked: mode 2 would remap 70 to 0, and Instant would then draw the
  // picture.
  if (EffectSuppressed(effect, mode)) return 1;
  const int e = RemapEffect(effect, mode);
  const Frame f{picture, back, rect, x, y, dstRect ? *dstRect : rect};
  if (PerfTraceOn()) PerfTrace("transition-begin " + std::to_string(e));
  RunEffect(e, f, params);
  if (PerfTraceOn()) {
    PerfTrace("transition-end " + std::to_string(e) + " " + std::to_string(framesWaited));
  }
  return 1;
}

void TransitionEngine::RunEffect(int e, const Frame& f, const TransitionParams& params) {
  switch (e) {
    case 10:
      PatternDissolve(f, 4, false);
      break;
    case 11:
      PatternDissolve(f, 8, false);
      break;
    case 12:
      PatternDissolve(f, 16, true);
      break;
    case 20:
      CrossFade(f, 4, false);
      break;
    case 21:
      CrossFade(f, 8, true);
      break;
    case 22:
      CrossFade(f, 16, true);
      break;
    case 23:
      CrossFade(f, 32, true);
      break;
    case 24:
      CrossFade(f, 4, false);
      break;
    case 25:
      FixedBlend(f, 64);
      break;
    case 26:
      FixedBlend(f, 128);
      break;
    case 27:
      FixedBlend(f, 192);
      break;
    case 30:
    case 31:
    case 46:
    case 47:
    case 48:
    case 50:
      // A false result from Run falls back to Instant, so the picture still arrives.
      if (!PixelTransition(*this, f.n, f.b, f.r, f.x, f.y).Run(e, params)) Instant(f);
      break;
    case 33:
    case 34:
    case 35:
    case 36:
      TurningFade(f, e);
      break;
    case 40:
      Blinds(f, false);
      break;
    case 41:
      Blinds(f, true);
      break;
    case 42:
      Tiles(f);
      break;
    case 43:
      Comb(f);
      break;
    case 44:
      Doors(f);
      break;
    case 45:
      BandedDoors(f);
      break;
    case 49:
      StripWipe(f);
      break;
    case 60:
      MosaicFade(f, false);
      break;
    case 61:
      MosaicFade(f, true);
      break;
    case 70:
      Shake(f, params);
      break;
    case 71:
      FlashWhite(f, params);
      break;
    case 72:
      Tint(f, params);
      break;
    case 80:
    case 81:
    case 82:
    case 83:
      LineFade(f, e);
      break;
    case 84:
    case 85:
    case 86:
    case 87:
      Push(f, e);
      break;
    default:
      Instant(f);
      break;  // every other number, negative ones and those above 87 too
  }
}

// The first deadline is taken from the current interval, so SetInterval has to be called before
// this.
void TransitionEngine::BeginFrames() {
  startTime = TimeGetTime();
  nextFrame = startTime + static_cast<std::uint32_t>(interval);
}

// On time, the deadline moves on from the old deadline, so small delays do not add up: with
// interval 100, a deadline of 1100 and a clock of 1040, it sleeps 60 ms and sets 1200. When late,
// say at 1130, it restarts from now and sets 1230, so missed frames are not caught up in a burst.
void TransitionEngine::WaitFrame() {
  if (hooks.serviceMusic) hooks.serviceMusic();
  const std::uint32_t now = TimeGetTime();
  // The deadline is compared as a signed distance so that a clock wrapping past 2^32 ms does
  // not turn one frame into a 49-day sleep.
  if (static_cast<std::int32_t>(nextFrame - now) > 0) {
    Sleep(nextFrame - now);
    nextFrame += static_cast<std::uint32_t>(interval);
  } else {
    nextFrame = now + static_cast<std::uint32_t>(interval);
  }
  if (hooks.pumpMessage) hooks.pumpMessage();
  ++framesWaited;
}

void TransitionEngine::Sleep(std::uint32_t ms) {
  if (Platform* platform = ActivePlatform()) {
    platform->Sleep(ms);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

void TransitionEngine::Present(const RECT& r) {
  if (output) output->Present(&r);
}

void TransitionEngine::Save(const Frame& f) {
  if (!workSurface) return;
  workSurface->Create(f.b->Width(), f.b->Height());
  workSurface->Blt(f.x, f.y, f.b, &f.r);
}

void TransitionEngine::Restore(const Frame& f) {
  if (workSurface) f.b->Blt(f.x, f.y, workSurface, &f.r);
}

// The surface object stays registered and workSurface stays set; the next Save calls Create on it
// again.
void TransitionEngine::ReleaseWork() {
  if (workSurface) workSurface->Destroy();
}

void TransitionEngine::Finish(const Frame& f) {
  f.b->Blt(f.x, f.y, f.n, &f.r);
  Present(f.r);
  ReleaseWork();
}

BlitSurface* TransitionEngine::TakeTemporary() {
  BlitSurface* t = output ? output->CreateBlitSurface(0) : nullptr;
  // A nonzero result from Create means failure; the surface is already in the output's list, so it
  // leaves through Remove, and the caller gets null.
  if (t && t->Create(kWidth, kHeight) != 0) {
    output->Remove(t);
    t = nullptr;
  }
  return t;
}

// Remove deletes the surface, so the caller must not touch it afterwards. Null is accepted, which
// lets FlashWhite and Tint pass on a failed TakeTemporary.
void TransitionEngine::ReturnTemporary(BlitSurface* surface) {
  if (surface && output) output->Remove(surface);
}

void TransitionEngine::Instant(const Frame& f) {
  f.b->Blt(f.x, f.y, f.n, &f.r);
  Present(f.p);
}

}  // namespace kestra
