// The real backend's sound output, played through SDL's "disk" driver into a file we can read.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "audio/AudioTestUtil.h"
#include "platform/MixerSdlOutput.h"

namespace kestra {
namespace {

using namespace test;

TEST(MixerSdlOutput, AToneReachesTheDeviceAtItsLevel) {
  std::string dir = ScratchDir("sdl_output");
  std::string raw = dir + "/device.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  // The driver's own pace (one period per period's time), as a sound card would pull.
  unsetenv("SDL_DISKAUDIODELAY");
  MixerSdlOutput output;
  std::string error;
  bool opened = output.Open(error);
  unsetenv("SDL_AUDIODRIVER");
  if (!opened) GTEST_SKIP() << "SDL has no disk audio driver here: " << error;
  Mixer* mixer = output.Output();
  ASSERT_NE(mixer, nullptr);
  auto tone = SineFrames(44100, 44100, 441, 20000);
  Mixer::BufferId id = 0;
  ASSERT_EQ(mixer->CreateBuffer(SoundFormat{2, 44100, 16},
                                static_cast<std::uint32_t>(tone.size() * 2), &id),
            kSoundOk);
  LockedRange range;
  ASSERT_EQ(mixer->Lock(id, 0, 0, &range), kSoundOk);
  std::memcpy(range.first, tone.data(), range.firstBytes);
  ASSERT_EQ(mixer->Unlock(id, range), kSoundOk);
  mixer->SetVolume(id, -600);
  mixer->Play(id, true);
  // The audio thread pulls periods on its own, and with no delay it may write silent periods
  // before Play takes effect: wait until the tone itself has been written for a while.
  constexpr std::size_t kPeriod = 100;            // frames of one 441 Hz cycle
  constexpr std::size_t kMeasured = 40 * kPeriod;  // a whole number of cycles
  auto toneStart = [](const std::string& bytes) -> std::size_t {
    for (std::size_t f = 0; f * 4 + 1 < bytes.size(); ++f) {
      std::int16_t v;
      std::memcpy(&v, bytes.data() + f * 4, 2);
      if (v > 1000 || v < -1000) return f;
    }
    return std::string::npos;
  };
  std::string bytes;
  for (int i = 0; i < 400; ++i) {
    bytes = ReadFileBytes(raw);
    std::size_t start = toneStart(bytes);
    if (start != std::string::npos && bytes.size() / 4 >= start + kPeriod + kMeasured) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  output.Close();
  bytes = ReadFileBytes(raw);
  std::size_t start = toneStart(bytes);
  ASSERT_NE(start, std::string::npos) << "the tone never reached the device";
  ASSERT_GE(bytes.size() / 4, start + kPeriod + kMeasured);
  std::vector<std::int16_t> heard(bytes.size() / 2);
  std::memcpy(heard.data(), bytes.data(), heard.size() * 2);
  // Measured one cycle after the tone starts, so a part-mixed first period does not count.
  std::size_t from = start + kPeriod;
  EXPECT_NEAR(RmsLeft(heard, from, from + kMeasured), 20000 / std::sqrt(2.0) * 0.501187, 150);
}

}  // namespace
}  // namespace kestra
