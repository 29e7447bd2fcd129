// Streamed music: ring geometry, refills across the loop point, play-once endings, fades, queues.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/AudioTestUtil.h"
#include "audio/MusicStream.h"
#include "audio/SoundDevice.h"
#include "platform/headless/HeadlessPlatform.h"
#include "res/PackArchive.h"

namespace kestra {
namespace {

using namespace test;

// Runs a SoundDevice on the headless platform's mixer. Tests write a file, open it as a stream,
// then move the clock by hand and compare the captured mix with the source samples, so no real
// time passes.
class MusicStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetActivePlatform(&platform);
    platform.CaptureAudio(true);
    dir = ScratchDir("music_stream");
    ASSERT_EQ(device.Init(platform.SoundOutput(), ByteString(), 100, 2, 44100, 16), kSoundOk);
  }
  void TearDown() override {
    // The device goes first, because it was initialised with the sound output that belongs to the
    // platform.
    device.Shutdown();
    SetActivePlatform(nullptr);
  }
  ByteString Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::string path = dir + "/" + name;
    WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
    return ByteString(path);
  }
  // Streams get slots from 5 up. The handle carries the slot in its upper 16 bits and the instance
  // in its lower 16.
  SoundHandle Open(const ByteString& path) {
    int slot = device.LoadStream(path);
    EXPECT_GE(slot, 5);
    return device.Instantiate(slot);
  }
  // The cast is unchecked, so the handle must come from Open, whose slots hold streams.
  MusicStream& Stream(SoundHandle h) {
    return *static_cast<MusicStream*>(device.SlotBuffer(static_cast<int>(h >> 16)));
  }
  // Advances the clock to `untilMs` in 60 ms stream ticks, servicing the stream at each, as the
  // window procedure does; `skip` leaves out the ticks in [skipFrom, skipTo).
  void RunTicks(SoundHandle h, std::uint32_t untilMs, std::uint32_t skipFrom = 0,
                std::uint32_t skipTo = 0) {
    // Ticks count from the current time, not from multiples of 60, so a call that ends 60 ms later
    // makes exactly one. `untilMs` must not lie before the current time, or the clock would be set
    // back.
    for (std::uint32_t t = platform.TimeGetTime() + 60; t <= untilMs; t += 60) {
      // A skipped tick does not move the clock either; the next serviced tick covers the whole gap
      // in one jump.
      if (t >= skipFrom && t < skipTo) continue;
      platform.SetNow(t);
      device.Service(h);
    }
    // The remainder after the last tick is rendered without servicing the stream, so the capture
    // reaches exactly `untilMs`.
    platform.SetNow(untilMs);
    platform.SoundOutput()->CatchUp();
  }
  // A reference to the live capture, which grows with later ticks; keep a size, not the reference,
  // to remember a moment.
  const std::vector<std::int16_t>& Heard() { return platform.MixedAudio(); }

  HeadlessPlatform platform;
  // Declared after the platform so that it is destroyed before it.
  SoundDevice device;
  std::string dir;
};

TEST_F(MusicStreamTest, RingIsFourSecondsInQuarterSecondBlocks) {
  auto stereo = Write("a.wav", MakeWav(WavLayout{}, Pcm16(RampFrames(30000))));
  SoundHandle h = Open(stereo);
  MusicStream& s = Stream(h);
  // Four seconds at 176400 bytes per second, in sixteen blocks of 44100. The 120000 bytes of data
  // leave 31800 in their last block, so 12300 more are needed to fill it.
  EXPECT_EQ(s.BufferSize(), 705600u);
  EXPECT_EQ(s.BlockSize(), 44100u);
  EXPECT_EQ(s.StreamDataSize(), 120000u);
  EXPECT_EQ(s.TailFill(), 44100u - 120000u % 44100u);
  EXPECT_EQ(s.LoopStartFromMs(100), 17640u);
  EXPECT_EQ(s.LoopStartFromMs(1000), 0u);  // past the data's end
  EXPECT_EQ(s.DurationMs(), 680);

  WavLayout monoLayout;
  monoLayout.channels = 1;
  monoLayout.rate = 22050;
  // Two seconds of mono, 88200 bytes, so the loop start at 1000 ms, byte 44100, lies inside the
  // data.
  std::vector<std::int16_t> mono(22050 * 2, 100);
  SoundHandle m = Open(Write("m.wav", MakeWav(monoLayout, Pcm16(mono))));
  // A sixteenth of four seconds is 11025 bytes, half a frame too many: blocks stay whole frames.
  EXPECT_EQ(Stream(m).BlockSize(), 11024u);
  EXPECT_EQ(Stream(m).BufferSize(), 11024u * 16);
  EXPECT_EQ(Stream(m).LoopStartFromMs(1000), 44100u);

  WavLayout rate48;
  rate48.rate = 48000;
  // Two seconds of data, so 1000 ms lies inside it, yet the loop start expected at this rate is 0.
  SoundHandle r = Open(Write("r.wav", MakeWav(rate48, Pcm16(RampFrames(96000)))));
  EXPECT_EQ(Stream(r).LoopStartFromMs(1000), 0u);
}

TEST_F(MusicStreamTest, AWaveFileWithALargeChunkBeforeItsSamplesStreams) {
  std::vector<std::uint8_t> picture;
  PutTag(picture, "LIST");
  PutLe(picture, 300000, 4);
  // The size is even, so RIFF needs no padding byte before the "data" chunk that MakeWav appends.
  picture.resize(picture.size() + 300000, 0x77);
  WavLayout layout;
  layout.before = picture;
  auto ramp = RampFrames(44100);
  SoundHandle h = Open(Write("tagged.wav", MakeWav(layout, Pcm16(ramp))));
  ASSERT_EQ(Stream(h).Kind(), SoundKind::kWave);
  device.PlayLoop(h, 0);
  RunTicks(h, 500);
  for (int f = 0; f < 22050; f += 37) ASSERT_EQ(Heard()[f * 2], ramp[f * 2]) << f;
}

TEST_F(MusicStreamTest, LoopingRefillsCarryOnFromTheLoopStart) {
  const int frames = 30000, loopFrame = 10000;
  auto ramp = RampFrames(frames);
  SoundHandle h = Open(Write("loop.wav", MakeWav(WavLayout{}, Pcm16(ramp))));
  // The loop start is a byte offset on a frame boundary: frame 10000 is byte 40000.
  device.PlayLoop(h, loopFrame * 4);
  EXPECT_EQ(Stream(h).Mode(), 2);
  EXPECT_TRUE(Stream(h).TimerActive());
  RunTicks(h, 9000);  // more than two trips round the ring
  const auto& heard = Heard();
  ASSERT_GE(heard.size(), 9u * 44100 * 2);
  int wrong = 0;
  for (int f = 0; f < 9 * 44100; ++f) {
    // The first pass plays the whole file; later ones repeat the 20000 frames from the loop start.
    // Output frame 29999 is source frame 29999, and output frames 30000 and 50000 are both source
    // frame 10000.
    int source = f < frames ? f : loopFrame + (f - frames) % (frames - loopFrame);
    if (heard[f * 2] != ramp[source * 2] || heard[f * 2 + 1] != ramp[source * 2 + 1]) {
      // Only the first four mismatches are printed, so a shifted stream does not flood the log;
      // the total is checked below.
      if (++wrong < 5) ADD_FAILURE() << "frame " << f << " heard " << heard[f * 2];
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(device.IsPlaying(h), 1);
}

TEST_F(MusicStreamTest, AStalledMainThreadCatchesUpInOrder) {
  // The last tick before the gap is at 1980 ms and the next at 3540, so about six quarter-second
  // blocks play without a refill. One dropped or repeated block would shift the samples after it.
  const int frames = 50000;
  auto ramp = RampFrames(frames);
  SoundHandle h = Open(Write("stall.wav", MakeWav(WavLayout{}, Pcm16(ramp))));
  device.PlayLoop(h, 0);
  // No tick for 1.5 seconds: the ring (4 s) still holds what plays meanwhile.
  RunTicks(h, 8000, 2000, 3500);
  const auto& heard = Heard();
  int wrong = 0;
  for (int f = 0; f < 8 * 44100; ++f) {
    if (heard[f * 2] != ramp[(f % frames) * 2]) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(MusicStreamTest, PlayedOnceItEndsAfterTheRingHasEmptied) {
  auto ramp = RampFrames(44100);
  SoundHandle h = Open(Write("once.wav", MakeWav(WavLayout{}, Pcm16(ramp))));
  device.Play(h);
  EXPECT_EQ(Stream(h).Mode(), 1);
  // The track lasts one second, but the stream counts as playing well after its last sample, while
  // the ring plays out the silence behind it.
  RunTicks(h, 3900);
  EXPECT_EQ(device.IsPlaying(h), 1);
  RunTicks(h, 6000);
  EXPECT_EQ(device.IsPlaying(h), 0);
  EXPECT_FALSE(Stream(h).TimerActive());
  const auto& heard = Heard();
  for (int f = 0; f < 44100; f += 97) ASSERT_EQ(heard[f * 2], ramp[f * 2]) << f;
  for (std::size_t f = 44100; f * 2 < heard.size(); ++f) ASSERT_EQ(heard[f * 2], 0) << f;
  // Rewound: it can play again from the start.
  std::size_t before = heard.size() / 2;
  device.Play(h);
  RunTicks(h, 6500);
  EXPECT_EQ(Heard()[before * 2], ramp[0]);
  EXPECT_EQ(Heard()[(before + 100) * 2], ramp[200]);
}

TEST_F(MusicStreamTest, FadeOutFollowsACosineToSilenceThenStops) {
  auto tone = SineFrames(44100, 44100, 441, 20000);
  SoundHandle h = Open(Write("tone.wav", MakeWav(WavLayout{}, Pcm16(tone))));
  device.PlayLoop(h, 0);
  device.SetVolume(h, -600);
  RunTicks(h, 1020);
  device.FadeOut(h, 3);
  // Three seconds over 90 degrees is 33 ms a degree in whole numbers, so the fade reaches 90 after
  // 2970 ms, a little early. The tick at 2940 ms is still at 89 degrees and playing.
  MusicStream& s = Stream(h);
  EXPECT_EQ(s.FadeState(), 2);
  EXPECT_EQ(s.MsPerDegree(), 33);
  for (std::uint32_t t = 1080; t <= 1020 + 2940; t += 60) {
    RunTicks(h, t);
    // Each pass makes one tick. The first is 60 / 33 = 1 degree in: cos(0.01745) * 9400 - 10000 =
    // -601.4, cut to -601. The comparison is exact, so the rounded radian factor and the cut
    // toward zero both matter.
    std::uint32_t degrees = (t - 1020) / 33;
    int expected =
        static_cast<int>(std::trunc(std::cos(degrees * 0.01745) * (-600 + 10000) - 10000));
    ASSERT_EQ(device.GetVolume(h), std::clamp(expected, -10000, 0)) << t;
  }
  EXPECT_EQ(device.IsPlaying(h), 1);
  RunTicks(h, 1020 + 3120);
  EXPECT_EQ(device.IsPlaying(h), 0);
  EXPECT_EQ(s.FadeState(), 0);
  const auto& heard = Heard();
  double before = RmsLeft(heard, 0, 44100);
  // The volume set at the tick 1500 ms into the fade holds until the next tick.
  double middle = RmsLeft(heard, (1020 + 1505) * 441 / 10, (1020 + 1555) * 441 / 10);
  double after = RmsLeft(heard, (1020 + 3120) * 441 / 10, heard.size() / 2);
  EXPECT_NEAR(before, 20000 / std::sqrt(2.0) * 0.501, 150);
  // 1500 / 33 = 45 degrees: cos 45 * (-600 + 10000) - 10000 = -3353, -33.5 dB.
  EXPECT_NEAR(middle, 14142 * std::pow(10.0, -3353 / 2000.0), 5);
  EXPECT_EQ(after, 0.0);
}

TEST_F(MusicStreamTest, AQueuedTrackStartsWhenTheFadeEnds) {
  SoundHandle h = Open(Write("first.wav", MakeWav(WavLayout{}, Pcm16(RampFrames(44100)))));
  auto second =
      Write("second.wav", MakeWav(WavLayout{}, Pcm16(std::vector<std::int16_t>(88200, 3000))));
  device.PlayLoop(h, 0);
  RunTicks(h, 500);
  // The queued track brings its own volume, -2000, which replaces the level the fade ended on, and
  // it comes up looping.
  device.QueueTrack(h, second, -2000, 1);
  device.FadeOut(h, 1);
  RunTicks(h, 1700);
  EXPECT_EQ(device.IsPlaying(h), 1);
  EXPECT_EQ(Stream(h).Mode(), 2);
  EXPECT_EQ(device.GetVolume(h), -2000);
  const auto& heard = Heard();
  // Ten frames before the end of the capture, long after the one-second fade, only the second
  // track is heard.
  EXPECT_NEAR(heard[(heard.size() / 2 - 10) * 2], 300, 1);  // 3000 at -20 dB
}

TEST_F(MusicStreamTest, SuspendingStopsTheMusicWithoutStartingTheQueuedTrack) {
  SoundHandle h = Open(Write("s1.wav", MakeWav(WavLayout{}, Pcm16(RampFrames(44100)))));
  auto second = Write("s2.wav", MakeWav(WavLayout{}, Pcm16(RampFrames(44100))));
  device.PlayLoop(h, 0);
  device.QueueTrack(h, second, 0, 1);
  // Suspending leaves the queue in place, which is why the stop further down still finds the track
  // to start.
  device.SetSuspended(1);
  EXPECT_EQ(device.IsPlaying(h), 0);
  EXPECT_FALSE(Stream(h).TimerActive());
  device.SetSuspended(0);
  device.Stop(h);  // an ordinary stop does start it
  EXPECT_EQ(device.IsPlaying(h), 1);
}

TEST_F(MusicStreamTest, FadeInRisesToTheVolumeItHad) {
  SoundHandle h = Open(Write("in.wav", MakeWav(WavLayout{}, Pcm16(RampFrames(44100)))));
  device.PlayLoop(h, 0);
  // Set before FadeIn, which takes the current volume as its target and then drops to -9999 at
  // once, before the first tick.
  device.SetVolume(h, -1000);
  device.FadeIn(h, 1);
  EXPECT_EQ(device.GetVolume(h), -9999);
  RunTicks(h, 480);
  EXPECT_GT(device.GetVolume(h), -9999);
  EXPECT_LT(device.GetVolume(h), -1000);
  RunTicks(h, 1200);
  EXPECT_EQ(device.GetVolume(h), -1000);
  EXPECT_EQ(device.IsPlaying(h), 1);
}

TEST_F(MusicStreamTest, VorbisMusicLoopsWithoutAGap) {
  // One second holds 441 whole cycles of 100 frames, so the sine meets itself at the loop point
  // and the seam adds no jump of its own.
  auto wav = MakeWav(WavLayout{}, Pcm16(SineFrames(44100, 44100, 441, 16384)));
  auto ogg = Bytes(EncodeOgg(dir, wav));
  ASSERT_FALSE(ogg.empty());
  SoundHandle h = Open(Write("01.eog", ogg));
  EXPECT_EQ(Stream(h).Kind(), SoundKind::kVorbis);
  EXPECT_EQ(Stream(h).DurationMs(), 1000);
  device.PlayLoop(h, 0);
  RunTicks(h, 6000);
  const auto& heard = Heard();
  for (int window = 0; window < 59; ++window) {
    // Vorbis is lossy, so levels are compared instead of samples: 16384 / sqrt(2) = 11585. Silence
    // for about a tenth of a window, 10 ms, would lower its level by some 600 and fail.
    double rms = RmsLeft(heard, window * 4410, window * 4410 + 4410);
    ASSERT_NEAR(rms, 11585, 600) << "window " << window;
  }
}

TEST_F(MusicStreamTest, PrefixedVorbisStreamsAndEndsWhenPlayedOnce) {
  auto wav = MakeWav(WavLayout{}, Pcm16(SineFrames(44100, 44100, 441, 16384)));
  auto ogg = Bytes(EncodeOgg(dir, wav));
  std::vector<std::uint8_t> crm = {'C', 'R', 'M', 0};
  // The prefix is four tag bytes and a little-endian length, here 176400, the size of the decoded
  // samples and not of the Ogg data; StreamDataSize must report the same number.
  PutLe(crm, 44100 * 4, 4);
  crm.insert(crm.end(), ogg.begin(), ogg.end());
  SoundHandle h = Open(Write("02.eog", crm));
  EXPECT_EQ(Stream(h).StreamDataSize(), 44100u * 4);
  device.Play(h);
  RunTicks(h, 7000);
  EXPECT_EQ(device.IsPlaying(h), 0);
  const auto& heard = Heard();
  // The measured stretch stays about 2000 frames clear of both ends, where coding may blur the
  // edges, and silence is checked from 1900 frames after the end.
  EXPECT_NEAR(RmsLeft(heard, 2000, 42000), 11585, 600);
  EXPECT_EQ(RmsLeft(heard, 46000, 6 * 44100), 0.0);
}

TEST_F(MusicStreamTest, ALostBufferIsRestoredAndRefilledBeforePlaying) {
  auto ramp = RampFrames(30000);
  SoundHandle h = Open(Write("lost.wav", MakeWav(WavLayout{}, Pcm16(ramp))));
  // In this state the mixer refuses both Lock and Play, so playing at all shows the restore, and
  // the matching ramp shows the refill.
  platform.SoundOutput()->MarkLost(Stream(h).InstanceBuffer(0));
  device.PlayLoop(h, 0);
  EXPECT_EQ(device.IsPlaying(h), 1);
  RunTicks(h, 1500);
  // 1500 ms are 66150 frames, so the comparison crosses the loop point of the 30000-frame track
  // twice.
  const auto& heard = Heard();
  for (int f = 0; f < 1500 * 441 / 10; f += 101)
    ASSERT_EQ(heard[f * 2], ramp[(f % 30000) * 2]) << f;
}

TEST_F(MusicStreamTest, VorbisStreamsFromAnArchiveMember) {
  auto wav = MakeWav(WavLayout{}, Pcm16(SineFrames(44100, 44100, 441, 16384)));
  auto ogg = Bytes(EncodeOgg(dir, wav));
  ASSERT_FALSE(ogg.empty());
  // The member sits between two others, so reads that strayed outside it would be heard.
  std::vector<std::uint8_t> noise(50000, 0x5A);
  MemoryFile before, member, after;
  before.LoadFromMemory(noise.data(), static_cast<std::uint32_t>(noise.size()));
  member.LoadFromMemory(ogg.data(), static_cast<std::uint32_t>(ogg.size()));
  after.LoadFromMemory(noise.data(), static_cast<std::uint32_t>(noise.size()));
  PackArchive builder;
  std::string archive = dir + "/v2_wave.pck";
  // The count given here matches the three members added below.
  ASSERT_EQ(builder.BeginBuild(3), FileResult::kOk);
  ASSERT_EQ(builder.AddMemoryMember("A.BIN", &before), FileResult::kOk);
  ASSERT_EQ(builder.AddMemoryMember("BGM01.EOG", &member), FileResult::kOk);
  ASSERT_EQ(builder.AddMemoryMember("Z.BIN", &after), FileResult::kOk);
  ASSERT_EQ(builder.Build(archive.c_str()), FileResult::kOk);
  // SetUp has already initialised the device, so it is shut down and started again with the
  // archive's path.
  device.Shutdown();
  ASSERT_EQ(device.Init(platform.SoundOutput(), ByteString(archive), 100, 2, 44100, 16), kSoundOk);
  // The member was added as BGM01.EOG, so the lookup by name ignores case.
  SoundHandle h = Open(ByteString("bgm01.eog"));
  ASSERT_EQ(Stream(h).Kind(), SoundKind::kVorbis);
  device.PlayLoop(h, 0);
  RunTicks(h, 3000);
  const auto& heard = Heard();
  for (int window = 0; window < 29; ++window) {
    ASSERT_NEAR(RmsLeft(heard, window * 4410, window * 4410 + 4410), 11585, 600) << window;
  }
}

TEST_F(MusicStreamTest, FilesThatAreNeitherWaveNorVorbisGetNoBuffer) {
  auto path = Write("junk.eog", std::vector<std::uint8_t>(5000, 0x41));
  // Loading still hands out a slot; the failure shows in LastResult and in the instance half of
  // the handle, which is 0xFFFF when there is no buffer.
  int slot = device.LoadStream(path);
  ASSERT_GE(slot, 5);
  EXPECT_EQ(device.SlotBuffer(slot)->LastResult(), SoundFileResult::kNotVorbis);
  SoundHandle h = device.Instantiate(slot);
  EXPECT_EQ(h & 0xFFFF, 0xFFFFu);
  // A handle built by hand for instance 0, which was never made: playing it must have no effect.
  device.PlayLoop(MakeSoundHandle(slot, 0), 0);
  EXPECT_EQ(device.IsPlaying(MakeSoundHandle(slot, 0)), 0);
}

}  // namespace
}  // namespace kestra
