// The transition effects built from whole-rectangle surface operations: dissolves, fades, blinds,
// tiles, doors, wipes, mosaics, shake, flash, tint, line fades and pushes.
#include <algorithm>
#include <array>
#include <utility>

#include "gfx/BlitSurface.h"
#include "gfx/TransitionEngine.h"
#include "platform/Platform.h"

namespace kestra {
namespace {

// Draws the animated effects onto the back surface f.b from the new picture f.n, one pass per
// frame. Where the old picture is needed again, it is first kept in the shared work surface by
// Save or in a borrowed temporary, since drawing overwrites the back surface. Both have to be
// given back at the end, through ReleaseWork or ReturnTemporary. Many routines work in fixed 800
// by 600 coordinates and use f.r just for presenting.
constexpr RECT kScreen{0, 0, TransitionEngine::kWidth, TransitionEngine::kHeight};

RECT Columns(int left, int right) { return RECT{left, 0, right, TransitionEngine::kHeight}; }
RECT Rows(int top, int bottom) { return RECT{0, top, TransitionEngine::kWidth, bottom}; }

// `now` has reached `deadline` (a signed distance, safe across the clock's wrap).
bool Reached(std::uint32_t now, std::uint32_t deadline) {
  // With deadline 5 just past the wrap and now at 0xFFFFFFF0, the distance is -21, so the deadline
  // still lies ahead; a plain now >= deadline would call it reached.
  return static_cast<std::int32_t>(now - deadline) >= 0;
}

}  // namespace

// Patterns 0 to 15 are shared out evenly: 4 frames draw four each, 8 draw two, 16 draw one. The
// frame count has to divide 16, or the last patterns would be left out, and no full copy follows
// to make up for them. Frames build on each other, so nothing is saved or restored.
void TransitionEngine::PatternDissolve(const Frame& f, int frames, bool presentP) {
  SetInterval(100);
  BeginFrames();
  const int per = 16 / frames;
  for (int frame = 0; frame < frames; ++frame) {
    for (int p = frame * per; p < (frame + 1) * per; ++p) f.b->BltPattern(f.x, f.y, f.n, &f.r, p);
    FrameOf(presentP ? f.p : f.r);
  }
}

// Each step blends onto the saved old picture again; without Restore the blends would pile up and
// the levels would no longer be even. With 4 steps the levels are 64, 128 and 192, and Finish
// replaces the fourth blend with a plain copy.
void TransitionEngine::CrossFade(const Frame& f, int steps, bool presentP) {
  SetInterval(effect == 24 ? 10 : 100);
  Save(f);
  BeginFrames();
  for (int k = 1; k < steps; ++k) {
    Restore(f);
    f.b->BltAlpha(f.x, f.y, f.n, &f.r, k * 256 / steps);
    FrameOf(presentP ? f.p : f.r);
  }
  Finish(f);
}

void TransitionEngine::FixedBlend(const Frame& f, int level) {
  // The blend lands on the back surface only; whoever called shows it later.
  Save(f);
  Restore(f);
  f.b->BltAlpha(f.x, f.y, f.n, &f.r, level);
  ReleaseWork();
}

// The angle grows faster with each step, because both k and a change. For 34 it is 2 * 10 = 20
// degrees, then 3 * 13 = 39, then 4 * 16 = 64; 0.01745 turns degrees into radians. Each turn
// starts from the saved picture, so rotations do not accumulate. The new picture is blended over
// it unturned, up to level 240 (15 * 16) or 248 (31 * 8), before Finish copies it.
void TransitionEngine::TurningFade(const Frame& f, int e) {
  Save(f);
  SetInterval(4);
  BeginFrames();
  int a = (e == 33 || e == 35) ? -10 : 10;
  const int change = e == 33 ? -3 : e == 34 ? 3 : e == 35 ? -2 : 2;
  const int steps = e <= 34 ? 15 : 31;
  const int levelStep = e <= 34 ? 16 : 8;
  for (int k = 1; k <= steps; ++k) {
    if (workSurface) workSurface->RotateInto(f.b, static_cast<float>((k + 1) * a) * 0.01745f, 0);
    a += change;
    f.b->BltAlpha(f.x, f.y, f.n, &f.r, k * levelStep);
    FrameOf(f.r);
  }
  Finish(f);
}

// Phase p copies lines p, p + 20, p + 40 and so on, so the 20 phases together cover each line once
// and no final copy is needed.
void TransitionEngine::Blinds(const Frame& f, bool columns) {
  SetInterval(30);
  BeginFrames();
  for (int phase = 0; phase < 20; ++phase) {
    if (columns) {
      for (int c = phase; c < kWidth; c += 20) {
        const RECT line = Columns(c, c + 1);
        f.b->Blt(c, 0, f.n, &line);
      }
    } else {
      for (int r = phase; r < kHeight; r += 20) {
        const RECT line = Rows(r, r + 1);
        f.b->Blt(0, r, f.n, &line);
      }
    }
    FrameOf(f.r);
  }
}

void TransitionEngine::Tiles(const Frame& f) {
  // 320 ranks of 40 x 40 tiles in a shuffled order; a fixed table, so it cannot fail to exist.
  std::array<int, 320> table{};
  // Starting from 0 to 319 and then swapping pairs keeps each rank present exactly once, so no
  // tile is missed.
  for (int i = 0; i < 320; ++i) table[i] = i;
  EffectRandom& random = TheEffectRandom();
  for (int n = 0; n < 1000; ++n) {
    const int a = random.Next() % 320;
    const int b = random.Next() % 320;
    std::swap(table[a], table[b]);
  }
  SetInterval(30);
  BeginFrames();
  for (int s = 0; s < 320; ++s) {
    for (int i = 0; i < 320; ++i) {
      // A tile is copied while its rank lies in the ten-wide window starting at s. Since a frame
      // is shown after each tenth s, the first frame has ranks 0 to 18 and the whole effect takes
      // 32 frames.
      if (s <= table[i] && table[i] < s + 10) {
        // The screen holds 20 by 15 tiles, 300 in all; indexes 300 to 319 form a row starting at y
        // = 600, below the picture, and just take up ranks.
        const int col = i % 20, row = i / 20;
        const RECT tile{40 * col, 40 * row, 40 * col + 40, 40 * row + 40};
        f.b->Blt(tile.left, tile.top, f.n, &tile);
      }
    }
    if (s % 10 == 9) FrameOf(f.r);
  }
}

void TransitionEngine::Comb(const Frame& f) {
  SetInterval(10);
  BeginFrames();
  // Columns from the left start at multiples of 16 (0, 16, 32) and those from the right at 8 more
  // than one (792, 776, 760), so the two combs interlock. Fifty passes fill all 800 columns; the
  // bound allows one more, at a = 800 and b = -8, beyond both edges.
  int a = 0, b = 792;
  do {
    const RECT left = Columns(a, a + 8), right = Columns(b, b + 8);
    f.b->Blt(a, 0, f.n, &left);
    f.b->Blt(b, 0, f.n, &right);
    FrameOf(f.r);
    a += 16;
    b -= 16;
  } while (b > -24);
}

// The old halves slide apart while the new picture appears in place between them. At d = 100, old
// columns 100 to 399 go to x = 0, old columns 400 to 699 go to x = 500, and new columns 300 to 499
// fill the gap. The loop ends at 380, so the copy after it completes the opening.
void TransitionEngine::Doors(const Frame& f) {
  BlitSurface* t = TakeTemporary();
  if (!t) return Instant(f);
  t->Blt(f.x, f.y, f.b, &f.r);
  SetInterval(30);
  BeginFrames();
  for (int d = 0; d <= 380; d += 20) {
    const RECT oldLeft = Columns(d, 400), oldRight = Columns(400, 800 - d);
    const RECT middle = Columns(400 - d, 400 + d);
    f.b->Blt(0, 0, t, &oldLeft);
    f.b->Blt(400 + d, 0, t, &oldRight);
    f.b->Blt(400 - d, 0, f.n, &middle);
    FrameOf(f.r);
  }
  f.b->Blt(f.x, f.y, f.n, &f.r);
  Present(f.r);
  ReturnTemporary(t);
}

void TransitionEngine::BandedDoors(const Frame& f) {
  BlitSurface* t = TakeTemporary();
  if (!t) return Instant(f);
  t->Blt(f.x, f.y, f.b, &f.r);
  SetInterval(30);
  BeginFrames();
  for (int n = 0; n < 40; ++n) {
    for (int band = 0; band < 5; ++band) {
      // Each band starts four frames after the one above, as 80 is four steps of 20. Band 0 is
      // fully open (d = 400) at n = 20 and band 4 at n = 36; a band outside 0 to 400 is left as it
      // is.
      const int d = 20 * n - 80 * band;
      if (d < 0 || d > 400) continue;
      const int top = 120 * band, bottom = top + 120;
      const RECT oldLeft{d, top, 400, bottom}, oldRight{400, top, 800 - d, bottom};
      const RECT middle{400 - d, top, 400 + d, bottom};
      f.b->Blt(0, top, t, &oldLeft);
      f.b->Blt(400 + d, top, t, &oldRight);
      f.b->Blt(400 - d, top, f.n, &middle);
    }
    FrameOf(f.r);
  }
  f.b->Blt(f.x, f.y, f.n, &f.r);
  Present(f.r);
  ReturnTemporary(t);
}

void TransitionEngine::StripWipe(const Frame& f) {
  SetInterval(10);
  BeginFrames();
  // Forty strips of 20 columns, right to left, cover the width, so each frame needs to present
  // just its own strip.
  for (int x = 780; x >= 0; x -= 20) {
    const RECT strip = Columns(x, x + 20);
    f.b->Blt(x, 0, f.n, &strip);
    FrameOf(strip);
  }
}

// Mosaic alters the back surface in place, so each frame is followed by a fresh copy for the next
// block size to start from. The wide form runs sizes 2 to 256, then 256 down to 4; the other runs
// 8 to 64, then 128 down to 8.
void TransitionEngine::MosaicFade(const Frame& f, bool wide) {
  BlitSurface* t = TakeTemporary();
  if (!t) return Instant(f);
  t->Blt(f.x, f.y, f.b, &f.r);
  SetInterval(wide ? 160 : 30);
  BeginFrames();
  // The old picture breaks up on a grid anchored at the top-left corner...
  for (int s = wide ? 2 : 8; s <= (wide ? 256 : 64); s *= 2) {
    f.b->Mosaic(s, &kScreen, 1, 0, 0);
    FrameOf(f.r);
    f.b->Blt(f.x, f.y, t, &f.r);
  }
  f.b->Blt(f.x, f.y, f.n, &kScreen);
  // The last WaitFrame has already set the next deadline 160 ms on, so the shorter interval takes
  // hold one frame later.
  if (wide) SetInterval(100);
  // ...and the new one forms on a grid anchored at the bottom-right corner.
  for (int s = wide ? 256 : 128; s >= (wide ? 4 : 8); s /= 2) {
    f.b->Mosaic(s, &kScreen, 1, kWidth, kHeight);
    FrameOf(f.r);
    f.b->Blt(f.x, f.y, f.n, &f.r);
  }
  f.b->Blt(f.x, f.y, f.n, &f.r);
  Present(f.r);
  ReturnTemporary(t);
}

// Parameters 0 and 1 are the horizontal and vertical reach, 2 the frame interval and 3 the
// duration in milliseconds. It is the old screen that shakes; the new picture is copied once the
// time is up.
void TransitionEngine::Shake(const Frame& f, const TransitionParams& params) {
  Save(f);
  const int ax = params.Int(0), ay = params.Int(1);
  SetInterval(params.Int(2));
  BeginFrames();
  const std::uint32_t end = TimeGetTime() + static_cast<std::uint32_t>(params.Int(3));
  EffectRandom& random = TheEffectRandom();
  // A negative or zero duration ends at once (the end time is compared as a signed distance).
  while (!Reached(TimeGetTime(), end)) {
    // A reach of 8 gives even offsets from -8 to 6. The zero test avoids a remainder by zero and
    // draws no random number.
    const int dx = ax != 0 ? 2 * (random.Next() % ax) - ax : 0;
    const int dy = ay != 0 ? 2 * (random.Next() % ay) - ay : 0;
    // Clears the strips that the shifted picture leaves uncovered, which would otherwise still
    // show earlier content.
    f.b->FillRect(0, nullptr);
    if (workSurface) f.b->Blt(dx, dy, workSurface, &f.r);
    FrameOf(f.r);
  }
  f.b->Blt(0, 0, f.n, &f.r);
  Present(f.r);
  ReleaseWork();
}

// The total time is split over 32 brightness levels, 0 to 248 in steps of 8, so 320 gives 10 ms a
// frame. A total of 0 to 31 makes d zero and goes straight to white, as does a missing temporary.
// The new picture is not drawn here; the back surface is left white.
void TransitionEngine::FlashWhite(const Frame& f, const TransitionParams& params) {
  const int d = params.Int(0) / 32;
  SetInterval(d);
  BeginFrames();
  BlitSurface* t = TakeTemporary();
  if (t) t->Blt(0, 0, f.b, &kScreen);
  if (d != 0 && t) {
    for (int v = 0; v <= 248; v += 8) {
      f.b->ScreenColor(RGB(v, v, v), &kScreen);
      Present(f.r);
      // Put back after presenting, so the next, brighter level acts on the old picture and not on
      // an already lightened one.
      f.b->Blt(0, 0, t, nullptr);
      WaitFrame();
    }
  }
  f.b->ScreenColor(RGB(255, 255, 255), &kScreen);
  Present(f.r);
  ReturnTemporary(t);
}

void TransitionEngine::Tint(const Frame& f, const TransitionParams& params) {
  const int d = params.Int(0) / 32;
  std::uint32_t next = TimeGetTime() + static_cast<std::uint32_t>(d);
  BlitSurface* t = TakeTemporary();
  if (t) t->Blt(0, 0, f.b, &kScreen);
  int start[3], step[3];
  for (int c = 0; c < 3; ++c) {
    start[c] = params.Int(1 + c);
    // Division drops the remainder: from 0 to 255 the step is 7, and k = 31 reaches just 217. The
    // call after the loop therefore takes the end colour straight from parameters 4 to 6.
    step[c] = -((start[c] - params.Int(4 + c)) / 32);
  }
  auto colour = [](int high, int mid, int low) -> COLORREF {
    // Masking keeps a component outside 0 to 255 from spilling into its neighbours.
    return (static_cast<COLORREF>(high & 0xFF) << 16) | (static_cast<COLORREF>(mid & 0xFF) << 8) |
           static_cast<COLORREF>(low & 0xFF);
  };
  for (int k = 1; k <= 31 && t; ++k) {
    f.b->ScreenColor(colour(start[0] + k * step[0], start[1] + k * step[1], start[2] + k * step[2]),
                     &kScreen);
    Present(f.r);
    f.b->Blt(0, 0, t, nullptr);
    // This effect keeps its own clock: it neither services the music nor takes messages.
    while (!Reached(TimeGetTime(), next)) Sleep(1);
    next = TimeGetTime() + static_cast<std::uint32_t>(d);
  }
  f.b->ScreenColor(colour(params.Int(4), params.Int(5), params.Int(6)), &kScreen);
  Present(f.r);
  ReturnTemporary(t);
}

// Each band is a line that sweeps across the picture, blending more strongly as it goes: rows move
// down, columns move left. Even numbers in 80 to 83 use rows, odd ones columns. Bands start two
// frames apart for 80 and 81, one apart for 82 and 83.
void TransitionEngine::LineFade(const Frame& f, int e) {
  const bool columns = e == 81 || e == 83;
  const bool fast = e >= 82;
  const int bands = columns ? 41 : 40;
  const int span = columns ? 40 : 30;
  const int levelStep = columns ? 13 : 16;
  const int frames = e == 80 ? 108 : e == 81 ? 118 : e == 82 ? 69 : 80;
  std::array<int, 41> position{}, count{};
  for (int k = 0; k < bands; ++k) {
    // Each position starts one line before the first drawn, as it moves before drawing. Row band 2
    // starts at 29 and draws 30 first; column band 2 starts at 59 and draws 58.
    position[k] = columns ? 19 + 20 * k : 15 * k - 1;
    count[k] = 1;
  }
  SetInterval(10);
  BeginFrames();
  for (int frame = 0; frame < frames; ++frame) {
    for (int k = 0; k < bands; ++k) {
      const int first = fast ? k : 2 * k;
      if (!(first < frame && frame <= first + span)) continue;
      position[k] += columns ? -1 : 1;
      ++count[k];
      const int at = position[k];
      // Column band 0 runs off the left edge: it starts at 19 but has 40 moves.
      if (at < 0) continue;
      const RECT line = columns ? Columns(at, at + 1) : Rows(at, at + 1);
      f.b->BltAlpha(columns ? at : 0, columns ? 0 : at, f.n, &line,
                    std::min(levelStep * count[k], 255));
      if (fast) Present(line);
    }
    if (fast) {
      WaitFrame();
    } else {
      FrameOf(f.r);
    }
  }
}

// The old picture moves out by s while the new one follows: down for 84, up for 85, right for 86,
// left for 87. For 84 at s = 100, old rows 0 to 499 go to y = 100 and the new picture's last 100
// rows go to the top. The loops of 84 and 86 stop one step short, at 580 and 780, and the copy
// after the loop completes them.
void TransitionEngine::Push(const Frame& f, int e) {
  BlitSurface* t = TakeTemporary();
  if (!t) return Instant(f);
  t->Blt(f.x, f.y, f.b, &f.r);
  SetInterval(20);
  BeginFrames();
  const int frames = e == 84 ? 30 : e == 85 ? 31 : e == 86 ? 40 : 41;
  for (int n = 0; n < frames; ++n) {
    const int s = 20 * n;
    switch (e) {
      case 84: {
        const RECT old = Rows(0, 600 - s), fresh = Rows(600 - s, 600);
        f.b->Blt(0, s, t, &old);
        f.b->Blt(0, 0, f.n, &fresh);
        break;
      }
      case 85: {
        const RECT old = Rows(s, 600), fresh = Rows(0, s);
        f.b->Blt(0, 0, t, &old);
        f.b->Blt(0, 600 - s, f.n, &fresh);
        break;
      }
      case 86: {
        const RECT old = Columns(0, 800 - s);
        // Taken from the picture's own right edge, so a picture wider than 800 enters with its
        // last s columns.
        const RECT fresh{f.n->Width() - s, 0, f.n->Width(), f.n->Height()};
        f.b->Blt(s, 0, t, &old);
        f.b->Blt(0, 0, f.n, &fresh);
        break;
      }
      default: {
        const RECT old = Columns(s, 800), fresh = Columns(0, s);
        f.b->Blt(0, 0, t, &old);
        f.b->Blt(800 - s, 0, f.n, &fresh);
        break;
      }
    }
    FrameOf(f.r);
  }
  f.b->Blt(f.x, f.y, f.n, &f.r);
  Present(f.r);
  ReturnTemporary(t);
}

}  // namespace kestra
