// The settings screen's geometry: where its controls sit and how a slider's value maps to the
// pixels of its bar, both ways.
#pragma once

#include "platform/WinTypes.h"

namespace kestra::config_layout {

constexpr int kBarLeft = 372;
constexpr int kBarWidth = 255;  // 372..626
constexpr int kColourSetCount = 6;
constexpr int kStyleCount = 3;
constexpr int kFontRows = 3;
constexpr RECT kPreview{200, 24, 600, 84};

// How far along its bar (0..kBarWidth) a slider's knob stands for the setting value.
int KnobAlong(int area, int value);

}  // namespace kestra::config_layout
