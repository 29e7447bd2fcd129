// The single sound device and channel set of the running game.
#include "audio/GameSound.h"

#include "platform/Platform.h"

namespace kestra {
namespace {

// Until the game installs its own: every level at full, no music, nothing frozen.
class DefaultEnvironment final : public ChannelEnvironment {
 public:
  int MusicVolume() const override { return 100; }
  int VoiceVolume() const override { return 100; }
  int SoundVolume() const override { return 100; }
  int MusicOption() const override { return 0; }
  // The number last set is kept even though nothing plays, so a caller reads back what it stored;
  // it starts at 0.
  int CurrentMusic() const override { return current; }
  void SetCurrentMusic(int number) override { current = number; }
  ByteString VoiceDir() const override { return ByteString(); }
  int LooseVoices() const override { return 0; }
  // Writes through found unconditionally, so the caller must pass a valid pointer.
  ByteString MusicPath(const ByteString& /*name*/, int* found) const override {
    *found = 0;
    return ByteString();
  }
  void Wait(std::uint32_t /*ms*/) override {}

 private:
  int current = 0;
};

// Forwards to whichever environment is installed, so the channels keep one reference.
class SwitchableEnvironment final : public ChannelEnvironment {
 public:
  // Points into this same object, so a copy would still forward to the original's fallback. Only
  // the address is taken here, which is why fallback may be declared after it.
  ChannelEnvironment* target = &fallback;
  DefaultEnvironment fallback;

  int MusicVolume() const override { return target->MusicVolume(); }
  int VoiceVolume() const override { return target->VoiceVolume(); }
  int SoundVolume() const override { return target->SoundVolume(); }
  int MusicOption() const override { return target->MusicOption(); }
  int CurrentMusic() const override { return target->CurrentMusic(); }
  void SetCurrentMusic(int number) override { target->SetCurrentMusic(number); }
  ByteString VoiceDir() const override { return target->VoiceDir(); }
  int LooseVoices() const override { return target->LooseVoices(); }
  ByteString MusicPath(const ByteString& name, int* found) const override {
    return target->MusicPath(name, found);
  }
  void Wait(std::uint32_t ms) override { target->Wait(ms); }
};

// Declaration order matters: channels is built from references to the two members above it, so
// they must be constructed first, and they are destroyed after it.
struct GameSoundState {
  SoundDevice device;
  SwitchableEnvironment environment;
  SoundChannels channels{device, environment};
};

GameSoundState& State() {
  // Built on the first call from any function below, so use during another file's static
  // initialisation still finds a complete object.
  static GameSoundState state;
  return state;
}

}  // namespace

SoundDevice& TheSoundDevice() { return State().device; }

SoundChannels& TheSoundChannels() { return State().channels; }

int StartGameSound(const ByteString& archivePath) {
  Platform* platform = ActivePlatform();
  // A missing platform and a platform without a mixer both reach Init as a null output.
  Mixer* output = platform ? platform->SoundOutput() : nullptr;
  return State().device.Init(output, archivePath, 100, 2, 44100, 16) == kSoundOk ? 1 : 0;
}

void SetChannelEnvironment(ChannelEnvironment* environment) {
  GameSoundState& s = State();
  // Only the pointer is stored, so the caller keeps ownership and must pass nullptr before
  // destroying its environment. The channels' reference stays the same; their next query goes to
  // the new target.
  s.environment.target = environment ? environment : &s.environment.fallback;
}

void ShutdownGameSound() {
  // The device shuts down before the channels are reset. The installed environment is left in
  // place.
  State().device.Shutdown();
  State().channels.Reset();
}

}  // namespace kestra
