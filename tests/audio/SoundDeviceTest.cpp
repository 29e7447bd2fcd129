// The sound device: handles, slots, clamping, suspension, instances and archive members.
#include <gtest/gtest.h>

#include "audio/AudioTestUtil.h"
#include "audio/SoundDevice.h"
#include "platform/Encoding.h"
#include "platform/headless/HeadlessPlatform.h"
#include "res/PackArchive.h"

namespace kestra {
namespace {

using namespace test;

// Gives each test an initialised device and blip.wav, 4410 stereo frames or 100 ms at 44100 Hz.
// Time stands still unless a test calls SetNow.
class SoundDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetActivePlatform(&platform);
    dir = ScratchDir("sound_device");
    wav = MakeWav(WavLayout{}, Pcm16(RampFrames(4410)));
    WriteFileBytes(dir + "/blip.wav", std::string(wav.begin(), wav.end()));
    // 100 is the number of slots, 0 to 99. With an empty archive name the sounds come from loose
    // files.
    ASSERT_EQ(device.Init(platform.SoundOutput(), ByteString(), 100, 2, 44100, 16), kSoundOk);
  }
  void TearDown() override {
    device.Shutdown();
    SetActivePlatform(nullptr);
  }
  ByteString Path(const char* name) { return ByteString(dir + "/" + name); }

  HeadlessPlatform platform;
  SoundDevice device;
  std::string dir;
  std::vector<std::uint8_t> wav;
};

TEST_F(SoundDeviceTest, HandlesCarrySlotAndInstance) {
  // The slot fills the upper 16 bits and the instance the lower 16: 3 << 16 | 2 is 0x00030002.
  EXPECT_EQ(MakeSoundHandle(3, 2), 0x00030002u);
  int slot = -1, instance = -1;
  SoundDevice::SplitHandle(0x00030002u, &slot, &instance);
  EXPECT_EQ(slot, 3);
  EXPECT_EQ(instance, 2);
  // The instance is cut to 16 bits without spilling into the slot, and it comes back as 65535, not
  // as -1.
  SoundDevice::SplitHandle(MakeSoundHandle(7, -1), &slot, &instance);
  EXPECT_EQ(slot, 7);
  EXPECT_EQ(instance, 0xFFFF);
}

TEST_F(SoundDeviceTest, ControlsAreClampedToTheirRanges) {
  ASSERT_EQ(device.LoadFixed(3, Path("blip.wav")), 1);
  SoundHandle h = MakeSoundHandle(3, 0);
  // Volume is held to -10000..0, pan to -10000..10000 and frequency to 100..100000. The first two
  // rows go past the limits, and in the last one only the pan does.
  struct Case {
    int volume, expectVolume, pan, expectPan, hz, expectHz;
  } cases[] = {
      {5, 0, 0, 0, 50, 100},
      {-20000, -10000, 30000, 10000, 200000, 100000},
      {-500, -500, -20000, -10000, 22050, 22050},
  };
  for (const Case& c : cases) {
    device.SetVolume(h, c.volume);
    device.SetPan(h, c.pan);
    device.SetFrequency(h, c.hz);
    SoundBuffer* b = device.SlotBuffer(3);
    EXPECT_EQ(device.GetVolume(h), c.expectVolume);
    EXPECT_EQ(b->GetPan(0), c.expectPan);
    EXPECT_EQ(b->GetFrequency(0), c.expectHz);
  }
  device.SetPan(h, 0);
  // The adjusting calls add to the current value and then clamp the sum: 0 + 30000 is held at
  // 10000, and below -100 + 1000 = 900 is held at 0.
  device.AdjustPan(h, 30000);
  EXPECT_EQ(device.SlotBuffer(3)->GetPan(0), 10000);
  device.SetVolume(h, -100);
  device.AdjustVolume(h, 1000);
  EXPECT_EQ(device.GetVolume(h), 0);
}

TEST_F(SoundDeviceTest, FreeSlotsStartAtFiveAndRunOut) {
  EXPECT_EQ(device.FindFreeSlot(), 5);
  // Takes slots 5 to 99 in rising order. The search never hands out 0 to 4, which are left for
  // callers that name a slot themselves through LoadFixed.
  for (int i = 5; i < 100; ++i) ASSERT_EQ(device.CreateSilentSound(2, 44100, 16), i);
  EXPECT_EQ(device.FindFreeSlot(), -1);
  EXPECT_EQ(device.LoadSound(Path("blip.wav"), 1), -1);
  // With all searched slots taken, the released one is the only possible answer.
  device.Release(42);
  EXPECT_EQ(device.FindFreeSlot(), 42);
}

TEST_F(SoundDeviceTest, TheEleventhInstanceRefillsTheFirst) {
  int slot = device.LoadSound(Path("blip.wav"), 10);
  ASSERT_EQ(slot, 5);
  // Instances are numbered from 0 in the order they are made. Once the tenth exists, the next
  // request wraps round to instance 0, so a handle to it then refers to the refilled buffer.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(device.Instantiate(slot), MakeSoundHandle(slot, i));
  EXPECT_EQ(device.Instantiate(slot), MakeSoundHandle(slot, 0));
  // Ten instances is the limit for one sound. The same file loaded with 10, so it is the count
  // that is refused.
  EXPECT_EQ(device.LoadSound(Path("blip.wav"), 11), -1);
  // All ten play at once.
  for (int i = 0; i < 10; ++i) device.Play(MakeSoundHandle(slot, i));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(device.IsPlaying(MakeSoundHandle(slot, i)), 1);
}

TEST_F(SoundDeviceTest, SuspendedDeviceRefusesPlayButAnswersQueries) {
  ASSERT_EQ(device.LoadFixed(3, Path("blip.wav")), 1);
  SoundHandle h = MakeSoundHandle(3, 0);
  device.Play(h);
  EXPECT_EQ(device.IsPlaying(h), 1);
  device.SetSuspended(1);
  EXPECT_EQ(device.IsPlaying(h), 0);  // suspending stops everything
  device.Play(h);
  EXPECT_EQ(device.IsPlaying(h), 0);
  // The length comes from the loaded sound and does not depend on playing, so it can be asked for
  // while suspended.
  EXPECT_EQ(device.Duration(h), 100);
  device.SetSuspended(0);
  device.Play(h);
  EXPECT_EQ(device.IsPlaying(h), 1);
}

TEST_F(SoundDeviceTest, AOneShotSoundEndsAfterItsDuration) {
  ASSERT_EQ(device.LoadFixed(3, Path("blip.wav")), 1);
  SoundHandle h = MakeSoundHandle(3, 0);
  // Two channels of two bytes make 4 bytes a frame, 17640 in all.
  EXPECT_EQ(device.DataSize(h), 4410 * 4);
  device.Play(h);
  // The sound lasts 100 ms, so the clock is set one step to either side of its end.
  platform.SetNow(99);
  EXPECT_EQ(device.IsPlaying(h), 1);
  platform.SetNow(101);
  EXPECT_EQ(device.IsPlaying(h), 0);
}

TEST_F(SoundDeviceTest, MissingFilesAndEmptySlotsDoNothing) {
  // LoadFixed answers 1 or 0, unlike LoadSound, which gives a slot or -1.
  EXPECT_EQ(device.LoadFixed(1, Path("nothing.wav")), 0);
  SoundHandle h = MakeSoundHandle(1, 0);
  device.Play(h);
  EXPECT_EQ(device.IsPlaying(h), 0);
  // An empty slot reads as the lowest volume, so a caller cannot tell it from a silenced sound by
  // this value.
  EXPECT_EQ(device.GetVolume(MakeSoundHandle(50, 0)), -10000);
  device.Play(MakeSoundHandle(50, 0));
  EXPECT_EQ(device.Instantiate(-1), 0u);
}

TEST_F(SoundDeviceTest, WithoutAMixerEverythingIsRefusedSilently) {
  // A second device, as the fixture's own already has a mixer. Later calls must fail through their
  // return values and open no message box.
  SoundDevice silent;
  EXPECT_NE(silent.Init(nullptr, ByteString(), 100, 2, 44100, 16), kSoundOk);
  EXPECT_EQ(silent.IsInitialised(), 0);
  EXPECT_EQ(silent.LoadSound(Path("blip.wav"), 1), -1);
  EXPECT_EQ(silent.LoadFixed(3, Path("blip.wav")), 0);
  EXPECT_TRUE(platform.MessageBoxes().empty());
}

TEST_F(SoundDeviceTest, SoundsAreFoundInTheArchiveBeforeLooseFiles) {
  // The archive is named at Init, so the device set up without one has to be shut down and
  // initialised again once the archive has been written.
  device.Shutdown();
  PackArchive builder;
  MemoryFile member;
  // 10 ms against the 100 ms of blip.wav, so the duration tells which source a sound came from.
  std::vector<std::uint8_t> other = MakeWav(WavLayout{}, Pcm16(RampFrames(441)));
  member.LoadFromMemory(other.data(), static_cast<std::uint32_t>(other.size()));
  std::string archive = dir + "/v2_wave.pck";
  ASSERT_EQ(builder.BeginBuild(1), FileResult::kOk);
  ASSERT_EQ(builder.AddMemoryMember("VOICE01.WAV", &member), FileResult::kOk);
  ASSERT_EQ(builder.Build(archive.c_str()), FileResult::kOk);
  ASSERT_EQ(device.Init(platform.SoundOutput(), ByteString(archive), 100, 2, 44100, 16), kSoundOk);
  // Member names match without regard to case.
  ASSERT_EQ(device.LoadFixed(1, ByteString("voice01.wav")), 1);
  EXPECT_EQ(device.Duration(MakeSoundHandle(1, 0)), 10);
  // The archive has no member of this name, so the loose file is used, and it replaces the sound
  // already in slot 1.
  ASSERT_EQ(device.LoadFixed(1, Path("blip.wav")), 1);
  EXPECT_EQ(device.Duration(MakeSoundHandle(1, 0)), 100);
}

}  // namespace
}  // namespace kestra

namespace kestra {
namespace {

TEST_F(SoundDeviceTest, ALockFailureIsShownWithItsErrorName) {
  ASSERT_EQ(device.LoadFixed(3, Path("blip.wav")), 1);
  SoundBuffer* buffer = device.SlotBuffer(3);
  // Marks the first instance's buffer as lost, so that locking it fails while the next instance is
  // being made.
  platform.SoundOutput()->MarkLost(buffer->InstanceBuffer(0));
  EXPECT_EQ(buffer->CreateInstance(platform.SoundOutput()), -1);
  // One failure opens two boxes in a fixed order: first the Japanese text saying that locking the
  // sound buffer failed, in Shift-JIS, then the name of the DirectSound error.
  ASSERT_EQ(platform.MessageBoxes().size(), 2u);
  EXPECT_EQ(platform.MessageBoxes()[0].text, Utf8ToSjis("サウンドバッファのロックに失敗"));
  EXPECT_EQ(platform.MessageBoxes()[0].caption, "");
  EXPECT_EQ(platform.MessageBoxes()[1].text, "DSERR_BUFFERLOST");
}

}  // namespace
}  // namespace kestra
