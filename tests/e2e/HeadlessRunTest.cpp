// The real kestra binary run headless: click-through, determinism, single instance, the command
// line.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/TestPaths.h"
#include "e2e/E2eRun.h"
#include "platform/InstanceLock.h"

namespace kestra::test {
namespace {

namespace fs = std::filesystem;

// The demo's own screens, told by points of their pictures (games/demo/art/make_art.py): the
// logo's background, and the trial title's title panel, night sky and ground.
void ExpectLogo(const std::string& path) {
  Picture p;
  ASSERT_TRUE(LoadPicture(path, p)) << path;
  ASSERT_EQ(p.width, 800);
  EXPECT_EQ(p.At(400, 100), 0x101430u) << path;
  EXPECT_EQ(p.At(0, 0), 0x101430u) << path;
}

// The settings screen's first page: the window option on, full screen off.
void ExpectConfigPage(const std::string& path) {
  Picture p;
  ASSERT_TRUE(LoadPicture(path, p)) << path;
  ASSERT_EQ(p.width, 800);
  EXPECT_EQ(p.At(620, 64), 0xF0C878u) << path;
  EXPECT_EQ(p.At(430, 64), 0x323864u) << path;
}

void ExpectTrialTitle(const std::string& path) {
  Picture p;
  ASSERT_TRUE(LoadPicture(path, p)) << path;
  ASSERT_EQ(p.width, 800);
  EXPECT_EQ(p.At(400, 150), 0x282C5Au) << path;
  EXPECT_EQ(p.At(0, 0), 0x14183Cu) << path;
  EXPECT_EQ(p.At(799, 599), 0x1E281Eu) << path;
}

// The logo moves on by itself about 6 s after the start; the trial title's new-game button is
// at (288, 406), 244x44, and the quit dialog's yes button at (304, 307), 90x36.
const char kClickThrough[] =
    "# logo -> trial title -> game -> settings -> back to the game -> quit dialog -> quit\n"
    "at 1000 shot logo.png\n"
    "at 7000 shot trial.png\n"
    "at 7100 click 400 428\n"
    "at 7300 shot game.png\n"
    "at 7400 key C\n"
    "at 8200 shot config.png\n"
    "at 8300 rclick 10 10\n"
    "# the game screen comes back with a 300 ms cross-fade\n"
    "at 8700 shot back.png\n"
    "at 8800 key ESCAPE\n"
    "at 9000 shot dialog.png\n"
    "at 9100 click 340 320\n"
    "at 12000 shot never.png\n";

TEST(HeadlessRun, ClickThroughShowsTheExpectedScenesAndQuits) {
  std::string dir = ScratchDir("run");
  std::string script = WriteScript(dir, "input.txt", kClickThrough);
  std::string output;
  int code = RunKestra("--headless --game " + ShortStoryGame() + " --input " + script +
                           " --shot-dir " + dir + "/shots",
                       &output);
  ASSERT_EQ(code, 0) << output;
  ExpectLogo(dir + "/shots/logo.png");
  ExpectTrialTitle(dir + "/shots/trial.png");
  Picture game, back, dialog;
  ASSERT_TRUE(LoadPicture(dir + "/shots/game.png", game));
  EXPECT_TRUE(ShowsGameScreen(game));
  ExpectConfigPage(dir + "/shots/config.png");
  ASSERT_TRUE(LoadPicture(dir + "/shots/back.png", back));
  EXPECT_TRUE(ShowsGameScreen(back)) << "the game screen is back, composed afresh";
  ASSERT_TRUE(LoadPicture(dir + "/shots/dialog.png", dialog));
  EXPECT_EQ(dialog.At(286, 300), 0x272B59u) << "Esc on the game screen asks whether to quit";
  EXPECT_FALSE(fs::exists(dir + "/shots/never.png")) << "yes in the quit dialog quits";
  EXPECT_EQ(CompareWithGolden(dir + "/shots/config.png", "e2e/clickthrough-config.png"), "");
}

TEST(HeadlessRun, TitleClicksCountOnlyOnTheNewGameButton) {
  std::string dir = ScratchDir("button");
  // The button covers 288..531 x 406..449; its right and bottom edges are outside.
  std::string script = WriteScript(dir, "input.txt",
                                   "at 7000 click 5 5\n"
                                   "at 7100 click 532 420\nat 7200 click 400 450\n"
                                   "at 7300 click 287 405\nat 7400 click 400 405\n"
                                   "at 7500 shot outside.png\n"
                                   "at 7600 click 531 449\nat 7800 shot inside.png\n"
                                   "at 7900 quit\n");
  std::string output;
  ASSERT_EQ(RunKestra("--headless --game " + ShortStoryGame() + " --input " + script +
                          " --shot-dir " + dir,
                      &output),
            0)
      << output;
  ExpectTrialTitle(dir + "/outside.png");
  Picture inside;
  ASSERT_TRUE(LoadPicture(dir + "/inside.png", inside));
  EXPECT_TRUE(ShowsGameScreen(inside));
}

TEST(HeadlessRun, AltF4ClosesTheWindowAndTheRunSucceeds) {
  std::string dir = ScratchDir("altf4");
  std::string script = WriteScript(dir, "input.txt",
                                   "at 100 key F4\nat 1000 shot before.png\nat 1100 key ALT+F4\n"
                                   "at 1200 shot after.png\nat 5000 quit\n");
  std::string output;
  ASSERT_EQ(
      RunKestra("--headless --game " + DemoGameDir() + " --input " + script + " --shot-dir " + dir,
                &output),
      0)
      << output;
  // F4 without Alt is the sound-volume key and closes nothing.
  ExpectLogo(dir + "/before.png");
  EXPECT_FALSE(fs::exists(dir + "/after.png"));
}

TEST(HeadlessRun, SameInputGivesByteIdenticalShots) {
  std::string bytes[2];
  for (int run = 0; run < 2; ++run) {
    std::string dir = ScratchDir("run" + std::to_string(run));
    std::string script = WriteScript(dir, "input.txt", kClickThrough);
    ASSERT_EQ(RunKestra("--headless --game " + DemoGameDir() + " --input " + script +
                            " --shot-dir " + dir,
                        nullptr),
              0);
    bytes[run] = ReadFileBytes(dir + "/config.png") + ReadFileBytes(dir + "/trial-again.png");
    ASSERT_FALSE(bytes[run].empty());
  }
  EXPECT_TRUE(bytes[0] == bytes[1]);
}

// Headless runs are for tests and tools: a game window that is open (its lock held, here by this
// process; the child shares XDG_RUNTIME_DIR with it) does not stop them. The second windowed
// start that gives way is in the window tests.
TEST(HeadlessRun, AHeadlessRunIsNotRefusedByTheLockOfARunningGame) {
  InstanceLock lock;
  ASSERT_EQ(lock.Acquire("VELKA2 Trial Edition"), InstanceLock::Result::kAcquired);
  std::string dir = ScratchDir("second");
  std::string script = WriteScript(dir, "input.txt", "at 100 shot first.png\n");
  std::string output;
  EXPECT_EQ(
      RunKestra("--headless --game " + DemoGameDir() + " --input " + script + " --shot-dir " + dir,
                &output),
      0)
      << output;
  EXPECT_TRUE(fs::exists(dir + "/first.png"));
}

// Compiling needs neither a display nor a sound card: modes 2 and 4 run without --headless in an
// environment with no DISPLAY and end with 0 once the files are written.
TEST(HeadlessRun, CompileModesNeedNoDisplay) {
  struct Case {
    const char* mode;
    bool scenario;  // the scenario is compiled too
  };
  for (const Case& c : {Case{"2", true}, Case{"4", false}}) {
    SCOPED_TRACE(std::string("mode ") + c.mode);
    std::string dir = ScratchDir(std::string("compile-") + c.mode);
    ASSERT_TRUE(WriteFileBytes(dir + "/v2_define.txt", "Alias hero f7\r\n"));
    ASSERT_TRUE(WriteFileBytes(dir + "/v2_sce.txt", "FlagSet hero 1\r\n"));
    std::string output;
    EXPECT_EQ(RunKestra(std::string(c.mode) + " --game " + dir, &output), 0) << output;
    EXPECT_EQ(output.find("display"), std::string::npos) << output;
    EXPECT_TRUE(fs::exists(dir + "/v2_define.dat"));
    EXPECT_EQ(fs::exists(dir + "/v2_sce.dat"), c.scenario);
  }
}

TEST(HeadlessRun, WithoutQuitTheRunEndsAtMaxMs) {
  std::string dir = ScratchDir("maxms");
  std::string script = WriteScript(dir, "input.txt", "at 100 click 1 1\nat 7000 shot late.png\n");
  std::string output;
  ASSERT_EQ(RunKestra("--headless --max-ms 8000 --game " + DemoGameDir() + " --input " + script +
                          " --shot-dir " + dir,
                      &output),
            0)
      << output;
  ExpectTrialTitle(dir + "/late.png");
}

TEST(HeadlessRun, SixteenBitDesktopWarnsAndStillPlays) {
  std::string dir = ScratchDir("depth16");
  std::string script = WriteScript(dir, "input.txt", "at 1000 shot logo.png\nat 1100 quit\n");
  std::string output;
  ASSERT_EQ(RunKestra("--headless --depth 16 --game " + DemoGameDir() + " --input " + script +
                          " --shot-dir " + dir,
                      &output),
            0)
      << output;
  EXPECT_NE(output.find("[VELKA2 Trial Edition] このゲームは、フルカラーでプレイすることを"),
            std::string::npos)
      << output;
  Picture p;
  ASSERT_TRUE(LoadPicture(dir + "/logo.png", p));
  // The logo's background (16, 20, 48) keeps 5 bits per channel: (16, 24, 49) once widened.
  EXPECT_EQ(p.At(400, 100), 0x101831u);
}

TEST(HeadlessRun, CommandLineMistakesFailWithAMessage) {
  struct Case {
    std::string args;
    int code;
    std::string message;
  };
  std::string dir = ScratchDir("cli");
  WriteScript(dir, "bad.txt", "at 100 click 1 1\nat 200 jump 3\n");
  const Case cases[] = {
      {"--bogus", 2, "unknown option '--bogus'"},
      {"--depth 24 --headless", 2, "--depth wants 16 or 32"},
      {"--scale 0 --headless", 2, "--scale wants"},
      {"--max-ms", 2, "--max-ms needs a value"},
      {"1 2 --headless", 2, "more than one run mode"},
      {"--headless --game " + dir + "/missing", 1, "game folder"},
      {"--headless --game " + dir + " --input " + dir + "/none.txt", 1, "cannot read"},
      {"--headless --game " + dir + " --input " + dir + "/bad.txt", 1, "line 2: unknown action"},
      // No display in this environment: the hint names this binary by its real path.
      {"--game " + dir, 1, std::string(KESTRA_BIN) + " --headless --game " + dir},
  };
  for (const Case& c : cases) {
    std::string output;
    EXPECT_EQ(RunKestra(c.args, &output), c.code) << c.args << "\n" << output;
    EXPECT_NE(output.find(c.message), std::string::npos) << c.args << "\n" << output;
  }
}

TEST(HeadlessRun, HelpAndVersionSucceed) {
  std::string output;
  EXPECT_EQ(RunKestra("--help", &output), 0);
  EXPECT_NE(output.find("--headless"), std::string::npos);
  EXPECT_EQ(RunKestra("--version", &output), 0);
  EXPECT_EQ(output.rfind("kestra ", 0), 0u);
}

}  // namespace
}  // namespace kestra::test
