// The game's side of the movie player: folder and disc search, volume from the music level, the
// live record, and the interpreter's movie commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/GameApp.h"
#include "app/GameMovies.h"
#include "app/ShellSeams.h"
#include "common/TestPaths.h"
#include "movie/MovieClips.h"
#include "platform/headless/HeadlessPlatform.h"
#include "save/SaveStore.h"
#include "save/SystemData.h"

namespace kestra {
namespace {

namespace fs = std::filesystem;

class GameMoviesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    const std::string clip = test::ClipPath(test::Clip::kBarsWithTone, &error);
    ASSERT_FALSE(clip.empty()) << error;
    root = test::ScratchDir("game-movies");
    fs::create_directories(root + "/game/movie");
    fs::copy_file(clip, root + "/game/movie/opening.avi");
    fs::create_directories(root + "/disc/setup/movie");
    fs::copy_file(clip, root + "/disc/setup/movie/ending.avi");
    app.dataLocation.SetProgramDir(ByteString(root + "/game"));
    app.dataLocation.volumeFinder = [this](std::string_view label) {
      return label == "VELKA2" ? root + "/disc" : std::string();
    };
    SetActivePlatform(&platform);
    ASSERT_TRUE(platform.CreateMainWindow(ByteString("movies"), 800, 600));
    GlobalSystemData().SetMusicVolume(90);
    GlobalSystemData().SetGlobalFlag(10, 0);
    GlobalSaveStore().ClearLive();
  }
  void TearDown() override {
    app.moviePlayer.Shutdown(true);
    SetActivePlatform(nullptr);
  }
  FieldBlock Live() { return GlobalSaveStore().Live().Fields(); }

  std::string root;
  HeadlessPlatform platform;
  GameApp app;
  GameMovies movies{app};
};

TEST_F(GameMoviesTest, VolumeFollowsTheMusicLevel) {
  struct Case {
    int level, attenuation;
  };
  const RECT rect{10, 20, 74, 68};
  for (const Case& c :
       {Case{100, 0}, Case{90, -500}, Case{50, -2500}, Case{1, -4950}, Case{0, -9999}}) {
    SCOPED_TRACE(c.level);
    GlobalSystemData().SetMusicVolume(c.level);
    ASSERT_EQ(movies.OpenMovie(ByteString("opening.avi"), &rect, 2), kMovieOk);
    EXPECT_EQ(app.moviePlayer.Volume(2), c.attenuation);
    EXPECT_EQ(app.moviePlayer.SlotRect(2).right, 74);
  }
}

TEST_F(GameMoviesTest, ProgramFolderThenDiscThenFailure) {
  // Found without regard to ASCII case, as every loose data file is.
  EXPECT_EQ(movies.OpenMovie(ByteString("OPENING.AVI"), nullptr, 0), kMovieOk);
  EXPECT_TRUE(app.moviePlayer.IsActive(0));
  EXPECT_EQ(app.moviePlayer.name.View(), root + "/game/movie/OPENING.AVI") << "the path as asked";
  app.moviePlayer.Stop(0);
  EXPECT_EQ(movies.OpenMovie(ByteString("ending.avi"), nullptr, 0), kMovieOk);
  EXPECT_EQ(app.moviePlayer.name.View(), root + "/disc/setup/movie/ending.avi");
  app.moviePlayer.Stop(0);
  for (const char* name : {"missing.avi", "../movie/opening.avi", "/etc/passwd", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(movies.OpenMovie(ByteString(name), nullptr, 0), kMovieFileNotFound);
    EXPECT_EQ(app.moviePlayer.playing, 0);
  }
  // A slot the player does not have is refused, not used.
  const RECT rect{0, 0, 64, 48};
  EXPECT_EQ(movies.OpenMovie(ByteString("opening.avi"), &rect, 10), kMovieInvalidArg);
}

TEST_F(GameMoviesTest, PlayMovieRecordsTheMovieAndLoopsInARectangle) {
  const RECT rect{100, 100, 164, 148};
  ASSERT_EQ(movies.PlayMovie(ByteString("opening.avi"), &rect, 0), kMovieOk);
  EXPECT_EQ(app.moviePlayer.loop, 1);
  EXPECT_EQ(Live().TextView(save_record::kMovieName), "opening.avi");
  EXPECT_EQ(Live().Get32(save_record::kMovieRect, 0), 100);
  EXPECT_EQ(Live().Get32(save_record::kMovieRect, 3), 148);
  for (int t = 0; t < 4500; t += 10) {
    ASSERT_EQ(app.moviePlayer.Poll(), 1);
    platform.Sleep(10);
  }
  EXPECT_EQ(app.moviePlayer.LoopCount(0), 2);
  movies.ReleaseAll();
  EXPECT_EQ(app.moviePlayer.Poll(), 0);

  // Over the whole window it plays once; the record holds the whole screen.
  ASSERT_EQ(movies.PlayMovie(ByteString("opening.avi"), nullptr, 0), kMovieOk);
  EXPECT_EQ(app.moviePlayer.loop, 0);
  EXPECT_EQ(Live().Get32(save_record::kMovieRect, 2), 800);
  EXPECT_EQ(Live().Get32(save_record::kMovieRect, 3), 600);
  while (app.moviePlayer.Poll() && platform.TimeGetTime() < 20000) platform.Sleep(10);
  EXPECT_LT(platform.TimeGetTime(), 7000u);
}

TEST_F(GameMoviesTest, MoviesSwitchedOffPlayNothingButAreStillRecorded) {
  GlobalSystemData().SetGlobalFlag(10, 1);
  const RECT rect{0, 0, 64, 48};
  EXPECT_NE(movies.PlayMovie(ByteString("opening.avi"), &rect, 0), kMovieOk);
  EXPECT_FALSE(app.moviePlayer.IsActive(0));
  EXPECT_EQ(app.moviePlayer.loop, 0);
  EXPECT_EQ(Live().TextView(save_record::kMovieName), "opening.avi");
}

TEST_F(GameMoviesTest, InterpreterCommandsReachThePlayer) {
  // The short form's zero rectangle means the whole window.
  movies.StartMovie(ByteString("opening.avi"), MovieRect{}, 0, false);
  EXPECT_TRUE(app.moviePlayer.IsActive(0));
  EXPECT_EQ(app.moviePlayer.SlotRect(0).right, 800);
  EXPECT_EQ(platform.TimeGetTime(), 0u) << "playing at once: no wait";
  movies.SetRate(0, 1.5);
  EXPECT_EQ(app.moviePlayer.Rate(0), 1.5);
  movies.TogglePause();
  EXPECT_TRUE(app.moviePlayer.IsPaused(0));
  movies.TogglePause();
  EXPECT_FALSE(app.moviePlayer.IsPaused(0));
  movies.ReleaseAll();
  EXPECT_FALSE(app.moviePlayer.IsActive(0));

  movies.StartMovie(ByteString("opening.avi"), MovieRect{8, 8, 72, 56}, 5, true);
  EXPECT_TRUE(app.moviePlayer.IsActive(5));
  EXPECT_EQ(app.moviePlayer.loop, 1);
  movies.ReleaseAll();

  // A movie that is not there is waited for at most 500 ms, then the story goes on.
  const std::uint32_t before = platform.TimeGetTime();
  movies.StartMovie(ByteString("missing.avi"), MovieRect{}, 0, false);
  EXPECT_FALSE(app.moviePlayer.IsActive(0));
  EXPECT_GE(platform.TimeGetTime() - before, 500u);
  EXPECT_LT(platform.TimeGetTime() - before, 520u);
}

TEST_F(GameMoviesTest, MovieSoundIsMixedIntoTheHeadlessOutput) {
  ASSERT_NE(platform.SoundOutput(), nullptr);
  ASSERT_EQ(movies.OpenMovie(ByteString("opening.avi"), nullptr, 0), kMovieOk);
  EXPECT_EQ(platform.SoundOutput()->BufferCount(), 1) << "one ring buffer for the movie's sound";
  while (app.moviePlayer.Poll() && platform.TimeGetTime() < 5000) platform.Sleep(10);
  EXPECT_EQ(platform.SoundOutput()->BufferCount(), 0) << "released with the movie";
}

// The movie is a layer over the window's picture: the back surface presented under it does not
// cover it, the main loop moves it on, and the back surface shows again where it stops.
TEST_F(GameMoviesTest, MovieStaysAboveTheBackSurfaceAndTheMainLoopMovesItOn) {
  ASSERT_EQ(app.SetupScreen(800, 600), 1);
  const RECT rect{200, 100, 328, 196};
  ASSERT_EQ(movies.OpenMovie(ByteString("opening.avi"), &rect, 1), kMovieOk);
  app.FillBackRect(RECT{0, 0, 800, 600}, RGB(255, 255, 255));
  platform.TakePresented();
  app.PresentBackSurface(RECT{0, 0, 800, 600});
  // The window never shows the back surface under the movie, not even for the moment before
  // the movie is drawn over it again: every present that reaches into the rectangle is the
  // movie's own, the whole rectangle.
  for (const RECT& r : platform.TakePresented()) {
    const bool overlaps =
        r.left < rect.right && rect.left < r.right && r.top < rect.bottom && rect.top < r.bottom;
    if (overlaps) {
      EXPECT_TRUE(r.left >= rect.left && r.top >= rect.top && r.right <= rect.right &&
                  r.bottom <= rect.bottom)
          << "presented " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
  }
  const FrameStore& frame = platform.Frame();
  EXPECT_EQ(frame.At(10, 10), 0x00FFFFFFu);
  EXPECT_EQ(frame.At(199, 150), 0x00FFFFFFu);
  // Inside the rectangle: the first bar (75% grey), not the white back surface.
  const std::uint32_t inside = frame.At(205, 120);
  EXPECT_NEAR(static_cast<int>(inside & 0xFF), 191, 20);
  EXPECT_EQ(app.moviePlayer.FramesShown(1), 1);

  platform.Sleep(450);
  app.Tick();  // no scenes are installed: only the movie moves
  EXPECT_EQ(app.moviePlayer.FramesShown(1), 2) << "the picture due at 400 ms";

  app.moviePlayer.Stop(1);
  EXPECT_EQ(frame.At(205, 120), 0x00FFFFFFu) << "the back surface is shown again";
  app.Release();
}

TEST_F(GameMoviesTest, ALoadedGameStartsItsMovieAgain) {
  const RECT first{0, 0, 64, 48};
  ASSERT_EQ(movies.OpenMovie(ByteString("opening.avi"), &first, 3), kMovieOk);
  movies.RestartMovie(ByteString("ending.avi"), MovieRect{0, 0, 800, 600});
  EXPECT_FALSE(app.moviePlayer.IsActive(3)) << "the player was stopped first";
  EXPECT_TRUE(app.moviePlayer.IsActive(0));
  EXPECT_EQ(app.moviePlayer.SlotRect(0).bottom, 600);
  EXPECT_EQ(app.moviePlayer.loop, 1) << "restarted as the looping start";
  EXPECT_EQ(Live().TextView(save_record::kMovieName), "ending.avi");
  movies.RestartMovie(ByteString("opening.avi"), MovieRect{5, 5, 5, 5});
  EXPECT_EQ(app.moviePlayer.SlotRect(0).right, 800) << "an empty rectangle: the whole window";
}

TEST_F(GameMoviesTest, MusicVolumeKeysReachTheMovie) {
  GameApp& game = TheGameApp();
  game.dataLocation.SetProgramDir(ByteString(root + "/game"));
  ASSERT_EQ(TheGameMovies().OpenMovie(ByteString("opening.avi"), nullptr, 0), kMovieOk);
  Seams().ApplyMusicVolume(-1234);
  EXPECT_EQ(game.moviePlayer.Volume(0), -1234);
  game.moviePlayer.Shutdown(true);
}

// Peak of the mixed output between two clock times.
int PeakBetween(const std::vector<std::int16_t>& mixed, int fromMs, int toMs) {
  int peak = 0;
  const std::size_t from = static_cast<std::size_t>(fromMs) * 441 / 10 * 2;
  const std::size_t to = std::min(mixed.size(), static_cast<std::size_t>(toMs) * 441 / 10 * 2);
  for (std::size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(int{mixed[i]}));
  return peak;
}

TEST_F(GameMoviesTest, MovieSoundIsHeardWhileItPlaysAndAtTheMusicLevel) {
  struct Case {
    int level;
    int minPeak, maxPeak;
  };
  // The clip's tone peaks near 4096 (an eighth of full scale), heard at about 2900 per side
  // through the centred stereo buffer; level 50 is -25 dB (x 0.056).
  for (const Case& c : {Case{100, 2500, 3300}, Case{50, 150, 300}, Case{0, 0, 0}}) {
    SCOPED_TRACE(c.level);
    HeadlessPlatform run;
    SetActivePlatform(&run);
    ASSERT_TRUE(run.CreateMainWindow(ByteString("movies"), 800, 600));
    run.CaptureAudio(true);
    GlobalSystemData().SetMusicVolume(c.level);
    ASSERT_EQ(movies.OpenMovie(ByteString("opening.avi"), nullptr, 0), kMovieOk);
    while (app.moviePlayer.Poll() && run.TimeGetTime() < 5000) run.Sleep(10);
    run.Sleep(1000);
    run.SoundOutput()->CatchUp();
    const auto& mixed = run.MixedAudio();
    ASSERT_GE(mixed.size(), 3000u * 441 / 10 * 2);
    for (int t = 100; t < 1800; t += 100) {
      const int peak = PeakBetween(mixed, t, t + 100);
      EXPECT_GE(peak, c.minPeak) << "at " << t;
      EXPECT_LE(peak, c.maxPeak) << "at " << t;
    }
    EXPECT_EQ(PeakBetween(mixed, 2100, 3000), 0) << "silent once the movie has stopped";
    SetActivePlatform(&platform);
  }
}

TEST_F(GameMoviesTest, SoundThatEndsBeforeThePictureIsFollowedBySilence) {
  std::string error;
  const std::string clip = test::ClipPath(test::Clip::kShortTone, &error);
  ASSERT_FALSE(clip.empty()) << error;
  fs::copy_file(clip, root + "/game/movie/short.avi");
  GlobalSystemData().SetMusicVolume(100);
  platform.CaptureAudio(true);
  ASSERT_EQ(movies.OpenMovie(ByteString("short.avi"), nullptr, 0), kMovieOk);
  while (app.moviePlayer.Poll() && platform.TimeGetTime() < 10000) platform.Sleep(10);
  EXPECT_GE(platform.TimeGetTime(), 6000u);
  platform.SoundOutput()->CatchUp();
  const auto& mixed = platform.MixedAudio();
  EXPECT_GT(PeakBetween(mixed, 100, 400), 2500);
  // The ring buffer is 4 s long: old sound coming round again would be heard after 4.5 s.
  EXPECT_EQ(PeakBetween(mixed, 600, 6000), 0);
}

}  // namespace
}  // namespace kestra
