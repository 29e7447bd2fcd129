// The real backend's sound output: an SDL audio device whose callback mixes each period.
#include "platform/MixerSdlOutput.h"

#include <SDL.h>
#include <dlfcn.h>

namespace kestra {

MixerSdlOutput::~MixerSdlOutput() { Close(); }

namespace {

void PrintNothing(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
                  const char* /*format*/, ...) {}

// Without a sound card ALSA prints eight lines of its own to stderr before SDL can say that no
// device opened; the player needs one. Its error printer is replaced by one that prints nothing
// (SDL's own message still tells what failed). The library is the one SDL loads at run time, so
// it is looked up the same way and nothing links against it; without it there is nothing to do.
void QuietAlsa() {
  static bool done = false;
  if (done) return;
  done = true;
  using Printer = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetPrinter = int (*)(Printer);
  // Kept open for good: the printer must stay installed while SDL uses the library.
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!alsa) return;
  if (auto set = reinterpret_cast<SetPrinter>(dlsym(alsa, "snd_lib_error_set_handler")))
    set(&PrintNothing);
}

}  // namespace

bool MixerSdlOutput::Open(std::string& error) {
  if (device) return true;
  QuietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("no sound device (") + SDL_GetError() + "); the game plays silent";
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
    error = std::string("no sound device (") + SDL_GetError() + "); the game plays silent";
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
