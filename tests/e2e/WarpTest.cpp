// `kestra --warp LABEL`: a new game begins at the label, past the logo and the title.
#include <gtest/gtest.h>

#include "common/TestPaths.h"
#include "e2e/E2eRun.h"

namespace kestra::test {
namespace {

// Each part of the story marks a global flag of its own (global flags are in the system data,
// which kestra-tool system lists), so the flags tell which lines the run went through.
const char kStory[] =
    "KestraScript\n"
    "Label top\n"
    "FlagSet g4 1\n"
    "\"上の行。\"\n"
    "Label Middle\n"
    "FlagSet g5 1\n"
    "\"真ん中の行。\"\n"
    "FlagSet g6 1\n"
    "\"下の行。\"\n"
    "Program 0 0\n";

std::string GlobalFlags(const std::string& game, const std::string& saves) {
  std::string output;
  RunCommand(std::string(KESTRA_TOOL_BIN) + " system --game " + game + " --save-dir " + saves,
             &output);
  const auto at = output.find("global flags");
  return at == std::string::npos ? output : output.substr(at, output.find('\n', at) - at);
}

TEST(Warp, StartsANewGameAtTheLabelWithoutLogoOrTitle) {
  const std::string game = DemoGameWithScenario("warp-game", kStory);
  ASSERT_FALSE(game.empty());
  const std::string dir = ScratchDir("warp");
  // The label is found whatever the case of its letters; one click moves to the next line.
  WriteScript(dir, "in.txt", "at 600 shot first.png\nat 1500 click 400 300\nat 3000 quit\n");
  std::string output;
  ASSERT_EQ(RunKestra("--headless --game " + game + " --save-dir " + dir + " --warp middle" +
                          " --input " + dir + "/in.txt --shot-dir " + dir,
                      &output),
            0)
      << output;
  Picture first;
  ASSERT_TRUE(LoadPicture(dir + "/first.png", first));
  // 600 ms after the start the logo (its background at (400, 100)) would still be showing.
  EXPECT_NE(first.At(400, 100), 0x101430u);
  EXPECT_TRUE(ShowsGameScreen(first));
  // The lines before the label never ran; the label's line and the next one did.
  const std::string flags = GlobalFlags(game, dir);
  EXPECT_NE(flags.find("2 of 800 set: g5=1 g6=1"), std::string::npos) << flags;
}

TEST(Warp, AnUnknownLabelOrNoLabelStopsWithAMessage) {
  const std::string game = DemoGameWithScenario("warp-missing", kStory);
  ASSERT_FALSE(game.empty());
  const std::string dir = ScratchDir("warp-missing-saves");
  std::string output;
  EXPECT_EQ(
      RunKestra("--headless --game " + game + " --save-dir " + dir + " --warp nowhere", &output),
      1);
  EXPECT_NE(output.find("--warp: the story has no label 'nowhere'"), std::string::npos) << output;
  EXPECT_EQ(RunKestra("--warp", &output), 2);
  EXPECT_NE(output.find("--warp needs a value"), std::string::npos) << output;
}

}  // namespace
}  // namespace kestra::test
