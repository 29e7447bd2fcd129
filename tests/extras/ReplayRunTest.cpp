// The scene replay list and replay mode in headless runs of a fixture game: scenes registered in
// play, the list with its caption, a scene played again to its end or left by the dialog, its
// music, and the player's files untouched by it.
#include <gtest/gtest.h>

#include <cstring>

#include "common/TestPaths.h"
#include "extras/ExtrasGame.h"
#include "save/SystemData.h"
#include "screens/GallerySceneGrid.h"
#include "screens/ReplayScene.h"
#include "screens/TitleDialog.h"
#include "screens/TitleScene.h"

namespace kestra::test {
namespace {

constexpr char kDefine[] =
    "SystemMessage 0 \"タイトルに戻りますか？\"\n"
    "SystemMessage 1 \"回想を終わりますか？\"\n"
    "SystemMessage 2 \"終了しますか？\"\n"
    "FlagCGNameSet ev010\n"
    "MemoryText 0 \"港の朝\" \"二人が初めて出会った日。@n潮の匂いがした。\"\n"
    "MemoryText 1 \"灯台\" \"夜の灯台で。\"\n";

// Scene 0 starts with music 2 and no background yet, and ends with a loop sound running; scene 1
// starts with no music on the picture ev010.
// Once both have been played (global flag 5), a new game goes straight to the map.
constexpr char kScenario[] =
    "KestraScript\nCompileLevel 1\n"
    "\"はじまり。\"\n"
    "if (g5 == 1)\n  Map 0\nendif\n"
    "MusicPlay 2\n"
    "VideoStart 0\n"
    "CgFull ev010\nEffect 1\n"
    "\"一つ目の場面。\"\n"
    "WavePlayLoop lp_waves\n"
    "AutoSave 3\n"
    "VideoEnd\n"
    "WaveStop\n"
    "MusicStop\n"
    "VideoStart 1\n"
    "\"二つ目の場面。\"\n"
    "FlagSet g5 1\n"
    "VideoEnd\n"
    "Map 0\n";

const std::string& ReplayGame() {
  static const std::string dir = MakeExtrasGame("replay-game", kDefine, kScenario, "ev010");
  return dir;
}

std::uint32_t EntryPixel(const Picture& p, int i) {
  const POINT at = grid::ThumbAt(i);
  return p.At(at.x + 140, at.y + 100);
}

bool ListShown(const Picture& p) { return p.At(5, 5) == art::kPage; }

// The game screen with a message typed in its window: light glyphs in the text area over the
// dark window (blended, so a little short of white).
bool MessageShown(const Picture& p) {
  for (int y = 455; y < 590; ++y)
    for (int x = 10; x < 790; ++x)
      if ((p.At(x, y) & 0xC0C0C0) == 0xC0C0C0) return true;
  return false;
}

bool ReadSystem(const std::string& saves, SystemData& d) {
  d.SetDirectory(saves);
  return d.Peek() == 0;
}

TEST(Replay, ScenesReachedInPlayAreReplayedToTheirEndAndTouchNoSave) {
  ASSERT_FALSE(ReplayGame().empty());
  const std::string saves = ScratchDir("replay-saves");

  // Play: both scenes are registered on the way to the map, and the story saves into slot 3.
  Script play{7000, "at 7000 click 400 428\n"};
  play.After(300, "keydown CONTROL").After(2500, "keyup CONTROL");
  play.After(300, "click 600 560").After(300, "click 340 320");
  play.After(2000, "quit");
  ExtrasRun first = RunExtras("replay-play", ReplayGame(), saves, play.text);
  ASSERT_EQ(first.code, 0) << first.output;
  SystemData registered;
  ASSERT_TRUE(ReadSystem(saves, registered));
  const FieldBlock r = registered.Fields();
  ASSERT_EQ(registered.SceneFlag(0), 1) << first.output;
  ASSERT_EQ(registered.SceneFlag(1), 1);
  EXPECT_EQ(registered.SceneFlag(2), 0);
  EXPECT_EQ(r.GetU(system_data::kReplayMusic, 0), 2u);
  EXPECT_EQ(r.GetU(system_data::kReplayMusic, 1), 0u);
  EXPECT_EQ(std::string(r.TextView(system_data::kReplayLabel, 1)), "ev010");
  const std::string saveBefore = ReadFileBytes(saves + "/v2_save.sav");
  ASSERT_FALSE(saveBefore.empty()) << "the story saved a game";

  // Replay both scenes, the first to its end, the second left by the back-to-title dialog.
  Script s = ToTitleMenu();
  s.After(100, ClickIn(TitleScene::ButtonRect(TitleScene::kReplay))).After(1200, "shot list.png");
  const int listAt = s.t;
  const RECT e0 = grid::CellRect(0), e1 = grid::CellRect(1), e2 = grid::CellRect(2);
  s.After(100, "move " + std::to_string(e0.left + 30) + " " + std::to_string(e0.top + 30));
  s.After(200, "shot caption.png");
  s.After(100, ClickIn(e2)).After(800, "shot unreached.png");
  s.After(100, ClickIn(e0));
  const int scene0At = s.t;
  s.After(2500, "shot scene0.png");
  s.After(100, "click 400 300");
  const int endedAt = s.t;
  s.After(2000, "shot ended.png");
  s.After(100, ClickIn(e1));
  const int scene1At = s.t;
  s.After(2500, "shot scene1.png");
  s.After(100, "key Q").After(300, "shot dialog.png");
  s.After(100, ClickIn(TitleDialog::kYesArea)).After(1500, "shot left.png");
  s.After(100, "key ESCAPE").After(1500, "shot title.png").After(100, "quit");
  const std::string wav = ScratchDir("replay-audio") + "/run.wav";
  ExtrasRun run = RunExtras("replay", ReplayGame(), saves, s.text, wav);
  ASSERT_EQ(run.code, 0) << run.output;

  const Picture list = run.Shot("list.png");
  EXPECT_EQ(EntryPixel(list, 0), art::ThumbColour(1, 0));
  EXPECT_EQ(EntryPixel(list, 1), art::ThumbColour(1, 1));
  for (int i = 2; i < ReplayScene::kEntries; ++i)
    EXPECT_EQ(EntryPixel(list, i), art::kPlaceholder) << "entry " << i;
  EXPECT_EQ(CompareWithGolden(run.dir + "/caption.png", "extras/replay-caption.png"), "");
  const Picture unreached = run.Shot("unreached.png");
  EXPECT_TRUE(ListShown(unreached)) << "a scene never reached does not start";
  EXPECT_EQ(EntryPixel(unreached, 2), art::kPlaceholderLit);

  const Picture scene0 = run.Shot("scene0.png");
  EXPECT_EQ(scene0.At(50, 50), art::CgColour(0)) << "the scene's own picture";
  EXPECT_TRUE(MessageShown(scene0));
  EXPECT_TRUE(ListShown(run.Shot("ended.png"))) << "the end of the scene returns to the list";
  const Picture scene1 = run.Shot("scene1.png");
  EXPECT_EQ(scene1.At(50, 50), art::CgColour(0)) << "the picture recorded with the scene";
  EXPECT_TRUE(MessageShown(scene1));
  EXPECT_NE(run.Shot("dialog.png").At(50, 50), art::CgColour(0)) << "the screen is dimmed";
  EXPECT_TRUE(ListShown(run.Shot("left.png"))) << "yes returns to the list";
  EXPECT_FALSE(ListShown(run.Shot("title.png")));

  // Scene 0 plays the music it was reached with; the list and scene 1 (no music) are silent.
  Capture sound;
  ASSERT_TRUE(sound.Load(wav));
  EXPECT_NEAR(sound.Period(scene0At + 800, scene0At + 2400), TrackPeriod(2), 1.0);
  EXPECT_EQ(sound.Level(listAt + 200, scene0At), 0.0);
  EXPECT_EQ(sound.Level(scene1At + 300, scene1At + 2500), 0.0);
  EXPECT_EQ(sound.Level(endedAt + 500, scene1At), 0.0)
      << "the loop sound the scene left running stops with the replay";

  EXPECT_EQ(ReadFileBytes(saves + "/v2_save.sav"), saveBefore) << "the save file is untouched";
  SystemData after;
  ASSERT_TRUE(ReadSystem(saves, after));
  EXPECT_EQ(std::memcmp(after.Data(), registered.Data(), kSystemDataSize), 0)
      << "nothing of the system data changed";
}

}  // namespace
}  // namespace kestra::test
