// The music room in headless runs of a fixture game: which music a track plays (heard in the
// --audio-out capture), the playing track marked, the same track twice, stop, keys and leaving.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/TestPaths.h"
#include "extras/ExtrasGame.h"
#include "screens/MusicRoomScene.h"
#include "screens/TitleScene.h"

namespace kestra::test {
namespace {

using M = MusicRoomScene;

const std::string& MusicGame() {
  static const std::string dir =
      MakeExtrasGame("music-game", "SystemMessage 2 \"終了しますか？\"\n",
                     "KestraScript\nCompileLevel 1\n\"地図へ。\"\nMap 0\n", "");
  return dir;
}

std::uint32_t LabelPixel(const Picture& p, int track) {
  // Inside the part of the label that stays on the screen.
  const RECT r = M::TrackRect(track);
  return p.At(std::min<int>(r.right, 800) - 10, r.top + 5);
}

std::uint32_t ButtonPixel(const Picture& p, const RECT& r) { return p.At(r.left + 5, r.top + 5); }

TEST(MusicRoom, TracksPlayTheirMusicAndTheSameTrackTwiceChangesNothing) {
  ASSERT_FALSE(MusicGame().empty());
  Script s = ToTitleMenu();
  s.After(100, ClickIn(TitleScene::ButtonRect(TitleScene::kMusicRoom)))
      .After(1200, "shot room.png");
  s.After(100, ClickIn(M::TrackRect(0)));
  const int first = s.t;
  s.After(100, "move 5 5").After(200, "shot playing.png");
  s.After(1900, ClickIn(M::TrackRect(0)));  // the playing track again: no fade, no restart
  const int again = s.t;
  // Keys alone to the last track: Right twice to the third column, Down three times.
  s.After(1500, "key RIGHT").After(100, "key RIGHT");
  s.After(100, "key DOWN").After(100, "key DOWN").After(100, "key DOWN");
  s.After(100, "key RETURN");
  const int last = s.t;
  s.After(300, "shot last.png");
  s.After(5000, ClickIn(M::kStopRect));
  const int stop = s.t;
  s.After(200, "shot stopped.png");
  s.After(3800, "key ESCAPE").After(1500, "shot title.png").After(100, "quit");
  const std::string wav = ScratchDir("music-audio") + "/run.wav";
  ExtrasRun run = RunExtras("music", MusicGame(), ScratchDir("music-saves"), s.text, wav);
  ASSERT_EQ(run.code, 0) << run.output;

  const Picture room = run.Shot("room.png");
  for (int i = 0; i < M::kTracks; ++i) EXPECT_EQ(LabelPixel(room, i), art::kLabel) << i;
  const Picture playing = run.Shot("playing.png");
  EXPECT_EQ(LabelPixel(playing, 0), art::kLabelPlaying);
  EXPECT_EQ(LabelPixel(playing, 1), art::kLabel);
  EXPECT_EQ(CompareWithGolden(run.dir + "/playing.png", "extras/music-room.png"), "");
  const Picture lastShot = run.Shot("last.png");
  EXPECT_EQ(LabelPixel(lastShot, 19), art::kLabelPlaying) << "playing shows over highlighted";
  EXPECT_EQ(LabelPixel(lastShot, 0), art::kLabel);
  const Picture stopped = run.Shot("stopped.png");
  EXPECT_EQ(LabelPixel(stopped, 19), art::kLabel);
  EXPECT_EQ(ButtonPixel(stopped, M::kStopRect), art::kButtonLit);

  Capture sound;
  ASSERT_TRUE(sound.Load(wav));
  EXPECT_EQ(sound.Level(first - 1000, first), 0.0) << "the room is silent until a track is chosen";
  EXPECT_NEAR(sound.Period(first + 200, again), TrackPeriod(1), 1.0) << "track 0 plays music 1";
  // Choosing it again neither fades it nor starts it over.
  const double before = sound.Level(first + 500, again);
  EXPECT_GT(before, 1000.0);
  EXPECT_NEAR(sound.Level(again + 100, again + 1400), before, before * 0.02);
  EXPECT_NEAR(sound.Period(again + 100, again + 1400), TrackPeriod(1), 1.0);
  // Track 19: music 1 fades out over three seconds, then music 20 plays.
  EXPECT_LT(sound.Level(last + 2600, last + 2900), before / 4);
  EXPECT_NEAR(sound.Period(last + 3600, stop), TrackPeriod(20), 1.5) << "track 19 plays music 20";
  EXPECT_EQ(sound.Level(stop + 3300, stop + 3800), 0.0) << "stop fades the music out";
  EXPECT_FALSE(LabelPixel(run.Shot("title.png"), 0) == art::kLabel) << "Esc leaves";
}

// The third column is on the screen like the others: the pointer at the middle of a label there
// lights it, and a click there plays its track.
TEST(MusicRoom, TheThirdColumnTakesThePointerAndClicks) {
  ASSERT_FALSE(MusicGame().empty());
  auto middle = [](const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
  const POINT hovered = middle(M::TrackRect(18)), clickedAt = middle(M::TrackRect(16));
  for (const POINT& p : {hovered, clickedAt}) {
    ASSERT_TRUE(p.x >= 0 && p.x < 800 && p.y >= 0 && p.y < 600) << "off the screen at " << p.x;
  }
  Script s = ToTitleMenu();
  s.After(100, ClickIn(TitleScene::ButtonRect(TitleScene::kMusicRoom))).After(1200, "move 5 5");
  s.After(100, "move " + std::to_string(hovered.x) + " " + std::to_string(hovered.y))
      .After(200, "shot hover.png");
  s.After(100, ClickIn(M::TrackRect(16)));
  const int clicked = s.t;
  s.After(1500, "move 5 5").After(100, "shot playing.png").After(100, "quit");
  const std::string wav = ScratchDir("music-column-audio") + "/run.wav";
  ExtrasRun run =
      RunExtras("music-column", MusicGame(), ScratchDir("music-column-saves"), s.text, wav);
  ASSERT_EQ(run.code, 0) << run.output;
  // The fixture's labels are plain colour with the track number near their left end.
  const Picture hover = run.Shot("hover.png");
  EXPECT_EQ(hover.At(hovered.x + 20, hovered.y), art::kLabelLit);
  EXPECT_EQ(hover.At(clickedAt.x + 20, clickedAt.y), art::kLabel);
  const Picture playing = run.Shot("playing.png");
  EXPECT_EQ(playing.At(clickedAt.x + 20, clickedAt.y), art::kLabelPlaying);
  Capture sound;
  ASSERT_TRUE(sound.Load(wav));
  EXPECT_NEAR(sound.Period(clicked + 300, clicked + 1500), TrackPeriod(17), 1.0)
      << "track 16 plays music 17";
}

}  // namespace
}  // namespace kestra::test
