// The music and sound volume levels the F1-F4 keys change, until the system data holds them.
#pragma once

namespace kestra {

// 0..100 each. The system data (v2_system.dat) will own these fields; until it exists the window
// procedure works on this holder, reached only through Volumes() so the swap is one edit.
struct VolumeSettings {
  int musicVolume = 90;
  int soundVolume = 100;
};

VolumeSettings& Volumes();

// A 0..100 level as an attenuation in hundredths of a decibel: level * 50 - 5000, and -9999
// (silence) for level 0 and below.
int AttenuationFromLevel(int level);

}  // namespace kestra
