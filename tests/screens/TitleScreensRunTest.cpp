// The logo, trial title and title screens in headless runs of the demo game with scripted input.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/TestPaths.h"
#include "e2e/E2eRun.h"
#include "save/SaveStore.h"
#include "save/SystemData.h"
#include "screens/PlaceholderScene.h"
#include "screens/TitleScene.h"
#include "screens/TrialTitleScene.h"

namespace kestra::test {
namespace {

namespace fs = std::filesystem;

// Colours of the demo's art (games/demo/art/make_art.py).
constexpr std::uint32_t kLogoBackground = 0x101430;
constexpr std::uint32_t kWarningFrame = 0xC8C8C8;
constexpr std::uint32_t kTrialPanel = 0x282C5A;  // the title panel behind (400, 150)
constexpr std::uint32_t kButtonFace = 0x323864;
constexpr std::uint32_t kButtonLit = 0xF0C878;
// Through the box's masks at full strength a colour keeps 255/256 of each channel.
constexpr std::uint32_t kDialogFace = 0x272B59;
constexpr std::uint32_t kDialogLit = 0xEFC777;

// The logo is over about 6 s after the start; the trial title is up by 7 s.
constexpr int kTrialUp = 7000;

std::uint32_t Xrgb(COLORREF c) {
  return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

struct DemoRun {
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

DemoRun RunDemo(const std::string& name, const std::string& script,
                const std::string& game = ShortStoryGame()) {
  DemoRun run;
  run.dir = ScratchDir(name);
  std::string input = WriteScript(run.dir, "input.txt", script);
  run.code = RunKestra("--headless --game " + game + " --input " + input + " --shot-dir " + run.dir,
                       &run.output);
  return run;
}

// The title menu is reached from the map screen, which only the story opens: this copy of the
// demo goes to the map after its first message (made once per test process).
const std::string& MapGame() {
  static const std::string dir = DemoGameWithScenario(
      "map-game", "KestraScript\nCompileLevel 1\n\"地図へ。\"\nMap 0\nReturnTitle\n");
  return dir;
}

std::string At(int ms, const std::string& action) {
  return "at " + std::to_string(ms) + " " + action + "\n";
}

// Timed input lines, each a given time after the one before.
struct Script {
  int t = 0;
  std::string text;
  Script& After(int ms, const std::string& action) {
    t += ms;
    text += At(t, action);
    return *this;
  }
};

bool IsPlaceholder(const Picture& p, SceneId id) {
  return p.At(799, 599) == Xrgb(PlaceholderScene::ColourOf(id)) &&
         p.At(400, 100) == Xrgb(PlaceholderScene::ColourOf(id));
}

// The yellow blocks of the placeholder: the value SetMode gave it.
int ModeBlocks(const Picture& p) {
  int count = 0;
  for (int x = 25; x < p.width; x += 60) {
    if (p.At(x, 345) == 0xFFFF00) ++count;
  }
  return count;
}

// The settings screen's first page: the window option on, full screen off.
// The save/load list: each of the four rows has its white "■No." caption.
bool SaveLoadListShown(const Picture& p) {
  for (int r = 0; r < 4; ++r) {
    bool white = false;
    for (int y = 86 + 105 * r; y < 110 + 105 * r && !white; ++y)
      for (int x = 184; x < 270 && !white; ++x) white = p.At(x, y) == 0xFFFFFF;
    if (!white) return false;
  }
  return true;
}

bool ConfigShown(const Picture& p) {
  return p.At(620, 64) == kButtonLit && p.At(430, 64) == kButtonFace;
}

bool IsTrialMenu(const Picture& p) { return p.At(400, 150) == kTrialPanel; }

bool DialogShown(const Picture& p) { return p.At(286, 300) == kDialogFace; }

std::uint32_t TrialButton(const Picture& p, int i) {
  const auto& b = TrialTitleScene::kButtons[i];
  return p.At(b.x + 20, b.y + 22);
}

std::uint32_t TitleButton(const Picture& p, int i) {
  const RECT r = TitleScene::ButtonRect(i);
  return p.At(r.left + 10, r.top + 10);
}

TEST(LogoScreen, ShowsBothPicturesAndMovesOnAfterSixSecondsWhateverThePlayerDoes) {
  DemoRun run = RunDemo("logo", At(500, "click 400 300") + At(600, "key RETURN") +
                                    At(700, "key ESCAPE") + At(2500, "shot logo.png") +
                                    At(3900, "shot warning.png") + At(5900, "shot still.png") +
                                    At(6600, "shot after.png") + At(6700, "quit"));
  ASSERT_EQ(run.code, 0) << run.output;
  Picture logo = run.Shot("logo.png");
  EXPECT_EQ(logo.At(0, 0), kLogoBackground);
  Picture warning = run.Shot("warning.png");
  EXPECT_EQ(warning.At(0, 0), 0u);
  EXPECT_EQ(warning.At(101, 300), kWarningFrame);
  EXPECT_EQ(run.Shot("still.png").At(101, 300), kWarningFrame) << "the warning holds 3 s";
  EXPECT_TRUE(IsTrialMenu(run.Shot("after.png")));
  EXPECT_EQ(run.output.find("cg"), std::string::npos) << "no picture was missing: " << run.output;
}

TEST(TrialTitle, ButtonsTakeClicksExactlyInsideTheirRectangles) {
  // Just outside each button's four sides: nothing happens.
  std::string outside;
  int t = kTrialUp;
  for (const auto& b : TrialTitleScene::kButtons) {
    const int w = TrialTitleScene::kButtonWidth, h = TrialTitleScene::kButtonHeight;
    const int points[][2] = {
        {b.x - 1, b.y + 10}, {b.x + w, b.y + 10}, {b.x + 10, b.y - 1}, {b.x + 10, b.y + h}};
    for (const auto& pt : points) {
      outside += At(t += 100, "click " + std::to_string(pt[0]) + " " + std::to_string(pt[1]));
    }
  }
  DemoRun missed =
      RunDemo("trial-outside", outside + At(t + 200, "shot menu.png") + At(t + 300, "quit"));
  ASSERT_EQ(missed.code, 0) << missed.output;
  Picture menu = missed.Shot("menu.png");
  EXPECT_TRUE(IsTrialMenu(menu));
  EXPECT_FALSE(DialogShown(menu));

  // The corners just inside: each button's own action.
  struct Case {
    int button;
    bool topLeft;
  };
  const Case cases[] = {{0, true}, {0, false}, {1, true}, {1, false}, {2, true}, {2, false}};
  for (const Case& c : cases) {
    const auto& b = TrialTitleScene::kButtons[c.button];
    const int x = c.topLeft ? b.x : b.x + TrialTitleScene::kButtonWidth - 1;
    const int y = c.topLeft ? b.y : b.y + TrialTitleScene::kButtonHeight - 1;
    DemoRun run = RunDemo("trial-inside",
                          At(kTrialUp, "click " + std::to_string(x) + " " + std::to_string(y)) +
                              At(kTrialUp + 800, "shot after.png") + At(kTrialUp + 900, "quit"));
    ASSERT_EQ(run.code, 0) << run.output;
    Picture after = run.Shot("after.png");
    SCOPED_TRACE("button " + std::to_string(c.button) + " at " + std::to_string(x) + "," +
                 std::to_string(y));
    if (c.button == 0) {
      EXPECT_TRUE(ShowsGameScreen(after)) << "a new game types its first message";
    } else if (c.button == 1) {
      EXPECT_TRUE(ConfigShown(after));
    } else {
      EXPECT_TRUE(DialogShown(after));
    }
  }
}

TEST(TrialTitle, ArrowKeysMoveTheSelectionAndEnterActsOnIt) {
  // From nothing Right selects new game; Left and Right go from new game or settings to quit
  // and from quit to settings; Up and Down go from new game to settings and otherwise to new
  // game.
  struct Step {
    const char* key;
    int selected;
  };
  const Step steps[] = {{"RIGHT", 0}, {"LEFT", 2}, {"UP", 0},    {"DOWN", 1}, {"LEFT", 2},
                        {"RIGHT", 1}, {"DOWN", 0}, {"RIGHT", 2}, {"LEFT", 1}};
  std::string script;
  int t = kTrialUp;
  for (size_t i = 0; i < std::size(steps); ++i) {
    script += At(t += 100, std::string("key ") + steps[i].key);
    script += At(t += 100, "shot step" + std::to_string(i) + ".png");
  }
  Script tail{t, ""};
  tail.After(100, "key RETURN").After(800, "shot enter.png").After(100, "quit");
  DemoRun run = RunDemo("trial-keys", script + tail.text);
  ASSERT_EQ(run.code, 0) << run.output;
  for (size_t i = 0; i < std::size(steps); ++i) {
    Picture p = run.Shot("step" + std::to_string(i) + ".png");
    for (int b = 0; b < TrialTitleScene::kButtonCount; ++b) {
      EXPECT_EQ(TrialButton(p, b), b == steps[i].selected ? kButtonLit : kButtonFace)
          << "after key " << i << " (" << steps[i].key << "), button " << b;
    }
  }
  // Enter on settings opens them with the trial title as the way back.
  Picture enter = run.Shot("enter.png");
  EXPECT_TRUE(ConfigShown(enter));
}

TEST(TrialTitle, QuitDialogOpensClosesAndQuits) {
  Script script{kTrialUp, At(kTrialUp, "shot menu.png")};
  script.After(100, "key ESCAPE").After(200, "shot dialog.png");
  script.After(100, "key LEFT").After(100, "shot yes-lit.png");
  script.After(100, "key ESCAPE").After(800, "shot closed.png");
  script.After(100, "rclick 10 10").After(200, "shot again.png");
  script.After(100, "click 450 320").After(800, "shot after-no.png");
  script.After(100, "key ESCAPE").After(200, "key DOWN").After(100, "shot down.png");
  script.After(100, "key UP").After(100, "shot up.png");
  script.After(100, "key RETURN").After(2000, "shot never.png");
  DemoRun run = RunDemo("trial-dialog", script.text);
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(CompareWithGolden(run.dir + "/menu.png", "screens/trial-title.png"), "");
  Picture dialog = run.Shot("dialog.png");
  EXPECT_TRUE(DialogShown(dialog));
  EXPECT_EQ(CompareWithGolden(run.dir + "/yes-lit.png", "screens/trial-quit-dialog.png"), "");
  EXPECT_EQ(run.Shot("yes-lit.png").At(320, 325), kDialogLit);
  EXPECT_NE(dialog.At(320, 325), kDialogLit);
  Picture closed = run.Shot("closed.png");
  EXPECT_TRUE(IsTrialMenu(closed));
  EXPECT_FALSE(DialogShown(closed));
  EXPECT_TRUE(DialogShown(run.Shot("again.png"))) << "a right click opens the dialog";
  EXPECT_TRUE(IsTrialMenu(run.Shot("after-no.png"))) << "no closes it";
  // The arrow keys toggle: from nothing to yes, from yes to no. Enter on no keeps the game, so
  // the toggle is checked by its highlight and then yes is reached with a click.
  EXPECT_EQ(run.Shot("down.png").At(320, 325), kDialogLit);
  EXPECT_NE(run.Shot("up.png").At(320, 325), kDialogLit);
  EXPECT_EQ(run.Shot("up.png").At(420, 325), kDialogLit);
  EXPECT_TRUE(IsTrialMenu(run.Shot("never.png"))) << "Enter on no closed the dialog";

  Script yes{kTrialUp, At(kTrialUp, "key ESCAPE")};
  yes.After(200, "key RIGHT").After(100, "key RETURN").After(2000, "shot never.png");
  DemoRun quit = RunDemo("trial-quit", yes.text);
  ASSERT_EQ(quit.code, 0) << quit.output;
  EXPECT_FALSE(quit.Has("never.png")) << "Enter on yes quits";
}

// The title is reached from the map's back-to-title question.
// New game; Ctrl moves past the first message (however far it is typed) on to the map, whose
// title button asks, and yes opens the title with its opening. Runs that use it play MapGame().
Script ToTitle() {
  Script s{kTrialUp, At(kTrialUp, "click 400 428")};
  s.After(200, "key CONTROL").After(500, "click 600 560").After(300, "click 340 320");
  return s;
}

bool TitleMenuShown(const Picture& p) {
  for (int i = 0; i < TitleScene::kButtonCount; ++i) {
    if (TitleButton(p, i) != kButtonFace && TitleButton(p, i) != kButtonLit) return false;
  }
  return true;
}

TEST(Title, OpeningPlaysOrAClickJumpsStraightToTheSameMenu) {
  Script skipped = ToTitle();
  skipped.After(1100, "shot opening.png").After(100, "click 10 10").After(1000, "shot menu.png");
  skipped.After(100, "quit");
  DemoRun run = RunDemo("title-skip", skipped.text, MapGame());
  ASSERT_EQ(run.code, 0) << run.output;
  Picture opening = run.Shot("opening.png");
  EXPECT_FALSE(TitleMenuShown(opening)) << "the buttons come after the opening";
  EXPECT_TRUE(TitleMenuShown(run.Shot("menu.png")));
  EXPECT_EQ(CompareWithGolden(run.dir + "/menu.png", "screens/title-menu.png"), "");

  Script played = ToTitle();
  played.After(6000, "shot menu.png").After(100, "quit");
  DemoRun whole = RunDemo("title-whole", played.text, MapGame());
  ASSERT_EQ(whole.code, 0) << whole.output;
  EXPECT_EQ(CompareWithGolden(whole.dir + "/menu.png", "screens/title-menu.png"), "");
}

TEST(Title, EachButtonOpensItsScreen) {
  struct Case {
    int button;
    SceneId scene;  // kQuit: the quit dialog
    int mode;       // the placeholder's value from SetMode, -1 for none shown
  };
  const Case cases[] = {
      {TitleScene::kNewGame, SceneId::kGame, 1},
      {TitleScene::kLoad, SceneId::kSaveLoad, 1},
      {TitleScene::kGallery, SceneId::kGallery, 0},
      {TitleScene::kReplay, SceneId::kReplay, 0},
      {TitleScene::kMusicRoom, SceneId::kMusicRoom, 0},
      {TitleScene::kSettings, SceneId::kConfig, 0},
      {TitleScene::kQuit, SceneId::kQuit, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("button " + std::to_string(c.button));
    const RECT r = TitleScene::ButtonRect(c.button);
    // The last pixel inside: the areas are exactly the 195x58 buttons.
    Script s = ToTitle();
    s.After(1000, "click 10 10");
    s.After(1000, "click " + std::to_string(r.right - 1) + " " + std::to_string(r.bottom - 1));
    s.After(800, "shot after.png");
    const bool extra = c.scene == SceneId::kGallery || c.scene == SceneId::kReplay ||
                       c.scene == SceneId::kMusicRoom;
    if (c.scene == SceneId::kConfig || extra) {
      s.After(100, "key ESCAPE").After(1000, "shot back.png");
    }
    s.After(100, "quit");
    DemoRun run = RunDemo("title-button", s.text, MapGame());
    ASSERT_EQ(run.code, 0) << run.output;
    Picture after = run.Shot("after.png");
    if (c.scene == SceneId::kQuit) {
      EXPECT_TRUE(DialogShown(after));
    } else if (c.scene == SceneId::kConfig) {
      EXPECT_TRUE(ConfigShown(after));
      EXPECT_TRUE(TitleMenuShown(run.Shot("back.png"))) << "the settings return to the title";
    } else if (c.scene == SceneId::kGame) {
      EXPECT_TRUE(ShowsGameScreen(after)) << "a new game types its first message";
    } else if (extra) {
      // The gallery, the replay list and the music room take the screen; Esc brings the menu back.
      EXPECT_FALSE(TitleMenuShown(after));
      EXPECT_FALSE(IsPlaceholder(after, c.scene));
      EXPECT_TRUE(TitleMenuShown(run.Shot("back.png"))) << "Esc returns to the title";
    } else if (c.scene == SceneId::kSaveLoad) {
      EXPECT_TRUE(SaveLoadListShown(after)) << "the save slots to load from";
    } else {
      EXPECT_TRUE(IsPlaceholder(after, c.scene));
      EXPECT_EQ(ModeBlocks(after), c.mode);
    }
  }
}

TEST(Title, ArrowKeysWrapAroundTheSevenButtonsAndEscapeOpensTheQuitDialog) {
  struct Step {
    const char* key;
    int selected;
  };
  const Step steps[] = {{"LEFT", 6}, {"RIGHT", 0}, {"UP", 6},   {"LEFT", 5},
                        {"DOWN", 6}, {"DOWN", 0},  {"RIGHT", 1}};
  Script s = ToTitle();
  s.After(1000, "click 10 10").After(1000, "shot start.png");
  for (size_t i = 0; i < std::size(steps); ++i) {
    s.After(100, std::string("key ") + steps[i].key)
        .After(100, "shot step" + std::to_string(i) + ".png");
  }
  s.After(100, "key ESCAPE").After(200, "shot dialog.png");
  s.After(100, "key ESCAPE").After(800, "shot closed.png");
  s.After(100, "key ESCAPE").After(200, "key LEFT").After(100, "key RETURN");
  s.After(2000, "shot never.png");
  DemoRun run = RunDemo("title-keys", s.text, MapGame());
  ASSERT_EQ(run.code, 0) << run.output;
  for (size_t i = 0; i < std::size(steps); ++i) {
    Picture p = run.Shot("step" + std::to_string(i) + ".png");
    for (int b = 0; b < TitleScene::kButtonCount; ++b) {
      EXPECT_EQ(TitleButton(p, b), b == steps[i].selected ? kButtonLit : kButtonFace)
          << "after key " << i << " (" << steps[i].key << "), button " << b;
    }
  }
  EXPECT_TRUE(DialogShown(run.Shot("dialog.png")));
  Picture closed = run.Shot("closed.png");
  EXPECT_FALSE(DialogShown(closed));
  EXPECT_TRUE(TitleMenuShown(closed)) << "Esc closes the dialog and the menu comes back";
  EXPECT_FALSE(run.Has("never.png")) << "yes quits";
}

TEST(TrialTitle, ShowsTheCompletionMarkOnceTheStoryHasBeenPlayedToItsEnd) {
  struct Case {
    int flag;
    bool mark;
  };
  for (const Case c : {Case{0, false}, Case{1, true}, Case{2, false}}) {
    const std::string saves = ScratchDir("completed-saves-" + std::to_string(c.flag));
    SystemData d;
    d.SetDirectory(saves);
    d.SetGlobalFlag(TrialTitleScene::kCompletedFlag, c.flag);
    ASSERT_EQ(d.Save(), 0);
    DemoRun run;
    run.dir = ScratchDir("completed-" + std::to_string(c.flag));
    std::string input = WriteScript(run.dir, "input.txt",
                                    At(kTrialUp, "shot menu.png") + At(kTrialUp + 100, "quit"));
    run.code = RunKestra("--headless --save-dir " + saves + " --game " + DemoGameDir() +
                             " --input " + input + " --shot-dir " + run.dir,
                         &run.output);
    ASSERT_EQ(run.code, 0) << run.output;
    Picture menu = run.Shot("menu.png");
    // The mark is the picture's (0,600)-(440,890) drawn at the top left: a gold medal at
    // (56, 54) in the sky, which leaves the title panel and the buttons as they were.
    EXPECT_EQ(menu.At(30, 54) == 0xC89628u, c.mark) << "flag " << c.flag;
    EXPECT_EQ(menu.At(400, 150), kTrialPanel) << "flag " << c.flag;
  }
}

// A second game started from the trial title starts from a cleared live record: nothing of the
// first game's local flags, strings or animation switch reaches the second game's save.
TEST(TrialTitle, ANewGameAfterTheEndStartsFromAClearedRecord) {
  static const std::string game = DemoGameWithScenario(
      "second-game",
      "KestraScript\nCompileLevel 1\n"
      "if (g5 == 0)\n"
      "FlagSet g5 1\nFlagSet f10 7\nStringSet s1 一回目\nAnimeFullOff\n\"一回目。\"\nProgram 0 0\n"
      "endif\n"
      "FlagSet f11 3\nAutoSave 1\n\"二回目。\"\nReturnTitle\n");
  ASSERT_FALSE(game.empty());
  const auto& b = TrialTitleScene::kButtons[TrialTitleScene::kNewGame];
  const std::string newGame = "click " + std::to_string(b.x + 20) + " " + std::to_string(b.y + 22);
  Script in;
  in.After(kTrialUp, newGame)         // the first game
      .After(2000, "click 400 300")   // finishes typing its message
      .After(1000, "click 400 300")   // and steps on to the end of the game
      .After(4000, "shot again.png")  // the trial title again
      .After(100, newGame)            // the second game, which saves at once
      .After(2000, "shot second.png")
      .After(100, "quit");
  const std::string saves = ScratchDir("second-game-saves");
  DemoRun run;
  run.dir = ScratchDir("second-game-run");
  std::string input = WriteScript(run.dir, "input.txt", in.text);
  run.code = RunKestra("--headless --save-dir " + saves + " --game " + game + " --input " + input +
                           " --shot-dir " + run.dir,
                       &run.output);
  ASSERT_EQ(run.code, 0) << run.output;
  // Back on the trial title, with the completion mark of a story played to its end.
  EXPECT_EQ(run.Shot("again.png").At(30, 54), 0xC89628u);
  EXPECT_TRUE(ShowsGameScreen(run.Shot("second.png")));

  SaveStore store;
  store.SetDirectory(saves);
  ASSERT_EQ(store.PeekFile(), 0) << run.output;
  const SaveRecord* slot = store.Slot(1);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->NumericFlag(11), 3);
  EXPECT_EQ(slot->NumericFlag(10), 0);
  EXPECT_TRUE(slot->Fields().Text(save_record::kStringFlags, 1).Empty());
  EXPECT_EQ(slot->AnimationsOn(), 1);
}

}  // namespace
}  // namespace kestra::test
