// The weather on the game screen's frames: particles over the stage and under the message
// window, leaving no trail; the clean picture following the stage as it is shown anew; a new
// effect not keeping the old one's particles; golden frames of snow and petals in both formats.
#include <gtest/gtest.h>

#include <cmath>

#include "AnimRig.h"

namespace kestra::test {
namespace {

constexpr COLORREF kPanel = RGB(20, 30, 60);

// A stage of soft colours with the message window's panel over its bottom.
COLORREF StagePixel(int x, int y) {
  if (y >= 420) return kPanel;
  return RGB(60 + x / 8, 90 + y / 6, 140 + (x + y) / 20);
}

// The rig with the three sheets the effects load: round flakes, petals of a colour per cell.
struct WeatherRig : AnimRig {
  explicit WeatherRig(bool wide) : AnimRig(wide) {
    pictures["ef_snow"] = [this](Surface* s) {
      s->Create(32, 32);
      Fill(s, [](int x, int y) {
        const bool inside = std::hypot(x % 16 - 7.5, y % 16 - 7.5) < (y < 16 ? 4 : 7);
        if (x < 16) return inside ? RGB(255, 255, 255) : RGB(0, 0, 0);
        return y < 16 ? RGB(255, 255, 255) : RGB(200, 225, 255);
      });
    };
    auto petals = [this](int cell) {
      return [this, cell](Surface* s) {
        s->Create(cell * 14, cell * 2);
        Fill(s, [cell](int x, int y) {
          const int c = x / cell;
          const double dx = x % cell - cell / 2.0 + 0.5, dy = y % cell - cell / 2.0 + 0.5;
          // A petal: an ellipse turned a little further in every cell.
          const double a = c * 0.45;
          const double u = dx * std::cos(a) + dy * std::sin(a),
                       v = -dx * std::sin(a) + dy * std::cos(a);
          const bool inside = (u * u) / (cell * cell / 5.0) + (v * v) / (cell * cell / 14.0) < 1;
          if (y >= cell) return inside ? RGB(255, 255, 255) : RGB(0, 0, 0);
          return RGB(250, 150 + 5 * c, 190 - 3 * c);
        });
      };
    };
    pictures["p_roses"] = petals(16);
    pictures["p_rosel"] = petals(24);
    ScreenEffectHooks h;
    h.loadPicture = [this](Surface* s, const ByteString& name) -> int {
      auto it = pictures.find(std::string(name.View()));
      if (it == pictures.end()) return 0;
      it->second(s);
      return 1;
    };
    effects.Init(out.get(), h);
    Fill(back, StagePixel);
    window = true;
  }
  // Frames every 5 ms for `ms`.
  void Run(int ms) {
    for (int t = 0; t < ms; t += 5) {
      Advance(5);
      DrawFrame();
    }
  }
  std::vector<std::uint32_t> Screen() const {
    std::vector<std::uint32_t> pixels(800 * 600);
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) pixels[y * 800 + x] = ShownValue(back, x, y);
    return pixels;
  }
};

// What differs from the stage: where no flake stands now (a trail), in the window's area, and
// under the flakes.
struct Differences {
  int trail = 0;
  int window = 0;
  int flakes = 0;
  int active = 0;
};

Differences Compare(WeatherRig& rig) {
  std::vector<bool> underFlake(800 * 600, false);
  Differences d;
  for (const Flake& f : rig.effects.Flakes()) {
    if (!f.active) continue;
    ++d.active;
    const int fx = static_cast<int>(f.x), fy = static_cast<int>(f.y);
    for (int y = std::max(fy, 0); y < std::min(fy + 16, 600); ++y)
      for (int x = std::max(fx, 0); x < std::min(fx + 16, 800); ++x) underFlake[y * 800 + x] = true;
  }
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      if (rig.Pixel(x, y) == rig.Expect(StagePixel(x, y))) continue;
      if (rig.window && y >= 420) {
        ++d.window;
      } else if (underFlake[y * 800 + x]) {
        ++d.flakes;
      } else {
        ++d.trail;
      }
    }
  }
  return d;
}

TEST(Weather, SnowFallsOverTheStageUnderTheWindowAndLeavesNoTrail) {
  WeatherRig rig(true);
  TheEffectRandom().Seed(7);
  rig.effects.Start(4);
  rig.Run(4000);
  const Differences shown = Compare(rig);
  ASSERT_GT(shown.active, 5) << "snow is falling";
  EXPECT_EQ(shown.window, 0) << "the weather stays under the message window";
  EXPECT_EQ(shown.trail, 0) << "no flake leaves a trail";
  EXPECT_GT(shown.flakes, 100) << "the flakes are drawn";

  // The window hidden: the flakes fall down to the bottom of the screen, still without trails.
  rig.window = false;
  rig.Run(3000);
  const Differences hidden = Compare(rig);
  EXPECT_EQ(hidden.trail, 0);
  int low = 0;
  for (int y = 420; y < 600; ++y)
    for (int x = 0; x < 800; ++x) low += rig.Pixel(x, y) != rig.Expect(kPanel);
  EXPECT_GT(low, 0) << "flakes over the place of the window";
}

TEST(Weather, StoppingAfterANewStageBringsThatStageBackAndANewEffectKeepsNoOldParticles) {
  WeatherRig rig(true);
  TheEffectRandom().Seed(11);
  BlitSurface* next =
      rig.Make(800, 600, [](int x, int y) { return y >= 420 ? kPanel : Where(x, y, 7); });
  // Driving snow (many flakes at once); the story shows a new picture while it goes on.
  rig.effects.Start(5);
  rig.Run(500);
  rig.back->Blt(0, 0, next, nullptr);
  rig.hud.StageShown(0, 0, RECT{0, 0, 800, 600});
  rig.Run(300);
  // Stopping puts the stage back: the one shown last, not the one up when the snow began.
  rig.effects.Stop();
  EXPECT_EQ(rig.Matching(rig.back, next), 800 * 600);

  // A new effect over a running one: its clean picture holds none of the old one's flakes.
  rig.effects.Start(5);
  rig.Run(500);
  ASSERT_LT(rig.Matching(rig.back, next, RECT{0, 0, 800, 420}), 800 * 420);
  rig.hud.ClearEnvironment();
  rig.effects.Start(6);
  EXPECT_EQ(rig.Matching(rig.effects.Clean(), next, RECT{0, 0, 800, 420}), 800 * 420);
}

TEST(Weather, ACommandFindsNoParticlesAndTextItDrawsStaysUnderTheSnow) {
  WeatherRig rig(true);
  TheEffectRandom().Seed(5);
  rig.effects.Start(5);
  rig.Run(600);
  ASSERT_GT(Compare(rig).flakes, 0);
  // Before a command runs, the flakes leave the screen: a choice's backdrop or a transition
  // starts from the stage alone.
  rig.hud.BeginCommand();
  EXPECT_EQ(Compare(rig).flakes, 0);
  // The story draws a line of text straight onto the screen; the snow falls over it and it stays.
  const RECT text{200, 40, 560, 100};
  rig.back->FillRect(RGB(255, 240, 0), &text);
  rig.hud.ScreenDrawn(text);
  rig.Run(600);
  int kept = 0, covered = 0;
  for (int y = text.top; y < text.bottom; ++y)
    for (int x = text.left; x < text.right; ++x)
      (rig.Pixel(x, y) == rig.Expect(RGB(255, 240, 0)) ? kept : covered) += 1;
  EXPECT_GT(kept, 360 * 60 / 2) << "the text is still there";
  EXPECT_GT(covered, 0) << "with flakes over it";
}

TEST(Weather, GoldenFramesOfSnowAndPetalsOverTheStageUnderTheWindow) {
  struct Case {
    int effect;
    int ms;
    const char* name;
  };
  for (const Case& c : {Case{3, 3000, "snow"}, Case{6, 2500, "petals"}}) {
    for (bool wide : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (wide ? " XRGB32" : " RGB555"));
      WeatherRig rig(wide);
      TheEffectRandom().Seed(2024);
      rig.effects.Start(c.effect);
      rig.Run(c.ms);
      ExpectAnimGolden(rig.Screen(), std::string(c.name) + (wide ? "32" : "16") + ".png");
    }
  }
}

}  // namespace
}  // namespace kestra::test
