// The sound channels: file search, volumes from the settings, music changes, frequency presets.
#include <gtest/gtest.h>

#include <map>

#include "audio/AudioTestUtil.h"
#include "audio/SoundChannels.h"
#include "platform/headless/HeadlessPlatform.h"

namespace kestra {
namespace {

using namespace test;

// Settings and folders as the game would give them, held in plain fields.
class TestEnvironment final : public ChannelEnvironment {
 public:
  int MusicVolume() const override { return musicVolume; }
  int VoiceVolume() const override { return voiceVolume; }
  int SoundVolume() const override { return soundVolume; }
  int MusicOption() const override { return musicOption; }
  int CurrentMusic() const override { return current; }
  void SetCurrentMusic(int number) override { current = number; }
  ByteString VoiceDir() const override { return ByteString(voiceDir); }
  int LooseVoices() const override { return loose; }
  // Looks the name up in musicDir, notes it in lookedUp and reports it found only if the file
  // reads back with at least one byte. An empty file therefore counts as missing, and a miss
  // returns an empty path with *found at 0.
  ByteString MusicPath(const ByteString& name, int* found) const override {
    lookedUp.push_back(std::string(name.View()));
    std::string path = musicDir + "/" + std::string(name.View());
    *found = !ReadFileBytes(path).empty();
    return *found ? ByteString(path) : ByteString();
  }
  // Adds up the requested time instead of sleeping. The headless clock does not move, so a test
  // can check the total without any sound running out meanwhile.
  void Wait(std::uint32_t ms) override { waited += ms; }

  // Full levels, so a test that sets no level gets attenuation 0. A musicOption other than 0 keeps
  // music from starting, and current 0 stands for no music.
  int musicVolume = 100, voiceVolume = 100, soundVolume = 100, musicOption = 0, current = 0;
  int loose = 1;
  std::string voiceDir, musicDir;
  // Names asked for, in order. It is mutable because MusicPath is const in the interface.
  mutable std::vector<std::string> lookedUp;
  std::uint32_t waited = 0;
};

// Runs real channels on a real device over the headless platform, whose clock moves only when a
// test sets it. A sound's end is thus decided by SetNow or Advance, not by how long the test
// takes.
class SoundChannelsTest : public ::testing::Test {
 protected:
  // The platform is made active before the device is initialised on its sound output. The archive
  // name is empty, so the voices and effects of these tests come from loose files under
  // env.voiceDir.
  void SetUp() override {
    SetActivePlatform(&platform);
    dir = ScratchDir("sound_channels");
    env.voiceDir = dir + "/voice/";
    env.musicDir = dir + "/bgm";
    RunCommand("mkdir -p '" + env.voiceDir + "' '" + env.musicDir + "'");
    ASSERT_EQ(device.Init(platform.SoundOutput(), ByteString(), 100, 2, 44100, 16), kSoundOk);
  }
  // Shuts the device down while the platform is still active, the reverse of SetUp.
  void TearDown() override {
    device.Shutdown();
    SetActivePlatform(nullptr);
  }
  // Writes a stereo 16-bit file in which all samples have the same value. The length is in frames,
  // two samples each: at 44100 Hz, 441 frames last 10 ms, 4410 last 100 ms and 44100 last one
  // second.
  void Put(const std::string& path, int frames, std::int16_t level = 1000) {
    auto wav = MakeWav(WavLayout{}, Pcm16(std::vector<std::int16_t>(frames * 2, level)));
    WriteFileBytes(path, std::string(wav.begin(), wav.end()));
  }
  // Moves the clock in 60 ms steps and runs ServiceMusic, then MusicTick, at each one, since fades
  // and pending tracks progress only through these calls. What is left below 60 ms passes without
  // a tick: Advance(500) from 0 ticks eight times, up to 480, and then sets the clock to 500.
  void Advance(std::uint32_t ms) {
    std::uint32_t end = platform.TimeGetTime() + ms;
    for (std::uint32_t t = platform.TimeGetTime() + 60; t <= end; t += 60) {
      platform.SetNow(t);
      channels.ServiceMusic();
      channels.MusicTick();
    }
    platform.SetNow(end);
  }

  // The order matters: channels is built from device and env, so both must be declared before it,
  // and destruction in reverse order removes channels first.
  HeadlessPlatform platform;
  SoundDevice device;
  TestEnvironment env;
  SoundChannels channels{device, env};
  std::string dir;
};

TEST(SoundChannelVolume, LevelsBecomeAttenuations) {
  // Above 0 the result is (level - 100) * 50, so 90 gives -500 and 1 gives -4950. Level 0 does not
  // follow the line to -5000 but drops to -9999, and negative levels do the same.
  struct Case {
    int level, volume;
  } cases[] = {{100, 0}, {90, -500}, {50, -2500}, {1, -4950}, {0, -9999}, {-5, -9999}};
  for (const Case& c : cases) EXPECT_EQ(SoundChannels::VolumeFromLevel(c.level), c.volume);
}

TEST_F(SoundChannelsTest, VoicesPlayOnSlotOneAtTheVoiceLevel) {
  Put(env.voiceDir + "v001.wav", 4410);
  env.voiceVolume = 50;
  channels.PlayVoice(ByteString("v001"));
  // The clock has not moved since PlayVoice, so the 100 ms file must still be playing.
  EXPECT_EQ(device.IsPlaying(SoundChannels::kVoiceHandle), 1);
  EXPECT_EQ(device.GetVolume(SoundChannels::kVoiceHandle), -2500);
  EXPECT_EQ(channels.LastSoundName(), ByteString("v001"));
  channels.StopVoice();
  EXPECT_EQ(device.IsPlaying(SoundChannels::kVoiceHandle), 0);
}

TEST_F(SoundChannelsTest, VoiceSearchFallsBackToLooseOggThenWav) {
  // Not loose: the archive member "v002.eog" is tried first, then the loose files.
  env.loose = 0;
  Put(env.voiceDir + "v002.wav", 441);
  channels.PlayVoice(ByteString("v002"));
  EXPECT_EQ(device.IsPlaying(SoundChannels::kVoiceHandle), 1);
  // 441 frames at 44100 Hz make 10 ms, which shows that the loose .wav is what was loaded.
  EXPECT_EQ(device.Duration(SoundChannels::kVoiceHandle), 10);
  // Missing everywhere: nothing plays and the old voice is gone.
  channels.PlayVoice(ByteString("nothing"));
  EXPECT_EQ(device.IsPlaying(SoundChannels::kVoiceHandle), 0);
  // A failed search stops the voice but keeps the last name that did load.
  EXPECT_EQ(channels.LastSoundName(), ByteString("v002"));
}

TEST_F(SoundChannelsTest, NamesThatLeaveTheVoiceFolderAreNotLoaded) {
  // The file lies in the parent of the voice folder, so "../secret" with .wav added would lead to
  // a real file. Silence then comes from refusing the name, not from a missing file.
  Put(dir + "/secret.wav", 441);
  channels.PlaySound(ByteString("../secret"));
  EXPECT_EQ(device.IsPlaying(SoundChannels::kSoundHandle), 0);
  channels.PlayVoice(ByteString("/" + dir + "/secret"));
  EXPECT_EQ(device.IsPlaying(SoundChannels::kVoiceHandle), 0);
  channels.PlayVoice(ByteString("..\\secret"));
  EXPECT_EQ(device.IsPlaying(SoundChannels::kVoiceHandle), 0);
  // A Shift-JIS name whose trail byte is 0x5C is a plain name ("表" is 95 5C).
  Put(env.voiceDir + "\x95\x5C.wav", 441);
  channels.PlayVoice(ByteString("\x95\x5C"));
  EXPECT_EQ(device.IsPlaying(SoundChannels::kVoiceHandle), 1);
}

TEST_F(SoundChannelsTest, EffectsAndTheLoopSoundUseTheSoundLevel) {
  Put(env.voiceDir + "se.wav", 441);
  Put(env.voiceDir + "rain.wav", 441);
  env.soundVolume = 90;
  channels.PlaySound(ByteString("se"));
  channels.PlayLoopSound(ByteString("rain"));
  EXPECT_EQ(device.GetVolume(SoundChannels::kSoundHandle), -500);
  EXPECT_EQ(device.GetVolume(SoundChannels::kLoopHandle), -500);
  platform.SetNow(50);  // past the effect's 10 ms; the loop goes on
  EXPECT_EQ(device.IsPlaying(SoundChannels::kSoundHandle), 0);
  EXPECT_EQ(device.IsPlaying(SoundChannels::kLoopHandle), 1);
  // Starts the effect again, as its first run is over, to show that stopping the loop leaves the
  // effect slot alone.
  channels.PlaySound(ByteString("se"));
  channels.StopLoopSound();
  EXPECT_EQ(device.IsPlaying(SoundChannels::kLoopHandle), 0);
  // -10000 is the bottom of the device's range, one below the -9999 that level 0 gives.
  EXPECT_EQ(device.GetVolume(SoundChannels::kLoopHandle), -10000);
  EXPECT_EQ(device.IsPlaying(SoundChannels::kSoundHandle), 1);
  // Only voices set the last sound name; neither the effect nor the loop has touched it.
  EXPECT_TRUE(channels.LastSoundName().Empty());
  // Reaches the sound already playing: (20 - 100) * 50 = -4000.
  channels.ApplySoundLevel(20);
  EXPECT_EQ(device.GetVolume(SoundChannels::kSoundHandle), -4000);
}

TEST_F(SoundChannelsTest, AFrequencyPresetLastsForOneSound) {
  Put(env.voiceDir + "v.wav", 4410);
  struct Case {
    int index, hz;
  } cases[] = {{0, 30000}, {1, 34000}, {2, 38000}, {3, 50000}, {4, 100000}, {5, -1}, {-1, -1}};
  // The order of the cases counts. Index 5 comes right after 4 has left 100000 pending, so its -1
  // shows that an index out of range clears the pending value and does not just leave it.
  for (const Case& c : cases) {
    channels.SetNextFrequencyPreset(c.index);
    EXPECT_EQ(channels.PendingFrequency(), c.hz) << c.index;
  }
  channels.SetNextFrequencyPreset(3);
  channels.PlayVoice(ByteString("v"));
  EXPECT_EQ(device.SlotBuffer(1)->GetFrequency(0), 50000);
  channels.PlayVoice(ByteString("v"));
  // The preset was used up by the voice before, so this one is back at the file's own rate.
  EXPECT_EQ(device.SlotBuffer(1)->GetFrequency(0), 44100);
  channels.SetNextFrequency(5);
  channels.PlayVoice(ByteString("v"));
  // The requested 5 Hz ends up at the device's lower limit of 100.
  EXPECT_EQ(device.SlotBuffer(1)->GetFrequency(0), 100);
}

TEST_F(SoundChannelsTest, MusicIsLookedUpAsTwoDigitsWithOggThenWav) {
  Put(env.musicDir + "/05.wav", 44100);
  channels.PlayMusic(5, 1);
  ASSERT_GE(env.lookedUp.size(), 2u);
  // The number is padded to two digits, 5 becoming "05", and the .eog name is asked for before the
  // .wav one.
  EXPECT_EQ(env.lookedUp[0], "05.eog");
  EXPECT_EQ(env.lookedUp[1], "05.wav");
  EXPECT_EQ(env.current, 5);
  // Starting the track asks the environment to wait 100 ms in total.
  EXPECT_EQ(env.waited, 100u);
  EXPECT_EQ(device.IsPlaying(channels.MusicHandle()), 1);
  EXPECT_EQ(device.GetVolume(channels.MusicHandle()), 0);
  // The same number again changes nothing.
  SoundHandle before = channels.MusicHandle();
  env.lookedUp.clear();
  channels.PlayMusic(5, 1);
  // No lookup at all: the same number is recognised before the folder is searched.
  EXPECT_TRUE(env.lookedUp.empty());
  EXPECT_EQ(channels.MusicHandle(), before);
  // A number with no file leaves the music alone.
  channels.PlayMusic(6, 1);
  EXPECT_EQ(device.IsPlaying(before), 1);
  // 0 stops it.
  channels.PlayMusic(0, 1);
  // Stopping takes effect at once: no Advance has run, so there was no fade.
  EXPECT_EQ(device.IsPlaying(before), 0);
  EXPECT_EQ(env.current, 0);
}

TEST_F(SoundChannelsTest, AMusicChangeFadesOutThenStartsThePendingTrack) {
  Put(env.musicDir + "/01.wav", 44100, 1000);
  Put(env.musicDir + "/02.wav", 44100, 2000);
  env.musicVolume = 90;
  channels.PlayMusic(1, 1);
  SoundHandle first = channels.MusicHandle();
  Advance(500);
  channels.PlayMusic(2, 1);
  // While a track plays, the new number is only kept as pending. The handle and the current number
  // stay with the old track until its fade ends.
  EXPECT_EQ(channels.PendingMusic(), 2);
  EXPECT_EQ(channels.MusicHandle(), first);
  // The change was asked for at 500 ms, so this stops at 2000, halfway through the fade that ends
  // at 3500. The volume must already be under the starting -500 of level 90.
  Advance(1500);
  EXPECT_LT(device.GetVolume(first), -500);  // fading
  EXPECT_EQ(env.current, 1);
  Advance(2000);  // the three-second fade is over; the tick started track 2
  EXPECT_EQ(channels.PendingMusic(), -1);
  EXPECT_EQ(env.current, 2);
  EXPECT_EQ(device.IsPlaying(channels.MusicHandle()), 1);
  // The new track starts at the volume of the music level, not at the low volume where the fade
  // ended.
  EXPECT_EQ(device.GetVolume(channels.MusicHandle()), -500);
}

TEST_F(SoundChannelsTest, MusicPlayedOnceKeepsItsNumberWhilePlaying) {
  Put(env.musicDir + "/03.wav", 44100);
  channels.PlayMusic(3, 0);
  EXPECT_EQ(device.IsPlaying(channels.MusicHandle()), 1);
  EXPECT_EQ(env.current, 3);
  // The file lasts one second and does not repeat, so it ends early in this stretch. The number
  // goes back to 0 through the calls Advance makes, as nothing else here writes to env.
  Advance(7000);
  EXPECT_EQ(device.IsPlaying(channels.MusicHandle()), 0);
  EXPECT_EQ(env.current, 0);
}

TEST_F(SoundChannelsTest, TheMusicOptionFreezesTheMusic) {
  Put(env.musicDir + "/04.wav", 44100);
  env.musicOption = 1;
  channels.PlayMusic(4, 1);
  // The file exists, so the handle stays 0 because of the option and not because of a failed
  // search.
  EXPECT_EQ(channels.MusicHandle(), 0u);
  EXPECT_EQ(env.current, 0);
}

TEST_F(SoundChannelsTest, VolumeKeysReachThePlayingMusic) {
  Put(env.musicDir + "/07.wav", 44100);
  channels.PlayMusic(7, 1);
  channels.ApplyMusicLevel(60);
  EXPECT_EQ(device.GetVolume(channels.MusicHandle()), -2000);
  // Takes an attenuation as it is, where ApplyMusicLevel converts a level first: 60 became -2000.
  channels.ApplyMusicVolume(-9999);
  EXPECT_EQ(device.GetVolume(channels.MusicHandle()), -9999);
  // -9999 is quiet, not the end of a fade: the music goes on.
  Advance(600);
  EXPECT_EQ(device.IsPlaying(channels.MusicHandle()), 1);
}

}  // namespace
}  // namespace kestra
