// Where a story stops: running into the end of its commands, and the event areas it waits on
// (EventStart), which take a click or Enter and let the story go on.
#include <gtest/gtest.h>

#include "map/MapFixture.h"
#include "vm/VmHarness.h"

namespace kestra::test {
namespace {

constexpr int kCompletedFlag = 111;

TEST(StoryEnd, RunningIntoTheEndOfTheCommandsEndsTheGameLikeProgramZero) {
  struct Case {
    const char* what;
    int replayMode;
    std::vector<int> scenes;  // scene changes once the end is reached
    int completed;            // global flag 111 afterwards
  };
  const Case cases[] = {
      {"a story played", 0, {9}, 1},
      {"a replayed scene goes back to the replay list", 1, {4}, 0},
  };
  for (const Case& c : cases) {
    VmRig r;
    r.Load("\"the last line\"\r\n");
    r.vm->SetReplayMode(c.replayMode);
    r.Step();
    EXPECT_TRUE(r.app.sceneChanges.empty()) << c.what << ": the last message is read first";
    r.Take();
    r.Step();
    EXPECT_FALSE(r.vm->Faulted()) << c.what << ": " << r.vm->FaultReason();
    EXPECT_TRUE(r.boxes.empty()) << c.what;
    EXPECT_EQ(r.app.sceneChanges, c.scenes) << c.what;
    EXPECT_EQ(r.system->GlobalFlag(kCompletedFlag), c.completed) << c.what;
    if (c.replayMode == 0) {
      EXPECT_EQ(r.app.game.resets, 1) << c.what;
      EXPECT_EQ(r.Take(), List("FadeOutMusic(3)")) << c.what;
    }
    // Stepping again meets the end again rather than running off the commands.
    r.Step();
    EXPECT_FALSE(r.vm->Faulted()) << c.what << ": " << r.vm->FaultReason();
    EXPECT_EQ(r.app.sceneChanges.size(), 2u) << c.what;
  }
}

TEST(StoryEnd, AnEndCommandBeforeTheLastCommandDoesNothing) {
  VmRig r;
  r.LoadPlain(HandMade({1, 184}));  // End, KeyWait, then the closing End
  r.Step();
  EXPECT_EQ(r.vm->LastOpcode(), 184);
  EXPECT_TRUE(r.app.sceneChanges.empty());
  EXPECT_EQ(r.system->GlobalFlag(kCompletedFlag), 0);
}

// Three event areas side by side over the upper half of the screen; the story records the area
// taken in global flags, on disk at once.
const char kEventStory[] =
    "KestraScript\nCompileLevel 1\n"
    "\"印を選んでください。\"\n"
    "EventInit\n"
    "EventSet 100 100 150 100 1 0\n"
    "EventSet 325 100 150 100 2 0\n"
    "EventSet 550 100 150 100 3 0\n"
    "EventStart\n"
    "F2FSet g310 f0\n"
    "FlagAdd g311 1\n"
    "Program 2 0\n";

const std::string& EventGame() {
  static const std::string dir = MapGameWith("event-story", kEventStory);
  return dir;
}

bool DialogShown(const Picture& p) { return p.At(286, 300) == 0x272B59; }

TEST(StoryEnd, EventAreasTakeAClickOrEnterAndTheStoryGoesOn) {
  ASSERT_FALSE(EventGame().empty());
  struct Case {
    const char* what;
    std::vector<std::string> input;
    int area;  // the area the story read, 0 when it did not go on
  };
  const Case cases[] = {
      {"a click in the second area", {"click 400 150"}, 2},
      {"a click outside every area", {"click 50 50", "click 300 150", "click 400 400"}, 0},
      {"Right twice, Enter", {"key RIGHT", "key RIGHT", "key RETURN"}, 2},
      {"Left from nothing is the last, Enter", {"key LEFT", "key RETURN"}, 3},
      {"Enter with nothing selected", {"key RETURN", "key SPACE"}, 0},
      {"Esc asks to quit, Esc again keeps the areas",
       {"key ESCAPE", "key ESCAPE", "click 150 150"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InputLines in = NewGame();
    in.After(300, "key CONTROL");
    for (const std::string& line : c.input) in.After(300, line);
    in.After(300, "shot after.png").After(100, "quit");
    MapRun run = RunGame("events", EventGame(), in);
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(run.GlobalFlag(311), c.area ? 1 : 0);
    EXPECT_EQ(run.GlobalFlag(310), c.area);
    EXPECT_EQ(run.Has("after.png"), c.area == 0) << "the story quits once it goes on";
  }
}

TEST(StoryEnd, TheKeyboardSelectionIsFramedAndEscStillAsksToQuit) {
  ASSERT_FALSE(EventGame().empty());
  InputLines in = NewGame();
  in.After(300, "key CONTROL").After(300, "shot before.png");
  in.After(100, "key RIGHT").After(100, "shot first.png");
  in.After(100, "key RIGHT").After(100, "shot second.png");
  in.After(100, "key ESCAPE").After(300, "shot asked.png");
  in.After(100, "rclick 10 10").After(300, "shot kept.png");
  in.After(100, "quit");
  MapRun run = RunGame("event-keys", EventGame(), in);
  ASSERT_EQ(run.code, 0) << run.output;
  const Picture before = run.Shot("before.png");
  const Picture first = run.Shot("first.png");
  const Picture second = run.Shot("second.png");
  // The frame lies two pixels round the area: at (98, 150) left of the first area.
  EXPECT_EQ(first.At(98, 150), 0xFFFFFFu);
  EXPECT_EQ(first.At(323, 150), before.At(323, 150));
  EXPECT_EQ(second.At(323, 150), 0xFFFFFFu);
  EXPECT_EQ(second.At(98, 150), before.At(98, 150)) << "moving the frame leaves nothing behind";
  EXPECT_TRUE(DialogShown(run.Shot("asked.png")));
  const Picture kept = run.Shot("kept.png");
  EXPECT_FALSE(DialogShown(kept));
  EXPECT_EQ(kept.At(323, 150), before.At(323, 150)) << "closed, the screen is as it was";
  EXPECT_EQ(run.GlobalFlag(311), 0);
}

TEST(StoryEnd, AStoryWithoutAnEndingOfItsOwnReturnsToTheTrialTitle) {
  const std::string game =
      MapGameWith("no-ending", "KestraScript\nCompileLevel 1\n\"おしまい。\"\n");
  ASSERT_FALSE(game.empty());
  InputLines in = NewGame();
  in.After(300, "key CONTROL").After(1500, "shot after.png");
  // The trial title's new game starts the story again.
  in.After(100, "click 400 428").After(800, "shot again.png").After(100, "quit");
  MapRun run = RunGame("no-ending-run", game, in);
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(run.GlobalFlag(kCompletedFlag), 1);
  EXPECT_EQ(run.output.find("シナリオ"), std::string::npos)
      << "no damaged-story box: " << run.output;
  EXPECT_FALSE(ShowsGameScreen(run.Shot("after.png")));
  EXPECT_TRUE(ShowsGameScreen(run.Shot("again.png")));
}

}  // namespace
}  // namespace kestra::test
