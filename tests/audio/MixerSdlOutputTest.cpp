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
  // The audio thread pulls periods on its own; wait until a few hundred ms have been written.
  for (int i = 0; i < 300 && ReadFileBytes(raw).size() < 44100u * 4 / 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  output.Close();
  std::string bytes = ReadFileBytes(raw);
  ASSERT_GE(bytes.size(), 44100u * 4 / 2);
  std::vector<std::int16_t> heard(bytes.size() / 2);
  std::memcpy(heard.data(), bytes.data(), heard.size() * 2);
  // Periods mixed before Play are silent; the level is measured from the tone's first period
  // to the last whole one.
  std::size_t first = 0;
  while (first < heard.size() / 2 && heard[first * 2] == 0) ++first;
  std::size_t frames = heard.size() / 2;
  ASSERT_GT(frames, first + 8192) << "too little of the tone was written";
  EXPECT_NEAR(RmsLeft(heard, first + 1024, frames - 1024), 20000 / std::sqrt(2.0) * 0.501187, 150);
}

}  // namespace
}  // namespace kestra
