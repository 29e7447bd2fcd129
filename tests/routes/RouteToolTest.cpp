// kestra-tool routes and lint on game folders: the report and its JSON, one route read through
// and played by the real engine from the script the tool writes, lint's findings and exit codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/TestPaths.h"
#include "e2e/E2eRun.h"
#include "platform/Encoding.h"
#include "save/SystemData.h"

namespace kestra::test {
namespace {

// Each test puts a story into a game folder, runs the tool on it as a separate process, and checks
// its exit status and printed text. The route tests share one folder, made on first use, and quote
// line numbers of its story, so a line added there shifts their expectations. A path such as 2,3,1
// lists the decisions in order, each counted from 1, and the report, the reading and the written
// script all use this notation. One test hands that script to the engine and judges the run by its
// screenshots and saved system data. The lint tests build folders of their own.
std::string Tool() { return KESTRA_TOOL_BIN; }

// Two choices and two event areas; four routes end the game, one waits in the room on areas it
// never declared.
const char kRoomStory[] =
    "KestraScript\n"
    "CompileLevel 1\n"
    "CgBg bg_station_d\n"
    "Effect 20\n"
    "\"駅に着いた。\"\n"
    "Select (2)\n"
    "case \"駅に残る\"\n"
    "  \"ミナ「ここで待ってる」\"\n"
    "  Program 0 0\n"
    "case \"部屋に帰る\"\n"
    "  Goto room\n"
    "endselect\n"
    "Label room\n"
    "CgBg bg_room_n\n"
    "Effect 20\n"
    "\"部屋に帰ってきた。\"\n"
    "Select (3)\n"
    "case \"寝る\"\n"
    "  \"おやすみ。\"\n"
    "  Program 0 0\n"
    "case \"本を読む\"\n"
    "  \"本を読んだ。\"\n"
    "  Program 0 0\n"
    "case \"窓の外を見る\"\n"
    "  \"窓の外は静かだ。\"\n"
    "  EventInit\n"
    "  EventSet 100 60 200 200 1 0\n"
    "  EventSet 500 60 200 200 2 0\n"
    "  EventStart\n"
    "  FlagCheck f0 = 2 station\n"
    "  EventInit\n"
    "  EventStart\n"
    "endselect\n"
    "Label station\n"
    "CgBg bg_station_d\n"
    "Effect 20\n"
    "\"駅へ戻った。\"\n"
    "Program 0 0\n";

// The static is initialised on the first call, so later tests reuse the same folder. An empty
// result would be kept as well, which is why each test asserts that it is not empty before using
// it.
const std::string& RoomGame() {
  static const std::string dir = DemoGameWithScenario("routes-room", kRoomStory);
  return dir;
}

// Standard error is folded into standard output, so a test finds a message in `out` whichever
// stream the tool printed it on.
int RunTool(const std::string& args, std::string* out) {
  return RunCommand(Tool() + " " + args + " 2>&1", out);
}

TEST(RouteTool, ReportsEveryEndingAndWritesJson) {
  ASSERT_FALSE(RoomGame().empty());
  const std::string json = ScratchDir("routes-json") + "/report.json";
  std::string out;
  ASSERT_EQ(RunTool("routes --game " + RoomGame() + " --json " + json, &out), 0) << out;
  EXPECT_NE(out.find("Endings (5):"), std::string::npos) << out;
  EXPECT_NE(out.find("v2_sce.txt:32: event areas with nothing to click"), std::string::npos) << out;
  EXPECT_NE(out.find("shortest: 2,3,1  choice 2 「部屋に帰る」 (line 6), choice 3 「窓の外を見る」 "
                     "(line 17), event area 1 (line 29)"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Never reached: 0 of 7 messages"), std::string::npos) << out;
  std::string check;
  // A real JSON parser reads the file, so malformed output fails through the exit status and wrong
  // contents through the printed text. "True" is how Python prints the JSON value true.
  EXPECT_EQ(RunCommand("python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); "
                       "print(len(r[\"endings\"]), r[\"complete\"])' " +
                           json,
                       &check),
            0)
      << check;
  EXPECT_EQ(check, "5 True\n");
}

TEST(RouteTool, ReadsOneRouteAndRefusesAPathTheStoryDoesNotOffer) {
  ASSERT_FALSE(RoomGame().empty());
  std::string out;
  ASSERT_EQ(RunTool("routes --game " + RoomGame() + " --path 2,3,1 --read", &out), 0) << out;
  // The whole output is compared, so an extra, missing or misplaced line fails. Decisions carry
  // the line of their Select or EventStart, and messages their own line.
  EXPECT_EQ(out,
            "v2_sce.txt:5: 駅に着いた。\n"
            "v2_sce.txt:6: [choice 2 「部屋に帰る」]\n"
            "v2_sce.txt:16: 部屋に帰ってきた。\n"
            "v2_sce.txt:17: [choice 3 「窓の外を見る」]\n"
            "v2_sce.txt:25: 窓の外は静かだ。\n"
            "v2_sce.txt:29: [event 1]\n"
            "v2_sce.txt:32: [event-dead-end]\n");
  ASSERT_EQ(RunTool("routes --game " + RoomGame() + " --path 1 --read", &out), 0) << out;
  EXPECT_NE(out.find("v2_sce.txt:8: ミナ「ここで待ってる」\n"), std::string::npos) << out;
  // From a label, as a new game that starts there.
  ASSERT_EQ(RunTool("routes --game " + RoomGame() + " --from ROOM --path 1 --read", &out), 0)
      << out;
  // The label is given in capitals although the story writes it in lower case, so the lookup must
  // ignore case. Path 1 now answers the room's choice, not the station's, because decisions count
  // from the starting label.
  EXPECT_EQ(out.substr(0, out.find('\n')), "v2_sce.txt:16: 部屋に帰ってきた。") << out;

  struct Case {
    const char* args;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"--path 3", 1, "offers 1, 2"},
      {"--path 2,3,1,1", 1, "the story ends at line 32 after 3 of the path's 4 decisions"},
      {"--path 2,3", 1, "at line 29 the event offers 1, 2"},
      {"--path 2", 1, "the path ends before the story does: at line 17 the choice offers 1, 2, 3"},
      {"--path 2,x", 2, "--path takes numbers"},
      {"--read", 2, "give it with --path"},
      {"--max-states 0", 2, "--max-states takes a positive number"},
      {"--from nowhere", 1, "no label 'nowhere'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunTool("routes --game " + RoomGame() + " " + c.args, &out), c.status) << c.args;
    EXPECT_NE(out.find(c.says), std::string::npos) << c.args << ": " << out;
  }
  // The arguments are well formed here and only the game is absent, so the status is 1 and not 2.
  EXPECT_EQ(RunTool("routes --game " + ScratchDir("routes-empty"), &out), 1);
  EXPECT_NE(out.find("not found"), std::string::npos) << out;
}

// True when the stage above the message window shows `background` and nothing else.
bool StageShows(const Picture& shot, const Picture& background) {
  // Compares a grid of 32 rows and 28 columns, not every pixel. The last row sampled is 413 and
  // the last column 788, so both pictures must reach that far. Something smaller than the steps of
  // 13 and 29 pixels can fall between the samples.
  for (int y = 10; y < 420; y += 13)
    for (int x = 5; x < 800; x += 29)
      if (shot.At(x, y) != background.At(x, y)) return false;
  return true;
}

// The script the tool writes, played by the engine, follows the route: its last message is on
// the stage the route ends on when the script takes "route-end.png", and the run ends where the
// route does: the room with nothing to click, or the end of the game (global flag 111 set on
// disk, the trial title on the screen).
TEST(RouteTool, TheInputScriptOfARoutePlaysItInTheEngine) {
  ASSERT_FALSE(RoomGame().empty());
  // The references are the art files themselves and not earlier screenshots, so a drawing mistake
  // in the engine cannot match itself.
  Picture room, station;
  const std::string art = BuildPath("games/demo/pictures/make_story_art/");
  ASSERT_TRUE(LoadPicture(art + "bg_room_n.png", room));
  ASSERT_TRUE(LoadPicture(art + "bg_station_d.png", station));
  struct Case {
    const char* path;
    const Picture* lastStage;
    bool endOfGame;
  };
  // Path 2,3,1 stops in the room, and 2,3,2 jumps to the station before the end. Path 2,2 ends the
  // game with the room still showing, since no CgBg comes between its message and Program 0 0.
  // Path 1 never leaves the station.
  for (const Case c : {Case{"2,3,1", &room, false}, Case{"2,3,2", &station, true},
                       Case{"2,2", &room, true}, Case{"1", &station, true}}) {
    const std::string dir = ScratchDir(std::string("routes-play-") + c.path);
    // Each path has its own save folder, so global flag 111 written by one route cannot be read
    // back as the result of the next.
    const std::string save = dir + "/save";
    std::filesystem::create_directories(save);
    std::string out;
    ASSERT_EQ(RunTool("routes --game " + RoomGame() + " --path " + c.path + " --script " + dir +
                          "/route.txt",
                      &out),
              0)
        << out;
    // With both display variables unset, the run cannot attach to a desktop. SDL is kept from
    // catching signals, so the TERM that timeout sends after 120 seconds ends the process, and
    // KILL follows 5 seconds later. A run that hangs thus fails on its status and does not stall
    // the tests.
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY SDL_NO_SIGNAL_HANDLERS=1 "
        "timeout -k 5 120 " KESTRA_BIN " --headless --game " +
        RoomGame() + " --save-dir " + save + " --input " + dir + "/route.txt --shot-dir " + dir;
    ASSERT_EQ(RunCommand(command + " 2>&1", &out), 0) << c.path << ": " << out;
    Picture final, last;
    ASSERT_TRUE(LoadPicture(dir + "/final.png", final)) << c.path;
    ASSERT_TRUE(LoadPicture(dir + "/route-end.png", last)) << c.path;
    EXPECT_TRUE(StageShows(last, *c.lastStage)) << c.path;
    SystemData system;
    system.SetDirectory(save);
    system.Load();
    EXPECT_EQ(system.GlobalFlag(111), c.endOfGame ? 1 : 0) << c.path;
    // The same comparison must hold for the dead end and fail for an ended game. This tells a run
    // that returned to the title from one that merely stopped on its last message.
    EXPECT_EQ(StageShows(final, *c.lastStage), !c.endOfGame) << c.path;
  }
}

TEST(Lint, TheDemoGameHasNoError) {
  // The demo's own story, in a copy of its folder (lint writes the compiled files).
  const std::string source =
      ReadFileBytes(std::string(KESTRA_SOURCE_DIR) + "/games/demo/script/v2_sce.txt");
  ASSERT_FALSE(source.empty());
  // The story file on disk is Shift-JIS, while the scenario text is handed over as UTF-8, as in
  // the other tests.
  const std::string dir = DemoGameWithScenario("routes-lint-demo", SjisToUtf8(source));
  ASSERT_FALSE(dir.empty());
  std::string out;
  EXPECT_EQ(RunTool("lint --game " + dir, &out), 0) << out;
  EXPECT_NE(out.find("lint: 0 errors"), std::string::npos) << out;
}

TEST(Lint, FindingsComeOneALineAndAnErrorFailsTheRun) {
  const std::string dir = DemoGameWithScenario("routes-lint-faults",
                                               "KestraScript\n"
                                               "CompileLevel 1\n"
                                               "Alias same f5\n"
                                               "Alias same f6\n"
                                               "CgBg bg_missing\n"
                                               "\"wnone001ミナ「声のない声」\"\n"
                                               "\"手紙が届いた。@n「元気？」\"\n"
                                               "Goto end\n"
                                               "\"届かない\"\n"
                                               "Label end\n"
                                               "Program 0 0\n");
  ASSERT_FALSE(dir.empty());
  std::string out;
  EXPECT_EQ(RunTool("lint --game " + dir, &out), 1) << out;
  for (const char* line : {
           "v2_sce.txt:4: warning: 同一のAlias名「same」が登録されています。",
           "v2_sce.txt:5: error: picture \"bg_missing\" is not in the game folder (reached before "
           "any decision)\n",
           "v2_sce.txt:6: error: voice \"wnone001\" is not in the game folder (reached before any "
           "decision)\n",
           "v2_sce.txt:7: warning: the speaker's name would be \"手紙が届いた。 / \"",
           "v2_sce.txt:9: warning: message 2 is shown on no route: 「届かない」\n",
           "v2_define.txt: warning: CG 0 (ev_sea30) is unlocked on no route\n",
           "lint: 2 errors, 13 warnings",
       }) {
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  }
  // The log on disk stays as the compiler writes it, in Shift-JIS.
  const std::string log = ReadFileBytes(dir + "/compile.log");
  EXPECT_NE(log.find(Utf8ToSjis("同一のAlias名「same」")), std::string::npos);
}

}  // namespace
}  // namespace kestra::test
