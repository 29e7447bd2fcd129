// The game's sound path end to end in one process: start-up seam, stream ticks through the
// window procedure, volume keys, music change, and the headless backend's WAV output.
#include <gtest/gtest.h>

#include "app/GameApp.h"
#include "app/GameMain.h"
#include "app/ShellSeams.h"
#include "audio/AudioTestUtil.h"
#include "audio/GameSound.h"
#include "audio/MusicStream.h"
#include "audio/WavFile.h"
#include "platform/headless/HeadlessPlatform.h"
#include "save/SaveStore.h"
#include "save/SystemData.h"
#include "vm/ChannelSoundService.h"

namespace kestra {
namespace {

using namespace test;

class GameSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ScratchDir("game_sound");
    RunCommand("mkdir -p '" + dir + "/bgm' '" + dir + "/voice'");
    // Track 1: a 441 Hz sine at 16000; track 2: a 882 Hz sine at 8000; a voice of 0.5 s DC.
    Write("bgm/01.wav", MakeWav(WavLayout{}, Pcm16(SineFrames(44100, 44100, 441, 16000))));
    Write("bgm/02.wav", MakeWav(WavLayout{}, Pcm16(SineFrames(44100, 44100, 882, 8000))));
    Write("voice/hello.wav",
          MakeWav(WavLayout{}, Pcm16(std::vector<std::int16_t>(22050 * 2, 4000))));
    PlatformOptions options;
    options.audioOut = dir + "/out.wav";
    options.maxMs = 60000;
    platform = std::make_unique<HeadlessPlatform>(options);
    SetActivePlatform(platform.get());
    // The game's wake-up timer, so that waiting for messages never jumps past the test's steps.
    platform->SetTimer(10);
    TheGameApp().dataLocation.volumeFinder = [](std::string_view) { return std::string(); };
    TheGameApp().dataLocation.SetProgramDir(ByteString(dir));
    GlobalSystemData().ResetSettings();
    GlobalSaveStore().ClearLive();
  }
  void TearDown() override {
    ShutdownGameSound();
    SetChannelEnvironment(nullptr);
    SetActivePlatform(nullptr);
  }
  void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    WriteFileBytes(dir + "/" + name, std::string(bytes.begin(), bytes.end()));
  }
  // The main loop's part in sound: messages to the window procedure, then the music follow-up.
  void RunUntil(std::uint32_t ms) {
    WindowMessage message{};
    while (platform->TimeGetTime() < ms && platform->GetMessage(message)) {
      if (message.message == WM_STREAM_TICK) DispatchMessage(message);
      Seams().MusicFollowUp();
    }
  }

  std::string dir;
  std::unique_ptr<HeadlessPlatform> platform;
};

TEST_F(GameSoundTest, MixedOutputFollowsTheSettingsAndTheMusicChanges) {
  Seams().LocateVoicesAndStartSound(TheGameApp());
  ASSERT_EQ(TheSoundDevice().IsInitialised(), 1);
  SoundChannels& channels = TheSoundChannels();
  // The settings' music level is 90: -5 dB.
  channels.PlayMusic(1, 1);
  EXPECT_EQ(GlobalSaveStore().Live().MusicNumber(), 1);
  RunUntil(1000);
  channels.PlayVoice(ByteString("hello"));  // voice level 100
  RunUntil(2000);
  // F1 pressed 40 times: the music level goes from 90 down to 50 (-25 dB) while it plays.
  for (int i = 0; i < 40; ++i) DispatchMessage(WindowMessage{WM_KEYDOWN, VK_F1, 0});
  EXPECT_EQ(GlobalSystemData().MusicVolume(), 50);
  RunUntil(3000);
  channels.PlayMusic(2, 1);  // fades track 1 out over three seconds, then starts track 2
  RunUntil(9000);
  EXPECT_EQ(GlobalSaveStore().Live().MusicNumber(), 2);
  Seams().StopMusic();
  RunUntil(10000);
  ShutdownGameSound();
  std::string error;
  ASSERT_TRUE(platform->FinishAudio(error)) << error;

  std::string file = ReadFileBytes(dir + "/out.wav");
  WavInfo info;
  ASSERT_EQ(
      ParseWav(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), file.size(), info),
      SoundFileResult::kOk);
  EXPECT_EQ(info.format.rate, 44100);
  EXPECT_EQ(info.format.channels, 2);
  EXPECT_FALSE(info.truncated);
  ASSERT_EQ(info.dataSize, 10u * 44100 * 4);
  std::vector<std::int16_t> heard(info.dataSize / 2);
  std::memcpy(heard.data(), file.data() + info.dataOffset, info.dataSize);
  auto rms = [&](double fromS, double toS) {
    return RmsLeft(heard, static_cast<std::size_t>(fromS * 44100),
                   static_cast<std::size_t>(toS * 44100));
  };
  const double sine1 = 16000 / std::sqrt(2.0), sine2 = 8000 / std::sqrt(2.0);
  // 100 ms of silence: the pause before a music change.
  EXPECT_EQ(rms(0.0, 0.09), 0.0);
  EXPECT_NEAR(rms(0.2, 0.9), sine1 * GainFromAttenuation(-500), 60);
  // The voice (4000 DC) on top of the music for half a second.
  double withVoice = std::sqrt(std::pow(sine1 * GainFromAttenuation(-500), 2) + 4000.0 * 4000.0);
  EXPECT_NEAR(rms(1.05, 1.45), withVoice, 80);
  EXPECT_NEAR(rms(1.6, 1.95), sine1 * GainFromAttenuation(-500), 60);
  EXPECT_NEAR(rms(2.1, 2.9), sine1 * GainFromAttenuation(-2500), 20);
  // Fading out (track 1 from -25 dB), then track 2 at the settings' level, now 50 (-25 dB).
  EXPECT_LT(rms(4.0, 4.5), rms(3.2, 3.5));
  double track2Start = 3.1 + 3.0;
  EXPECT_NEAR(rms(track2Start + 0.3, 8.9), sine2 * GainFromAttenuation(-2500), 10);
  EXPECT_LT(rms(9.1, 10.0), 1.0);
}

TEST_F(GameSoundTest, TheInterpretersSoundCommandsReachTheChannels) {
  Seams().LocateVoicesAndStartSound(TheGameApp());
  SoundService& sound = TheChannelSoundService();
  SoundChannels& channels = TheSoundChannels();
  SoundDevice& device = TheSoundDevice();
  sound.PlayMusic(2);
  ASSERT_NE(channels.MusicHandle(), 0u);
  EXPECT_EQ(device.IsPlaying(channels.MusicHandle()), 1);
  auto* stream = static_cast<MusicStream*>(device.SlotBuffer(channels.MusicHandle() >> 16));
  EXPECT_EQ(stream->Mode(), 2);  // scenario music loops
  sound.SetSoundFrequency(50000);
  sound.PlayVoice(ByteString("hello"));
  EXPECT_EQ(device.IsPlaying(SoundChannels::kVoiceHandle), 1);
  EXPECT_EQ(device.SlotBuffer(1)->GetFrequency(0), 50000);
  sound.StopVoice();
  EXPECT_EQ(device.IsPlaying(SoundChannels::kVoiceHandle), 0);
  sound.SetSoundFrequency(30000);
  sound.SetSoundFrequency(-1);  // back to the sound's own rate
  sound.PlayLoopSound(ByteString("hello"));
  EXPECT_EQ(device.SlotBuffer(4)->GetFrequency(0), 44100);
  EXPECT_EQ(device.IsPlaying(SoundChannels::kLoopHandle), 1);
  sound.StopLoopSound();
  EXPECT_EQ(device.IsPlaying(SoundChannels::kLoopHandle), 0);
  sound.PlaySound(ByteString("hello"));
  EXPECT_EQ(device.IsPlaying(SoundChannels::kSoundHandle), 1);
  sound.FadeOutMusic(1);
  RunUntil(1500);
  EXPECT_EQ(device.IsPlaying(channels.MusicHandle()), 0);
  sound.PlayMusic(1);
  sound.StopMusic();
  EXPECT_EQ(device.IsPlaying(channels.MusicHandle()), 0);
  EXPECT_EQ(GlobalSaveStore().Live().MusicNumber(), 0);
}

TEST_F(GameSoundTest, WithoutASoundOutputTheGameRunsSilent) {
  SetActivePlatform(nullptr);
  Seams().LocateVoicesAndStartSound(TheGameApp());
  EXPECT_EQ(TheSoundDevice().IsInitialised(), 0);
  TheSoundChannels().PlayMusic(1, 1);
  EXPECT_EQ(TheSoundChannels().MusicHandle(), 0u);
  TheSoundChannels().PlayVoice(ByteString("hello"));
  EXPECT_EQ(TheSoundDevice().IsPlaying(SoundChannels::kVoiceHandle), 0);
}

}  // namespace
}  // namespace kestra
