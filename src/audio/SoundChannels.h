// The game's four kinds of sound on the device: voices, effects, a loop sound and music by number.
#pragma once

#include <cstdint>
#include <functional>

#include "audio/SoundDevice.h"
#include "res/ByteString.h"

namespace kestra {

// What the channels read from the rest of the game: the player's volume levels (0..100), the
// music freeze option, the current music number of the running story, and where sound files
// are. The game installs one wired to the system data, the live save record and the data
// location; tests install their own.
class ChannelEnvironment {
 public:
  virtual ~ChannelEnvironment() = default;
  virtual int MusicVolume() const = 0;
  virtual int VoiceVolume() const = 0;
  virtual int SoundVolume() const = 0;
  virtual int MusicOption() const = 0;
  virtual int CurrentMusic() const = 0;
  virtual void SetCurrentMusic(int number) = 0;
  // The voice folder, ending in '/'; 1 when voices are loose files rather than archive members.
  virtual ByteString VoiceDir() const = 0;
  virtual int LooseVoices() const = 0;
  // The path of a music file (loose files only); found = 0 when it does not exist.
  virtual ByteString MusicPath(const ByteString& name, int* found) const = 0;
  // The short pause before a music change.
  virtual void Wait(std::uint32_t ms) = 0;
};

class SoundChannels {
 public:
  static constexpr int kVoiceSlot = 1;
  static constexpr int kSoundSlot = 3;
  static constexpr int kLoopSlot = 4;
  static constexpr SoundHandle kVoiceHandle = MakeSoundHandle(kVoiceSlot, 0);
  static constexpr SoundHandle kSoundHandle = MakeSoundHandle(kSoundSlot, 0);
  static constexpr SoundHandle kLoopHandle = MakeSoundHandle(kLoopSlot, 0);
  static constexpr int kMusicFadeSeconds = 3;

  SoundChannels(SoundDevice& device, ChannelEnvironment& environment)
      : device(device), env(environment) {}

  // level * 50 - 5000; level 0 (and below) is -9999, silence.
  static int VolumeFromLevel(int level);

  void PlayVoice(const ByteString& name);
  void PlaySound(const ByteString& name) { PlayAmbient(name, kSoundSlot, false); }
  void PlayLoopSound(const ByteString& name) { PlayAmbient(name, kLoopSlot, true); }
  void StopLoopSound();
  void StopVoice() { device.Stop(kVoiceHandle); }

  void PlayMusic(int number, int loop);
  void MusicTick();
  void FadeOutMusic(int seconds);
  void StopMusic();
  void ServiceMusic() { device.Service(musicHandle); }

  void SetNextFrequency(int hz) { pendingFrequency = hz; }
  void SetNextFrequencyPreset(int index);
  void ApplyPendingFrequency(SoundHandle handle);

  // The volume keys and the settings screen: levels 0..100 applied to the playing channels.
  void ApplyMusicLevel(int level);
  void ApplySoundLevel(int level);
  void ApplyVoiceLevel(int level);
  // The same with attenuations already worked out (the window procedure's F1-F4 keys).
  void ApplyMusicVolume(int attenuation);
  void ApplySoundVolume(int attenuation);

  // Forgets the music and pending requests (after the device was shut down).
  void Reset() {
    musicHandle = 0;
    pendingMusic = -1;
    pendingLoop = 0;
    pendingFrequency = -1;
    lastSoundName = ByteString();
  }

  SoundHandle MusicHandle() const { return musicHandle; }
  int PendingMusic() const { return pendingMusic; }
  int PendingLoop() const { return pendingLoop; }
  int PendingFrequency() const { return pendingFrequency; }
  const ByteString& LastSoundName() const { return lastSoundName; }
  SoundDevice& Device() { return device; }

 private:
  void PlayAmbient(const ByteString& name, int slot, bool looping);
  // The three places a voice or sound is looked for, in order; true when one loaded.
  bool LoadNamed(const ByteString& name, SoundHandle handle);
  // "07.eog", else "07.wav" in the music folder; found = false when neither exists.
  ByteString FindMusic(int number, bool* found) const;
  // Releases the old stream and starts a new one on `path` as the current music.
  bool LoadMusic(const ByteString& path, int number);

  SoundDevice& device;
  ChannelEnvironment& env;
  SoundHandle musicHandle = 0;
  int pendingMusic = -1;
  int pendingLoop = 0;
  int pendingFrequency = -1;
  ByteString lastSoundName;
};

}  // namespace kestra
