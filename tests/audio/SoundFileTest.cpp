// WAVE and Ogg Vorbis files decoded to the expected samples; damaged files refused with a code.
#include <gtest/gtest.h>

#include "audio/AudioTestUtil.h"
#include "audio/SoundBuffer.h"
#include "audio/SoundData.h"
#include "audio/VorbisReader.h"
#include "audio/WavFile.h"

namespace kestra {
namespace {

using namespace test;

TEST(WavFile, PcmSamplesComeOutAsStored) {
  auto pcm = Pcm16(RampFrames(300));
  auto wav = MakeWav(WavLayout{}, pcm);
  SoundBuffer sound;
  ASSERT_EQ(sound.LoadFrom(wav.data(), wav.size(), 1), 1);
  EXPECT_EQ(sound.Kind(), SoundKind::kWave);
  EXPECT_EQ(sound.Format().channels, 2);
  EXPECT_EQ(sound.Format().rate, 44100);
  EXPECT_EQ(sound.Data(), pcm);
  // Whole milliseconds, rounded down: 300 frames last 6.8 ms and give 6.
  EXPECT_EQ(sound.DurationMs(), 300 * 1000 / 44100);
}

TEST(WavFile, UnknownChunksBeforeDataAreSkippedBySize) {
  // A LIST chunk of 12 bytes, and an odd-sized chunk with its pad byte, whose body even holds
  // the word "data".
  std::vector<std::uint8_t> extra;
  PutTag(extra, "LIST");
  // The 12 bytes are "INFO", "ISFT" and a four-byte zero, so the chunk ends exactly where "junk"
  // begins.
  PutLe(extra, 12, 4);
  PutTag(extra, "INFO");
  PutTag(extra, "ISFT");
  PutLe(extra, 0, 4);
  PutTag(extra, "junk");
  // Five bytes are counted: the word "data" and 0x7F. The pad byte that follows is not part of the
  // size, so a parser must round up to the even offset to reach the real data chunk.
  PutLe(extra, 5, 4);
  PutTag(extra, "data");
  extra.push_back(0x7F);
  extra.push_back(0);  // pad
  WavLayout layout;
  layout.before = extra;
  auto pcm = Pcm16(RampFrames(10));
  auto wav = MakeWav(layout, pcm);
  WavInfo info;
  ASSERT_EQ(ParseWav(wav.data(), wav.size(), wav.size(), info), SoundFileResult::kOk);
  EXPECT_EQ(info.dataSize, pcm.size());
  // The samples are the last thing in the file. An offset inside the junk chunk would mean that
  // its "data" was taken for the chunk header.
  EXPECT_EQ(info.dataOffset, wav.size() - pcm.size());
  EXPECT_FALSE(info.truncated);
}

TEST(WavFile, DataClaimingMoreThanTheFileIsCutToWholeFrames) {
  auto wav = MakeWav(WavLayout{}, Pcm16(RampFrames(10)));
  // Leaves 37 of the 40 sample bytes. The tenth frame is incomplete and is dropped whole, which
  // gives 36, while the header still claims 40.
  wav.resize(wav.size() - 3);  // a frame and a bit missing
  WavInfo info;
  ASSERT_EQ(ParseWav(wav.data(), wav.size(), wav.size(), info), SoundFileResult::kOk);
  EXPECT_TRUE(info.truncated);
  EXPECT_EQ(info.dataSize, 9u * 4);
}

TEST(WavFile, DamagedOrUnsupportedFilesAreRefusedWithACode) {
  auto good = MakeWav(WavLayout{}, Pcm16(RampFrames(4)));
  // Overwrites n bytes at an offset in a copy of the good file, so a case differs from it in one
  // field only. The length is passed because some of the values contain zero bytes.
  auto with = [&](std::size_t at, const char* bytes, std::size_t n) {
    auto w = good;
    for (std::size_t i = 0; i < n; ++i) w.at(at + i) = static_cast<std::uint8_t>(bytes[i]);
    return w;
  };
  WavLayout floatLayout;
  // Format tag 3 is IEEE float in a WAVE header.
  floatLayout.formatTag = 3;
  floatLayout.bits = 32;
  WavLayout six;
  six.channels = 6;
  WavLayout bits24;
  bits24.bits = 24;
  WavLayout slow;
  slow.rate = 50;
  std::vector<std::uint8_t> hugeChunk;
  PutTag(hugeChunk, "LIST");
  // Added to a 32-bit offset this size would wrap round to a small number and seem to fit. Such a
  // chunk is refused, while a data chunk that is too long is merely cut.
  PutLe(hugeChunk, 0xFFFFFFF0u, 4);
  WavLayout huge;
  huge.before = hugeChunk;
  // 36 bytes are the 12-byte RIFF header and the whole fmt chunk, 8 + 16 bytes, so the file stops
  // just where the data chunk would start.
  std::vector<std::uint8_t> noData(good.begin(), good.begin() + 36);
  // Has a data chunk of size 0, which gets the same code as having none.
  std::vector<std::uint8_t> emptyData = MakeWav(WavLayout{}, {});
  std::vector<std::uint8_t> dataFirst;
  PutTag(dataFirst, "RIFF");
  PutLe(dataFirst, 20, 4);
  PutTag(dataFirst, "WAVE");
  PutTag(dataFirst, "data");
  PutLe(dataFirst, 4, 4);
  PutLe(dataFirst, 0, 4);
  // Except for "data before fmt" and the empty file, the cases are the good layout with a single
  // thing changed. For "block align wrong", 3 is stored where 16-bit stereo needs 4.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    SoundFileResult expected;
  } cases[] = {
      {"empty", {}, SoundFileResult::kNotWave},
      {"not RIFF", with(0, "RIFX", 4), SoundFileResult::kNotWave},
      {"not WAVE", with(8, "AVI ", 4), SoundFileResult::kNotWave},
      {"float samples", MakeWav(floatLayout, Pcm16(RampFrames(4))), SoundFileResult::kNotPcm},
      {"six channels", MakeWav(six, Pcm16(RampFrames(6))), SoundFileResult::kUnsupportedFormat},
      {"24-bit", MakeWav(bits24, Pcm16(RampFrames(6))), SoundFileResult::kUnsupportedFormat},
      {"50 Hz", MakeWav(slow, Pcm16(RampFrames(4))), SoundFileResult::kUnsupportedFormat},
      {"block align wrong", with(32, "\x03\x00", 2), SoundFileResult::kUnsupportedFormat},
      {"fmt chunk too short", with(16, "\x08\x00\x00\x00", 4), SoundFileResult::kNoFormat},
      {"chunk past the end", MakeWav(huge, Pcm16(RampFrames(4))), SoundFileResult::kBadChunk},
      {"cut before data", noData, SoundFileResult::kNoData},
      {"no samples", emptyData, SoundFileResult::kNoData},
      {"data before fmt", dataFirst, SoundFileResult::kNoFormat},
  };
  for (const Case& c : cases) {
    WavInfo info;
    EXPECT_EQ(ParseWav(c.bytes.data(), c.bytes.size(), c.bytes.size(), info), c.expected) << c.what;
    // The same bytes through the loader, which returns 0 and keeps the parser's code for
    // LastResult.
    SoundSource source;
    EXPECT_EQ(source.LoadWavFrom(c.bytes.data(), c.bytes.size()), 0) << c.what;
    EXPECT_EQ(source.LastResult(), c.expected) << c.what;
  }
}

TEST(WavFile, BuildWavImageGivesBackALoadableFile) {
  SoundBuffer sound;
  sound.CreateSilence(1, 22050, 8);
  auto image = sound.BuildWavImage();
  // 88200 bytes are four seconds of 8-bit mono at 22050 Hz, and 46 is what the image adds to the
  // samples.
  ASSERT_EQ(image.size(), 88200u + 46);
  SoundBuffer again;
  // The image's header states the stored size + 46 (as the engine always wrote it) and ends two
  // bytes before its own end; it still reads back to the same samples.
  ASSERT_EQ(again.LoadFrom(image.data(), image.size(), 1), 1);
  EXPECT_EQ(again.DataSize(), 88200u);
  EXPECT_EQ(again.Format().rate, 22050);
  EXPECT_EQ(again.Format().bits, 8);
}

// Encodes a fresh Ogg file for each test, so the tests need the encoder to be installed. Without
// it the assertion in SetUp fails and the test body is not run.
class VorbisFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ScratchDir("vorbis_file");
    // One second of a 441 Hz sine at half scale.
    auto wav = MakeWav(WavLayout{}, Pcm16(SineFrames(44100, 44100, 441, 16384)));
    ogg = Bytes(EncodeOgg(dir, wav));
    ASSERT_FALSE(ogg.empty()) << "oggenc (vorbis-tools) is needed";
  }
  std::string dir;
  std::vector<std::uint8_t> ogg;
};

TEST_F(VorbisFileTest, DecodesToTheToneItWasMadeFrom) {
  SoundBuffer sound;
  ASSERT_EQ(sound.LoadFrom(ogg.data(), ogg.size(), 1), 1);
  EXPECT_EQ(sound.Kind(), SoundKind::kVorbis);
  EXPECT_EQ(sound.Format().channels, 2);
  EXPECT_EQ(sound.Format().rate, 44100);
  EXPECT_EQ(sound.Format().bits, 16);
  EXPECT_EQ(sound.DataSize(), 44100u * 4);
  EXPECT_EQ(sound.DurationMs(), 1000);
  std::vector<std::int16_t> s(sound.DataSize() / 2);
  // Copied into 16-bit values, left and right in turn, so frame f has its left sample at index f *
  // 2.
  std::memcpy(s.data(), sound.Data().data(), sound.DataSize());
  // Level: a sine of amplitude 16384 has an RMS of 11585; lossy coding keeps it within a few %.
  EXPECT_NEAR(RmsLeft(s, 2000, 42000), 11585, 400);
  // Pitch: 441 Hz crosses zero upward 441 times a second.
  int crossings = 0;
  // One cycle is 44100 / 441 = 100 frames, so these 40099 frames hold about 400 upward crossings.
  // The start and end of the sound are left out, as in the level check.
  for (std::size_t f = 2001; f < 42100; ++f) {
    if (s[(f - 1) * 2] < 0 && s[f * 2] >= 0) ++crossings;
  }
  EXPECT_NEAR(crossings, 400, 2);
}

TEST_F(VorbisFileTest, PrefixedFormKeepsAtMostTheStatedSize) {
  // Half the decoded size, exactly that size, and more than it. The first is cut to 88200, while
  // the last yields the 176400 bytes that exist and is not padded to 1000000.
  for (std::uint32_t stated : {88200u, 44100u * 4, 1000000u}) {
    std::vector<std::uint8_t> crm = {'C', 'R', 'M', 0};
    // The prefix is eight bytes: the letters, one further byte and the size, low byte first. The
    // Ogg stream follows unchanged.
    PutLe(crm, stated, 4);
    crm.insert(crm.end(), ogg.begin(), ogg.end());
    SoundBuffer sound;
    ASSERT_EQ(sound.LoadFrom(crm.data(), crm.size(), 1), 1) << stated;
    EXPECT_EQ(sound.DataSize(), std::min(stated, 44100u * 4)) << stated;
  }
  // 88200 bytes of 44.1 kHz stereo: half a second.
  std::vector<std::uint8_t> crm = {'C', 'R', 'M', 7};
  // Here the fourth byte is 7 instead of 0, and the file still loads with the size applied.
  PutLe(crm, 88200, 4);
  crm.insert(crm.end(), ogg.begin(), ogg.end());
  SoundBuffer sound;
  ASSERT_EQ(sound.LoadFrom(crm.data(), crm.size(), 1), 1);
  EXPECT_EQ(sound.DurationMs(), 500);
}

TEST_F(VorbisFileTest, DamagedStreamsAreRefusedWithACode) {
  auto broken = ogg;
  // Damage the identification and setup headers (inside the first pages).
  for (std::size_t i = 40; i < 400 && i < broken.size(); i += 7) broken[i] ^= 0x5A;
  std::vector<std::uint8_t> justMagic = {'O', 'g', 'g', 'S'};
  // The first page of a Vorbis stream takes 58 bytes and holds only the identification header, so
  // the remaining headers are missing here.
  std::vector<std::uint8_t> cut(ogg.begin(), ogg.begin() + 60);
  // The loader tells two failures apart: 0 when the data does not start as Ogg, -1 when it does
  // but the headers cannot be read.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    int load;
    SoundFileResult code;
  } cases[] = {
      {"not Ogg", {'R', 'I', 'F', 'F', 0, 0, 0, 0}, 0, SoundFileResult::kNotVorbis},
      {"magic only", justMagic, -1, SoundFileResult::kBadVorbisHeader},
      {"headers cut", cut, -1, SoundFileResult::kBadVorbisHeader},
      {"headers damaged", broken, -1, SoundFileResult::kBadVorbisHeader},
  };
  for (const Case& c : cases) {
    SoundSource source;
    EXPECT_EQ(source.LoadVorbisFrom(c.bytes.data(), c.bytes.size()), c.load) << c.what;
    EXPECT_EQ(source.LastResult(), c.code) << c.what;
  }
}

TEST_F(VorbisFileTest, AStreamCutShortKeepsWhatDecoded) {
  // Three seconds of noise make many audio pages; the second half of the file is missing.
  std::vector<std::int16_t> noise;
  std::uint32_t seed = 1;
  for (int i = 0; i < 3 * 44100 * 2; ++i) {
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same noise on
    // every run. Samples lie in -8000..7999: the first has seed >> 16 = 16838, then 838 after the
    // remainder, then -7162.
    seed = seed * 1103515245u + 12345u;
    noise.push_back(static_cast<std::int16_t>(static_cast<int>((seed >> 16) % 16000) - 8000));
  }
  auto longer = Bytes(EncodeOgg(dir, MakeWav(WavLayout{}, Pcm16(noise)), "noise"));
  // Makes sure that the file is long enough for its half to reach well past the headers.
  ASSERT_GT(longer.size(), 40000u);
  std::vector<std::uint8_t> cut(longer.begin(), longer.begin() + longer.size() / 2);
  SoundSource source;
  // With the headers whole, a missing tail still counts as success, where cut headers give -1.
  // What decoded must come to more than half a second and less than the full three.
  ASSERT_EQ(source.LoadVorbisFrom(cut.data(), cut.size()), 1);
  EXPECT_GT(source.DataSize(), 44100u * 4 / 2);
  EXPECT_LT(source.DataSize(), 3 * 44100u * 4);
}

TEST_F(VorbisFileTest, ReaderSeeksToAFrame) {
  MemorySoundData data(ogg.data(), ogg.size());
  VorbisReader reader;
  ASSERT_EQ(reader.Open(&data, 0), SoundFileResult::kOk);
  EXPECT_EQ(reader.TotalFrames(), 44100);
  std::vector<std::int16_t> whole(44100 * 2);
  // Read counts in frames, not samples, so the buffer needs two values for each frame. At the end
  // it returns 0.
  ASSERT_EQ(reader.Read(whole.data(), 44100), 44100u);
  EXPECT_EQ(reader.Read(whole.data(), 10), 0u);
  ASSERT_TRUE(reader.SeekFrame(22050));
  std::vector<std::int16_t> again(100 * 2);
  ASSERT_EQ(reader.Read(again.data(), 100), 100u);
  // Compares with the same place in the full decode, sample 22050 * 2 onward. A difference of 2 is
  // allowed, so the decode after a seek need not match bit for bit.
  for (int i = 0; i < 200; ++i) EXPECT_NEAR(again[i], whole[22050 * 2 + i], 2) << i;
}

}  // namespace
}  // namespace kestra
