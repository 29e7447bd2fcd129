// The movie decoder on its own: memory sources, containers, timing of pictures, garbage bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/TestPaths.h"
#include "movie/MovieClips.h"
#include "platform/MovieDecoder.h"

namespace kestra {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::unique_ptr<MovieDecoder> OpenClip(test::Clip clip, MovieResult* r) {
  std::string error;
  const std::string path = test::ClipPath(clip, &error);
  EXPECT_FALSE(path.empty()) << error;
  return MovieDecoder::Open(MemoryMovieSource(Bytes(test::ReadFileBytes(path))), r);
}

TEST(MovieDecoder, EachContainerFromMemoryGivesEveryPictureOfItsTwoSeconds) {
  struct Case {
    test::Clip clip;
    bool audio;
    int rate;    // pictures a second
    int offset;  // ms by which the pictures start after the sound (the file's own timing)
  };
  for (const Case& c :
       {Case{test::Clip::kBarsWithTone, true, 10, 0}, Case{test::Clip::kBarsSilent, false, 10, 0},
        Case{test::Clip::kBarsMp4, true, 10, 0}, Case{test::Clip::kBarsMpeg1, true, 25, 11},
        Case{test::Clip::kBarsWmv, true, 25, 46}}) {
    SCOPED_TRACE(static_cast<int>(c.clip));
    MovieResult r = 1;
    auto d = OpenClip(c.clip, &r);
    ASSERT_TRUE(d) << r;
    EXPECT_EQ(r, kMovieOk);
    EXPECT_EQ(d->SourceWidth(), 64);
    EXPECT_EQ(d->SourceHeight(), 48);
    EXPECT_EQ(d->HasAudio(), c.audio);
    EXPECT_NEAR(static_cast<double>(d->DurationMs()), 2000.0, 100.0);
    EXPECT_FALSE(d->Frame().pixels) << "no picture before the first advance";
    // Picture n is due at n * period + offset (the first at once): stepping half a period shows
    // each once, at the first step that reaches its time.
    const int period = 1000 / c.rate;
    const int step = period / 2;
    std::vector<int> newAt;
    for (int t = 0; t <= 2500; t += step) {
      if (d->AdvanceTo(t)) newAt.push_back(t);
    }
    ASSERT_EQ(static_cast<int>(newAt.size()), 2 * c.rate);
    EXPECT_EQ(newAt[0], 0);
    for (int i = 1; i < 2 * c.rate; ++i) {
      EXPECT_EQ(newAt[i], (i * period + c.offset + step - 1) / step * step) << i;
    }
    EXPECT_TRUE(d->Finished());
    EXPECT_NEAR(static_cast<double>(d->EndMs()), 2000.0, 60.0);
    EXPECT_EQ(d->FramesShown(), 2 * c.rate);
    // Rewinding starts over at the first picture.
    ASSERT_EQ(d->Rewind(), kMovieOk);
    EXPECT_FALSE(d->Finished());
    EXPECT_TRUE(d->AdvanceTo(0));
    EXPECT_FALSE(d->AdvanceTo(period + c.offset - 1));
    EXPECT_TRUE(d->AdvanceTo(period + c.offset));
    EXPECT_EQ(d->FramesShown(), 2);
  }
}

TEST(MovieDecoder, OutputSizeAndFormat) {
  MovieResult r = 1;
  auto d = OpenClip(test::Clip::kBarsSilent, &r);
  ASSERT_TRUE(d);
  for (auto [w, h] : {std::pair{0, 10}, std::pair{10, 0}, std::pair{8193, 10}, std::pair{-1, -1}}) {
    EXPECT_EQ(d->SetOutput(w, h, PixelFormat::XRGB32), kMovieInvalidArg);
  }
  ASSERT_EQ(d->SetOutput(33, 17, PixelFormat::RGB555), kMovieOk);
  ASSERT_TRUE(d->AdvanceTo(0));
  const PixelView v = d->Frame();
  EXPECT_EQ(v.width, 33);
  EXPECT_EQ(v.height, 17);
  EXPECT_EQ(v.pitch, 66);
  EXPECT_EQ(v.format, PixelFormat::RGB555);
  // Top left is the grey bar: three equal 5-bit channels near 75%.
  const std::uint16_t p = *static_cast<const std::uint16_t*>(v.pixels);
  EXPECT_NEAR((p >> 10) & 31, 23, 2);
  EXPECT_NEAR((p >> 5) & 31, 23, 2);
  EXPECT_NEAR(p & 31, 23, 2);
}

TEST(MovieDecoder, BytesThatAreNoMovieAreRefused) {
  struct Case {
    const char* name;
    std::string bytes;
    MovieResult expected;
  };
  std::string error;
  const std::string wav = test::ReadFileBytes(test::ClipPath(test::Clip::kToneOnly, &error));
  ASSERT_FALSE(wav.empty()) << error;
  const Case cases[] = {
      {"empty", "", kMovieUnknownFormat},
      {"text", "hello, this is text and no container at all", kMovieUnknownFormat},
      {"sound only", wav, kMovieNoVideo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MovieResult r = 0;
    EXPECT_FALSE(MovieDecoder::Open(MemoryMovieSource(Bytes(c.bytes)), &r));
    EXPECT_EQ(r, c.expected);
  }
  MovieResult r = 0;
  EXPECT_FALSE(MovieDecoder::Open(nullptr, &r));
  EXPECT_EQ(r, kMovieInvalidArg);
  EXPECT_FALSE(MovieDecoder::OpenFile(test::BuildPath("scratch/none.avi"), &r));
  EXPECT_EQ(r, kMovieFileNotFound);
}

// The sound stream's header claims a rate of a billion samples a second: the movie plays without
// its sound instead of building a resampler for that ratio.
TEST(MovieDecoder, ImplausibleSoundIsLeftOut) {
  std::string error;
  std::string bytes = test::ReadFileBytes(test::ClipPath(test::Clip::kBarsWithTone, &error));
  ASSERT_FALSE(bytes.empty()) << error;
  const std::size_t strh = bytes.find("auds");  // the sound stream's header
  ASSERT_NE(strh, std::string::npos);
  const std::size_t strf = bytes.find("strf", strh);
  ASSERT_NE(strf, std::string::npos);
  // WAVEFORMATEX after the chunk header: format tag (2), channels (2), samples per second (4).
  const std::uint32_t rate = 1073763874;
  for (int i = 0; i < 4; ++i) bytes[strf + 12 + i] = static_cast<char>((rate >> (8 * i)) & 0xFF);
  MovieResult r = 1;
  auto d = MovieDecoder::Open(MemoryMovieSource(Bytes(bytes)), &r);
  ASSERT_TRUE(d) << r;
  EXPECT_FALSE(d->HasAudio());
  int shown = 0;
  for (int t = 0; t <= 2500; t += 50) shown += d->AdvanceTo(t) ? 1 : 0;
  EXPECT_EQ(shown, 20);
}

}  // namespace
}  // namespace kestra
