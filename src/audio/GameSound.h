// The game's one sound device and its channels, as the application object and the window
// procedure reach them.
#pragma once

#include "audio/SoundChannels.h"
#include "audio/SoundDevice.h"

namespace kestra {

SoundDevice& TheSoundDevice();
SoundChannels& TheSoundChannels();

// Starts the device on the active platform's mixer (none: the game runs silent) with the sound
// archive at archivePath ("" for loose files only): 100 slots, 44.1 kHz stereo 16-bit. 1 when
// the device runs.
int StartGameSound(const ByteString& archivePath);
// Which settings and folders the channels follow (nullptr: full volume, no music folder).
void SetChannelEnvironment(ChannelEnvironment* environment);
// Stops and releases every sound. Runs before the platform (which owns the mixer) goes away;
// safe to call more than once.
void ShutdownGameSound();

}  // namespace kestra
