// The settings screen's control table and the arithmetic between slider values and bar pixels.
#include "screens/ConfigLayout.h"

#include <algorithm>

#include "screens/ConfigScene.h"

namespace kestra {

using namespace config_layout;

namespace {

// Places each control of the settings screen on its page and converts between a slider's setting
// and the pixels of its bar. The control table is built once, then read by drawing, hit-area
// layout and slider arithmetic alike. SliderValue turns a cursor position into a setting and
// KnobAlong turns a setting into a knob position, so a change to one scale needs the same change
// in the other.
RECT Box(int x, int y, int w, int h) { return RECT{x, y, x + w, y + h}; }

std::vector<ConfigScene::Control> MakeControls() {
  using C = ConfigScene;
  // The number after the area is its page; 2 puts the control on both pages. ComposePage draws in
  // this order.
  std::vector<C::Control> c = {
      {C::kFullScreen, 0, Box(335, 58, 182, 34)},
      {C::kWindow, 0, Box(527, 58, 182, 34)},
      {C::kTransitionsOn, 0, Box(335, 108, 182, 34)},
      {C::kTransitionsReduced, 0, Box(527, 108, 182, 34)},
      {C::kSkipReadOnly, 0, Box(527, 158, 182, 34)},
      {C::kSkipAll, 0, Box(335, 158, 182, 34)},
      {C::kSkipStopsAtChoices, 0, Box(527, 208, 182, 34)},
      {C::kSkipPastChoices, 0, Box(335, 208, 182, 34)},
  };
  for (int k = 0; k < 5; ++k) c.push_back({C::kTextSpeed + k, 0, Box(372, 258 + 50 * k, 300, 34)});
  for (int k = 0; k < kColourSetCount; ++k) {
    c.push_back({C::kColourSetFirst + k, 1, Box(215 + 85 * k, 372, 82, 34)});
  }
  for (int k = 0; k < 4; ++k) c.push_back({C::kRed + k, 1, Box(372, 108 + 50 * k, 300, 34)});
  for (int k = 0; k < kStyleCount; ++k) {
    c.push_back({C::kStyleFirst + k, 1, Box(143 + 55 * k, 308, 52, 34)});
  }
  c.push_back({C::kOtherPage, 2, Box(55, 512, 182, 34)});
  c.push_back({C::kDefaults, 2, Box(320, 512, 182, 34)});
  c.push_back({C::kBack, 2, Box(590, 512, 182, 34)});
  for (int k = 0; k < kFontRows; ++k) {
    c.push_back({C::kFontRowFirst + k, 1, Box(82, 418 + 20 * k, 216, 20)});
  }
  c.push_back({C::kFontUp, 1, Box(40, 405, 38, 90)});
  c.push_back({C::kFontDown, 1, Box(302, 405, 38, 90)});
  return c;
}

}  // namespace

const std::vector<ConfigScene::Control>& ConfigScene::Controls() {
  // Built on the first call and not changed afterwards, so the pointers FindControl hands out stay
  // valid.
  static const std::vector<Control> controls = MakeControls();
  return controls;
}

const ConfigScene::Control* ConfigScene::FindControl(int area) {
  for (const Control& c : Controls()) {
    if (c.area == area) return &c;
  }
  return nullptr;
}

bool ConfigScene::IsSlider(int area) {
  return (area >= kTextSpeed && area <= kSoundVolume) || (area >= kRed && area <= kOpacity);
}

int ConfigScene::SliderValue(int area, int x, int y, bool drag) {
  const Control* c = FindControl(area);
  if (!c || !IsSlider(area)) return 0;
  // Each slider's row is 50 pixels from the top of its bar.
  const bool inRow = y >= c->rect.top && y < c->rect.top + 50;
  const int along = x - kBarLeft;
  // These two run backwards: the left end is the slowest and the right end is 1, as a result of 0
  // is raised to 1. At x = 499 along is 127, and text speed becomes (1 - 127/255) * 200 = 100
  // after truncation.
  if (area == kTextSpeed || area == kAutoPause) {
    const int slowest = area == kTextSpeed ? 200 : 50;
    if (!inRow || x >= kBarLeft + kBarWidth + 1) return 1;
    if (x < kBarLeft) return slowest;
    const int v = static_cast<int>((1.0 - along / 255.0) * slowest);
    return v == 0 ? 1 : v;
  }
  if (area >= kMusicVolume && area <= kSoundVolume) {
    if (!inRow) return 100;
    // With along at 255, music volume is 25500 / 255 = 100 in a drag but 25500 / 256 = 99 on a
    // press.
    const int divisor = drag ? 255 : 256;
    if (area == kMusicVolume) {
      const int clamped = std::clamp(x, kBarLeft, kBarLeft + kBarWidth);
      return std::min(100, (clamped - kBarLeft) * 100 / divisor);
    }
    if (x < kBarLeft) return 0;
    if (x >= kBarLeft + kBarWidth) return 100;
    return along * 100 / divisor;
  }
  return std::clamp(along, 0, 255);
}

namespace config_layout {

int KnobAlong(int area, int value) {
  int along = 0;
  if (area == ConfigScene::kTextSpeed)
    along = (200 - value) * kBarWidth / 200;
  else if (area == ConfigScene::kAutoPause)
    along = (50 - value) * kBarWidth / 50;
  else if (area <= ConfigScene::kSoundVolume)
    along = value * kBarWidth / 100;
  else
    along = value;
  // Keeps the knob on its bar when the stored value is out of range: a text speed of 250 gives
  // -63, drawn at 0.
  return std::clamp(along, 0, kBarWidth);
}

}  // namespace config_layout
}  // namespace kestra
