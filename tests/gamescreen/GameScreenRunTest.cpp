// The demo story read on the real game screen in headless runs: typing and clicks, the choice
// by mouse and keys, the volume gauge, and the two questions.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/TestPaths.h"
#include "e2e/E2eRun.h"

namespace kestra::test {
namespace {

namespace fs = std::filesystem;

// The trial title is up by 7 s; its new-game button covers (400, 428).
constexpr int kNewGameAt = 7000;

struct GameRun {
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
  bool Has(const std::string& name) const { return fs::exists(dir + "/" + name); }
};

// Timed input: each line a given time after the one before, from the new game on.
struct Script {
  int t = kNewGameAt;
  std::string text = "at 7000 click 400 428\n";
  Script& After(int ms, const std::string& action) {
    t += ms;
    text += "at " + std::to_string(t) + " " + action + "\n";
    return *this;
  }
};

GameRun Play(const std::string& name, const Script& script,
             const std::string& game = ShortStoryGame()) {
  GameRun run;
  run.dir = ScratchDir(name);
  const std::string input = WriteScript(run.dir, "input.txt", script.text);
  run.code = RunKestra("--headless --game " + game + " --input " + input + " --shot-dir " + run.dir,
                       &run.output);
  return run;
}

// The message window's text: white glyphs. The speaker's name is typed on the first row, the
// message on the second.
bool WhiteIn(const Picture& p, int left, int top, int right, int bottom) {
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      if (p.At(x, y) == 0xFFFFFF) return true;
    }
  }
  return false;
}

// Pixels of the choice lines' light grey or white (a star of the title picture is one or two).
int LightPixels(const Picture& p, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const std::uint32_t c = p.At(x, y);
      if (((c >> 16) & 0xFF) > 180 && ((c >> 8) & 0xFF) > 180 && (c & 0xFF) > 180) ++n;
    }
  }
  return n;
}

bool SpeakerShown(const Picture& p) { return WhiteIn(p, 10, 456, 120, 482); }

// Rightmost white pixel of the message row, -1 when nothing is typed there.
int TextRight(const Picture& p) {
  for (int x = 789; x >= 10; --x) {
    for (int y = 488; y < 520; ++y) {
      if (p.At(x, y) == 0xFFFFFF) return x;
    }
  }
  return -1;
}

// The wait cursor's orange arrow somewhere after the text on the message row.
bool CursorShown(const Picture& p) {
  for (int y = 480; y < 530; ++y) {
    for (int x = 10; x < 790; ++x) {
      const std::uint32_t c = p.At(x, y);
      const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
      if (r > 230 && g > 200 && g < 235 && b > 120 && b < 160) return true;
    }
  }
  return false;
}

bool TrialTitleShown(const Picture& p) {
  return p.At(400, 150) == 0x282C5Au && p.At(0, 0) == 0x14183Cu && p.At(799, 599) == 0x1E281Eu;
}

// The yes/no box's face (through its mask at full strength).
bool DialogShown(const Picture& p) { return p.At(286, 300) == 0x272B59u; }

// The first message "「ようこそ、Kestra のデモへ。」" ends near x 340.
constexpr int kFullFirstMessage = 300;

TEST(GameScreenRun, AClickFinishesTheTypingMessageAndTheNextOneMovesOn) {
  Script s;
  s.After(55, "shot typing.png").After(5, "click 100 300").After(10, "shot finished.png");
  s.After(180, "shot still.png").After(50, "click 100 300").After(50, "shot next.png");
  s.After(100, "quit");
  GameRun run = Play("typing", s);
  ASSERT_EQ(run.code, 0) << run.output;
  Picture typing = run.Shot("typing.png");
  EXPECT_TRUE(ShowsGameScreen(typing));
  EXPECT_TRUE(SpeakerShown(typing));
  EXPECT_GT(TextRight(typing), 0) << "typing has begun";
  EXPECT_LT(TextRight(typing), kFullFirstMessage) << "and is not over yet";
  EXPECT_FALSE(CursorShown(typing));

  Picture finished = run.Shot("finished.png");
  EXPECT_GT(TextRight(finished), kFullFirstMessage) << "the click typed the rest at once";
  EXPECT_TRUE(CursorShown(finished)) << "the wait cursor follows the finished message";
  EXPECT_EQ(CompareWithGolden(run.dir + "/finished.png", "gamescreen/first-message.png"), "");

  Picture still = run.Shot("still.png");
  EXPECT_TRUE(SpeakerShown(still)) << "finishing the message did not move the story on";
  EXPECT_GT(TextRight(still), kFullFirstMessage);

  Picture next = run.Shot("next.png");
  EXPECT_FALSE(SpeakerShown(next)) << "the narration that follows has no speaker";
  EXPECT_GT(TextRight(next), 0);
  EXPECT_FALSE(CursorShown(next)) << "the cursor went with the message it waited after";
}

// A story of one choice whose two branches are told apart by the length of their messages (the
// demo's own choice starts over either way: its end command restarts the story).
const std::string& ChoiceGame() {
  static const std::string dir =
      DemoGameWithScenario("choice-game",
                           "KestraScript\n"
                           "CompileLevel 1\n"
                           "\"選んで。\"\n"
                           "Select (2)\n"
                           "case \"一つ目\"\n"
                           "  \"一つ目の道を選びました。長い道のりです。\"\n"
                           "  break\n"
                           "case \"二つ目\"\n"
                           "  \"二つ目。\"\n"
                           "  break\n"
                           "endselect\n"
                           "\"おわり。\"\n");
  return dir;
}

TEST(GameScreenRun, EitherChoiceByMouseOrKeysTakesItsBranch) {
  ASSERT_FALSE(ChoiceGame().empty()) << "the choice story did not compile";
  struct Case {
    const char* name;
    std::vector<std::string> pick;
    bool first;
  };
  const Case cases[] = {
      {"click-first", {"click 400 160"}, true},
      {"click-second", {"click 400 325"}, false},
      {"down-first", {"key DOWN", "key RETURN"}, true},
      {"down-down-second", {"key DOWN", "key DOWN", "key RETURN"}, false},
      {"up-wraps-to-second", {"key UP", "key RETURN"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script s;
    // Ctrl finishes and leaves the question however far it is typed: the choice opens.
    s.After(200, "key CONTROL").After(100, "shot choice.png");
    // A click between the lines picks nothing.
    s.After(100, "click 400 250").After(100, "shot between.png");
    for (const std::string& action : c.pick) s.After(100, action);
    // The branch's message, typed out.
    s.After(1500, "shot after.png").After(100, "quit");
    GameRun run = Play(c.name, s, ChoiceGame());
    ASSERT_EQ(run.code, 0) << run.output;
    Picture choice = run.Shot("choice.png");
    EXPECT_GT(LightPixels(choice, 300, 140, 500, 180), 40) << "the first line is drawn";
    EXPECT_GT(LightPixels(choice, 300, 305, 500, 345), 40) << "the second line is drawn";
    EXPECT_LT(TextRight(run.Shot("between.png")), 150) << "still the question: nothing picked";
    const int right = TextRight(run.Shot("after.png"));
    if (c.first) {
      EXPECT_GT(right, 300) << "the first branch's long message";
    } else {
      EXPECT_GT(right, 0);
      EXPECT_LT(right, 150) << "the second branch's short message";
    }
  }
}

TEST(GameScreenRun, VolumeKeyShowsTheGaugeForThreeSeconds) {
  Script s;
  s.After(300, "shot before.png").After(100, "key F2").After(100, "shot gauge.png");
  s.After(2600, "shot late.png").After(500, "shot gone.png").After(100, "quit");
  GameRun run = Play("gauge", s);
  ASSERT_EQ(run.code, 0) << run.output;
  Picture before = run.Shot("before.png");
  Picture gauge = run.Shot("gauge.png");
  Picture late = run.Shot("late.png");
  Picture gone = run.Shot("gone.png");
  // The demo gauge's full bar is (250, 200, 90) on its first row, at x 256 on.
  const int x = 260, y = 26;
  EXPECT_NE(before.At(x, y), gauge.At(x, y));
  EXPECT_EQ(gauge.At(x, y), 0xFAC85Au) << std::hex << gauge.At(x, y);
  EXPECT_EQ(late.At(x, y), gauge.At(x, y)) << "still shown 2.7 s later";
  EXPECT_EQ(gone.At(x, y), before.At(x, y)) << "after 3 s the screen underneath is back";
  // Only the gauge's own area (144..656) comes back: the screen right of it stays untouched.
  for (int px : {660, 700, 790}) EXPECT_EQ(gone.At(px, 40), before.At(px, 40)) << px;
}

TEST(GameScreenRun, QuitQuestionClosesByNoRightClickOrEscape) {
  const char* closers[] = {"click 450 325", "rclick 10 10", "key ESCAPE"};
  for (const char* closer : closers) {
    SCOPED_TRACE(closer);
    Script s;
    // The message finished first, so that nothing but the cursor moves while the dialog is up.
    s.After(100, "click 100 300").After(200, "shot before.png");
    s.After(100, "key ESCAPE").After(100, "shot dialog.png");
    // The screen is composed again and comes back with a 300 ms cross-fade.
    s.After(100, closer).After(400, "shot closed.png");
    s.After(100, "click 100 300").After(100, "shot moved-on.png").After(100, "quit");
    GameRun run = Play("quit-no", s);
    ASSERT_EQ(run.code, 0) << run.output;
    Picture before = run.Shot("before.png");
    EXPECT_TRUE(DialogShown(run.Shot("dialog.png")));
    Picture closed = run.Shot("closed.png");
    EXPECT_FALSE(DialogShown(closed));
    // The screen is as it was, but for the animated cursor after the text.
    int differing = 0;
    for (int y = 0; y < 600; ++y) {
      for (int x = 0; x < 800; ++x) {
        const bool cursorRow = y >= 480 && y < 530 && x > kFullFirstMessage;
        if (!cursorRow && closed.At(x, y) != before.At(x, y)) ++differing;
      }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_FALSE(SpeakerShown(run.Shot("moved-on.png"))) << "clicks reach the story again";
  }
}

TEST(GameScreenRun, YesInTheQuestionsQuitsOrGoesBackToTheTitle) {
  {
    Script s;
    // Arrow keys start on yes when nothing is selected.
    s.After(300, "key ESCAPE").After(100, "key LEFT").After(100, "key RETURN");
    s.After(2000, "shot never.png");
    GameRun run = Play("quit-yes", s);
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_FALSE(run.Has("never.png")) << "yes quits the game";
  }
  {
    Script s;
    s.After(300, "key Q").After(100, "shot dialog.png").After(100, "click 340 320");
    s.After(1000, "shot title.png").After(100, "quit");
    GameRun run = Play("title-yes", s);
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_TRUE(DialogShown(run.Shot("dialog.png")));
    EXPECT_TRUE(TrialTitleShown(run.Shot("title.png")));
  }
}

// The demo's settings are the defaults: 20 ms a character, an auto pause of 50 x 40 ms.
TEST(GameScreenRun, AutoModeMovesOnAfterThePauseUntilAClickEndsIt) {
  Script s;
  s.After(100, "key A").After(1500, "shot first.png");
  // The message is typed by about 0.5 s; two seconds of pause later the narration comes.
  s.After(1600, "shot narration.png").After(100, "click 100 550").After(100, "click 100 550");
  s.After(100, "shot choice.png").After(100, "quit");
  GameRun run = Play("auto", s);
  ASSERT_EQ(run.code, 0) << run.output;
  Picture first = run.Shot("first.png");
  EXPECT_TRUE(SpeakerShown(first)) << "the pause after the text has not run out yet";
  EXPECT_GT(TextRight(first), kFullFirstMessage);
  EXPECT_FALSE(SpeakerShown(run.Shot("narration.png"))) << "auto mode moved on by itself";
  // The first click finished the narration and left auto mode; the second moved on to the
  // choice.
  Picture choice = run.Shot("choice.png");
  EXPECT_GT(LightPixels(choice, 300, 305, 500, 345), 40);
}

TEST(GameScreenRun, NormalReadingWaitsForThePlayer) {
  Script s;
  s.After(4100, "shot later.png").After(100, "quit");
  GameRun run = Play("no-auto", s);
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_TRUE(SpeakerShown(run.Shot("later.png"))) << "normal reading waits for the player";
}

// A fresh system data has read nothing, and skipping unread messages is off by default.
TEST(GameScreenRun, SkipModeLeavesTheMessageAndStopsAtTheFirstUnreadOne) {
  Script s;
  s.After(100, "key P").After(200, "shot skipped.png").After(1300, "shot stopped.png");
  s.After(100, "quit");
  GameRun run = Play("skip", s);
  ASSERT_EQ(run.code, 0) << run.output;
  Picture skipped = run.Shot("skipped.png");
  EXPECT_FALSE(SpeakerShown(skipped)) << "skipped past the first message";
  EXPECT_GT(TextRight(skipped), 0);
  Picture stopped = run.Shot("stopped.png");
  EXPECT_GT(TextRight(stopped), 300) << "the narration, typed out in normal reading";
  EXPECT_LT(LightPixels(stopped, 300, 305, 500, 345), 10) << "no choice: skipping stopped";
}

TEST(GameScreenRun, TheMessageLogOpensAndClosesBackToTheStory) {
  Script s;
  s.After(100, "click 100 550").After(200, "shot before.png");
  s.After(100, "key UP").After(200, "shot log.png").After(100, "key ESCAPE");
  s.After(400, "shot closed.png").After(100, "click 100 550").After(100, "shot moved-on.png");
  s.After(100, "quit");
  GameRun run = Play("log", s);
  ASSERT_EQ(run.code, 0) << run.output;
  Picture before = run.Shot("before.png");
  Picture closed = run.Shot("closed.png");
  int differing = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      const bool cursorRow = y >= 480 && y < 530 && x > kFullFirstMessage;
      if (!cursorRow && closed.At(x, y) != before.At(x, y)) ++differing;
    }
  }
  EXPECT_EQ(differing, 0) << "the screen is as it was before the log";
  EXPECT_FALSE(SpeakerShown(run.Shot("moved-on.png"))) << "clicks reach the story again";
}

// The story may ask for a mode in the very step that opens the game screen: an opening movie
// (six seconds, the demo's) plays to its end and the story goes on by itself, with no click.
TEST(GameScreenRun, AnOpeningMovieEndsByItselfAndTheStoryGoesOn) {
  static const std::string game = DemoGameWithScenario("movie-first-game",
                                                       "KestraScript\n"
                                                       "CompileLevel 1\n"
                                                       "Movie op.avi\n"
                                                       "\"ヒロ「映画のあとの台詞。」\"\n");
  ASSERT_FALSE(game.empty()) << "the story did not compile";
  Script s;
  s.After(3000, "shot playing.png").After(5000, "shot after.png").After(100, "quit");
  GameRun run = Play("movie-first", s, game);
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_LT(TextRight(run.Shot("playing.png")), 0) << "the movie is playing, no line yet";
  EXPECT_TRUE(SpeakerShown(run.Shot("after.png"))) << "the line after the movie, unasked";
  EXPECT_GT(TextRight(run.Shot("after.png")), 0);
}

// A press and its release in the same millisecond (a touchpad tap, a key struck fast) are one
// input, taken once: on the title, on a message being typed and on a choice.
TEST(GameScreenRun, APressReleasedInTheSameMillisecondIsTakenOnce) {
  struct Case {
    const char* name;
    std::string press, release;
    bool hides;  // the window goes (right button, Space); otherwise typing is finished
  };
  const Case cases[] = {
      {"click", "down left 100 300", "up left", false},
      {"right click", "down right 100 300", "up right", true},
      {"Enter", "keydown RETURN", "keyup RETURN", false},
      {"Space", "keydown SPACE", "keyup SPACE", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The new game by a tap on its button, then the same tap on the first message while it is
    // being typed: taken once, it finishes the message or hides the window, and no more.
    Script s;
    s.text = "at 7000 down left 400 428\nat 7000 up left\n";
    s.After(100, c.press).After(0, c.release).After(100, "shot message.png");
    s.After(100, "quit");
    GameRun run = Play("tap", s);
    ASSERT_EQ(run.code, 0) << run.output;
    const Picture message = run.Shot("message.png");
    EXPECT_TRUE(ShowsGameScreen(message) || c.hides) << "the tap on the title started a game";
    if (c.hides) {
      EXPECT_LT(TextRight(message), 0) << "the window is hidden";
    } else {
      EXPECT_TRUE(SpeakerShown(message)) << "the message is still the first one";
      EXPECT_GT(TextRight(message), kFullFirstMessage) << "and typed out at once";
    }
  }
  // On a choice: a tap on the second line takes its branch.
  ASSERT_FALSE(ChoiceGame().empty()) << "the choice story did not compile";
  Script s;
  s.text = "at 7000 down left 400 428\nat 7000 up left\n";
  s.After(200, "key CONTROL").After(100, "down left 400 325").After(0, "up left");
  s.After(1500, "shot after.png").After(100, "quit");
  GameRun run = Play("tap-choice", s, ChoiceGame());
  ASSERT_EQ(run.code, 0) << run.output;
  const int right = TextRight(run.Shot("after.png"));
  EXPECT_GT(right, 0);
  EXPECT_LT(right, 150) << "the second branch's short message";
}

}  // namespace
}  // namespace kestra::test
