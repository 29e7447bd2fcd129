// The real backend's sound output: an SDL audio device whose callback mixes each period.
#include "platform/MixerSdlOutput.h"

#include <SDL.h>

namespace kestra {

MixerSdlOutput::~MixerSdlOutput() { Close(); }

bool MixerSdlOutput::Open(std::string& error) {
  if (device) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("no sound: ") + SDL_GetError();
    return false;
  }
  subsystemStarted = true;
  SDL_AudioSpec want{};
  want.freq = Mixer::kOutputRate;
  want.format = AUDIO_S16SYS;
  want.channels = Mixer::kOutputChannels;
  // 1024 frames is 23 ms: short enough that a volume change is heard at once.
  want.samples = 1024;
  want.callback = [](void* self, Uint8* stream, int length) { Callback(self, stream, length); };
  want.userdata = this;
  SDL_AudioSpec have{};
  device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    error = std::string("no sound: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemStarted = false;
    return false;
  }
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void MixerSdlOutput::Close() {
  if (device) {
    SDL_CloseAudioDevice(device);
    device = 0;
  }
  if (subsystemStarted) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemStarted = false;
  }
}

void MixerSdlOutput::Callback(void* self, std::uint8_t* stream, int length) {
  auto* output = static_cast<MixerSdlOutput*>(self);
  std::size_t frames = static_cast<std::size_t>(length) / (Mixer::kOutputChannels * 2);
  output->mixer.Mix(reinterpret_cast<std::int16_t*>(stream), frames);
}

}  // namespace kestra
