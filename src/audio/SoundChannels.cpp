// Voices, sound effects, the loop sound and background music on their fixed slots.
#include "audio/SoundChannels.h"

#include <cstdio>

#include "platform/FileSystem.h"

namespace kestra {

// Maps the game's named voices and sounds and its numbered music onto device slots, with volumes
// taken from the settings. Levels become attenuations in steps of 50: 100 gives 0, 50 gives -2500,
// and 0 gives -9999. Voices and sounds load and start in one call. A music change is spread over
// time: PlayMusic fades the old track and notes the new one, and MusicTick, which has to be called
// regularly, starts it once the device is silent. A frequency preset waits in pendingFrequency for
// the next sound and is then used up.
int SoundChannels::VolumeFromLevel(int level) {
  int volume = level * 50 - 5000;
  return volume <= -5000 ? -9999 : volume;
}

namespace {

// Voice and sound names come from the scenario and become parts of paths: a name that could
// leave the voice folder (a separator anywhere, so no ".." component either) is treated as
// missing. Names are Windows-style, so a backslash that is not a Shift-JIS trail byte counts too.
bool IsPlainName(const ByteString& name) {
  if (name.Empty() || name.View().find('\0') != std::string_view::npos) return false;
  return NormalizeSeparators(name.View()).find('/') == std::string::npos;
}

}  // namespace

bool SoundChannels::LoadNamed(const ByteString& name, SoundHandle handle) {
  if (!IsPlainName(name)) {
    // The upper 16 bits of a handle are its slot. Releasing it keeps the slot's previous sound
    // from being left behind under a refused name.
    device.Release(static_cast<int>(handle >> 16));
    return false;
  }
  // For a name "a01" the order is "a01.eog", then "a01.eog" and "a01.wav" in the voice folder.
  // With loose voices the folder's "a01.wav" comes first instead.
  ByteString first = env.LooseVoices() ? env.VoiceDir() + name + ".wav" : name + ".eog";
  if (device.LoadInto(handle, first)) return true;
  if (device.LoadInto(handle, env.VoiceDir() + name + ".eog")) return true;
  return device.LoadInto(handle, env.VoiceDir() + name + ".wav") != 0;
}

void SoundChannels::PlayVoice(const ByteString& name) {
  if (!LoadNamed(name, kVoiceHandle)) {
    // Used up even when the voice is missing, so the preset does not carry over to a later sound.
    ApplyPendingFrequency(kVoiceHandle);
    return;
  }
  device.Play(kVoiceHandle);
  device.SetVolume(kVoiceHandle, VolumeFromLevel(env.VoiceVolume()));
  lastSoundName = name;
  ApplyPendingFrequency(kVoiceHandle);
}

void SoundChannels::PlayAmbient(const ByteString& name, int slot, bool looping) {
  SoundHandle handle = MakeSoundHandle(slot, 0);
  if (LoadNamed(name, handle)) {
    if (looping) {
      device.PlayLoop(handle, 0);
    } else {
      device.Play(handle);
    }
    device.SetVolume(handle, VolumeFromLevel(env.SoundVolume()));
    lastSoundName = name;
  }
  ApplyPendingFrequency(handle);
}

void SoundChannels::StopLoopSound() {
  device.SetVolume(kLoopHandle, kVolumeMin);
  device.Stop(kLoopHandle);
  lastSoundName = ByteString();
}

void SoundChannels::SetNextFrequencyPreset(int index) {
  static constexpr int kPresets[] = {30000, 34000, 38000, 50000, 100000};
  // Indexes 0 to 4 pick a preset; anything else stores -1, which leaves the next sound's frequency
  // unchanged.
  pendingFrequency = index >= 0 && index < 5 ? kPresets[index] : -1;
}

void SoundChannels::ApplyPendingFrequency(SoundHandle handle) {
  if (pendingFrequency < 0) return;
  device.SetFrequency(handle, pendingFrequency);
  pendingFrequency = -1;
}

// Pads to two digits, so 3 looks for "03.eog" and then "03.wav", while 123 stays "123". The
// returned path means something only when *found is true.
ByteString SoundChannels::FindMusic(int number, bool* found) const {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02d", number);
  int exists = 0;
  ByteString path = env.MusicPath(ByteString(digits) + ".eog", &exists);
  if (!exists) path = env.MusicPath(ByteString(digits) + ".wav", &exists);
  *found = exists != 0;
  return path;
}

bool SoundChannels::LoadMusic(const ByteString& path, int number) {
  int oldSlot = 0;
  SoundDevice::SplitHandle(musicHandle, &oldSlot, nullptr);
  // The old stream is given up before the new one loads. If loading fails, musicHandle stays 0 and
  // no music is left.
  if (musicHandle && device.SlotBuffer(oldSlot)) device.Release(oldSlot);
  musicHandle = 0;
  int slot = device.LoadStream(path);
  if (slot < 0) return false;
  musicHandle = device.Instantiate(slot);
  device.SetVolume(musicHandle, VolumeFromLevel(env.MusicVolume()));
  env.SetCurrentMusic(number);
  return true;
}

void SoundChannels::PlayMusic(int number, int loop) {
  // Asking for the track that is already current changes nothing, so a repeated request does not
  // restart it. Number 0 skips this block and stops the music below.
  if (number != env.CurrentMusic() && env.MusicOption() == 0 && number != 0) {
    bool found = false;
    ByteString path = FindMusic(number, &found);
    if (!found) {
      ApplyPendingFrequency(musicHandle);
      return;
    }
    env.Wait(100);
    if (musicHandle && device.IsPlaying(musicHandle)) {
      // The running track is only faded here. MusicTick finds the number once the device reports
      // that nothing plays, and loads it then.
      pendingMusic = number;
      pendingLoop = loop;
      FadeOutMusic(kMusicFadeSeconds);
    } else {
      LoadMusic(path, number);
      if (loop != 1) {
        StopMusic();
        // StopMusic has just set the current number to 0. Without putting it back, a second
        // request for the same track would not be recognised as a repeat.
        env.SetCurrentMusic(number);
        if (!device.IsPlaying(musicHandle)) device.Play(musicHandle);
      } else if (!device.IsPlaying(musicHandle)) {
        device.PlayLoop(musicHandle, 0);
      }
    }
  }
  if (number == 0) StopMusic();
  ApplyPendingFrequency(musicHandle);
}

void SoundChannels::MusicTick() {
  if (musicHandle && device.IsPlaying(musicHandle)) return;
  // Nothing plays: the story's music is over (but a frozen setting keeps its number).
  if (env.CurrentMusic() != 0) env.SetCurrentMusic(0);
  // Track numbers start at 1 here; -1 means nothing is waiting.
  if (pendingMusic < 1) return;
  bool found = false;
  ByteString path = FindMusic(pendingMusic, &found);
  if (!found) {
    pendingMusic = -1;
    return;
  }
  if (LoadMusic(path, pendingMusic)) {
    if (pendingLoop == 1) {
      device.PlayLoop(musicHandle, 0);
    } else {
      device.Play(musicHandle);
    }
  }
  ApplyPendingFrequency(musicHandle);
  // Cleared after a failed load too, so the track is tried once and not at every tick.
  pendingMusic = -1;
}

void SoundChannels::FadeOutMusic(int seconds) {
  if (musicHandle != 0 && device.IsPlaying(musicHandle)) device.FadeOut(musicHandle, seconds);
}

void SoundChannels::StopMusic() {
  device.Stop(musicHandle);
  env.SetCurrentMusic(0);
  // Drops a waiting track as well, otherwise MusicTick would start it right after the stop.
  pendingMusic = -1;
}

void SoundChannels::ApplyMusicVolume(int attenuation) {
  if (musicHandle) device.SetVolume(musicHandle, attenuation);
}

// Takes a mixer attenuation, not a 0 to 100 level; ApplySoundLevel converts first. Effects and the
// loop sound share the one setting.
void SoundChannels::ApplySoundVolume(int attenuation) {
  device.SetVolume(kSoundHandle, attenuation);
  device.SetVolume(kLoopHandle, attenuation);
}

void SoundChannels::ApplyMusicLevel(int level) { ApplyMusicVolume(VolumeFromLevel(level)); }

void SoundChannels::ApplySoundLevel(int level) { ApplySoundVolume(VolumeFromLevel(level)); }

void SoundChannels::ApplyVoiceLevel(int level) {
  device.SetVolume(kVoiceHandle, VolumeFromLevel(level));
}

}  // namespace kestra
