// The game screen's pictures through a whole story, reviewed as goldens: the window panel over
// the stage, after a choice, hidden and shown, the backlog, a second game after the end, and the
// screen coming back from the settings in a new window style.
#include <gtest/gtest.h>

#include <string>

#include "common/TestPaths.h"
#include "e2e/E2eRun.h"

namespace kestra::test {
namespace {

// A story of its own over the demo's art: the sea at evening with a character standing on it, a
// speaker's line, a narration, a choice of two, and the end of the game. The waves, blinks and
// mouths are switched off, so that frames taken at different times can be compared.
const std::string& FramesGame() {
  static const std::string dir = DemoGameWithScenario("frames-game",
                                                      "KestraScript\n"
                                                      "CompileLevel 1\n"
                                                      "AnimeFullOff\n"
                                                      "AnimeMepachiOff\n"
                                                      "AnimeKutiOff\n"
                                                      "CgFull bg_sea_e\n"
                                                      "CgMidAuto ch_mina_a 2\n"
                                                      "Effect 20\n"
                                                      "\"ミナ「夕方の海に着いた。」\"\n"
                                                      "\"風が冷たくなってきた。\"\n"
                                                      "Select (2)\n"
                                                      "case \"左の道\"\n"
                                                      "  \"左の道を下りていく。\"\n"
                                                      "  break\n"
                                                      "case \"右の道\"\n"
                                                      "  \"右の道は森へ続いている。\"\n"
                                                      "  break\n"
                                                      "endselect\n"
                                                      "\"おしまい。\"\n"
                                                      "Program 0 0\n");
  return dir;
}

struct StoryRun {
  std::string dir;
  std::string output;
  int code = -1;
  Picture Shot(const std::string& name) const {
    Picture p;
    EXPECT_TRUE(LoadPicture(dir + "/" + name, p)) << name << "\n" << output;
    if (p.width != 800 || p.height != 600)
      p = Picture{800, 600, std::vector<std::uint32_t>(480000)};
    return p;
  }
  std::string Golden(const std::string& shot, const std::string& golden) const {
    return CompareWithGolden(dir + "/" + shot, "gamescreen/" + golden);
  }
};

// Pixels that differ, leaving out the wait cursor's place after the text (it animates).
int Differing(const Picture& a, const Picture& b) {
  int n = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      const bool cursor = y >= 480 && y < 530 && x > 250;
      if (!cursor && a.At(x, y) != b.At(x, y)) ++n;
    }
  }
  return n;
}

// Each run keeps its settings and system data to itself: a window style chosen or the end of
// the story reached must not show in another test's pictures.
StoryRun PlayFrames(const std::string& name, const std::string& script) {
  StoryRun run;
  run.dir = ScratchDir(name);
  const std::string input = WriteScript(run.dir, "input.txt", script);
  run.code = RunKestra("--headless --game " + FramesGame() + " --input " + input + " --shot-dir " +
                           run.dir + " --save-dir " + run.dir + "/save",
                       &run.output);
  return run;
}

// Every shot is taken after what came before has settled: the message typed out, and the 300 ms
// cross-fade of a screen coming back run out.
TEST(GameScreenFrames, AStoryReadFromStartToEndAndIntoASecondGame) {
  ASSERT_FALSE(FramesGame().empty()) << "the story did not compile";
  // Each message is typed by itself (20 ms a character) before its shot; a click then moves on.
  const char* script =
      "at 7000 click 400 428\n"  // new game on the trial title
      "at 7900 shot first.png\n"
      "at 8000 click 100 300\n"  // on to the narration
      "at 8500 shot narration.png\n"
      "at 8600 key SPACE\n"
      "at 8700 shot hidden.png\n"
      "at 8800 key SPACE\n"
      "at 8900 shot shown.png\n"
      "at 9000 click 100 300\n"  // the choice opens
      "at 9200 shot choice.png\n"
      "at 9300 click 400 325\n"  // the second line
      "at 9900 shot after-choice.png\n"
      "at 10000 key UP\n"
      "at 10200 shot backlog.png\n"
      "at 10300 key ESCAPE\n"
      "at 10800 shot backlog-closed.png\n"
      "at 10900 click 100 550\n"  // the last line
      "at 11400 click 100 550\n"  // the end: back to the trial title
      "at 15000 shot title.png\n"
      "at 15100 click 400 428\n"
      "at 16000 shot second-game.png\n"
      "at 16100 quit\n";
  StoryRun run = PlayFrames("frames", script);
  ASSERT_EQ(run.code, 0) << run.output;

  // The panel is built on the evening sky; the speaker's name and line are in it.
  EXPECT_EQ(run.Golden("first.png", "frames-first.png"), "");
  // Hidden: the stage alone, the window's place included. Shown again: the narration as it was.
  EXPECT_EQ(run.Golden("hidden.png", "frames-hidden.png"), "");
  EXPECT_EQ(Differing(run.Shot("shown.png"), run.Shot("narration.png")), 0);
  // After the pick: the lines are gone and the window holds only the new line.
  EXPECT_EQ(run.Golden("after-choice.png", "frames-after-choice.png"), "");
  // The backlog over the stage; closing it composes the screen again as it was.
  EXPECT_EQ(run.Golden("backlog.png", "frames-backlog.png"), "");
  EXPECT_EQ(Differing(run.Shot("backlog-closed.png"), run.Shot("after-choice.png")), 0);
  // The second game starts as the first did: nothing of the last game's window is left.
  EXPECT_EQ(Differing(run.Shot("second-game.png"), run.Shot("first.png")), 0);
}

// Up to the choice: the speaker's line, the narration, then the two lines.
const char kToTheChoice[] =
    "at 7000 click 400 428\n"
    "at 7900 click 100 300\n"
    "at 8500 click 100 300\n"
    "at 8800 shot choice.png\n";

// The menu bar's settings (area 6) and back-to-title (area 7) buttons work at a choice, by
// click and by Enter; the screen comes back composed afresh with the lines still open.
TEST(GameScreenFrames, TheSettingsAndTitleButtonsWorkAtAChoice) {
  ASSERT_FALSE(FramesGame().empty()) << "the story did not compile";
  // By click: the settings, page B, the third window style, back.
  StoryRun styled = PlayFrames("choice-settings", std::string(kToTheChoice) +
                                                      "at 8900 click 672 464\n"
                                                      "at 9500 shot settings.png\n"
                                                      "at 9600 click 146 529\n"
                                                      "at 10200 click 279 325\n"
                                                      "at 10400 click 681 529\n"
                                                      "at 11000 shot styled.png\n"
                                                      "at 11100 click 400 325\n"
                                                      "at 11700 shot styled-after.png\n"
                                                      "at 11800 quit\n");
  ASSERT_EQ(styled.code, 0) << styled.output;
  const Picture choice = styled.Shot("choice.png");
  EXPECT_GT(Differing(styled.Shot("settings.png"), choice), 100000) << "the settings opened";
  // The lines are open over the stage, and the window has the new style at once.
  EXPECT_EQ(styled.Golden("styled.png", "frames-choice-new-style.png"), "");
  // The pick still works, and its line is typed in the new style over the same stage.
  const Picture after = styled.Shot("styled-after.png");
  Picture oldStyle;
  ASSERT_TRUE(LoadPicture(GoldenPath("gamescreen/frames-after-choice.png"), oldStyle));
  int above = 0, inWindow = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      if (after.At(x, y) != oldStyle.At(x, y)) ++(y < 420 ? above : inWindow);
    }
  }
  EXPECT_EQ(above, 0) << "the stage is as it was";
  EXPECT_GT(inWindow, 10000) << "the window is in the new style";

  // By Enter on the back-to-title button under the mouse: the question; Esc closes it.
  StoryRun titled = PlayFrames("choice-title", std::string(kToTheChoice) +
                                                   "at 8900 move 740 464\n"
                                                   "at 9000 key RETURN\n"
                                                   "at 9100 shot question.png\n"
                                                   "at 9200 key ESCAPE\n"
                                                   "at 9700 move 100 300\n"
                                                   "at 9800 shot closed.png\n"
                                                   "at 9900 quit\n");
  ASSERT_EQ(titled.code, 0) << titled.output;
  EXPECT_EQ(titled.Shot("question.png").At(286, 300), 0x272B59u) << "the back-to-title question";
  EXPECT_EQ(Differing(titled.Shot("closed.png"), titled.Shot("choice.png")), 0);
}

}  // namespace
}  // namespace kestra::test
