// Movie sound through the mixer's ring buffer: heard in order, paused, flushed, never replayed.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/Mixer.h"
#include "platform/MovieDecoderMixerSink.h"

namespace kestra {
namespace {

constexpr int kFramesPerMs = 441;  // per 10 ms

class MixerMovieSinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mixer.SetClock([this] { return now; });
    mixer.SetSink([this](const std::int16_t* frames, std::size_t count) {
      out.insert(out.end(), frames, frames + count * 2);
    });
    sink = MakeMixerMovieSink(&mixer);
    ASSERT_TRUE(sink);
  }
  // Pushes `ms` of a constant level, in 10 ms pieces as a decoder would.
  void PushLevel(int ms, std::int16_t level) {
    std::vector<std::int16_t> piece(kFramesPerMs * 2, level);
    for (int i = 0; i < ms / 10; ++i) sink->Push(piece.data(), kFramesPerMs);
  }
  // Moves the clock on in 10 ms steps, servicing the sink as the player does on every update.
  void Run(int ms) {
    for (int i = 0; i < ms / 10; ++i) {
      now += 10;
      sink->Service();
      mixer.CatchUp();
    }
  }
  // The left sample at clock time `ms`.
  int At(int ms) const { return out.at(static_cast<std::size_t>(ms) * kFramesPerMs / 10 * 2); }

  std::uint32_t now = 0;
  Mixer mixer;
  std::vector<std::int16_t> out;
  std::unique_ptr<MovieAudioSink> sink;
};

TEST_F(MixerMovieSinkTest, SoundIsHeardOnceThenSilence) {
  PushLevel(1000, 1000);
  Run(6000);
  EXPECT_EQ(At(5), 1000);
  EXPECT_EQ(At(990), 1000);
  for (int t : {1010, 2000, 4005, 4500, 5900}) EXPECT_EQ(At(t), 0) << t;
}

TEST_F(MixerMovieSinkTest, PauseHoldsTheRestForLater) {
  PushLevel(1000, 1000);
  Run(500);
  sink->SetPaused(true);
  Run(700);
  sink->SetPaused(false);
  Run(1500);
  EXPECT_EQ(At(400), 1000);
  EXPECT_EQ(At(600), 0);
  EXPECT_EQ(At(1100), 0);
  EXPECT_EQ(At(1300), 1000);
  EXPECT_EQ(At(1690), 1000);
  EXPECT_EQ(At(1800), 0);
}

TEST_F(MixerMovieSinkTest, FlushDropsWhatWasNotHeard) {
  PushLevel(1000, 1000);
  Run(200);
  sink->Flush();
  PushLevel(100, -500);
  Run(1000);
  EXPECT_EQ(At(100), 1000);
  EXPECT_EQ(At(250), -500);
  EXPECT_EQ(At(350), 0);
  EXPECT_EQ(At(800), 0);
}

TEST_F(MixerMovieSinkTest, MoreThanTheRingHoldsIsDroppedNotWrappedOver) {
  PushLevel(5000, 700);  // the ring keeps 3 s ahead of the cursor
  Run(6000);
  EXPECT_EQ(At(100), 700);
  EXPECT_EQ(At(2900), 700);
  EXPECT_EQ(At(3100), 0);
  EXPECT_EQ(At(4500), 0);
}

TEST_F(MixerMovieSinkTest, VolumeAndRate) {
  EXPECT_TRUE(sink->SetVolume(-2000));  // x 0.1
  EXPECT_TRUE(sink->SetRate(2.0));
  EXPECT_FALSE(sink->SetRate(3.0)) << "beyond the mixer's frequency range";
  PushLevel(1000, 10000);
  Run(1000);
  EXPECT_NEAR(At(100), 1000, 2);
  EXPECT_EQ(At(600), 0) << "a second of sound lasts half a second at double speed";
}

}  // namespace
}  // namespace kestra
