// The level-to-attenuation rule of the F1-F4 volume keys (the levels live in the system data).
#pragma once

namespace kestra {

// A 0..100 level as an attenuation in hundredths of a decibel: level * 50 - 5000, and -9999
// (silence) for level 0 and below.
int AttenuationFromLevel(int level);

}  // namespace kestra
