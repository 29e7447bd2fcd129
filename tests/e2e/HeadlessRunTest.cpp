// The real kestra binary run headless: click-through, determinism, single instance, the command
// line.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/TestPaths.h"
#include "e2e/E2eRun.h"
#include "platform/InstanceLock.h"
#include "screens/PlaceholderScene.h"

namespace kestra::test {
namespace {

namespace fs = std::filesystem;

std::uint32_t Xrgb(COLORREF c) {
  return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// Counts the placeholder's blocks: white 40x40 ones on the id row, yellow ones on the mode row.
int CountBlocks(const Picture& p, int y, std::uint32_t colour) {
  int count = 0;
  for (int x = 20 + 5; x < p.width; x += 60) {
    if (p.At(x, y) == colour) ++count;
  }
  return count;
}

void ExpectScene(const std::string& path, SceneId id, int modeBlocks) {
  Picture p;
  ASSERT_TRUE(LoadPicture(path, p)) << path;
  ASSERT_EQ(p.width, 800);
  ASSERT_EQ(p.height, 600);
  EXPECT_EQ(p.At(400, 100), Xrgb(PlaceholderScene::ColourOf(id))) << path;
  EXPECT_EQ(p.At(799, 599), Xrgb(PlaceholderScene::ColourOf(id))) << path;
  EXPECT_EQ(CountBlocks(p, 280, 0xFFFFFF), ToInt(id)) << path;
  EXPECT_EQ(CountBlocks(p, 345, 0xFFFF00), modeBlocks) << path;
}

const char kClickThrough[] =
    "# logo -> trial title -> game -> settings -> back to the game -> trial title -> quit\n"
    "at 100 shot logo.png\n"
    "at 200 click 400 300\n"
    "at 300 shot trial.png\n"
    "at 400 click 400 300\n"
    "at 500 shot game.png\n"
    "at 600 key C\n"
    "at 700 shot config.png\n"
    "at 800 rclick 10 10\n"
    "at 900 shot back.png\n"
    "at 1000 key ESCAPE\n"
    "at 1100 shot trial-again.png\n"
    "at 1200 key ESCAPE\n"
    "at 5000 shot never.png\n";

TEST(HeadlessRun, ClickThroughShowsTheExpectedScenesAndQuits) {
  std::string dir = ScratchDir("run");
  std::string script = WriteScript(dir, "input.txt", kClickThrough);
  std::string output;
  int code = RunKestra(
      "--headless --game " + DemoGameDir() + " --input " + script + " --shot-dir " + dir + "/shots",
      &output);
  ASSERT_EQ(code, 0) << output;
  ExpectScene(dir + "/shots/logo.png", SceneId::kLogo, 0);
  ExpectScene(dir + "/shots/trial.png", SceneId::kTrialTitle, 0);
  ExpectScene(dir + "/shots/game.png", SceneId::kGame, 1);      // started in mode 1
  ExpectScene(dir + "/shots/config.png", SceneId::kConfig, 2);  // will return to scene 2
  ExpectScene(dir + "/shots/back.png", SceneId::kGame, 1);
  ExpectScene(dir + "/shots/trial-again.png", SceneId::kTrialTitle, 0);
  EXPECT_FALSE(fs::exists(dir + "/shots/never.png")) << "Esc on the trial title quits";
  ExpectScene(dir + "/shots/final.png", SceneId::kTrialTitle, 0);
  EXPECT_EQ(CompareWithGolden(dir + "/shots/config.png", "e2e/clickthrough-config.png"), "");
}

TEST(HeadlessRun, TitleClicksCountOnlyOnTheStartButton) {
  std::string dir = ScratchDir("button");
  // The button covers 250..549 x 200..399; its right and bottom edges are outside.
  std::string script = WriteScript(dir, "input.txt",
                                   "at 100 click 5 5\n"
                                   "at 200 click 550 300\nat 300 click 400 400\n"
                                   "at 400 click 249 199\nat 500 shot outside.png\n"
                                   "at 600 click 549 399\nat 700 shot inside.png\nat 800 quit\n");
  std::string output;
  ASSERT_EQ(
      RunKestra("--headless --game " + DemoGameDir() + " --input " + script + " --shot-dir " + dir,
                &output),
      0)
      << output;
  ExpectScene(dir + "/outside.png", SceneId::kTrialTitle, 0);
  ExpectScene(dir + "/inside.png", SceneId::kGame, 1);
}

TEST(HeadlessRun, AltF4ClosesTheWindowAndTheRunSucceeds) {
  std::string dir = ScratchDir("altf4");
  std::string script = WriteScript(dir, "input.txt",
                                   "at 100 key F4\nat 200 shot before.png\nat 300 key ALT+F4\n"
                                   "at 400 shot after.png\nat 5000 quit\n");
  std::string output;
  ASSERT_EQ(
      RunKestra("--headless --game " + DemoGameDir() + " --input " + script + " --shot-dir " + dir,
                &output),
      0)
      << output;
  // F4 without Alt is the sound-volume key and closes nothing.
  ExpectScene(dir + "/before.png", SceneId::kLogo, 0);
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

TEST(HeadlessRun, SecondInstanceEndsAtOnceSilently) {
  // This process holds the game's lock as a running game would; the child shares
  // XDG_RUNTIME_DIR with it.
  InstanceLock lock;
  ASSERT_EQ(lock.Acquire("VELKA2 Trial Edition"), InstanceLock::Result::kAcquired);
  std::string dir = ScratchDir("second");
  std::string script = WriteScript(dir, "input.txt", "at 100 shot first.png\n");
  std::string output;
  EXPECT_EQ(
      RunKestra("--headless --game " + DemoGameDir() + " --input " + script + " --shot-dir " + dir,
                &output),
      0);
  EXPECT_EQ(output, "");
  EXPECT_FALSE(fs::exists(dir + "/first.png"));
  EXPECT_FALSE(fs::exists(dir + "/final.png"));
}

TEST(HeadlessRun, WithoutQuitTheRunEndsAtMaxMs) {
  std::string dir = ScratchDir("maxms");
  std::string script = WriteScript(dir, "input.txt", "at 100 click 1 1\nat 4000 shot late.png\n");
  std::string output;
  ASSERT_EQ(RunKestra("--headless --max-ms 5000 --game " + DemoGameDir() + " --input " + script +
                          " --shot-dir " + dir,
                      &output),
            0)
      << output;
  ExpectScene(dir + "/late.png", SceneId::kTrialTitle, 0);
}

TEST(HeadlessRun, SixteenBitDesktopWarnsAndStillPlays) {
  std::string dir = ScratchDir("depth16");
  std::string script = WriteScript(dir, "input.txt", "at 100 shot logo.png\nat 200 quit\n");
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
  // The logo colour (32, 32, 96) survives 5 bits per channel as (33, 33, 99).
  EXPECT_EQ(p.At(400, 100), 0x212163u);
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
      {"--game " + dir, 1, "--headless"},  // no display in this environment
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
