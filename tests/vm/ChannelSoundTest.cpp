// The interpreter's sound commands reach the game's sound channels.
#include <gtest/gtest.h>

#include "VmHarness.h"
#include "audio/SoundDevice.h"
#include "vm/ChannelSoundService.h"

namespace kestra::test {
namespace {

class SilentEnvironment : public ChannelEnvironment {
 public:
  int music = 0;
  int MusicVolume() const override { return 100; }
  int VoiceVolume() const override { return 100; }
  int SoundVolume() const override { return 100; }
  int MusicOption() const override { return 0; }
  int CurrentMusic() const override { return music; }
  void SetCurrentMusic(int number) override { music = number; }
  ByteString VoiceDir() const override { return ByteString("voice/"); }
  int LooseVoices() const override { return 1; }
  ByteString MusicPath(const ByteString& name, int* found) const override {
    *found = 0;
    return name;
  }
  void Wait(std::uint32_t) override {}
};

TEST(VmChannelSound, PitchCommandsSetTheChannelsNextFrequency) {
  SoundDevice device;  // not started: nothing is heard, the channels still keep their state
  SilentEnvironment env;
  SoundChannels channels(device, env);
  ChannelSoundService sound(channels);
  VmRig r;
  r.Load(
      "SoundEffectPitchDefault 1\r\nKeyWait\r\nSoundEffectPitch 22050\r\nKeyWait\r\n"
      "SoundEffectPitchDefault 7\r\nMusicPlay 3\r\nSoundEffectPlay missing\r\nKeyWait\r\n");
  VmServices s;
  s.sound = &sound;
  r.vm->SetServices(s);
  r.Step();
  EXPECT_EQ(channels.PendingFrequency(), 34000);
  r.Step();
  EXPECT_EQ(channels.PendingFrequency(), 22050);
  r.Step();  // a missing track and a missing sound change nothing and do not stop the story
  EXPECT_EQ(channels.PendingFrequency(), -1);
  EXPECT_EQ(env.music, 0);
  EXPECT_EQ(r.vm->LastOpcode(), 184);
}

}  // namespace
}  // namespace kestra::test
