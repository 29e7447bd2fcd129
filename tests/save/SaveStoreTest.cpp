// Save slots: saving, clearing, the save file, damaged files and what a load asks of the game.
#include "save/SaveStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/TestPaths.h"
#include "platform/Encoding.h"

namespace kestra {
namespace {

using test::ReadFileBytes;
using test::ScratchDir;
using test::WriteFileBytes;

// Drives save slots against real files in scratch folders and checks three places against each
// other: the live record, the slots in memory and the file on disk. A save goes from the live
// record through a slot to the file, and a load goes back the same way and then calls the hooks.
// The disk side is read through a second store, so a stale memory copy cannot pass for a written
// one. Folders with a plain file in their path make writes fail, and overwritten bytes stand for
// damage.
LocalTime At(int year, int month, int day, int hour, int minute) {
  LocalTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  return t;
}

// A store in its own folder with a fixed clock and its messages collected.
struct Fixture {
  // The notifier keeps a pointer to this object, so a fixture has to stay where it was built: a
  // copy would go on reporting into the first one's list. The folder is set before anything else,
  // as later reads and writes take their path from it.
  explicit Fixture(const std::string& name) : dir(ScratchDir(name)) {
    store.SetDirectory(dir);
    store.SetClock([] { return At(2008, 1, 3, 9, 5); });
    store.File().SetNotifier(
        [this](const ByteString& text, const ByteString&) { told.push_back(text.View().data()); });
  }
  std::string FilePath() const { return dir + "/v2_save.sav"; }
  // The plain payload of the file on disk, read by a second store.
  std::vector<std::uint8_t> Payload() const {
    // A fresh store has nothing in memory, so what it returns can only have come from the file. It
    // has its own message list too, so a refused read here never adds to the fixture's count.
    SaveStore other;
    other.SetDirectory(dir);
    std::vector<std::uint8_t> out;
    if (!other.ReadFile()) return out;
    for (int s = 0; s < kSaveSlotCount; ++s) {
      const std::uint8_t* p = other.Slot(s)->Data();
      out.insert(out.end(), p, p + kSaveRecordSize);
    }
    return out;
  }
  std::string dir;
  SaveStore store;
  std::vector<std::string> told;
};

// A missing file counts as a normal first start: the read returns false, yet nobody is told. The
// first save then writes a complete file, not just the one slot.
TEST(SaveStore, NewInstallationHasNoSavesAndTheFirstSaveWritesAllSlots) {
  Fixture f("new");
  EXPECT_FALSE(f.store.ReadFile());
  for (int s = 0; s < kSaveSlotCount; ++s) EXPECT_FALSE(f.store.Slot(s)->Used()) << s;
  EXPECT_TRUE(f.told.empty());

  f.store.ClearLive();
  ASSERT_EQ(f.store.Save(0), 1);
  // 100 slots of 30184 bytes make 3018400, and the header adds 20.
  EXPECT_EQ(std::filesystem::file_size(f.FilePath()), 3018420u);
  const auto payload = f.Payload();
  // A failed read gives an empty vector, so the size is asserted before bytes are indexed. Byte 0
  // of a record is its used mark: 1 for slot 0, and 0 for slot 1, which starts at 30184.
  ASSERT_EQ(payload.size(), 3018400u);
  EXPECT_EQ(payload[0], 1);
  EXPECT_EQ(payload[kSaveRecordSize], 0);
}

TEST(SaveStore, SaveStampsTheLocalTime) {
  Fixture f("date");
  f.store.ClearLive();
  ASSERT_EQ(f.store.Save(0), 1);
  const SaveRecord* r = f.store.Slot(0);
  EXPECT_EQ(r->Year(), 2008);
  EXPECT_EQ(r->Month(), 1);
  EXPECT_EQ(r->Day(), 3);
  EXPECT_EQ(r->Hour(), 9);
  EXPECT_EQ(r->Minute(), 5);
  // Used mark, a zero byte, the year with its low byte first (0x07D8 is 2008), then month, day,
  // hour and minute in one byte each.
  const std::uint8_t expected[8] = {1, 0, 0xD8, 0x07, 1, 3, 9, 5};
  EXPECT_EQ(std::memcmp(f.Payload().data(), expected, 8), 0);
  // The live record carries the same stamp, as the slot is a copy of it.
  EXPECT_EQ(f.store.Live().Year(), 2008);
  // The used mark is the one difference: it is set on the slot only, so the game being played
  // never looks like a stored save.
  EXPECT_FALSE(f.store.Live().Used());
}

TEST(SaveStore, SavingIntoSlotFiveChangesOnlySlotFive) {
  Fixture f("slot5");
  // Fills slots 0, 7, 14 up to 98, each with its own flag value, so there are used neighbours to
  // compare. Slot 5 is not among them and is still empty when it is saved below.
  for (int s = 0; s < kSaveSlotCount; s += 7) {
    f.store.ClearLive();
    f.store.Live().SetNumericFlag(1, s);
    ASSERT_EQ(f.store.Save(s), 1);
  }
  const auto before = f.Payload();
  f.store.ClearLive();
  f.store.Live().SetNumericFlag(1, 555);
  f.store.Live().Fields().SetText(save_record::kTitle, 0, "chapter 5");
  ASSERT_EQ(f.store.Save(5), 1);
  const auto after = f.Payload();
  ASSERT_EQ(before.size(), after.size());
  // Slot 5 covers bytes 150920 up to, but not including, 181104. The checks compare what lies
  // before, what lies after and the slot itself.
  const std::size_t start = 5 * kSaveRecordSize;
  const std::size_t end = start + kSaveRecordSize;
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + start, after.begin()));
  EXPECT_TRUE(std::equal(before.begin() + end, before.end(), after.begin() + end));
  // Without this check a save that wrote nothing at all would pass the two comparisons above.
  EXPECT_FALSE(std::equal(before.begin() + start, before.begin() + end, after.begin() + start));
  EXPECT_EQ(std::memcmp(after.data() + start, f.store.Slot(5)->Data(), kSaveRecordSize), 0);
}

TEST(SaveStore, SlotNumbersOutsideTheRangeAreRefused) {
  Fixture f("range");
  // Valid slots are 0 to 99, so -1 and 100 are the nearest values outside. Load refuses with -1
  // where the others return 0, because its positive results tell two kinds of load apart.
  for (int s : {-1, 100, 1000}) {
    EXPECT_EQ(f.store.ClearSlot(s), 0) << s;
    EXPECT_EQ(f.store.Save(s), 0) << s;
    EXPECT_EQ(f.store.CopySlotToLive(s), 0) << s;
    EXPECT_EQ(f.store.Load(s), -1) << s;
    EXPECT_EQ(f.store.Slot(s), nullptr) << s;
  }
  // The refused saves must stop before the file is touched, not write the unchanged slots.
  EXPECT_FALSE(std::filesystem::exists(f.FilePath()));
}

// ClearSlot works on memory alone, so a caller has to follow it with WriteFile for the file to
// change. A cleared slot is not all zero: its animations field goes back to 1, as in a new record.
TEST(SaveStore, ClearSlotKeepsAnimationsOnAndWaitsForWriteFile) {
  Fixture f("clear");
  f.store.ClearLive();
  EXPECT_EQ(f.store.Live().AnimationsOn(), 1);
  f.store.Live().SetNumericFlag(0, 5);
  ASSERT_EQ(f.store.Save(3), 1);
  ASSERT_EQ(f.store.ClearSlot(3), 1);
  EXPECT_FALSE(f.store.Slot(3)->Used());
  EXPECT_EQ(f.store.Slot(3)->AnimationsOn(), 1);
  EXPECT_EQ(f.store.Slot(3)->NumericFlag(0), 0);
  EXPECT_EQ(f.Payload()[3 * kSaveRecordSize], 1);  // not written yet
  // WriteFile returns 0 for success, the opposite of Save and ClearSlot, which return 1.
  ASSERT_EQ(f.store.WriteFile(), 0);
  const auto payload = f.Payload();
  EXPECT_EQ(payload[3 * kSaveRecordSize], 0);
  // The animations field is the last four bytes of a record, at 30180 of 30184.
  EXPECT_EQ(payload[3 * kSaveRecordSize + 30180], 1);
}

TEST(SaveStore, RoundTripsAllSlotsByteForByte) {
  Fixture f("roundtrip");
  // Every slot different in every byte after the date; one file write at the end.
  for (int s = 0; s < kSaveSlotCount; ++s) {
    std::uint8_t* p = f.store.SlotForWriting(s)->Data();
    for (std::uint32_t i = 0; i < kSaveRecordSize; ++i) {
      // 13 is odd, so no two of the 100 slots share a value at the same offset, and swapped slots
      // would show. The i >> 8 term keeps a record from repeating every 256 bytes: in slot 0, byte
      // 0 is 0 and byte 256 is 1. The pattern also overwrites the used mark, so records must be
      // stored as they are, whatever that mark says.
      p[i] = static_cast<std::uint8_t>(i * 7 + s * 13 + (i >> 8));
    }
  }
  ASSERT_EQ(f.store.WriteFile(), 0);
  SaveStore other;
  other.SetDirectory(f.dir);
  ASSERT_TRUE(other.ReadFile());
  for (int s = 0; s < kSaveSlotCount; ++s) {
    EXPECT_TRUE(*other.Slot(s) == *f.store.Slot(s)) << s;
  }
}

TEST(SaveStore, ForeignOrTruncatedFilesAreRefusedKeptAsideAndToldOnce) {
  Fixture good("good");
  good.store.ClearLive();
  ASSERT_EQ(good.store.Save(0), 1);
  const std::string valid = ReadFileBytes(good.FilePath());
  std::string badTag = valid;
  badTag[0] = 1;
  // The wrong lengths are chosen to look plausible: "short" is a header and exactly one whole
  // record, 30204 bytes, and "long" has one record too many. Only the exact full length is
  // accepted.
  const std::pair<const char*, std::string> cases[] = {
      {"bad tag", badTag},
      {"short", valid.substr(0, 20 + kSaveRecordSize)},
      {"header only", valid.substr(0, 20)},
      {"long", valid + std::string(kSaveRecordSize, '\0')},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    Fixture f(what);
    ASSERT_TRUE(WriteFileBytes(f.FilePath(), bytes));
    f.store.ClearLive();
    f.store.Live().SetNumericFlag(0, 77);
    ASSERT_EQ(f.store.Save(9), 1);  // memory has slot 9
    ASSERT_EQ(f.store.ClearSlot(9), 1);
    ASSERT_EQ(f.store.Save(9), 1);
    // The saves above replaced the damaged file with a valid one, so the bad bytes are put back
    // before the read under test.
    ASSERT_TRUE(WriteFileBytes(f.FilePath(), bytes));
    EXPECT_FALSE(f.store.ReadFile());
    EXPECT_TRUE(f.store.Slot(9)->Used());  // slots left as they were
    EXPECT_TRUE(ReadFileBytes(f.FilePath() + ".unreadable") == bytes);
    EXPECT_EQ(f.told.size(), 1u);
    // A load after the refused read still restores the game held in memory.
    f.store.ClearLive();
    // The refused read has already moved the bad file aside, so this copy meets no file and falls
    // back on the slot in memory.
    EXPECT_EQ(f.store.CopySlotToLive(9), 1);
    EXPECT_EQ(f.store.Live().NumericFlag(0), 77);
  }
}

// Save keeps the new game in its slot even when the write fails, and returns 0. The tests below
// show the other policy, SaveOrKeep, which puts the old slot back.
TEST(SaveStore, FailedWritesAreReportedOnceAndMemoryStaysTheSource) {
  Fixture f("writefail");
  f.store.ClearLive();
  f.store.Live().SetNumericFlag(2, 1);
  ASSERT_EQ(f.store.Save(1), 1);
  ASSERT_TRUE(WriteFileBytes(f.dir + "/file", "x"));
  // The path runs through a plain file, so this folder can neither exist nor be created, and
  // writes fail whatever rights the user running the test has.
  f.store.SetDirectory(f.dir + "/file/below");
  f.store.Live().SetNumericFlag(2, 2);
  EXPECT_EQ(f.store.Save(1), 0);
  EXPECT_EQ(f.store.Save(2), 0);
  EXPECT_EQ(f.told.size(), 1u);
  EXPECT_TRUE(f.store.HasUnwrittenChanges());
  // The newer game in memory is what a load restores, not the older one on disk.
  f.store.SetDirectory(f.dir);
  f.store.ClearLive();
  // The file still holds 1 for this flag and memory holds 2. While changes are unwritten the copy
  // must not read the file again, or the newer game would be lost.
  ASSERT_EQ(f.store.CopySlotToLive(1), 1);
  EXPECT_EQ(f.store.Live().NumericFlag(2), 2);
  ASSERT_EQ(f.store.WriteFile(), 0);
  EXPECT_FALSE(f.store.HasUnwrittenChanges());
  // Slot 2 was saved only while writes failed; one later WriteFile brings it to disk along with
  // slot 1.
  EXPECT_EQ(f.Payload()[2 * kSaveRecordSize], 1);
}

TEST(SaveStore, ThePlayersSavesAndDeleteAllPutMemoryBackWhenTheWriteFails) {
  Fixture f("keepOnFailure");
  f.store.ClearLive();
  f.store.Live().SetNumericFlag(2, 1);
  ASSERT_EQ(f.store.SaveOrKeep(1), 1);
  const std::string onDisk = ReadFileBytes(f.FilePath());
  // A copy by value, not a pointer into the store, so it still shows the old contents after the
  // failed calls.
  const SaveRecord slot1 = *f.store.Slot(1);
  // The folder becomes unusable: every write fails from here on.
  const std::string good = f.dir;
  ASSERT_TRUE(WriteFileBytes(f.dir + "/file", "x"));
  f.store.SetDirectory(f.dir + "/file/below");
  f.store.Live().SetNumericFlag(2, 2);
  EXPECT_EQ(f.store.SaveOrKeep(1), 0);  // over a used slot
  EXPECT_EQ(f.store.SaveOrKeep(2), 0);  // into an empty one
  EXPECT_EQ(f.store.DeleteAll(), 0);
  EXPECT_TRUE(*f.store.Slot(1) == slot1);
  EXPECT_FALSE(f.store.Slot(2)->Used());
  // Since the slots went back to what the file holds, nothing is pending, and the next load is
  // free to read the file again.
  EXPECT_FALSE(f.store.HasUnwrittenChanges());
  EXPECT_TRUE(f.told.empty()) << "the save screen tells the player itself";
  f.store.SetDirectory(good);
  EXPECT_TRUE(ReadFileBytes(f.FilePath()) == onDisk);
  // A load restores what is on disk, the game the list shows.
  f.store.ClearLive();
  ASSERT_EQ(f.store.CopySlotToLive(1), 1);
  // The failed save carried 2, the file has 1. Getting 1 shows that the rollback reached memory
  // and not just the return value.
  EXPECT_EQ(f.store.Live().NumericFlag(2), 1);
  // The same call that failed above now succeeds, and the empty slots must be in the file, not
  // only in memory.
  ASSERT_EQ(f.store.DeleteAll(), 1);
  const std::vector<std::uint8_t> cleared = f.Payload();
  ASSERT_EQ(cleared.size(), kSaveFilePayloadSize);
  for (int s = 0; s < kSaveSlotCount; ++s) EXPECT_FALSE(cleared[s * kSaveRecordSize]) << s;
}

TEST(SaveStore, CopySlotToLiveReadsTheFileAgain) {
  Fixture f("reread");
  f.store.ClearLive();
  f.store.Live().SetNumericFlag(4, 40);
  ASSERT_EQ(f.store.Save(4), 1);
  // Another store changes the file: the copy follows the file.
  SaveStore other;
  other.SetDirectory(f.dir);
  // The second store reads the file first, because a save writes all of its slots and would
  // otherwise blank those it had not read.
  ASSERT_TRUE(other.ReadFile());
  other.Live().SetNumericFlag(4, 41);
  other.SetClock([] { return At(2010, 2, 2, 2, 2); });
  ASSERT_EQ(other.Save(4), 1);
  ASSERT_EQ(other.ClearSlot(6), 1);
  // The first store has nothing unwritten, so its copy follows the file and gets 41 instead of its
  // own 40.
  ASSERT_EQ(f.store.CopySlotToLive(4), 1);
  EXPECT_EQ(f.store.Live().NumericFlag(4), 41);
  EXPECT_EQ(f.store.CopySlotToLive(6), 0);  // empty slot
}

TEST(SaveStore, ThumbnailNamesAndPaths) {
  Fixture f("thumbs");
  // The slot number is padded to two digits, so names have the same length for slots 0 to 99.
  EXPECT_EQ(SaveStore::ThumbnailName(0), "p_SaveThumb00");
  EXPECT_EQ(SaveStore::ThumbnailName(7), "p_SaveThumb07");
  EXPECT_EQ(SaveStore::ThumbnailName(99), "p_SaveThumb99");
  EXPECT_EQ(f.store.ThumbnailPath(42), f.dir + "/p_SaveThumb42.bmp");
}

// Records every request a load makes of the running game, in order.
struct RecordingHooks : LoadHooks {
  std::vector<std::string> calls;
  void ResetMessageWindow() override { calls.push_back("reset"); }
  void StopMusic() override { calls.push_back("stopMusic"); }
  void PlayMusic(int n) override { calls.push_back("music " + std::to_string(n)); }
  void RebuildStage() override { calls.push_back("stage"); }
  void PlayLoopSound(const ByteString& name) override {
    calls.push_back("loop " + std::string(name.View()));
  }
  void StopLoopSound() override { calls.push_back("stopLoop"); }
  void PrepareGameScreen() override { calls.push_back("screen"); }
  void RestartMovie(const ByteString& name, const std::int32_t (&r)[4]) override {
    calls.push_back("movie " + std::string(name.View()) + " " + std::to_string(r[0]) + "," +
                    std::to_string(r[1]) + "," + std::to_string(r[2]) + "," + std::to_string(r[3]));
  }
  void ReleaseChoice() override { calls.push_back("releaseChoice"); }
  void ClearSelection() override { calls.push_back("clearSelection"); }
  void SetPosition(std::uint32_t p) override { calls.push_back("pos " + std::to_string(p)); }
  void Step() override {
    calls.push_back("step");
    // The interpreter moves on while it steps; a restart load puts the saved position back.
    if (live) live->Fields().SetU(save_record::kResumePosition, 0, 999);
  }
  void RefreshFlagWindow() override { calls.push_back("flags"); }
  // May stay null; then Step only records its call and leaves the saved position alone.
  SaveRecord* live = nullptr;
};

// The two positions choose the kind of load: equal values restart at the saved message, different
// ones resume inside the block. The other fields give each hook a value that can be recognised in
// the recorded calls.
void FillGame(SaveRecord& r, std::uint32_t block, std::uint32_t resume) {
  FieldBlock f = r.Fields();
  f.SetU(save_record::kMusicNumber, 0, 7);
  f.SetU(save_record::kBlockPosition, 0, block);
  f.SetU(save_record::kResumePosition, 0, resume);
  f.SetText(save_record::kLoopSound, 0, "se_rain");
  f.SetText(save_record::kMovieName, 0, "op.mpg");
  const std::int32_t rect[4] = {10, 20, 330, 260};
  for (std::uint32_t i = 0; i < 4; ++i) f.Set32(save_record::kMovieRect, i, rect[i]);
}

TEST(SaveStore, LoadRebuildsTheGameInOrder) {
  struct Case {
    int slot;
    std::uint32_t block, resume;
    int result;
    std::vector<std::string> calls;
  };
  // The calls common to these loads, in the order they must come. What follows depends on the slot
  // number and the two positions.
  const std::vector<std::string> head = {"reset", "stopMusic",    "music 7",
                                         "stage", "loop se_rain", "screen"};
  auto with = [&head](std::vector<std::string> tail) {
    std::vector<std::string> all = head;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  };
  const Case cases[] = {
      // A save made in the middle of a block resumes it.
      {5, 100, 200, 1, with({"pos 200", "step", "flags"})},
      // At the saved message itself the story restarts there.
      {5, 200, 200, 2, with({"releaseChoice", "clearSelection", "pos 200", "step", "flags"})},
      {5, 0, 0, 2, with({"releaseChoice", "clearSelection", "pos 0", "step", "flags"})},
      // Only slots 90..99 start their movie again.
      {95, 100, 200, 1, with({"movie op.mpg 10,20,330,260", "pos 200", "step", "flags"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    Fixture f("load" + std::to_string(c.slot) + "_" + std::to_string(c.block));
    RecordingHooks hooks;
    // The pointer is taken once, so ClearLive and Load have to fill this same record in place for
    // Step to reach it.
    hooks.live = &f.store.Live();
    f.store.SetLoadHooks(&hooks);
    f.store.ClearLive();
    FillGame(f.store.Live(), c.block, c.resume);
    ASSERT_EQ(f.store.Save(c.slot), 1);
    // Wipes the live record after the save, so whatever the hooks receive has to come from the
    // slot.
    f.store.ClearLive();
    EXPECT_EQ(f.store.Load(c.slot), c.result);
    EXPECT_EQ(hooks.calls, c.calls);
    EXPECT_EQ(f.store.Live().MusicNumber(), 0);  // the music code sets it again when it plays
    if (c.result == 2) {
      // Step left 999 in this field. Finding the saved value shows that a restart load writes the
      // position back after stepping, not just before.
      EXPECT_EQ(f.store.Live().ResumePosition(), c.resume);
    }
  }
}

TEST(SaveStore, LoadRefusesEmptySlotsAndStopsTheLoopWhenNoneIsSaved) {
  Fixture f("loadEmpty");
  RecordingHooks hooks;
  f.store.SetLoadHooks(&hooks);
  EXPECT_EQ(f.store.Load(3), -1);
  EXPECT_TRUE(hooks.calls.empty());
  f.store.ClearLive();
  ASSERT_EQ(f.store.Save(3), 1);
  // A cleared record has both positions at 0, so they are equal and the load is a restart.
  EXPECT_EQ(f.store.Load(3), 2);
  ASSERT_GE(hooks.calls.size(), 5u);
  // Index 4 is where the loop sound would start. An empty name stops the running loop there
  // instead, so the previous scene's sound does not carry on.
  EXPECT_EQ(hooks.calls[4], "stopLoop");
}

TEST(SaveStore, AFileDamagedSinceItWasListedLoadsNothing) {
  Fixture f("damagedBeforeLoad");
  RecordingHooks hooks;
  f.store.SetLoadHooks(&hooks);
  f.store.ClearLive();
  f.store.Live().SetNumericFlag(7, 70);
  ASSERT_EQ(f.store.Save(4), 1);
  const std::string valid = ReadFileBytes(f.FilePath());
  // Half the file is a wrong length, so the read inside Load is refused although slot 4 is still
  // good in memory. Load gives up at that point, unlike a copy made after an earlier refused read.
  ASSERT_TRUE(WriteFileBytes(f.FilePath(), valid.substr(0, valid.size() / 2)));
  f.store.ClearLive();
  f.store.Live().SetNumericFlag(7, 5);  // the game being played
  EXPECT_EQ(f.store.Load(4), -1);
  EXPECT_EQ(f.store.LastLoadRefusal(), LoadRefusal::kUnreadableFile);
  EXPECT_TRUE(hooks.calls.empty());
  // 5 is the current game's value and 70 the slot's: a refused load must leave the game being
  // played as it was.
  EXPECT_EQ(f.store.Live().NumericFlag(7), 5);
  EXPECT_EQ(f.told.size(), 1u);  // where the damaged file was kept
  EXPECT_TRUE(ReadFileBytes(f.FilePath() + ".unreadable") == valid.substr(0, valid.size() / 2));
  // An empty slot says so too.
  EXPECT_EQ(f.store.Load(5), -1);
  // The reason belongs to the latest load, so this one replaces kUnreadableFile.
  EXPECT_EQ(f.store.LastLoadRefusal(), LoadRefusal::kEmptySlot);
}

// Names are checked on the way from the slot to the live record, before the hooks run. A refused
// name is emptied and the load carries on, so one bad name does not cost the player the save.
TEST(SaveStore, LoadDropsStoredNamesThatWouldLeaveTheGameFolders) {
  Fixture f("names");
  RecordingHooks hooks;
  f.store.SetLoadHooks(&hooks);
  f.store.ClearLive();
  FieldBlock live = f.store.Live().Fields();
  live.SetText(save_record::kLoopSound, 0, "../../etc/passwd");
  live.SetText(save_record::kBackgroundName, 0, "/tmp/x");
  live.SetText(save_record::kCgSlotNames, 4, "..\\secret");
  live.SetText(save_record::kMovieName, 0, "ok_movie");
  live.SetU(save_record::kLayerKinds, 2, 2);
  live.SetText(save_record::kLayerNames, 2, "ch/../../x");
  // A colour-fill layer keeps raw colour bytes in its name, which are not a file name.
  live.SetU(save_record::kLayerKinds, 0, 12);
  // These bytes read as "/..", which would be refused as a file name. They survive because the
  // layer's kind, 12, marks them as colour.
  live.SetText(save_record::kLayerNames, 0, "\x2F\x2E\x2E");
  live.SetU(save_record::kLayerKinds, 3, 3);
  live.SetText(save_record::kLayerNames, 3, "ch_girl_a");
  ASSERT_EQ(f.store.Save(91), 1);
  ASSERT_EQ(f.store.Load(91), 2);
  FieldBlock after = f.store.Live().Fields();
  EXPECT_EQ(after.TextView(save_record::kLoopSound), "");
  EXPECT_EQ(after.TextView(save_record::kBackgroundName), "");
  EXPECT_EQ(after.TextView(save_record::kCgSlotNames, 4), "");
  EXPECT_EQ(after.TextView(save_record::kMovieName), "ok_movie");
  EXPECT_EQ(after.TextView(save_record::kLayerNames, 2), "");
  // Emptying the name is not enough for a layer: its kind goes to 0 as well, so no picture layer
  // is left without a name.
  EXPECT_EQ(after.GetU(save_record::kLayerKinds, 2), 0u);
  EXPECT_EQ(after.TextView(save_record::kLayerNames, 0), "\x2F\x2E\x2E");
  EXPECT_EQ(after.TextView(save_record::kLayerNames, 3), "ch_girl_a");
  EXPECT_EQ(hooks.calls[4], "stopLoop");
}

TEST(SaveStore, ParsingFromMemoryRefusesAnythingButAWholeSaveFile) {
  Fixture f("memory");
  f.store.ClearLive();
  ASSERT_EQ(f.store.Save(0), 1);
  const std::string valid = ReadFileBytes(f.FilePath());
  SaveStore other;
  const auto* data = reinterpret_cast<const std::uint8_t*>(valid.data());
  EXPECT_FALSE(other.ReadFrom(data, valid.size() - 1));
  // 19 is one byte less than the header, so the length has to be checked before the header is
  // read.
  EXPECT_FALSE(other.ReadFrom(data, 19));
  EXPECT_FALSE(other.ReadFrom(nullptr, valid.size()));
  // The refused calls must leave the slots untouched; only the last call, with the whole file,
  // fills them.
  EXPECT_FALSE(other.Slot(0)->Used());
  EXPECT_TRUE(other.ReadFrom(data, valid.size()));
  EXPECT_TRUE(other.Slot(0)->Used());
}

}  // namespace
}  // namespace kestra

namespace kestra {
namespace {

TEST(SaveStore, ReadingRemovesTemporariesLeftByACrashedWrite) {
  const std::string dir = test::ScratchDir("stale");
  ASSERT_TRUE(test::WriteFileBytes(dir + "/.v2_save.sav.a1B2c3", "half a save"));
  // The suffix decides what is removed: a1B2c3 has six characters, notmine has seven and must
  // stay, as it may belong to something else.
  ASSERT_TRUE(test::WriteFileBytes(dir + "/.v2_save.sav.notmine", "other"));
  ASSERT_TRUE(test::WriteFileBytes(dir + "/v2_save.sav.unreadable", "kept"));
  SaveStore store;
  store.SetDirectory(dir);
  // False because there is no save file; the tidying has to happen even then.
  EXPECT_FALSE(store.ReadFile());
  EXPECT_FALSE(std::filesystem::exists(dir + "/.v2_save.sav.a1B2c3"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/.v2_save.sav.notmine"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/v2_save.sav.unreadable"));
}

}  // namespace
}  // namespace kestra

namespace kestra {
namespace {

TEST(SaveStore, SomethingUnmovableUnderTheSaveNameBlocksWritesInsteadOfBeingReplaced) {
  const std::string dir = test::ScratchDir("blocked");
  std::filesystem::create_directory(dir + "/v2_save.sav");
  // The file inside keeps the folder from being empty, so neither a plain remove nor renaming a
  // file over it can succeed.
  ASSERT_TRUE(test::WriteFileBytes(dir + "/v2_save.sav/keep", "player data"));
  SaveStore store;
  store.SetDirectory(dir);
  std::vector<std::string> told;
  store.File().SetNotifier([&told](const ByteString& text, const ByteString&) {
    // The messages are Shift-JIS, so they are converted before being searched for the UTF-8 texts
    // below.
    told.push_back(SjisToUtf8(text.View()));
  });
  EXPECT_FALSE(store.ReadFile());
  store.ClearLive();
  EXPECT_EQ(store.Save(0), 0);
  EXPECT_TRUE(store.Slot(0)->Used());  // kept in memory
  // The one-time limit counts refused reads and failed writes separately, so the second message is
  // not swallowed by the first.
  ASSERT_EQ(told.size(), 2u);          // the refused read, then the first failed write
  EXPECT_NE(told[0].find("保存は行いません"), std::string::npos) << told[0];
  EXPECT_NE(told[1].find("保存できませんでした"), std::string::npos) << told[1];
  EXPECT_EQ(test::ReadFileBytes(dir + "/v2_save.sav/keep"), "player data");
}

}  // namespace
}  // namespace kestra
