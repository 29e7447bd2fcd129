// System data: defaults, the file round trip, damaged files, replay registration and read marks.
#include "save/SystemData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "common/TestPaths.h"
#include "platform/Encoding.h"

namespace kestra {
namespace {

using test::ReadFileBytes;
using test::ScratchDir;
using test::WriteFileBytes;

// Checks the settings and progress kept across games: their defaults, their file, replay scenes
// and read marks. The data is one block of 59172 bytes, which the tests read both through
// accessors and at fixed offsets, so a moved field fails even when its getter and setter agree. A
// scrambled file with a 20-byte header carries the block to disk, and its notifier reports trouble
// into a list whose length shows how often the player was told.
struct Told {
  std::vector<std::string> texts;  // UTF-8
  // The returned function points back to this object, which must therefore stay in place for as
  // long as messages can arrive.
  ScrambledFile::Notifier Hook() {
    return [this](const ByteString& text, const ByteString&) {
      texts.push_back(SjisToUtf8(text.View()));
    };
  }
};

TEST(SystemData, DefaultsAfterConstruction) {
  SystemData d;
  const std::uint8_t* b = d.Data();
  EXPECT_EQ(d.ScreenMode(), 0);
  EXPECT_EQ(d.MusicVolume(), 90);
  EXPECT_EQ(d.VoiceVolume(), 100);
  EXPECT_EQ(d.SoundVolume(), 100);
  EXPECT_EQ(d.TextSpeed(), 20);
  EXPECT_EQ(d.AutoPause(), 50);
  EXPECT_EQ(d.WindowStyle(), 0);
  const std::uint8_t colours[24] = {255, 255, 255, 255, 255, 0,   0,   0,   255, 255, 255, 255,
                                    255, 0,   0,   0,   255, 255, 255, 255, 100, 0,   0,   0};
  EXPECT_EQ(std::memcmp(b + 20, colours, sizeof colours), 0);
  // Four neighbouring four-byte fields that start at 1. They are read by raw offset, so the check
  // does not depend on the named fields being placed correctly.
  for (std::uint32_t off : {58548u, 58552u, 58556u, 58560u}) {
    EXPECT_EQ(d.Fields().GetU({"", off, 4, 4}), 1u) << off;
  }
  // "ＭＳ ゴシック", checked through the converter rather than by its bytes.
  EXPECT_EQ(SjisToUtf8(d.FontName().View()), "ＭＳ ゴシック");
  // Everything else is zero: flags, unlocks, read marks and the tail of the font field.
  std::size_t nonZero = 0;
  // The scan ends at 58548 because the fields that start at 1 begin there.
  for (std::uint32_t i = 48; i < 58548; ++i) nonZero += b[i] != 0;
  EXPECT_EQ(nonZero, 0u);
  // The font name takes 13 bytes in Shift-JIS: six two-byte characters and one space. This is the
  // first byte after it, and 59171 is the last of the whole block.
  EXPECT_EQ(b[58564 + 13], 0);
  EXPECT_EQ(b[59171], 0);
}

// ResetSettings may touch only what the player sets in the options. Flags, unlocked pictures and
// read marks record progress and have to survive it.
TEST(SystemData, ResetSettingsLeavesProgressAlone) {
  SystemData d;
  d.SetMusicVolume(10);
  d.SetSkipUnread(1);
  d.Fields().Set32(system_data::kWindowStyle, 0, 3);
  d.Fields().SetText(system_data::kFontName, 0, "IPAGothic");
  d.SetGlobalFlag(10, 1);
  d.SetCgFlag(599, 1);
  d.MarkRead(49999);
  d.ResetSettings();
  EXPECT_EQ(d.MusicVolume(), 90);
  EXPECT_EQ(d.SkipUnread(), 0);
  EXPECT_EQ(d.WindowStyle(), 0);
  EXPECT_EQ(SjisToUtf8(d.FontName().View()), "ＭＳ ゴシック");
  EXPECT_EQ(d.GlobalFlag(10), 1);
  EXPECT_EQ(d.CgFlag(599), 1);
  EXPECT_TRUE(d.IsRead(49999));
}

TEST(SystemData, FirstStartWithoutAFileKeepsTheDefaults) {
  SystemData d;
  Told told;
  d.File().SetNotifier(told.Hook());
  d.SetDirectory(ScratchDir("sys"));
  // A missing file is its own result, apart from a rejected one: nothing is set aside and no
  // message appears.
  EXPECT_EQ(d.Load(), ScrambledFile::ReadResult::kMissing);
  SystemData fresh;
  EXPECT_EQ(std::memcmp(d.Data(), fresh.Data(), kSystemDataSize), 0);
  EXPECT_TRUE(told.texts.empty());
}

TEST(SystemData, RoundTripsThroughTheScrambledFileByteForByte) {
  const std::string dir = ScratchDir("sys");
  SystemData a;
  a.SetDirectory(dir);
  for (std::uint32_t i = 0; i < kSystemDataSize; ++i) {
    // 131 is odd, so 256 bytes in a row are all different, and i >> 9 changes the pattern every
    // 512 bytes. Misplaced or repeated stretches therefore show up in the comparison.
    a.Data()[i] = static_cast<std::uint8_t>(i * 131 + (i >> 9));
  }
  ASSERT_EQ(a.Save(), 0);
  const std::string bytes = ReadFileBytes(dir + "/v2_system.dat");
  ASSERT_EQ(bytes.size(), 59192u);
  // The length is given because the tag starts with zero bytes, which would otherwise end the
  // string at once.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\0\0\0\1", 4));
  // Scrambled: the payload is not stored as it is.
  EXPECT_NE(std::memcmp(bytes.data() + 20, a.Data(), 64), 0);

  SystemData b;
  b.SetDirectory(dir);
  ASSERT_EQ(b.Load(), ScrambledFile::ReadResult::kOk);
  EXPECT_EQ(std::memcmp(a.Data(), b.Data(), kSystemDataSize), 0);
}

TEST(SystemData, ForeignShortAndLongFilesAreSetAsideAndToldOnce) {
  SystemData good;
  good.Data()[5] = 33;
  const std::string okDir = ScratchDir("good");
  good.SetDirectory(okDir);
  ASSERT_EQ(good.Save(), 0);
  const std::string valid = ReadFileBytes(okDir + "/v2_system.dat");

  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string badTag = valid;
  // A valid tag ends in 1, so this changes the tag alone and leaves length and payload good.
  badTag[3] = 2;
  const Case cases[] = {
      {"bad tag", badTag},
      {"short", valid.substr(0, valid.size() - 1)},
      {"long", valid + "x"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = ScratchDir(c.what);
    ASSERT_TRUE(WriteFileBytes(dir + "/v2_system.dat", c.bytes));
    SystemData d;
    Told told;
    d.File().SetNotifier(told.Hook());
    d.SetDirectory(dir);
    // The empty file is rejected too and not taken for a missing one, so it is set aside like the
    // rest.
    EXPECT_EQ(d.Load(), ScrambledFile::ReadResult::kRejected);
    EXPECT_EQ(d.MusicVolume(), 90);  // defaults kept
    // The damaged file is kept under another name, untouched, and the next save does not
    // overwrite it.
    EXPECT_FALSE(std::filesystem::exists(dir + "/v2_system.dat"));
    EXPECT_TRUE(ReadFileBytes(dir + "/v2_system.dat.unreadable") == c.bytes);
    ASSERT_EQ(told.texts.size(), 1u);
    EXPECT_NE(told.texts[0].find("v2_system.dat.unreadable"), std::string::npos);
    ASSERT_EQ(d.Save(), 0);
    EXPECT_TRUE(ReadFileBytes(dir + "/v2_system.dat.unreadable") == c.bytes);
    // A second damaged file in the same session is kept too, under a new name, without a
    // second message.
    ASSERT_TRUE(WriteFileBytes(dir + "/v2_system.dat", "second damaged copy"));
    EXPECT_EQ(d.Load(), ScrambledFile::ReadResult::kRejected);
    // The first copy still has the plain .unreadable name, so the next gets a number instead of
    // replacing it.
    EXPECT_EQ(ReadFileBytes(dir + "/v2_system.dat.unreadable-2"), "second damaged copy");
    EXPECT_EQ(told.texts.size(), 1u);
  }
}

TEST(SystemData, WriteFailureIsReportedOnceAndKeepsTheData) {
  const std::string dir = ScratchDir("blocked");
  ASSERT_TRUE(WriteFileBytes(dir + "/not_a_folder", "x"));
  SystemData d;
  Told told;
  d.File().SetNotifier(told.Hook());
  // A plain file stands where a folder is needed, so both saves fail. Save returns 0 only on
  // success.
  d.SetDirectory(dir + "/not_a_folder/inside");
  d.SetGlobalFlag(3, 9);
  EXPECT_NE(d.Save(), 0);
  EXPECT_NE(d.Save(), 0);
  EXPECT_EQ(told.texts.size(), 1u);
  EXPECT_EQ(d.GlobalFlag(3), 9);
  d.SetDirectory(dir);
  // An earlier failure does not block later saves: once the folder is usable, the same object
  // writes again.
  EXPECT_EQ(d.Save(), 0);
}

TEST(SystemData, ReplaySceneIsRegisteredTheFirstTimeOnlyAndWrittenOnce) {
  const std::string dir = ScratchDir("replay");
  SystemData d;
  d.SetDirectory(dir);
  SaveRecord live;
  live.Fields().SetU(save_record::kMusicNumber, 0, 12);
  live.Fields().SetText(save_record::kBackgroundName, 0, "bg_rooftop_evening_long");
  ASSERT_EQ(d.RegisterReplayScene(7, 4321, live), 1);
  EXPECT_EQ(d.SceneFlag(7), 1);
  EXPECT_EQ(d.Fields().GetU(system_data::kReplayMusic, 7), 12u);
  EXPECT_EQ(d.Fields().GetU(system_data::kReplayStart, 7), 4321u);
  // The name is longer than its 20-byte entry and is cut to fill it completely, with no
  // terminating zero. Readers have to stop at the end of the entry, or they run on into the next
  // one. Entry 7 starts at 448 + 7 * 20 = 588.
  EXPECT_EQ(std::memcmp(d.Data() + 448 + 7 * 20, "bg_rooftop_evening_l", 20), 0);
  ASSERT_TRUE(std::filesystem::exists(dir + "/v2_system.dat"));

  SystemData onDisk;
  onDisk.SetDirectory(dir);
  ASSERT_EQ(onDisk.Load(), ScrambledFile::ReadResult::kOk);
  EXPECT_EQ(onDisk.SceneFlag(7), 1);

  // The second time changes nothing and writes nothing.
  std::filesystem::remove(dir + "/v2_system.dat");
  live.Fields().SetU(save_record::kMusicNumber, 0, 3);
  EXPECT_EQ(d.RegisterReplayScene(7, 99, live), 0);
  EXPECT_EQ(d.Fields().GetU(system_data::kReplayMusic, 7), 12u);
  EXPECT_EQ(d.Fields().GetU(system_data::kReplayStart, 7), 4321u);
  EXPECT_FALSE(std::filesystem::exists(dir + "/v2_system.dat"));

  // Scenes run from 0 to 99; numbers outside give 0, the same answer as a scene already
  // registered.
  EXPECT_EQ(d.RegisterReplayScene(100, 1, live), 0);
  EXPECT_EQ(d.RegisterReplayScene(-1, 1, live), 0);
}

TEST(SystemData, ReadMarksDecideWhereSkipStops) {
  struct Case {
    int skipUnread;
    bool seenBefore;
    int skipStop;
  };
  const Case cases[] = {
      {0, false, 1},  // a new message stops skip mode
      {0, true, 0},   // one shown in an earlier game is passed
      {1, false, 0},  // skipping unread messages too
      {1, true, 0},
  };
  for (const Case& c : cases) {
    SystemData d;
    d.SetSkipUnread(c.skipUnread);
    if (c.seenBefore) d.MarkRead(1234);
    // MarkRead answers from the state before the call and then sets the mark. That is why a new
    // message returns 1 here although IsRead is true right after.
    EXPECT_EQ(d.MarkRead(1234), c.skipStop) << c.skipUnread << c.seenBefore;
    EXPECT_TRUE(d.IsRead(1234));
  }
  SystemData d;
  // The marks take one byte each from 8548, so index 50000 would land on 58548, the first byte of
  // the next field. Out-of-range numbers give -1, which is distinct from both skip answers.
  EXPECT_EQ(d.MarkRead(50000), -1);
  EXPECT_EQ(d.MarkRead(-1), -1);
  EXPECT_EQ(d.Data()[8548 + 49999], 0);
  EXPECT_EQ(d.Data()[58548], 1);  // the field after the table is untouched
}

TEST(SystemData, ReadMarksSurviveANewGameAndARestart) {
  const std::string dir = ScratchDir("marks");
  {
    SystemData d;
    d.SetDirectory(dir);
    d.MarkRead(42);
    ASSERT_EQ(d.Save(), 0);
  }
  SystemData again;
  again.SetDirectory(dir);
  ASSERT_EQ(again.Load(), ScrambledFile::ReadResult::kOk);
  again.ResetSettings();
  EXPECT_EQ(again.MarkRead(42), 0);
  // Message 43 was never shown, so it still stops skip mode. This proves that 42 passes because of
  // its own mark and not because skipping unread messages is on.
  EXPECT_EQ(again.MarkRead(43), 1);
}

}  // namespace
}  // namespace kestra
