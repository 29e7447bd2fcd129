// The interpreter's sound and music commands played on the game's sound channels.
#pragma once

#include "audio/SoundChannels.h"
#include "vm/VmServices.h"

namespace kestra {

class ChannelSoundService final : public SoundService {
 public:
  explicit ChannelSoundService(SoundChannels& channels) : channels(channels) {}

  void PlayMusic(int track) override { channels.PlayMusic(track, 1); }
  void StopMusic() override { channels.StopMusic(); }
  void FadeOutMusic(int seconds) override { channels.FadeOutMusic(seconds); }
  void PlaySound(const ByteString& name) override { channels.PlaySound(name); }
  void PlayLoopSound(const ByteString& name) override { channels.PlayLoopSound(name); }
  void StopLoopSound() override { channels.StopLoopSound(); }
  // The channels apply the frequency to the next sound they start.
  void SetSoundFrequency(std::int32_t hz) override { channels.SetNextFrequency(hz); }
  void PlayVoice(const ByteString& name) override { channels.PlayVoice(name); }
  void StopVoice() override { channels.StopVoice(); }

 private:
  SoundChannels& channels;
};

// Over TheSoundChannels.
ChannelSoundService& TheChannelSoundService();

}  // namespace kestra
