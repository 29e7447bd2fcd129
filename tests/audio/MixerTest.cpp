// The mixer: attenuation to gain, pan, frequency, looping, play cursors, in-place filling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "audio/AudioTestUtil.h"
#include "platform/Mixer.h"

namespace kestra {
namespace {

using test::RampFrames;

// Makes a buffer holding `samples` (16-bit stereo, or the given format) and returns its id.
Mixer::BufferId Filled(Mixer& mixer, const std::vector<std::int16_t>& samples,
                       SoundFormat format = SoundFormat{2, 44100, 16}) {
  // Zero is not a usable id: a refused CreateBuffer leaves 0 here, and the later calls on it then
  // fail too.
  Mixer::BufferId id = 0;
  // The vector holds single 16-bit values, so the byte count is twice its size whatever the
  // channel count: 200 values are 400 bytes, which is 100 stereo frames or 200 mono ones.
  std::uint32_t bytes = static_cast<std::uint32_t>(samples.size() * 2);
  EXPECT_EQ(mixer.CreateBuffer(format, bytes, &id), kSoundOk);
  LockedRange range;
  // Offset 0 with length 0 asks for the whole buffer in one piece, which the check on firstBytes
  // confirms before the copy relies on it.
  EXPECT_EQ(mixer.Lock(id, 0, 0, &range), kSoundOk);
  EXPECT_EQ(range.firstBytes, bytes);
  std::memcpy(range.first, samples.data(), bytes);
  EXPECT_EQ(mixer.Unlock(id, range), kSoundOk);
  return id;
}

// Output is interleaved stereo: frame f is at out[2 * f] (left) and out[2 * f + 1] (right). Each
// call moves the play cursors on, so a second call continues where the first stopped.
std::vector<std::int16_t> MixFrames(Mixer& mixer, std::size_t frames) {
  std::vector<std::int16_t> out(frames * 2);
  mixer.Mix(out.data(), frames);
  return out;
}

// The gain is 10^(attenuation / 2000), so -600 gives 10^-0.3 = 0.501187. Values above 0 count as
// full level, and -10000 and below give exactly zero, not the 0.00001 the formula would give.
TEST(MixerGain, AttenuationInHundredthsOfDecibelBecomesLinearGain) {
  struct Case {
    int attenuation;
    double gain;
  } cases[] = {
      {0, 1.0},           {100, 1.0},         {-600, 0.501187}, {-2000, 0.1},  {-4000, 0.01},
      {-5000, 0.0031623}, {-9999, 1.0012e-5}, {-10000, 0.0},    {-20000, 0.0},
  };
  for (const Case& c : cases) {
    // The tolerance is relative, because the gains span five decades; the small constant keeps it
    // above zero for the silent cases.
    EXPECT_NEAR(GainFromAttenuation(c.attenuation), c.gain, c.gain * 1e-3 + 1e-9) << c.attenuation;
  }
}

// Pan lowers the side opposite to it, and that loss adds to the volume. With volume -600 and pan
// 600 the left side is at -1200, a gain of 0.251189, while the right stays at -600, 0.501187.
TEST(MixerGain, VolumeAndPanScaleEachChannel) {
  struct Case {
    int volume;
    int pan;
    double left;
    double right;
  } cases[] = {
      {0, 0, 1.0, 1.0},        {-2000, 0, 0.1, 0.1},
      {0, -2000, 1.0, 0.1},  // left of centre: the right side is lowered
      {0, 2000, 0.1, 1.0},     {-600, 600, 0.251189, 0.501187},
      {0, kPanLeft, 1.0, 0.0}, {0, kPanRight, 0.0, 1.0},
      {-10000, 0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    // A fresh mixer for each case, since the looping buffer of the previous one would otherwise be
    // summed in.
    Mixer mixer;
    std::vector<std::int16_t> dc(200, 20000);
    Mixer::BufferId id = Filled(mixer, dc);
    ASSERT_EQ(mixer.SetVolume(id, c.volume), kSoundOk);
    ASSERT_EQ(mixer.SetPan(id, c.pan), kSoundOk);
    ASSERT_EQ(mixer.Play(id, true), kSoundOk);
    auto out = MixFrames(mixer, 10);
    EXPECT_NEAR(out[0], 20000 * c.left, 1.0) << c.volume << " " << c.pan;
    EXPECT_NEAR(out[1], 20000 * c.right, 1.0) << c.volume << " " << c.pan;
  }
}

// Accepted ranges are -10000 to 0 for volume, up to 10000 for pan and 100 to 100000 for frequency;
// the values here lie one step outside. SetVolume refuses a positive value, although
// GainFromAttenuation takes one.
TEST(MixerGain, OutOfRangeControlsAreRefused) {
  Mixer mixer;
  Mixer::BufferId id = Filled(mixer, std::vector<std::int16_t>(8, 0));
  EXPECT_EQ(mixer.SetVolume(id, 1), kSoundInvalidParam);
  EXPECT_EQ(mixer.SetVolume(id, -10001), kSoundInvalidParam);
  EXPECT_EQ(mixer.SetPan(id, 10001), kSoundInvalidParam);
  EXPECT_EQ(mixer.SetFrequency(id, 99), kSoundInvalidParam);
  EXPECT_EQ(mixer.SetFrequency(id, 100001), kSoundInvalidParam);
  EXPECT_EQ(mixer.SetVolume(id + 100, 0), kSoundInvalidParam);
}

TEST(MixerBuffers, FormatsAndSizesTheMixerCannotPlayAreRefused) {
  Mixer mixer;
  // Starts as 7 to show that a refused creation overwrites the id with 0.
  Mixer::BufferId id = 7;
  EXPECT_EQ(mixer.CreateBuffer(SoundFormat{3, 44100, 16}, 600, &id), kSoundInvalidParam);
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(mixer.CreateBuffer(SoundFormat{2, 44100, 24}, 600, &id), kSoundInvalidParam);
  EXPECT_EQ(mixer.CreateBuffer(SoundFormat{2, 50, 16}, 600, &id), kSoundInvalidParam);
  EXPECT_EQ(mixer.CreateBuffer(SoundFormat{2, 44100, 16}, 0, &id), kSoundInvalidParam);
  // Six bytes are one and a half frames of 16-bit stereo, and a buffer must hold whole frames. The
  // next size adds four bytes to the limit, a whole frame, so only the limit can refuse it.
  EXPECT_EQ(mixer.CreateBuffer(SoundFormat{2, 44100, 16}, 6, &id), kSoundInvalidParam);
  EXPECT_EQ(mixer.CreateBuffer(SoundFormat{2, 44100, 16}, Mixer::kMaxBufferBytes + 4, &id),
            kSoundInvalidParam);
  EXPECT_EQ(mixer.BufferCount(), 0);
}

TEST(MixerPlayback, OneShotPlaysOnceThenStopsAndRewinds) {
  Mixer mixer;
  auto ramp = RampFrames(100);
  Mixer::BufferId id = Filled(mixer, ramp);
  ASSERT_EQ(mixer.Play(id, false), kSoundOk);
  // Fifty frames more than the buffer holds: samples 0 to 199 are the ramp, both channels, and 200
  // to 299 are the silence after the stop.
  auto out = MixFrames(mixer, 150);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(out[i], ramp[i]) << i;
  for (int i = 200; i < 300; ++i) EXPECT_EQ(out[i], 0) << i;
  // Status and cursor start with values other than the expected zero, so a query that wrote
  // nothing would fail.
  std::uint32_t status = 9;
  mixer.GetStatus(id, &status);
  EXPECT_EQ(status, 0u);
  std::uint32_t cursor = 1;
  mixer.GetCurrentPosition(id, &cursor);
  EXPECT_EQ(cursor, 0u);
}

TEST(MixerPlayback, LoopingWrapsAtTheEndAndTheCursorFollows) {
  Mixer mixer;
  auto ramp = RampFrames(100);
  Mixer::BufferId id = Filled(mixer, ramp);
  // Positions are in bytes, four to a stereo frame, so this starts at frame 40. After 250 frames
  // the cursor is at (40 + 250) % 100 = frame 90, byte 360.
  ASSERT_EQ(mixer.SetCurrentPosition(id, 40 * 4), kSoundOk);
  ASSERT_EQ(mixer.Play(id, true), kSoundOk);
  auto out = MixFrames(mixer, 250);
  for (int f = 0; f < 250; ++f) EXPECT_EQ(out[f * 2], ramp[((40 + f) % 100) * 2]) << f;
  std::uint32_t cursor = 0;
  mixer.GetCurrentPosition(id, &cursor);
  EXPECT_EQ(cursor, static_cast<std::uint32_t>((40 + 250) % 100) * 4);
  std::uint32_t status = 0;
  mixer.GetStatus(id, &status);
  EXPECT_EQ(status, kStatusPlaying | kStatusLooping);
}

TEST(MixerPlayback, FrequencyChangesTheRateThroughTheBuffer) {
  Mixer mixer;
  auto ramp = RampFrames(1000);
  Mixer::BufferId id = Filled(mixer, ramp);
  ASSERT_EQ(mixer.SetFrequency(id, 22050), kSoundOk);  // half speed: every frame lasts two
  ASSERT_EQ(mixer.Play(id, false), kSoundOk);
  auto out = MixFrames(mixer, 100);
  for (int f = 0; f < 100; f += 2) {
    EXPECT_EQ(out[f * 2], ramp[(f / 2) * 2]) << f;
    // Between two frames the mixer interpolates linearly.
    EXPECT_NEAR(out[(f + 1) * 2], (ramp[(f / 2) * 2] + ramp[(f / 2 + 1) * 2]) / 2.0, 1.0) << f;
  }
  // A hundred output frames at half speed use up fifty source frames.
  std::uint32_t cursor = 0;
  mixer.GetCurrentPosition(id, &cursor);
  EXPECT_EQ(cursor, 50u * 4);

  // The buffer is still playing, so the new rate and position take effect without another Play.
  // Output frame f is now source frame 2 * f.
  ASSERT_EQ(mixer.SetFrequency(id, 88200), kSoundOk);  // double speed
  ASSERT_EQ(mixer.SetCurrentPosition(id, 0), kSoundOk);
  out = MixFrames(mixer, 100);
  for (int f = 0; f < 100; ++f) EXPECT_EQ(out[f * 2], ramp[f * 2 * 2]) << f;
}

TEST(MixerPlayback, MonoAndEightBitBuffersPlayOnBothSides) {
  Mixer mixer;
  Mixer::BufferId mono =
      Filled(mixer, std::vector<std::int16_t>(50, 1234), SoundFormat{1, 44100, 16});
  Mixer::BufferId eight = 0;
  ASSERT_EQ(mixer.CreateBuffer(SoundFormat{1, 44100, 8}, 50, &eight), kSoundOk);
  LockedRange range;
  ASSERT_EQ(mixer.Lock(eight, 0, 0, &range), kSoundOk);
  // Eight-bit samples are unsigned with silence at 0x80, so 0x90 is 16 above it and scales to 4096
  // on the 16-bit range.
  std::memset(range.first, 0x90, range.firstBytes);  // +16 steps of 256
  ASSERT_EQ(mixer.Unlock(eight, range), kSoundOk);
  mixer.Play(mono, true);
  mixer.Play(eight, true);
  auto out = MixFrames(mixer, 4);
  EXPECT_EQ(out[0], 1234 + 16 * 256);
  EXPECT_EQ(out[1], 1234 + 16 * 256);
}

TEST(MixerPlayback, SumsSaturateInsteadOfWrapping) {
  Mixer mixer;
  Mixer::BufferId a = Filled(mixer, std::vector<std::int16_t>(20, 30000));
  Mixer::BufferId b = Filled(mixer, std::vector<std::int16_t>(20, 30000));
  Mixer::BufferId c = Filled(mixer, std::vector<std::int16_t>(20, -30000));
  Mixer::BufferId d = Filled(mixer, std::vector<std::int16_t>(20, -30000));
  Mixer::BufferId e = Filled(mixer, std::vector<std::int16_t>(20, -30000));
  for (auto id : {a, b}) mixer.Play(id, true);
  auto out = MixFrames(mixer, 2);
  EXPECT_EQ(out[0], 32767);
  // The clamp applies to the finished sum: 60000 - 90000 = -30000. Clamping after each buffer
  // would give -32768 instead.
  for (auto id : {c, d, e}) mixer.Play(id, true);
  out = MixFrames(mixer, 2);
  EXPECT_EQ(out[0], -30000);
  mixer.Stop(a);
  mixer.Stop(b);
  out = MixFrames(mixer, 2);
  EXPECT_EQ(out[0], -32768);
}

TEST(MixerLocking, RangesWrapAtTheEndAndWriteBackOnUnlock) {
  Mixer mixer;
  Mixer::BufferId id = Filled(mixer, std::vector<std::int16_t>(20, 0));  // 40 bytes
  LockedRange range;
  // Bytes 32 to 47 of a 40-byte buffer: the first part is bytes 32 to 39, the second wraps to
  // bytes 0 to 7. Reading the whole buffer back shows each part in its place and byte 8 untouched.
  ASSERT_EQ(mixer.Lock(id, 32, 16, &range), kSoundOk);
  EXPECT_EQ(range.firstBytes, 8u);
  EXPECT_EQ(range.secondBytes, 8u);
  ASSERT_NE(range.second, nullptr);
  // A second lock while one is open is refused.
  LockedRange other;
  EXPECT_EQ(mixer.Lock(id, 0, 4, &other), kSoundInvalidCall);
  std::memset(range.first, 0x11, range.firstBytes);
  std::memset(range.second, 0x22, range.secondBytes);
  ASSERT_EQ(mixer.Unlock(id, range), kSoundOk);
  ASSERT_EQ(mixer.Lock(id, 0, 0, &range), kSoundOk);
  EXPECT_EQ(range.first[0], 0x22);
  EXPECT_EQ(range.first[7], 0x22);
  EXPECT_EQ(range.first[8], 0x00);
  EXPECT_EQ(range.first[32], 0x11);
  EXPECT_EQ(range.first[39], 0x11);
  ASSERT_EQ(mixer.Unlock(id, range), kSoundOk);
  // Offset 40 is one past the last byte, and 44 bytes are more than the whole buffer; neither
  // wraps.
  EXPECT_EQ(mixer.Lock(id, 40, 4, &range), kSoundInvalidParam);
  EXPECT_EQ(mixer.Lock(id, 0, 44, &range), kSoundInvalidParam);
}

// A lost buffer can still be asked for its status, but locking and playing are refused until
// Restore.
TEST(MixerLocking, LostBuffersRefuseUntilRestored) {
  Mixer mixer;
  Mixer::BufferId id = Filled(mixer, std::vector<std::int16_t>(20, 0));
  mixer.MarkLost(id);
  LockedRange range;
  EXPECT_EQ(mixer.Lock(id, 0, 0, &range), kSoundBufferLost);
  EXPECT_EQ(mixer.Play(id, false), kSoundBufferLost);
  std::uint32_t status = 0;
  mixer.GetStatus(id, &status);
  EXPECT_EQ(status & kStatusLost, kStatusLost);
  EXPECT_EQ(mixer.Restore(id), kSoundOk);
  EXPECT_EQ(mixer.Play(id, false), kSoundOk);
}

TEST(MixerClock, ClockedMixerRendersUpToTheClockOnEveryCall) {
  Mixer mixer;
  std::uint32_t now = 0;
  std::vector<std::int16_t> heard;
  // The sink's count is in frames, hence two samples for each.
  mixer.SetSink([&](const std::int16_t* frames, std::size_t count) {
    heard.insert(heard.end(), frames, frames + count * 2);
  });
  mixer.SetClock([&] { return now; });
  Mixer::BufferId id = Filled(mixer, std::vector<std::int16_t>(44100 * 2, 1000));
  now = 100;  // 100 ms of silence before the sound starts
  // Play first renders up to the clock, so the 4410 frames before it are silence and the sound's
  // first frame is number 4410.
  mixer.Play(id, false);
  now = 300;
  std::uint32_t cursor = 0;
  // The query itself renders up to 300 ms, 13230 frames in all, of which 8820 belong to the sound.
  mixer.GetCurrentPosition(id, &cursor);
  EXPECT_EQ(cursor, 8820u * 4);  // 200 ms at 44.1 kHz
  EXPECT_EQ(mixer.FramesRendered(), 13230u);
  ASSERT_EQ(heard.size(), 13230u * 2);
  EXPECT_EQ(heard[4409 * 2], 0);
  EXPECT_EQ(heard[4410 * 2], 1000);
  EXPECT_EQ(heard.back(), 1000);
}

TEST(MixerClock, WithoutASinkSilentStretchesAreSkippedButPlayingSoundsStillAdvance) {
  Mixer mixer;
  std::uint32_t now = 0;
  mixer.SetClock([&] { return now; });
  now = 86400000;  // a day of engine time passes in one step: nothing to render
  mixer.CatchUp();
  // The product before the division passes 32 bits, so it is computed in 64.
  EXPECT_EQ(mixer.FramesRendered(), 86400000ull * 441 / 10);
  // 4410 frames last 100 ms. No Mix call follows: the status queries at 50 ms and 110 ms after
  // Play are what move the sound on.
  Mixer::BufferId id = Filled(mixer, std::vector<std::int16_t>(4410 * 2, 100));
  mixer.Play(id, false);
  now += 50;
  std::uint32_t status = 0;
  mixer.GetStatus(id, &status);
  EXPECT_EQ(status & kStatusPlaying, kStatusPlaying);
  now += 60;  // past its 100 ms
  mixer.GetStatus(id, &status);
  EXPECT_EQ(status & kStatusPlaying, 0u);
}

}  // namespace
}  // namespace kestra
