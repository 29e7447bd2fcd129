// Screen effects: the clean snapshot, streak steps, flake and petal particles, drawing and stop.
#include "gfx/ScreenEffects.h"

#include "gfx/BlitSurface.h"
#include "gfx/SurfaceList.h"
#include "gfx/TransitionEngine.h"
#include "platform/Platform.h"

namespace kestra {
namespace {

// Runs one weather effect at a time over an 800 x 600 picture. Start copies the back surface into
// the clean picture and empties the particle slots. Step, held back by nextStep, either paints
// streaks at once or moves and creates particles, which Draw paints afterwards. Translucency,
// occlusion and Stop all read the clean picture, so it has to be taken before an effect draws.
// After StopCreating the slots drain, and the first Draw that paints no particle calls Stop.
constexpr RECT kScreen{0, 0, 800, 600};
constexpr COLORREF kBlueStreak = 0xFFBB9999;  // red and green 0x99, blue 0xBB
constexpr COLORREF kGreyStreak = 0xFF999999;

int Random() { return TheEffectRandom().Next(); }

bool IsStreakType(int n) { return n == 1 || n == 2 || (n >= 8 && n <= 11) || n == 20; }

}  // namespace

ScreenEffects& TheScreenEffects() {
  static ScreenEffects effects;
  return effects;
}

// Step relies on the 0 for unknown types: it returns there, so its last branch sees only the petal
// types 6, 7 and 21.
int ScreenEffectDelay(int n) {
  if (IsStreakType(n)) return 10;
  if (n >= 3 && n <= 5) return 20;
  if (n == 6 || n == 7 || n == 21) return 16;
  return 0;
}

ScreenEffects::~ScreenEffects() { Release(); }

// Releasing first hands the old surfaces back to the old list before output is overwritten. The
// result is 1 even without an output or with a surface missing, so users of the pointers test
// them.
int ScreenEffects::Init(SurfaceList* screen, ScreenEffectHooks newHooks) {
  Release();
  output = screen;
  hooks = std::move(newHooks);
  if (!output) return 1;
  clean = output->CreateBlitSurface(0);
  if (clean) clean->Create(800, 600);
  windowCopy = output->CreateBlitSurface(0);
  if (windowCopy) {
    windowCopy->Create(kWindowRect.right - kWindowRect.left, kWindowRect.bottom - kWindowRect.top);
  }
  snowSheet = output->CreateSurface(0);
  petalSheetLarge = output->CreateSurface(0);
  petalSheetSmall = output->CreateSurface(0);
  if (hooks.loadPicture) {
    // A missing sheet stays empty; drawing from it then draws nothing.
    if (snowSheet) hooks.loadPicture(snowSheet, ByteString("ef_snow"));
    if (petalSheetLarge) hooks.loadPicture(petalSheetLarge, ByteString("p_rosel"));
    if (petalSheetSmall) hooks.loadPicture(petalSheetSmall, ByteString("p_roses"));
  }
  occlusionMask = output->CreateBlitSurface(0);
  return 1;
}

void ScreenEffects::Release() {
  if (output) {
    for (Surface* s : {static_cast<Surface*>(clean), static_cast<Surface*>(windowCopy), snowSheet,
                       petalSheetLarge, petalSheetSmall, static_cast<Surface*>(occlusionMask)}) {
      if (s) output->Remove(s);
    }
  }
  // Cleared pointers make a second Release harmless, as when the destructor follows an explicit
  // call.
  clean = windowCopy = occlusionMask = nullptr;
  snowSheet = petalSheetLarge = petalSheetSmall = nullptr;
  output = nullptr;
  type = 0;
}

void ScreenEffects::ClearRecords() {
  flakes.fill(Flake{});
  petals.fill(Petal{});
}

void ScreenEffects::WakeEvery(std::uint32_t ms) {
  if (hooks.setWakeTimer) hooks.setWakeTimer(ms);
}

// With -1 a running effect goes on with its particles and only the clean picture is renewed.
// Otherwise the slots must be emptied, because the types share them and read their fields
// differently.
void ScreenEffects::Start(int n) {
  BlitSurface* back = output ? output->BackSurface() : nullptr;
  if (back && clean) clean->Blt(0, 0, back, &kScreen);
  if (n == -1) return;
  type = n;
  stopCreating = 0;
  ClearRecords();
  WakeEvery(10);
}

int ScreenEffects::Stop() {
  if (type == 0) return 0;
  type = 0;
  BlitSurface* back = output ? output->BackSurface() : nullptr;
  // The picture goes back before PresentAll, so the window receives it without the effect.
  if (back && clean) back->Blt(0, 0, clean, nullptr);
  if (output) output->PresentAll();
  nextStep = 0;
  ClearRecords();
  stopCreating = 0;
  WakeEvery(25);
  return 1;
}

void ScreenEffects::Reset() {
  type = 0;
  nextStep = 0;
  ClearRecords();
  stopCreating = 0;
  WakeEvery(25);
}

int ScreenEffects::LoadMaskPicture(const ByteString& name) {
  if (!occlusionMask || !hooks.loadPicture) return 0;
  return hooks.loadPicture(occlusionMask, name);
}

// The rectangles passed here are one pixel wide, so the outline covers them completely. Step has
// already checked the back surface and the clean picture, which are used unchecked here.
void ScreenEffects::Segment(const RECT& segment, COLORREF colour, int level) {
  BlitSurface* back = output->BackSurface();
  back->FrameRect(colour, &segment);
  back->BltAlpha(segment.left, segment.top, clean, &segment, level);
}

void ScreenEffects::Step() {
  BlitSurface* back = output ? output->BackSurface() : nullptr;
  if (!back || !clean) return;
  // The message window may have changed since the snapshot; the clean picture follows it, so
  // that Stop does not bring back an old message.
  if (windowCopy) {
    windowCopy->Blt(0, 0, back, &kWindowRect);
    clean->Blt(kWindowRect.left, kWindowRect.top, windowCopy, nullptr);
  }
  // The comparison is strict and the next time counts from the end of the work: with a delay of
  // 10, a step ending at 1000 sets 1010 and the next runs at 1011 or later. A late step is not
  // made up for.
  if (TimeGetTime() <= nextStep) return;
  const int delay = ScreenEffectDelay(type);
  if (delay == 0) return;
  if (IsStreakType(type)) {
    StepStreaks();
  } else if (type >= 3 && type <= 5) {
    StepFlakes();
  } else {
    StepPetals();
  }
  nextStep = TimeGetTime() + static_cast<std::uint32_t>(delay);
}

void ScreenEffects::StepStreaks() {
  BlitSurface* back = output->BackSurface();
  switch (type) {
    case 1:
      for (int i = 0; i < 10; ++i) {
        const int x = Random() % 800;
        const int y = Random() % 550 - 50;
        Segment(RECT{x, y, x + 1, y + 120}, kBlueStreak, 125);
      }
      break;
    case 2:
      for (int i = 0; i < 100; ++i) {
        const int x = Random() % 800;
        const int y = Random() % 550 - 50;
        const int length = (Random() & 127) + 40;
        const int level = (Random() & 127) + 100;
        Segment(RECT{x, y, x + 1, y + length}, kGreyStreak, level);
      }
      break;
    case 8:
    case 9:
      for (int i = 0; i < 10; ++i) {
        const int x = Random() % 800;
        const int g = Random() % 550;
        for (int k = 0; k < 6; ++k) {
          // Six pieces of 20 rows join into a slanted streak. For x = 200 and g = 100, type 8 goes
          // from column 200, rows 50 to 69, to column 205, rows 150 to 169; type 9 runs from
          // column 205 to 200.
          const int column = type == 8 ? x + k : x + 5 - k;
          Segment(RECT{column, g - 50 + 20 * k, column + 1, g - 30 + 20 * k}, kBlueStreak, 125);
        }
      }
      break;
    case 10:
    case 11:
      for (int i = 0; i < 100; ++i) {
        int x = Random() % 800;
        const int g = Random() % 550;
        const int segments = ((Random() & 127) + 40) / 20;
        const int level = (Random() & 127) + 100;
        // Type 10 builds its streak downwards and type 11 upwards, both moving right, so they
        // slant opposite ways. With g = 100 and 3 segments the tops are 50, 70, 90 for type 10 and
        // 110, 90, 70 for type 11.
        int y = type == 10 ? g - 50 : g + 20 * segments - 50;
        for (int k = 0; k < segments; ++k) {
          Segment(RECT{x, y, x + 1, y + 20}, kGreyStreak, level);
          x += 1;
          y += type == 10 ? 20 : -20;
        }
      }
      // The occlusion picture puts the clean picture back where it is opaque.
      if (type == 11) back->BltMask(0, 0, clean, nullptr, occlusionMask, 0, 0);
      break;
    case 20:
      for (int i = 0; i < 30; ++i) {
        int x = Random() % 800;
        const int g = Random() % 550;
        // The mask 47 has bit 4 clear, so the length is 20 to 35 or 52 to 67, with nothing
        // between.
        const int length = (Random() & 47) + 20;
        const int level = (Random() & 127) + 60;
        int y = g + length - 50;
        for (int k = 0; k < length && x < 800; ++k) {
          const RECT dot{x, y, x + 1, y + 1};
          Segment(dot, kGreyStreak, level);
          // The streak climbs one pixel right and one up per dot, and occlusion is applied to that
          // dot alone rather than to the whole screen as for type 11.
          back->BltMask(x, y, clean, &dot, occlusionMask, x, y);
          y -= 1;
          x += 1;
        }
      }
      break;
    default:
      break;
  }
}

// Types 3 and 4 use the first 64 slots, type 5 all 256; DrawFlakes must use the same count. An
// active slot only moves in a step, so a slot freed now can be refilled in the next step at the
// earliest.
void ScreenEffects::StepFlakes() {
  const int count = type == 5 ? 256 : 64;
  for (int i = 0; i < count; ++i) {
    Flake& f = flakes[i];
    if (f.active) {
      f.x += f.vx;
      f.y += f.vy;
      if (type == 3) {
        if (f.y >= 600 || f.x >= 800) {
          f.active = 0;
        } else if (f.x < 0) {
          // A flake that drifts out on the left is turned back slowly to the right instead of
          // being ended.
          f.vx = 0.1f;
        }
      } else if (type == 4) {
        if (f.x < -15 || f.y >= 600 || f.x >= 800) {
          f.active = 0;
        } else if (f.x < 1) {
          f.vx = 0.1f;
        }
      } else if (f.x < -15 || f.y >= 600 || f.x >= 800) {
        f.active = 0;
      }
      continue;
    }
    if (stopCreating) continue;
    // Each free slot has a chance of 1 in 256 per step, or 32 in 256 for type 5, so the fall
    // builds up gradually.
    if ((Random() & 255) >= (type == 5 ? 32 : 1)) continue;
    f = Flake{};
    // Cells are 16 pixels high, so a new flake starts just above the top edge.
    f.y = -16.0f;
    f.x = static_cast<float>(Random() % 800);
    if (type == 5) {
      f.vx = static_cast<float>(Random() % 30) * 0.1f;
      f.vy = static_cast<float>(Random() % 70) * 0.1f + 10.0f;
    } else {
      f.vx = static_cast<float>(Random() % 10 - 5) * 0.1f;
      f.big = type == 3 ? 1 : 0;
      f.vy = static_cast<float>(Random() % 20) * 0.1f + (type == 3 ? 1.0f : 0.7f);
    }
    f.active = 1;
  }
}

void ScreenEffects::StepPetals() {
  const bool dense = type == 7;
  const int count = dense ? 256 : 64;
  for (int i = 0; i < count; ++i) {
    Petal& p = petals[i];
    if (p.active) {
      p.x += p.vx;
      p.y += p.vy;
      if (!dense) {
        // The counter runs through 14 cells, each held for 8 steps when far (112) or 2 when near
        // (28). DrawPetals divides by the same 8 and 2, so these numbers must change together.
        p.frame = (p.frame + 1) % (p.far ? 112 : 28);
        if (p.y >= 600 || p.x >= 800) {
          p.active = 0;
        } else if (p.x < 1) {
          p.vx = 0.1f;
        }
      } else if (p.y >= 600 || p.x >= 800) {
        p.active = 0;
      } else {
        if (p.x < 0) p.vx = 0.1f;
        p.frame = (p.frame + 1) % 14;
      }
      continue;
    }
    if (stopCreating) continue;
    if ((Random() & 255) >= (dense ? 16 : 1)) continue;
    p = Petal{};
    p.y = -16.0f;
    p.x = static_cast<float>(Random() % 800);
    if (!dense) {
      p.vx = static_cast<float>(Random() % 50 - 25) * 0.1f;
      p.vy = static_cast<float>(Random() % 20) * 0.1f + 5.0f;
      p.frame = Random() % 14;
      // Three petals in four are near. A far one gets new, slower speeds: 1.0 to 1.9 down instead
      // of 5.0 to 6.9.
      if ((Random() & 3) != 0) {
        p.far = 0;
      } else {
        p.far = 1;
        p.vx = static_cast<float>(Random() % 6 - 3) * 0.1f;
        p.vy = static_cast<float>(Random() % 10) * 0.1f + 1.0f;
      }
    } else {
      p.vx = static_cast<float>(Random() % 30 - 15) * 0.1f;
      p.vy = static_cast<float>(Random() % 30) * 0.1f + 8.0f;
      p.frame = Random() % 14;
      if ((Random() & 3) != 0) {
        p.far = 0;
      } else {
        p.far = 1;
        p.vy += 1.0f;
      }
    }
    p.active = 1;
  }
}

int ScreenEffects::DrawFlakes() {
  BlitSurface* back = output->BackSurface();
  const int count = type == 5 ? 256 : 64;
  int drawn = 0;
  for (int i = 0; i < count; ++i) {
    const Flake& f = flakes[i];
    if (!f.active) continue;
    // Type 5 has no size flag; its speed of 10.0 to 16.9 decides, so the fastest flakes are the
    // big ones.
    const bool big = type == 5 ? f.vy >= 15.0f : f.big != 0;
    const RECT cell = big ? RECT{16, 16, 32, 32} : RECT{16, 0, 32, 16};
    // The sheet is its own mask: pictures lie in the right column, and their masks in the left
    // column of the same row.
    back->BltMask(static_cast<int>(f.x), static_cast<int>(f.y), snowSheet, &cell, snowSheet, 0,
                  big ? 16 : 0);
    ++drawn;
  }
  return drawn;
}

int ScreenEffects::DrawPetals() {
  BlitSurface* back = output->BackSurface();
  const bool dense = type == 7;
  const int count = dense ? 256 : 64;
  int drawn = 0;
  for (int i = 0; i < count; ++i) {
    const Petal& p = petals[i];
    if (!p.active) continue;
    const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    if (p.far) {
      const int c = dense ? p.frame : p.frame / 8;
      // Frame 111 of a far petal gives cell 13, columns 208 to 223; the mask lies directly below
      // the picture in the same sheet.
      const RECT cell{16 * c, 0, 16 * c + 16, 16};
      back->BltMask(x, y, petalSheetSmall, &cell, petalSheetSmall, 16 * c, 16);
      // Only far petals of type 21 are covered again by the clean picture where the occlusion
      // picture is opaque, so they pass behind it while near ones stay in front.
      if (type == 21) {
        const RECT spot{x, y, x + 16, y + 16};
        back->BltMask(x, y, clean, &spot, occlusionMask, x, y);
      }
    } else {
      const int c = dense ? p.frame : p.frame / 2;
      const RECT cell{24 * c, 0, 24 * c + 24, 24};
      back->BltMask(x, y, petalSheetLarge, &cell, petalSheetLarge, 24 * c, 24);
    }
    ++drawn;
  }
  return drawn;
}

void ScreenEffects::Draw() {
  if (type == 0 || !output || !output->BackSurface()) return;
  int drawn = 0;
  if (type >= 3 && type <= 5) {
    drawn = DrawFlakes();
  } else if (type == 6 || type == 7 || type == 21) {
    drawn = DrawPetals();
  }
  // The last particle has fallen out after StopCreating; streak types draw nothing here, so
  // they stop at the first Draw after it.
  if (stopCreating == 1 && drawn == 0) Stop();
}

}  // namespace kestra
