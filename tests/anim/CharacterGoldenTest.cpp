// A reviewed golden frame of a character caught with its eyes shut and its mouth open, over the
// stage and beside the message window, in both pixel formats.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "AnimRig.h"

namespace kestra::test {
namespace {

// A drawn figure 240 x 400: eyes open (0), half shut (1) or shut (2); mouth closed (0), half
// open (1) or open (2). Nothing outside its head and body.
std::optional<COLORREF> Figure(int x, int y, int eyes, int mouth) {
  const double hx = x - 120.0, hy = y - 110.0;
  const bool head = hx * hx + hy * hy < 70.0 * 70.0;
  const bool body = y >= 175 && std::abs(x - 120) < 45 + (y - 175) / 4;
  if (!head && !body) return std::nullopt;
  if (!head) return RGB(60, 90, 170);
  if (y < 80 - std::abs(hx) / 4) return RGB(90, 50, 30);  // hair
  for (int ex : {95, 145}) {
    const double ry = eyes == 0 ? 12 : (eyes == 1 ? 5 : 1.5);
    const double dx = (x - ex) / 9.0, dy = (y - 105) / ry;
    if (dx * dx + dy * dy < 1) return RGB(40, 30, 60);
  }
  const double rx = mouth == 0 ? 11 : (mouth == 1 ? 9 : 11);
  const double ry = mouth == 0 ? 1.5 : (mouth == 1 ? 5 : 9);
  const double mx = (x - 120) / rx, my = (y - 150) / ry;
  if (mx * mx + my * my < 1) return RGB(170, 40, 60);
  return RGB(250, 220, 200);
}

// The figure in rows 0..399 of the left half, its blink frames (90 x 30, cut at (75, 90)) at x 0
// and its mouth frames (40 x 24, cut at (100, 138)) at x 90 below it, each in its own state; the
// silhouette's mask in the right half.
COLORREF Sheet(int x, int y) {
  constexpr COLORREF kNone = RGB(0, 0, 0);
  if (x >= 240) return y < 400 && Figure(x - 240, y, 0, 0) ? RGB(255, 255, 255) : kNone;
  if (y < 400) return Figure(x, y, 0, 0).value_or(kNone);
  const int row = y - 400;
  if (x < 90) return Figure(75 + x, 90 + row % 30, row / 30, 0).value_or(kNone);
  if (x < 130 && row < 72) return Figure(100 + x - 90, 138 + row % 24, 0, row / 24).value_or(kNone);
  return kNone;
}

COLORREF Scene(int x, int y) {
  if (y > 380) return RGB(90, 140 - (y - 380) / 4, 70);  // grass
  return RGB(120 + y / 6 + x / 40, 170 + y / 8, 230);
}

TEST(CharacterGolden, EyesShutAndMouthOpenOverTheStage) {
  for (bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "XRGB32" : "RGB555");
    AnimRig rig(wide);
    rig.Define(
        "SetMepachi girl 0 400 90 30 75 90\n"
        "SetKutiGroup 0 Mina\n"
        "SetKutiAnime girl 90 400 40 24 100 138\n");
    // A blink after 500 ms, 100 ms a frame: shut from 600 to 700.
    rig.hud.SetBlinkTiming(500, 0, 100);
    BlitSurface* girl = rig.Make(480, 490, Sheet);
    rig.layers.push_back({2, ByteString("girl"), girl, 280, 200});
    BlitSurface* bg = rig.Make(800, 600, Scene);
    rig.window = true;
    const std::uint32_t t0 = rig.Now();
    rig.ShowStage(bg);
    const RECT panel{0, 420, 800, 600};
    rig.back->FillRect(RGB(30, 30, 50), &panel);
    auto runTo = [&](int t) {
      while (rig.Now() < t0 + static_cast<std::uint32_t>(t)) {
        rig.Advance(5);
        rig.DrawFrame();
      }
    };
    // She starts to speak at 560: half open for 90 ms, then open from 650.
    runTo(560);
    rig.hud.StartMouthAnimations(ByteString("Mina"));
    rig.voice = true;
    runTo(660);
    EXPECT_EQ(rig.hud.Animations().BlinkFrame(2), 2);
    EXPECT_EQ(rig.hud.Animations().MouthFrame(2), 2);
    std::vector<std::uint32_t> pixels(800 * 600);
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) pixels[y * 800 + x] = rig.ShownValue(rig.back, x, y);
    ExpectAnimGolden(pixels, std::string("character") + (wide ? "32" : "16") + ".png");
  }
}

}  // namespace
}  // namespace kestra::test
