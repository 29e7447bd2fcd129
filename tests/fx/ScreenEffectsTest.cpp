// Screen effects: the clean snapshot, stopping, the particle arithmetic against a replay of the
// seeded generator, streak pixels, the occlusion picture, and golden frames of snow and petals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "FxRig.h"
#include "gfx/ScreenEffects.h"

namespace kestra {
namespace {

using test::Alpha32;
using test::OldColour;
using test::Rig;

// The rig with a screen-effects object whose sheets are drawn by the test: flakes white
// (small) and pale blue (large), petals a colour per cell, every cell opaque inside a circle.
struct EffectsRig : Rig {
  // The sheets go into the picture table before Init receives the hooks, so a load by name already
  // finds them. The hooks capture this rig by pointer, so it must stay where it was built while
  // the effects object can still call them.
  explicit EffectsRig(bool wide) : Rig(wide) {
    pictures["ef_snow"] = [this](Surface* s) {
      Sheet(s, 32, 32, 16,
            [](int cell) { return cell == 0 ? RGB(255, 255, 255) : RGB(150, 200, 255); });
    };
    pictures["p_roses"] = [this](Surface* s) {
      Sheet(s, 16 * 14, 32, 16, [](int c) { return RGB(250, 40 + 10 * c, 120); });
    };
    pictures["p_rosel"] = [this](Surface* s) {
      Sheet(s, 24 * 14, 48, 24, [](int c) { return RGB(220, 10 * c, 200 - 10 * c); });
    };
    ScreenEffectHooks hooks;
    hooks.loadPicture = [this](Surface* s, const ByteString& name) -> int {
      auto it = pictures.find(std::string(name.View()));
      if (it == pictures.end()) return 0;
      it->second(s);
      return 1;
    };
    hooks.setWakeTimer = [this](std::uint32_t ms) { timers.push_back(ms); };
    effects.Init(out.get(), hooks);
  }
  // Runs before the members and the Rig base are destroyed, so the effects are released while the
  // output given to Init still exists.
  ~EffectsRig() { effects.Release(); }

  // Cells of size `cell` in a row at y = 0 with their masks `cell` rows below; the snow sheet
  // instead has its two cells at x = 16 above each other with the masks at x = 0.
  void Sheet(Surface* s, int w, int h, int cell, const std::function<COLORREF(int)>& colour) {
    s->Destroy();
    s->Create(w, h);
    const bool snow = w == 32 && h == 32;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int cx = x % cell, cy = y % cell;
        // The half-pixel shift centres the circle between pixels: in a 16-pixel cell the offsets
        // run from -7.5 to 7.5 against a radius of 7, so the cell's border is transparent and
        // pixel (8, 8) is opaque. The same point also lies inside the circle of a 24-pixel cell,
        // where its offset is -3.5 on both axes against a radius of 11, so the tests can sample
        // particles of either size at +8.
        const bool inside = std::hypot(cx - cell / 2 + 0.5, cy - cell / 2 + 0.5) < cell / 2 - 1;
        const bool maskPart = snow ? x < 16 : y >= cell;
        const int index = snow ? y / 16 : x / cell;
        Put(s, x, y,
            Value(maskPart ? (inside ? RGB(255, 255, 255) : RGB(0, 0, 0)) : colour(index)));
      }
  }
  // Step copies the message window's area of the back surface into the clean picture (whatever
  // was drawn there), so restored pictures are compared above it.
  bool SameAboveWindow(Surface* s, Surface* t) const {
    return Matching(s, t, RECT{0, 0, 800, 420}) == 800 * 420;
  }
  void Advance(std::uint32_t ms) { platform.Sleep(ms); }
  // Steps the effect `n` times, each 50 ms after the one before.
  void Steps(int n, bool draw = false) {
    // Step does nothing until the clock has passed the time of the next step; 50 ms exceeds the
    // delays of 10, 16 and 20 ms checked below, so a call here is due with any of them.
    for (int i = 0; i < n; ++i) {
      Advance(50);
      effects.Step();
      if (draw) effects.Draw();
    }
  }

  ScreenEffects effects;
  std::vector<std::uint32_t> timers;
};

TEST(ScreenEffectsTest, StopWithoutAnEffectDoesNothing) {
  EffectsRig rig(true);
  EXPECT_EQ(rig.effects.Stop(), 0);
  EXPECT_EQ(rig.Presents(), 0);
  EXPECT_TRUE(rig.timers.empty());
  rig.effects.Draw();
  EXPECT_TRUE(rig.Same(rig.back, rig.old));
}

TEST(ScreenEffectsTest, StartSnapshotsAndStopRestoresAndPresents) {
  EffectsRig rig(true);
  rig.effects.Start(1);
  EXPECT_EQ(rig.effects.Type(), 1);
  // The braces make a list with the single value 10, not ten elements, so this also proves that
  // Start asked for one wake timer only.
  EXPECT_EQ(rig.timers, std::vector<std::uint32_t>{10});
  rig.Steps(5);
  EXPECT_FALSE(rig.Same(rig.back, rig.old));  // streaks were drawn
  EXPECT_EQ(rig.effects.Stop(), 1);
  EXPECT_EQ(rig.effects.Type(), 0);
  EXPECT_EQ(rig.effects.NextStep(), 0u);
  EXPECT_TRUE(rig.SameAboveWindow(rig.back, rig.old));
  EXPECT_EQ(rig.Presents(), 1);
  EXPECT_EQ(rig.timers.back(), 25u);
}

TEST(ScreenEffectsTest, StartMinusOneOnlyRefreshesTheSnapshot) {
  EffectsRig rig(true);
  TheEffectRandom().Seed(5);
  rig.effects.Start(3);
  rig.Steps(300);
  const auto before = rig.effects.Flakes();
  // The fill makes the back surface differ from the first snapshot; without it the last check
  // would also pass if Start(-1) had done nothing.
  rig.back->FillRect(RGB(1, 2, 3), nullptr);
  rig.effects.Start(-1);
  EXPECT_EQ(rig.effects.Type(), 3);
  EXPECT_EQ(rig.timers.size(), 1u);
  EXPECT_EQ(std::memcmp(&before, &rig.effects.Flakes(), sizeof before), 0);
  EXPECT_TRUE(rig.Same(rig.effects.Clean(), rig.back));
}

TEST(ScreenEffectsTest, ResetForgetsTheEffectWithoutTouchingTheScreen) {
  EffectsRig rig(true);
  rig.effects.Start(2);
  rig.Steps(3);
  std::vector<std::uint32_t> drawn;
  for (int x = 0; x < 800; ++x) drawn.push_back(rig.At(rig.back, x, 100));
  rig.effects.Reset();
  EXPECT_EQ(rig.effects.Type(), 0);
  EXPECT_EQ(rig.Presents(), 0);
  EXPECT_EQ(rig.timers.back(), 25u);
  for (int x = 0; x < 800; ++x) ASSERT_EQ(rig.At(rig.back, x, 100), drawn[x]);
}

TEST(ScreenEffectsTest, StepWaitsForItsDelayAndTypesWithoutBehaviourNeverStep) {
  EffectsRig rig(true);
  rig.effects.Start(3);
  rig.Advance(100);
  rig.effects.Step();
  EXPECT_EQ(rig.effects.NextStep(), rig.platform.TimeGetTime() + 20);
  const std::uint32_t next = rig.effects.NextStep();
  rig.Advance(20);  // now == nextStep: still too early
  rig.effects.Step();
  EXPECT_EQ(rig.effects.NextStep(), next);
  rig.Advance(1);
  rig.effects.Step();
  // The new time counts from the moment the step ran, not from the old due time: it ran at next +
  // 1 and the delay is 20, which gives next + 21.
  EXPECT_EQ(rig.effects.NextStep(), next + 21);
  EXPECT_EQ(ScreenEffectDelay(1), 10);
  EXPECT_EQ(ScreenEffectDelay(5), 20);
  EXPECT_EQ(ScreenEffectDelay(21), 16);
  for (int type : {12, 15, 19, 0, 22, 255}) {
    EffectsRig idle(true);
    idle.effects.Start(type);
    idle.Steps(10, true);
    EXPECT_EQ(idle.effects.NextStep(), 0u) << type;
    EXPECT_TRUE(idle.Same(idle.back, idle.old)) << type;
  }
}

// Type 3 snow written out from its rules, fed by a replay of the generator.
void ReplaySnowStep(std::array<Flake, 256>& flakes, EffectRandom& random) {
  // Only the first 64 slots take part. An empty slot costs one draw for its chance and three more
  // on a birth, in the order x, vx, vy; a living flake costs none. Reordering or adding a draw
  // would shift the values that follow it.
  for (int i = 0; i < 64; ++i) {
    Flake& f = flakes[i];
    if (f.active) {
      f.x += f.vx;
      f.y += f.vy;
      // The bottom and right edges free the slot, while a flake past the left edge stays alive and
      // is turned back with a speed of 0.1. A freed slot draws for a new flake in the next step at
      // the earliest.
      if (f.y >= 600 || f.x >= 800) {
        f.active = 0;
      } else if (f.x < 0) {
        f.vx = 0.1f;
      }
    } else if ((random.Next() & 255) < 1) {
      f = Flake{};
      f.y = -16;
      f.x = static_cast<float>(random.Next() % 800);
      f.vx = static_cast<float>(random.Next() % 10 - 5) * 0.1f;
      f.big = 1;
      f.vy = static_cast<float>(random.Next() % 20) * 0.1f + 1.0f;
      f.active = 1;
    }
  }
}

TEST(ScreenEffectsTest, SnowFollowsItsRulesWithTheSeededGenerator) {
  EffectsRig rig(true);
  TheEffectRandom().Seed(2024);
  rig.effects.Start(3);
  EffectRandom replay;
  replay.Seed(2024);
  std::array<Flake, 256> expect{};
  int births = 0;
  for (int step = 0; step < 400; ++step) {
    rig.Steps(1);
    ReplaySnowStep(expect, replay);
    for (int i = 0; i < 64; ++i) {
      const Flake& got = rig.effects.Flakes()[i];
      ASSERT_EQ(got.active, expect[i].active) << step << " " << i;
      // Exact float equality is meant: the replay does the same operations in the same order, so
      // even the rounding has to agree.
      ASSERT_EQ(got.x, expect[i].x) << step << " " << i;
      ASSERT_EQ(got.y, expect[i].y);
      ASSERT_EQ(got.vx, expect[i].vx);
      ASSERT_EQ(got.vy, expect[i].vy);
      // A height of exactly -16 marks the step of birth, because a falling speed of at least 1
      // changes it in the next one.
      births += got.active && got.y == -16.0f;
    }
  }
  EXPECT_GT(births, 20);
  for (int i = 64; i < 256; ++i) EXPECT_EQ(rig.effects.Flakes()[i].active, 0);
}

TEST(ScreenEffectsTest, StopCreatingLetsTheSnowFallOutThenStops) {
  EffectsRig rig(true);
  TheEffectRandom().Seed(77);
  rig.effects.Start(4);
  rig.Steps(500, true);
  auto active = [&] {
    int n = 0;
    for (const Flake& f : rig.effects.Flakes()) n += f.active;
    return n;
  };
  ASSERT_GT(active(), 5);
  rig.effects.StopCreating();
  int previous = active();
  int steps = 0;
  // Drawing has to go on here: it is the draw that finds no flake left which ends the effect. The
  // limit of 2000 steps keeps the loop finite if that does not happen.
  while (rig.effects.Type() != 0 && steps < 2000) {
    rig.Steps(1, true);
    EXPECT_LE(active(), previous);
    previous = active();
    ++steps;
  }
  EXPECT_EQ(rig.effects.Type(), 0);
  EXPECT_GT(steps, 10);
  EXPECT_TRUE(rig.SameAboveWindow(rig.back, rig.old));
  EXPECT_EQ(rig.platform.Frame().At(400, 300), rig.ShownValue(rig.old, 400, 300));
  EXPECT_EQ(rig.timers.back(), 25u);
}

TEST(ScreenEffectsTest, DriftingFlakesArePushedRightAndLeaveOnlyFarLeft) {
  EffectsRig rig(true);
  TheEffectRandom().Seed(3);
  rig.effects.Start(4);
  int pushed = 0;
  for (int step = 0; step < 3000; ++step) {
    const auto before = rig.effects.Flakes();
    rig.Steps(1);
    for (int i = 0; i < 64; ++i) {
      const Flake& was = before[i];
      const Flake& now = rig.effects.Flakes()[i];
      // A slot that was empty before the step may have been filled with random values, so there is
      // nothing to predict for it.
      if (!was.active) continue;
      const float x = was.x + was.vx, y = was.y + was.vy;
      // At x = -15 a 16-pixel flake still has one column on the screen, and only beyond that does
      // it leave. A flake at 0.5 with speed -0.3 would reach 0.2, stay active and have its speed
      // set to 0.1.
      const bool leaves = x < -15 || y >= 600 || x >= 800;
      ASSERT_EQ(now.active, leaves ? 0 : 1);
      if (!leaves && x < 1) {
        EXPECT_EQ(now.vx, 0.1f);
        // Counts just the flakes whose speed really changed, so the final check cannot be met by
        // flakes already drifting at 0.1.
        pushed += was.vx != 0.1f;
      }
    }
  }
  EXPECT_GT(pushed, 0);
}

TEST(ScreenEffectsTest, DrivingSnowDrawsFastFlakesFromTheLargeCell) {
  EffectsRig rig(true);
  TheEffectRandom().Seed(11);
  rig.effects.Start(5);
  rig.Steps(30);
  rig.effects.Draw();
  int big = 0, small = 0;
  const std::uint32_t large = Alpha32(rig.Value(RGB(150, 200, 255)), 0, 255);
  const std::uint32_t white = Alpha32(rig.Value(RGB(255, 255, 255)), 0, 255);
  for (const Flake& f : rig.effects.Flakes()) {
    const int cx = static_cast<int>(f.x) + 8, cy = static_cast<int>(f.y) + 8;
    if (!f.active || cx < 0 || cy < 0 || cx >= 800 || cy >= 600) continue;
    const std::uint32_t v = rig.At(rig.back, cx, cy);
    if (f.vy >= 15.0f) {
      big += v == large;
    } else {
      small += v == white;
    }
  }
  EXPECT_GT(big, 0);
  EXPECT_GT(small, 0);
}

TEST(ScreenEffectsTest, StraightStreaksBlendTheCleanPictureOverTheirColour) {
  EffectsRig rig(true);
  TheEffectRandom().Seed(123);
  rig.effects.Start(1);
  rig.Steps(1);
  EffectRandom replay;
  replay.Seed(123);
  int checked = 0;
  const std::uint32_t colour = 0x9999BB;
  std::vector<std::pair<int, int>> streaks;
  for (int i = 0; i < 10; ++i) {
    const int x = replay.Next() % 800;
    const int y = replay.Next() % 550 - 50;
    streaks.push_back({x, y});
  }
  for (auto [x, y] : streaks) {
    // Check the streak's rows that no other streak crosses.
    for (int row = std::max(y, 0); row < y + 120; row += 17) {
      bool crossed = false;
      // Where two streaks overlap in a column the blend is applied twice, which the expectation of
      // a single blend cannot match.
      for (auto [ox, oy] : streaks) crossed |= (ox == x && oy != y && row >= oy && row < oy + 120);
      if (crossed) continue;
      EXPECT_EQ(rig.At(rig.back, x, row), Alpha32(rig.At(rig.old, x, row), colour, 125));
      ++checked;
    }
    if (x + 1 < 800) {
      EXPECT_EQ(rig.At(rig.back, x + 1, std::max(y, 0) + 3),
                rig.At(rig.old, x + 1, std::max(y, 0) + 3));
    }
  }
  EXPECT_GT(checked, 30);
}

TEST(ScreenEffectsTest, TheCleanPictureFollowsTheMessageWindow) {
  EffectsRig rig(false);
  rig.effects.Start(2);
  const RECT window = ScreenEffects::kWindowRect;
  // New content in the window area must reach the clean picture through Step, while the rows above
  // keep the snapshot. Stop then brings back the new colour there and not the old picture.
  rig.back->FillRect(RGB(10, 200, 30), &window);
  rig.effects.Step();
  EXPECT_EQ(rig.Matching(rig.effects.Clean(), rig.back, window), 800 * 180);
  EXPECT_EQ(rig.Matching(rig.effects.Clean(), rig.old, RECT{0, 0, 800, 420}), 800 * 420);
  rig.effects.Stop();
  EXPECT_EQ(rig.At(rig.back, 10, 500), rig.Value(RGB(10, 200, 30)));
}

TEST(ScreenEffectsTest, OcclusionPictureHidesFarPetals) {
  EffectsRig rig(true);
  rig.pictures["mask_all"] = [&rig](Surface* s) {
    s->Destroy();
    s->Create(800, 600);
    rig.Fill(s, [](int, int) { return RGB(255, 255, 255); });
  };
  EXPECT_EQ(rig.effects.LoadMaskPicture(ByteString("mask_all")), 1);
  EXPECT_EQ(rig.effects.LoadMaskPicture(ByteString("missing")), 0);
  EXPECT_EQ(rig.effects.LoadMaskPicture(ByteString("mask_all")), 1);
  TheEffectRandom().Seed(8);
  rig.effects.Start(21);
  int farSeen = 0, nearSeen = 0;
  for (int step = 0; step < 600 && (farSeen < 3 || nearSeen < 3); ++step) {
    rig.Steps(1);
    // Restores the old picture so that the pixels read below come from this one draw, without
    // petals of earlier steps.
    rig.back->Blt(0, 0, rig.old, nullptr);
    rig.effects.Draw();
    for (const Petal& p : rig.effects.Petals()) {
      const int cx = static_cast<int>(p.x) + 8, cy = static_cast<int>(p.y) + 8;
      if (!p.active || cx < 30 || cy < 30 || cx >= 770 || cy >= 570) continue;
      bool alone = true;  // no other petal near it
      // The large cells are 24 pixels wide, so petals at least 30 apart on one axis cannot cover
      // each other's sample point.
      for (const Petal& q : rig.effects.Petals())
        if (&q != &p && q.active && std::abs(q.x - p.x) < 30 && std::abs(q.y - p.y) < 30)
          alone = false;
      if (!alone) continue;
      const std::uint32_t v = rig.At(rig.back, cx, cy);
      if (p.far) {
        // The clean picture drawn back through the fully opaque occlusion picture.
        EXPECT_EQ(v, Alpha32(rig.At(rig.old, cx, cy), 0, 255));
        ++farSeen;
      } else {
        // Two frame values share a cell of the large sheet: frame 7 uses cell 3, whose colour is
        // (220, 30, 170).
        const std::uint32_t petal =
            Alpha32(rig.Value(RGB(220, 10 * (p.frame / 2), 200 - 10 * (p.frame / 2))), 0, 255);
        EXPECT_EQ(v, petal);
        ++nearSeen;
      }
    }
  }
  EXPECT_GE(farSeen, 3);
  EXPECT_GE(nearSeen, 3);
}

TEST(ScreenEffectsTest, GoldenFramesOfPetalsAndDrivingSnow) {
  {
    EffectsRig rig(true);
    TheEffectRandom().Seed(31);
    rig.effects.Start(7);
    rig.Steps(60);
    // Steps does not draw by default, so this single call puts the petals of step 60 on the back
    // surface, and PresentAll brings them to the window that Shown reads.
    rig.effects.Draw();
    rig.out->PresentAll();
    test::ExpectGolden(rig.Shown(), "petals7_step60.png");
  }
  {
    EffectsRig rig(false);
    TheEffectRandom().Seed(32);
    rig.effects.Start(5);
    rig.Steps(40);
    rig.effects.Draw();
    rig.out->PresentAll();
    test::ExpectGolden(rig.Shown(), "snow5_step40_rgb555.png");
  }
}

TEST(ScreenEffectsTest, SlantedAndDottedStreaksStayInsideTheScreen) {
  // Every streak type draws something and reads no pixel outside the surfaces (clipped copies).
  for (bool wide : {true, false}) {
    for (int type : {2, 8, 9, 10, 11, 20}) {
      EffectsRig rig(wide);
      TheEffectRandom().Seed(static_cast<std::uint32_t>(type));
      rig.effects.Start(type);
      rig.Steps(20);
      EXPECT_LT(rig.Matching(rig.back, rig.old), 800 * 600) << type;
      rig.effects.StopCreating();
      rig.effects.Draw();  // streaks draw no particles, so this stops them at once
      EXPECT_EQ(rig.effects.Type(), 0);
      EXPECT_TRUE(rig.SameAboveWindow(rig.back, rig.old));
    }
  }
}

}  // namespace
}  // namespace kestra
