// Movie player under the headless backend's virtual clock: ends, loops, slots, pictures, volume.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "common/TestPaths.h"
#include "movie/MovieClips.h"
#include "movie/MoviePlayer.h"
#include "platform/headless/HeadlessPlatform.h"

namespace kestra {
namespace {

using test::Clip;
using test::ClipPath;

// The main window of a headless run: movie layers go to the in-memory frame, and an uncovered
// area is painted with the window's own (here: plain grey) picture.
class HeadlessOwner final : public MovieOwner {
 public:
  // The window's own picture stays XRGB32 whatever `f` is; `f` only changes the format reported to
  // the player.
  explicit HeadlessOwner(HeadlessPlatform& p, PixelFormat f = PixelFormat::XRGB32)
      : platform(p), format(f), own(800 * 600, 0x00404040) {}
  RECT ClientRect() const override { return RECT{0, 0, 800, 600}; }
  PixelFormat Format() const override { return format; }
  // Counting here lets the tests compare the number of layers handed over with the number of
  // pictures that fell due.
  void ShowLayer(const PixelView& layer, const RECT& rect) override {
    ++shows;
    platform.Present(layer, rect);
  }
  void Uncover(const RECT& rect) override {
    uncovered.push_back(rect);
    platform.Present(PixelView{own.data(), 800, 600, 800 * 4, PixelFormat::XRGB32}, rect);
  }
  void SetFullScreen(bool on) override { fullScreen = on; }

  HeadlessPlatform& platform;
  PixelFormat format;
  std::vector<std::uint32_t> own;
  int shows = 0;
  std::vector<RECT> uncovered;
  bool fullScreen = false;
};

// What a sink heard; kept outside it because the player drops the sink when the movie stops.
struct SinkLog {
  // Counted in stereo frames, so one frame stands for two samples.
  std::size_t pushed = 0;
  int peak = 0;
  // Starts at 1, a value the player refuses as a volume, so a later 0 proves that the player
  // really set it.
  int volume = 1;
  bool paused = false;
  double rate = 1.0;
  int flushes = 0;
};

class RecordingSink final : public MovieAudioSink {
 public:
  explicit RecordingSink(SinkLog& log) : log(log) {}
  void Push(const std::int16_t* frames, std::size_t count) override {
    log.pushed += count;
    // The samples are interleaved left and right, hence two per frame. Negating happens in int, so
    // -32768 becomes 32768 without overflow.
    for (std::size_t i = 0; i < count * 2; ++i) {
      log.peak = std::max(log.peak, frames[i] < 0 ? -frames[i] : static_cast<int>(frames[i]));
    }
  }
  bool SetVolume(int v) override {
    log.volume = v;
    return true;
  }
  void SetPaused(bool p) override { log.paused = p; }
  // Refusing rates above 2 stands in for a device with a limit. The log keeps the last accepted
  // rate, and the player has to cope with the false result.
  bool SetRate(double r) override {
    if (r > 2.0) return false;
    log.rate = r;
    return true;
  }
  void Flush() override { ++log.flushes; }
  SinkLog& log;
};

struct Rgb {
  int r, g, b;
};
// The top byte of the XRGB pixel is ignored.
Rgb Split(std::uint32_t p) {
  return Rgb{static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255),
             static_cast<int>(p & 255)};
}

// The seven bars of the clip, left to right, as which channels are lit (75% bars), with a
// column of the 64-pixel source inside each (six bars of 10 pixels, the last of 4).
struct Bar {
  const char* name;
  bool r, g, b;
  int column;
};
constexpr Bar kBars[7] = {{"grey", 1, 1, 1, 5},   {"yellow", 1, 1, 0, 15},  {"cyan", 0, 1, 1, 25},
                          {"green", 0, 1, 0, 35}, {"magenta", 1, 0, 1, 45}, {"red", 1, 0, 0, 55},
                          {"blue", 0, 0, 1, 62}};

// Checks the bar colours of a picture shown at (x, y) with the given size in the frame store.
void ExpectBars(const FrameStore& frame, int x, int y, int width, int height) {
  const int row = y + height / 3;  // well inside the bars' top two thirds
  for (int i = 0; i < 7; ++i) {
    // Maps the middle of a source pixel to the shown width: pixel c of 64 has its centre at (2c +
    // 1) / 128. For width 800 the grey bar's column 5 gives 11 * 800 / 128 = 68, and the blue
    // bar's column 62 gives 781.
    const int column = x + (2 * kBars[i].column + 1) * width / 128;
    const Rgb c = Split(frame.At(column, row));
    SCOPED_TRACE(std::string(kBars[i].name) + " at " + std::to_string(column));
    // A lit channel of a 75% bar is near 191 and an unlit one near 0. The limits of 140 and 50
    // leave room for lossy coding, scaling and 5-bit channels, while a half-lit channel still
    // fails.
    EXPECT_EQ(c.r > 140, kBars[i].r) << c.r;
    EXPECT_EQ(c.g > 140, kBars[i].g) << c.g;
    EXPECT_EQ(c.b > 140, kBars[i].b) << c.b;
    if (!kBars[i].r) {
      EXPECT_LT(c.r, 50);
    }
    if (!kBars[i].g) {
      EXPECT_LT(c.g, 50);
    }
    if (!kBars[i].b) {
      EXPECT_LT(c.b, 50);
    }
  }
}

class MoviePlayerTest : public ::testing::Test {
 protected:
  // The platform is made active before the window is created and the player initialised. A failed
  // ASSERT here skips the test body, but TearDown still runs.
  void SetUp() override {
    std::string error;
    clip = ClipPath(Clip::kBarsWithTone, &error);
    ASSERT_FALSE(clip.empty()) << error;
    SetActivePlatform(&platform);
    ASSERT_TRUE(platform.CreateMainWindow(ByteString("movie"), 800, 600));
    ASSERT_EQ(player.Init(&owner), kMovieOk);
  }
  void TearDown() override {
    // The player is shut down while the platform is still the active one.
    player.Shutdown(true);
    SetActivePlatform(nullptr);
  }
  // Polls every `step` ms until the player reports nothing playing; the clock time then.
  std::uint32_t PollUntilEnd(std::uint32_t step, std::uint32_t limit = 10000) {
    while (player.Poll() && platform.TimeGetTime() < limit) platform.Sleep(step);
    // This is the time of the poll that returned 0, or a time at or past `limit` if the movie
    // never ended. The limit turns an endless movie into a failed time check instead of a hanging
    // test.
    return platform.TimeGetTime();
  }

  // Gives every movie started from now on a recording sink; its log is logs[n] for the n-th.
  void RecordSound() {
    player.SetAudioOutput([this] {
      // A deque keeps references to its elements valid when it grows at the end; with a vector, a
      // second movie could leave the first sink writing to freed memory.
      logs.emplace_back();
      return std::make_unique<RecordingSink>(logs.back());
    });
  }

  // Members are destroyed in reverse order, so the player goes before the logs, the owner and the
  // platform it uses. Keep it declared after them.
  HeadlessPlatform platform;
  HeadlessOwner owner{platform};
  std::deque<SinkLog> logs;  // outlives the player, whose sinks write to it
  MoviePlayer player;
  std::string clip;
};

TEST_F(MoviePlayerTest, FullWindowPlaysEveryFrameAndStopsAtItsEnd) {
  ASSERT_EQ(player.PlayFullWindow(ByteString(clip), 0), kMovieOk);
  EXPECT_EQ(player.playing, 1);
  EXPECT_TRUE(player.IsActive(0));
  EXPECT_EQ(player.name, ByteString(clip));
  // No poll has happened yet, so this picture comes from the start call itself.
  EXPECT_EQ(owner.shows, 1) << "the first picture is shown when the movie starts";
  ExpectBars(platform.Frame(), 0, 0, 800, 600);

  const std::uint32_t end = PollUntilEnd(10);
  // 2 s at 10 pictures a second: every picture shown once, the end noticed at 2000 ms.
  EXPECT_EQ(owner.shows, 20);
  // Polls come every 10 ms, so the end may be noticed a little late but must not be early.
  EXPECT_GE(end, 2000u);
  EXPECT_LT(end, 2020u);
  EXPECT_EQ(player.Poll(), 0);
  EXPECT_FALSE(player.IsActive(0));
  EXPECT_FALSE(owner.fullScreen);
}

TEST_F(MoviePlayerTest, SlowPollingDropsPicturesButKeepsTheMovieLength) {
  // The last argument asks for full screen: 1 here, and 0 in the test above, where the owner's
  // flag stays false.
  ASSERT_EQ(player.PlayFullWindow(ByteString(clip), 1), kMovieOk);
  EXPECT_TRUE(owner.fullScreen);
  const std::uint32_t end = PollUntilEnd(250);
  // The start shows one picture, the seven polls from 250 to 1750 ms show one each, and the poll
  // at 2000 ms still shows the last one before the movie ends: 9 in all.
  EXPECT_EQ(owner.shows, 1 + 2000 / 250 - 1 + 1) << "one picture per poll, the last at 1900 ms";
  EXPECT_GE(end, 2000u);
  EXPECT_LT(end, 2250u);
}

TEST_F(MoviePlayerTest, TheSameRunShowsTheSameFramesEveryTime) {
  std::vector<std::uint64_t> sums[2];
  for (auto& run : sums) {
    // Both runs start at clock 0, so poll k falls at the same time in each. The 70 polls reach
    // 2070 ms, past the end, so slot 0 is free again for the second run and the uncovered area is
    // compared too.
    platform.SetNow(0);
    ASSERT_EQ(player.PlayInRect(ByteString(clip), 10, 10, 64, 48, 0), kMovieOk);
    for (int t = 0; t < 2100; t += 30) {
      player.Poll();
      std::uint64_t sum = 0;
      for (int y = 10; y < 58; ++y) {
        // Multiplying before adding makes the sum depend on the order of the pixels, so a shifted
        // picture gives another value. The unsigned sum may wrap without harm.
        for (int x = 10; x < 74; ++x) sum = sum * 31 + platform.Frame().At(x, y);
      }
      run.push_back(sum);
      platform.Sleep(30);
    }
  }
  EXPECT_EQ(sums[0], sums[1]);
}

TEST_F(MoviePlayerTest, InRectDrawsOnlyInsideTheRectangle) {
  // The rectangle covers x 100 to 227 and y 50 to 145. Four of the points below lie one pixel
  // beyond its left, right, top and bottom edges, where the frame must still hold its initial 0.
  ASSERT_EQ(player.PlayInRect(ByteString(clip), 100, 50, 128, 96, 3), kMovieOk);
  EXPECT_TRUE(player.IsActive(3));
  EXPECT_FALSE(player.IsActive(0));
  EXPECT_EQ(player.playing, 1);
  // 2 s in 100 ns units, within one picture.
  EXPECT_NEAR(static_cast<double>(player.duration), 20000000.0, 1000000.0);
  ExpectBars(platform.Frame(), 100, 50, 128, 96);
  // Nothing was drawn outside the rectangle.
  for (POINT p : {POINT{99, 60}, POINT{228, 60}, POINT{150, 49}, POINT{150, 146}, POINT{0, 0}}) {
    EXPECT_EQ(platform.Frame().At(p.x, p.y), 0u) << p.x << "," << p.y;
  }
  PollUntilEnd(10);
  EXPECT_FALSE(player.IsActive(3));
  ASSERT_EQ(owner.uncovered.size(), 1u);
  EXPECT_EQ(owner.uncovered[0].left, 100);
  // The bottom edge is exclusive: 50 + 96 = 146.
  EXPECT_EQ(owner.uncovered[0].bottom, 146);
  EXPECT_EQ(platform.Frame().At(150, 100), 0x00404040u) << "the window's own picture is back";
}

TEST_F(MoviePlayerTest, Rgb555OutputGetsTheSameBars) {
  // A second owner and player are needed because the fixture's owner reports XRGB32. The owner is
  // declared first so that it outlives its player.
  HeadlessOwner owner16(platform, PixelFormat::RGB555);
  MoviePlayer p16;
  ASSERT_EQ(p16.Init(&owner16), kMovieOk);
  ASSERT_EQ(p16.PlayInRect(ByteString(clip), 0, 0, 140, 100, 0), kMovieOk);
  ExpectBars(platform.Frame(), 0, 0, 140, 100);
}

TEST_F(MoviePlayerTest, LoopingMovieRewindsUntilStopped) {
  // Set before the start, so the movie loops from its first pass.
  player.loop = 1;
  ASSERT_EQ(player.PlayInRect(ByteString(clip), 0, 0, 64, 48, 0), kMovieOk);
  for (int t = 0; t < 5000; t += 10) {
    ASSERT_EQ(player.Poll(), 1) << "at " << platform.TimeGetTime();
    platform.Sleep(10);
  }
  // The last poll is at 4990 ms. Passes end at 2000 and 4000 ms, which makes two rewinds, and the
  // third pass has shown its pictures for 0 to 900 ms: 20 + 20 + 10 = 50.
  EXPECT_EQ(player.LoopCount(0), 2);
  EXPECT_EQ(owner.shows, 50) << "20 pictures a pass, half a pass into the third";
  player.Stop(0);
  EXPECT_EQ(player.playing, 0);
  // Stopping also clears the loop flag, so a caller who wants the next movie to loop has to set it
  // again.
  EXPECT_EQ(player.loop, 0);
  EXPECT_FALSE(player.IsActive(0));
  EXPECT_EQ(player.Poll(), 0);
}

TEST_F(MoviePlayerTest, SecondFullWindowRequestStopsTheFirstAndStartsNothing) {
  ASSERT_EQ(player.PlayFullWindow(ByteString(clip), 0), kMovieOk);
  // The failure code does not mean that the first movie goes on: the checks below find it stopped
  // as well.
  EXPECT_EQ(player.PlayFullWindow(ByteString(clip), 0), kMovieFail);
  EXPECT_EQ(player.playing, 0);
  EXPECT_FALSE(player.IsActive(0));
  // With nothing playing the next request starts again.
  EXPECT_EQ(player.PlayFullWindow(ByteString(clip), 0), kMovieOk);
}

TEST_F(MoviePlayerTest, SlotsPlayIndependently) {
  ASSERT_EQ(player.PlayInRect(ByteString(clip), 0, 0, 64, 48, 0), kMovieOk);
  platform.Sleep(1000);
  ASSERT_EQ(player.PlayInRect(ByteString(clip), 200, 0, 64, 48, 9), kMovieOk);
  // Slot 0 ends at 2000 ms, slot 9 at 3000 ms.
  while (player.IsActive(0) && platform.TimeGetTime() < 5000) {
    player.Poll();
    platform.Sleep(10);
  }
  EXPECT_GE(platform.TimeGetTime(), 2000u);
  EXPECT_LT(platform.TimeGetTime(), 2020u);
  EXPECT_TRUE(player.IsActive(9));
  // Slot 9 started at 1000 ms and is now 1000 ms into its movie. The pictures due at 0, 100 and so
  // on up to 1000 ms make 11.
  EXPECT_EQ(player.FramesShown(9), 11);
  // Stopping one slot clears `playing` for all, as it always has; slot 9 still runs to its end.
  EXPECT_EQ(player.playing, 0);
  // The loop watches the slot itself, since `playing` is already 0 although this movie still runs.
  while (player.IsActive(9) && platform.TimeGetTime() < 5000) {
    player.Poll();
    platform.Sleep(10);
  }
  EXPECT_GE(platform.TimeGetTime(), 3000u);
  EXPECT_LT(platform.TimeGetTime(), 3020u);
}

TEST_F(MoviePlayerTest, SlotAndRectangleOutsideTheirRangesAreRefused) {
  // Valid slots are 0 to 9, so -1 and 10 test the two borders.
  for (int slot : {-1, 10, 1000}) {
    EXPECT_EQ(player.PlayInRect(ByteString(clip), 0, 0, 64, 48, slot), kMovieInvalidArg);
  }
  EXPECT_EQ(player.PlayInRect(ByteString(clip), 0, 0, 0, 48, 0), kMovieInvalidArg);
  EXPECT_EQ(player.PlayInRect(ByteString(clip), 0, 0, 64, -5, 0), kMovieInvalidArg);
  EXPECT_EQ(player.PlayInRect(ByteString(clip), 0, 0, 100000, 48, 0), kMovieInvalidArg);
  EXPECT_EQ(player.playing, 0);
  // A rectangle partly off the screen is clipped, not refused.
  EXPECT_EQ(player.PlayInRect(ByteString(clip), 760, 580, 64, 48, 1), kMovieOk);
  EXPECT_EQ(player.Poll(), 1);
  // Stop gives no result to check; slots outside the range must simply be tolerated.
  player.Stop(-1);
  player.Stop(42);
}

TEST_F(MoviePlayerTest, PauseHoldsThePictureAndResumeGoesOn) {
  ASSERT_EQ(player.PlayFullWindow(ByteString(clip), 0), kMovieOk);
  // The polls run from 0 to 490 ms and leave the clock at 500, exactly when the sixth picture is
  // due. The poll after Pause shows it, so it must be counted before `shown` is taken.
  for (int t = 0; t < 500; t += 10) {
    player.Poll();
    platform.Sleep(10);
  }
  player.Pause(0);
  player.Poll();  // the picture of the moment it was paused at
  const int shown = owner.shows;
  for (int t = 0; t < 1000; t += 10) {
    EXPECT_EQ(player.Poll(), 1);
    platform.Sleep(10);
  }
  EXPECT_EQ(owner.shows, shown);
  player.Resume(0);
  const std::uint32_t end = PollUntilEnd(10);
  // The 1000 ms spent paused are added to the 2000 ms of the movie, and no picture is lost to the
  // pause.
  EXPECT_GE(end, 3000u);
  EXPECT_LT(end, 3020u);
  EXPECT_EQ(owner.shows, 20);
}

TEST_F(MoviePlayerTest, RateChangesTheSpeed) {
  ASSERT_EQ(player.PlayFullWindow(ByteString(clip), 0), kMovieOk);
  player.SetRate(2.0, 0);
  EXPECT_EQ(player.Rate(0), 2.0);
  // Zero, negative and too large rates are ignored and the previous rate stays in force.
  for (double bad : {0.0, -1.0, 17.0}) {
    player.SetRate(bad, 0);
    EXPECT_EQ(player.Rate(0), 2.0);
  }
  const std::uint32_t end = PollUntilEnd(10);
  // At double speed the 2000 ms movie takes 1000 ms of clock time.
  EXPECT_GE(end, 1000u);
  EXPECT_LT(end, 1020u);
}

TEST_F(MoviePlayerTest, VolumeOutsideItsRangeIsRefusedAndSilenceReachesEverySlot) {
  RecordSound();
  ASSERT_EQ(player.PlayInRect(ByteString(clip), 0, 0, 64, 48, 0), kMovieOk);
  ASSERT_EQ(player.PlayInRect(ByteString(clip), 100, 0, 64, 48, 4), kMovieOk);
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(logs[0].volume, 0) << "a new movie starts at full volume";

  struct Case {
    int volume, slot, result, slot0, slot4;
  };
  // The rows build on each other, so their order matters. A result of 0 means refused, with both
  // volumes unchanged. Accepted volumes run from -10000 to 0, and slot -1 addresses every slot:
  // after -2500 on slot 4, the -10000 row silences both, and then 0 on slot 0 brings back that one
  // alone.
  const Case cases[] = {
      {100, -1, 0, 0, 0},
      {1, 0, 0, 0, 0},
      {-10001, -1, 0, 0, 0},
      {-2500, 4, 1, 0, -2500},
      {-10000, -1, 1, -10000, -10000},
      {0, 0, 1, 0, -10000},
      {-300, 7, 1, 0, -10000},  // an inactive slot: nothing to change
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.volume) + " slot " + std::to_string(c.slot));
    EXPECT_EQ(player.SetVolume(c.volume, c.slot), c.result);
    EXPECT_EQ(player.Volume(0), c.slot0);
    EXPECT_EQ(player.Volume(4), c.slot4);
    // The sinks are checked beside the player's own values, so a volume that is stored but not
    // passed on fails.
    EXPECT_EQ(logs[0].volume, c.slot0);
    EXPECT_EQ(logs[1].volume, c.slot4);
  }
}

TEST_F(MoviePlayerTest, SoundFollowsTheRateOrIsSilencedWhenItCannot) {
  RecordSound();
  ASSERT_EQ(player.PlayFullWindow(ByteString(clip), 0), kMovieOk);
  ASSERT_EQ(logs.size(), 1u);
  SinkLog& log = logs[0];
  ASSERT_EQ(player.SetVolume(-700, 0), 1);
  player.SetRate(1.5, 0);
  EXPECT_EQ(log.rate, 1.5);
  EXPECT_EQ(log.volume, -700);
  // The sink refuses 4.0, so the picture runs at 4 while the sound cannot keep up. The player
  // mutes the sink but remembers the wanted volume.
  player.SetRate(4.0, 0);  // more than this sink can play
  EXPECT_EQ(player.Rate(0), 4.0);
  EXPECT_EQ(log.volume, -10000);
  // The new volume is accepted and stored but held back from the sink. It is delivered when rate
  // 1.0 brings sound and picture together again, which is why -300 and not -700 arrives below.
  EXPECT_EQ(player.SetVolume(-300, 0), 1);
  EXPECT_EQ(player.Volume(0), -300);
  EXPECT_EQ(log.volume, -10000) << "still out of step";
  player.SetRate(1.0, 0);
  EXPECT_EQ(log.rate, 1.0);
  EXPECT_EQ(log.volume, -300);
}

TEST_F(MoviePlayerTest, SoundIsResampledToStereoAt44100) {
  RecordSound();
  ASSERT_EQ(player.PlayFullWindow(ByteString(clip), 0), kMovieOk);
  ASSERT_EQ(logs.size(), 1u);
  const SinkLog* sink = &logs[0];
  // The clock does not move between Pause and Resume, so they do not affect the number of frames
  // counted below.
  player.Pause(0);
  EXPECT_TRUE(sink->paused);
  player.Resume(0);
  EXPECT_FALSE(sink->paused);
  PollUntilEnd(10);
  // 2 s of 22050 Hz mono become about 88200 stereo frames at 44100 Hz.
  EXPECT_NEAR(static_cast<double>(sink->pushed), 88200.0, 2000.0);
  EXPECT_GT(sink->peak, 1000) << "the tone arrived, not silence";
  EXPECT_GE(sink->flushes, 1) << "stopping drops what was not yet heard";
}

TEST_F(MoviePlayerTest, MissingOrDamagedFilesFailWithACode) {
  EXPECT_EQ(player.PlayFullWindow(ByteString(test::BuildPath("scratch/no-such-movie.avi")), 0),
            kMovieFileNotFound);
  const std::string dir = test::ScratchDir("movie-damaged");
  const std::string bytes = test::ReadFileBytes(clip);
  // Makes sure that the clip is a real movie, so the 12-byte cut below is truly a fragment: just
  // the RIFF header with its form type.
  ASSERT_GT(bytes.size(), 4096u);
  struct Case {
    const char* name;
    std::string content;
  };
  const Case cases[] = {
      {"empty.avi", ""},
      {"text.avi", "this is not a movie\n"},
      {"riff-only.avi", bytes.substr(0, 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.name;
    ASSERT_TRUE(test::WriteFileBytes(path, c.content));
    const MovieResult r = player.PlayInRect(ByteString(path), 0, 0, 64, 48, 2);
    // Only the sign is checked, because the exact code may differ between kinds of damage.
    EXPECT_LT(r, 0);
    EXPECT_FALSE(player.IsActive(2)) << "a movie that cannot be rendered leaves the slot inactive";
    EXPECT_EQ(player.playing, 0);
  }
}

TEST_F(MoviePlayerTest, CutShortOrScrambledMoviesStillEnd) {
  const std::string dir = test::ScratchDir("movie-cut");
  const std::string bytes = test::ReadFileBytes(clip);
  std::string scrambled = bytes;
  // XOR with a nonzero value changes every byte it touches. Starting at 2048 leaves the beginning
  // of the file as it was.
  for (std::size_t i = 2048; i < scrambled.size(); i += 97) scrambled[i] ^= 0x5A;
  // With its header gone the bytes may still be found to be a raw video stream.
  std::string zeroedHeader = bytes;
  std::fill(zeroedHeader.begin(), zeroedHeader.begin() + 256, '\0');
  const std::string cases[] = {bytes.substr(0, bytes.size() / 2), scrambled, zeroedHeader};
  int n = 0;
  for (const std::string& content : cases) {
    const std::string path = dir + "/cut" + std::to_string(n++) + ".avi";
    ASSERT_TRUE(test::WriteFileBytes(path, content));
    // With the clock back at 0, the time returned by PollUntilEnd is the length of this movie
    // alone.
    platform.SetNow(0);
    const MovieResult r = player.PlayInRect(ByteString(path), 0, 0, 64, 48, 0);
    // Damaged input may be refused or played. Both are accepted, as long as a refusal has a
    // negative code and a movie that starts also ends, at most one 100 ms picture past the full
    // 2000 ms.
    if (r != kMovieOk) {
      EXPECT_LT(r, 0);
      continue;
    }
    EXPECT_LE(PollUntilEnd(10, 60000), 2100u) << "no longer than the whole movie";
  }
}

TEST_F(MoviePlayerTest, AFailedStartInABusySlotLeavesNothingPlaying) {
  ASSERT_EQ(player.PlayInRect(ByteString(clip), 0, 0, 64, 48, 0), kMovieOk);
  EXPECT_EQ(player.PlayInRect(ByteString(test::BuildPath("scratch/none.avi")), 0, 0, 64, 48, 0),
            kMovieFileNotFound);
  // The old movie does not survive the failed request: its slot is given up even though the new
  // file could not be opened.
  EXPECT_FALSE(player.IsActive(0));
  EXPECT_EQ(player.Poll(), 0) << "a wait for the movie's end must not wait forever";
}

TEST(MoviePlayerNotReady, RefusesBeforeInit) {
  MoviePlayer player;
  // The code is kMovieFail and not kMovieFileNotFound, so a player that is not ready says so ahead
  // of any complaint about the file.
  EXPECT_EQ(player.PlayFullWindow(ByteString("x.avi"), 0), kMovieFail);
  EXPECT_EQ(player.PlayInRect(ByteString("x.avi"), 0, 0, 10, 10, 0), kMovieFail);
  EXPECT_EQ(player.Poll(), 0);
  EXPECT_EQ(player.Init(nullptr), kMovieInvalidArg);
}

}  // namespace
}  // namespace kestra
