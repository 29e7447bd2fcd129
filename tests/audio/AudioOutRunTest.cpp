// The kestra binary run headless with --audio-out: the mixed sound of the whole run as a WAV.
#include <gtest/gtest.h>

#include "audio/AudioTestUtil.h"
#include "audio/WavFile.h"

namespace kestra {
namespace {

using namespace test;

int RunHeadless(const std::string& args, std::string* output) {
  std::string saves = ScratchDir("audio_out_saves");
  return RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY SDL_NO_SIGNAL_HANDLERS=1 timeout -k 5 60 " +
                        std::string(KESTRA_BIN) + " --headless --save-dir " + saves + " " + args +
                        " 2>&1",
                    output);
}

TEST(AudioOutRun, TheWholeRunIsWrittenAtTheMixerFormat) {
  std::string dir = ScratchDir("audio_out_run");
  std::string out = dir + "/run.wav";
  std::string output;
  ASSERT_EQ(
      RunHeadless("--game " + BuildPath("games/demo/game") + " --max-ms 1500 --audio-out " + out,
                  &output),
      0)
      << output;
  std::string file = ReadFileBytes(out);
  WavInfo info;
  ASSERT_EQ(
      ParseWav(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), file.size(), info),
      SoundFileResult::kOk);
  EXPECT_EQ(info.format.rate, 44100);
  EXPECT_EQ(info.format.channels, 2);
  EXPECT_EQ(info.format.bits, 16);
  EXPECT_FALSE(info.truncated);
  // The run ends at 1500 ms of the engine clock (a little later, once the close is handled).
  EXPECT_GE(info.dataSize, 66150u * 4);
  EXPECT_LE(info.dataSize, 66150u * 4 + 4410 * 4);
  // Nothing in the demo's opening plays a sound yet: the levels are silence.
  std::vector<std::int16_t> samples(info.dataSize / 2);
  std::memcpy(samples.data(), file.data() + info.dataOffset, info.dataSize);
  EXPECT_EQ(RmsLeft(samples, 0, samples.size() / 2), 0.0);
}

TEST(AudioOutRun, AnUnwritableOutputFailsTheRun) {
  std::string output;
  int code = RunHeadless("--game " + BuildPath("games/demo/game") +
                             " --max-ms 200 --audio-out /nonexistent-folder/x.wav",
                         &output);
  EXPECT_NE(code, 0);
  EXPECT_NE(output.find("cannot write the audio output"), std::string::npos) << output;
}

}  // namespace
}  // namespace kestra
