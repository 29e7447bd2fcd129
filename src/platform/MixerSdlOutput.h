// Plays a Mixer through an SDL audio device (44.1 kHz, stereo, 16-bit), pulled by SDL's thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Mixer.h"

namespace kestra {

class MixerSdlOutput {
 public:
  MixerSdlOutput() = default;
  ~MixerSdlOutput();
  MixerSdlOutput(const MixerSdlOutput&) = delete;
  MixerSdlOutput& operator=(const MixerSdlOutput&) = delete;

  // Starts SDL's audio subsystem and the default output device. False with `error` when there
  // is none (no sound card, no sound server): the game then runs silent.
  bool Open(std::string& error);
  void Close();
  // The mixer when the device is open, else nullptr.
  Mixer* Output() { return device ? &mixer : nullptr; }

 private:
  static void Callback(void* self, std::uint8_t* stream, int length);

  Mixer mixer;
  std::uint32_t device = 0;
  bool subsystemStarted = false;
};

}  // namespace kestra
