// The debug run modes of the real binary, headless: the monitor following the story, flags
// lighting up with the flag window's click, a flag set from the window that the story reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/TestPaths.h"
#include "e2e/E2eRun.h"

namespace kestra::test {
namespace {

namespace fs = std::filesystem;

// Line numbers matter: the monitor shows them.
constexpr const char* kStory =
    "KestraScript\n"                          // 1
    "CompileLevel 1\n"                        // 2
    "\"ナレーション：最初のメッセージ。\"\n"  // 3
    "FlagAdd g7 1\n"                          // 4
    "\"ナレーション：二つ目。\"\n"            // 5
    "if (f123 == 5)\n"                        // 6
    "  FlagSet g20 1\n"                       // 7
    "endif\n"                                 // 8
    "\"ナレーション：三つ目。\"\n"            // 9
    "Program 0 0\n";                          // 10

// The demo with that story and without its music, so the only sound is the flag window's.
const std::string& DebugGame() {
  static const std::string dir = [] {
    std::string d = DemoGameWithScenario("debug-story", kStory);
    std::error_code ec;
    if (!d.empty()) fs::remove_all(d + "/bgm", ec);
    return d;
  }();
  return dir;
}

struct DebugRun {
  std::string dir;
  std::string output;
  int code = -1;
  std::string Read(const std::string& name) const { return ReadFileBytes(dir + "/" + name); }
  // Line `n` (from 1) of a text shot.
  std::string Line(const std::string& name, int n) const {
    const std::string text = Read(name);
    std::size_t start = 0;
    for (int i = 1; i < n && start != std::string::npos; ++i) {
      start = text.find('\n', start);
      if (start != std::string::npos) ++start;
    }
    if (start == std::string::npos || start >= text.size())
      return "(no line " + std::to_string(n) + ")";
    return text.substr(start, text.find('\n', start) - start);
  }
};

// A headless run in `mode`, its sound kept as run.wav beside its shots.
DebugRun Play(const std::string& name, int mode, const std::string& script) {
  DebugRun run;
  run.dir = ScratchDir(name);
  const std::string input = WriteScript(run.dir, "input.txt", script);
  // Each run keeps its own system data, so global flags start at 0.
  run.code = RunKestra(std::to_string(mode) + " --headless --game " + DebugGame() + " --input " +
                           input + " --shot-dir " + run.dir + " --save-dir " + run.dir +
                           "/saves --audio-out " + run.dir + "/run.wav",
                       &run.output);
  return run;
}

// Start times (ms) of the sounds in a 44.1 kHz stereo 16-bit WAV, a sound being a stretch of
// samples louder than the noise floor with less than 50 ms of quiet inside it.
std::vector<int> SoundStarts(const std::string& wav) {
  std::vector<int> starts;
  std::size_t at = 12;
  while (at + 8 <= wav.size() && std::memcmp(wav.data() + at, "data", 4) != 0) {
    std::uint32_t size = 0;
    std::memcpy(&size, wav.data() + at + 4, 4);
    at += 8 + size;
  }
  if (at + 8 > wav.size()) return starts;
  const std::size_t first = at + 8;
  const std::size_t frames = (wav.size() - first) / 4;
  long lastLoud = -100000;
  for (std::size_t f = 0; f < frames; ++f) {
    std::int16_t left = 0;
    std::memcpy(&left, wav.data() + first + 4 * f, 2);
    if (std::abs(int{left}) < 300) continue;
    if (static_cast<long>(f) - lastLoud > 44100 / 20)
      starts.push_back(static_cast<int>(f * 1000 / 44100));
    lastLoud = static_cast<long>(f);
  }
  return starts;
}

TEST(DebugRunMode, TheMonitorFollowsTheStoryAndFlagsLightUpWithOneClickEach) {
  ASSERT_FALSE(DebugGame().empty());
  const DebugRun run = Play("run", 6,
                            "at 7000 click 400 428\n"  // new game: the first message
                            "at 7600 shot monitor m1.txt\n"
                            "at 8000 click 400 300\n"  // the message is typed: on to FlagAdd g7
                            "at 8600 shot monitor m2.txt\n"
                            "at 8600 shot flagwin f1.txt\n"
                            "at 8700 flag local 123 = 5\n"
                            "at 9000 click 400 300\n"  // the story reads f123 and sets g20
                            "at 9600 shot flagwin f2.txt\n"
                            "at 9600 shot monitor m3.txt\n"
                            "at 9700 quit\n");
  ASSERT_EQ(run.code, 0) << run.output;
  // The 13th line is the command being executed; the lines before the file keep their text.
  EXPECT_EQ(run.Line("m1.txt", 13), "3 \"ナレーション：最初のメッセージ。\"");
  EXPECT_EQ(run.Line("m1.txt", 12), "2 CompileLevel 1");
  EXPECT_EQ(run.Line("m1.txt", 1), "スタティック");
  EXPECT_EQ(run.Line("m1.txt", 20), "10 Program 0 0");
  EXPECT_EQ(run.Line("m1.txt", 21), " ");
  EXPECT_EQ(run.Line("m2.txt", 13), "5 \"ナレーション：二つ目。\"");
  EXPECT_EQ(run.Line("m3.txt", 13), "9 \"ナレーション：三つ目。\"");
  // g7 on the global page 0 is on white once the script added to it.
  const std::string f1 = run.Read("f1.txt");
  EXPECT_NE(f1.find("global page 0"), std::string::npos) << f1;
  EXPECT_NE(f1.find("g7 [1]"), std::string::npos) << f1;
  // The flag set from the window is what the story read: it set g20, which now lights up.
  const std::string f2 = run.Read("f2.txt");
  EXPECT_NE(f2.find("f123 5"), std::string::npos) << f2;
  EXPECT_NE(f2.find("g20 [1]"), std::string::npos) << f2;
  EXPECT_NE(f2.find("g7 1 "), std::string::npos) << f2;
  // One click for g7 after the first message, one for g20; nothing else makes a sound.
  const std::vector<int> sounds = SoundStarts(run.Read("run.wav"));
  ASSERT_EQ(sounds.size(), 2u) << run.output;
  EXPECT_GE(sounds[0], 8000);
  EXPECT_LT(sounds[0], 8600);
  EXPECT_GE(sounds[1], 9000);
  EXPECT_LT(sounds[1], 9600);
}

TEST(DebugRunMode, ANewGameShowsTheClearedFlagsAtOnce) {
  // The new game's first command is a message, so nothing but the new-game sequence itself can
  // bring the flag window up to date.
  const std::string game = DemoGameWithScenario("new-game",
                                                "KestraScript\n"
                                                "CompileLevel 1\n"
                                                "\"ナレーション：最初のメッセージ。\"\n"
                                                "FlagSet f1 1\n"
                                                "\"ナレーション：二つ目。\"\n"
                                                "Program 0 0\n");
  ASSERT_FALSE(game.empty());
  const std::string dir = ScratchDir("run");
  const std::string input = WriteScript(dir, "input.txt",
                                        "at 7000 click 400 428\n"  // new game
                                        "at 8000 click 400 300\n"  // f1 = 1, the second message
                                        "at 8600 shot flagwin before.txt\n"
                                        "at 8700 key Q\n"  // back to the title: yes
                                        "at 9000 click 349 325\n"
                                        "at 12500 click 400 428\n"  // a new game
                                        "at 13500 shot flagwin after.txt\n"
                                        "at 13600 quit\n");
  std::string output;
  ASSERT_EQ(RunKestra("6 --headless --game " + game + " --input " + input + " --shot-dir " + dir +
                          " --save-dir " + dir + "/saves",
                      &output),
            0)
      << output;
  EXPECT_NE(ReadFileBytes(dir + "/before.txt").find("f1 [1]"), std::string::npos) << output;
  // Still the flag touched last, now cleared with the rest of the game.
  EXPECT_NE(ReadFileBytes(dir + "/after.txt").find("f1 [0]"), std::string::npos)
      << ReadFileBytes(dir + "/after.txt");
}

TEST(DebugRunMode, ScriptedLinesNeedTheirWindowOpen) {
  ASSERT_FALSE(DebugGame().empty());
  struct Case {
    int mode;
    const char* script;
    int code;
    const char* says;     // on stderr, when the run fails
    const char* written;  // a text shot that must exist, or ""
  };
  const Case cases[] = {
      {6, "at 500 shot flagwin f.txt\nat 500 shot monitor m.txt\n", 0, "", "m.txt"},
      {0, "at 500 flag local 1 = 2\n", 1, "no flagwin window is open", ""},
      {5, "at 500 shot flagwin f.txt\n", 1, "no flagwin window is open", ""},
      {1, "at 500 shot monitor m.txt\n", 1, "no monitor window is open", ""},
      {1, "at 500 shot flagwin f.txt\n", 0, "", "f.txt"},
      // A closed window is gone for good, while the other goes on.
      {6, "at 500 flagwin close\nat 600 shot monitor m.txt\nat 700 flagwin press local>>\n", 1,
       "no flagwin window is open", "m.txt"},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ": " << c.script);
    const DebugRun run = Play("case" + std::to_string(i++), c.mode, c.script);
    EXPECT_EQ(run.code, c.code) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    if (*c.written) {
      EXPECT_TRUE(fs::exists(run.dir + "/" + c.written));
    }
  }
}

}  // namespace
}  // namespace kestra::test
