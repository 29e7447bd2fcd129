// PackArchive: the built layout, lookups, result codes and damaged or hostile indexes.
#include "res/PackArchive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/TestPaths.h"

namespace kestra {
namespace {

using test::ReadFileBytes;
using test::ScratchDir;
using test::WriteFileBytes;

// Builds pack archives and reads them back, and also feeds the reader hand-made and damaged ones.
// A file is a 32-bit count, then 12 bytes per member for key, offset and size, then the names with
// their NULs, then the data, with numbers stored lowest byte first as Le32 does. Building runs in
// a fixed order: BeginBuild, the Add calls, FinishIndex, then WriteNextMember once per member;
// Build does the last two steps in one call. Reading starts with Open, which loads the index, and
// each later read opens the file again for its member alone.
std::string Le32(std::uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

// LoadFromMemory has to copy: callers pass literals, so bytes is a temporary that is gone after
// the call, while the members are written later.
void Put(MemoryFile& m, const std::string& bytes) {
  m.LoadFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

// An archive file made by hand: entries {key, offset, size}, names given with or without NULs.
std::string HandMade(std::uint32_t n, const std::vector<PackEntry>& entries,
                     const std::string& namesAndData) {
  // The count is taken as given and not compared with the entries, so a test can claim more
  // members than it supplies. Offsets count from the start of the file, so callers have to add 4 +
  // 12 * n and the length of the names themselves.
  std::string s = Le32(n);
  for (const PackEntry& e : entries) s += Le32(e.key) + Le32(e.offset) + Le32(e.size);
  return s + namesAndData;
}

TEST(PackArchive, BuildExampleLayout) {
  std::string dir = ScratchDir("layout");
  std::string path = dir + "/two.pck";
  PackArchive a;
  ASSERT_EQ(a.BeginBuild(10), FileResult::kOk);
  MemoryFile ten, twenty;
  Put(ten, "0123456789");
  Put(twenty, "abcdefghijklmnopqrst");
  ASSERT_EQ(a.AddMemoryMember("a.bmp", &ten, 7), FileResult::kOk);
  ASSERT_EQ(a.AddMemoryMember("bc.wav", &twenty), FileResult::kOk);
  ASSERT_EQ(a.Build(path.c_str()), FileResult::kOk);
  std::string file = ReadFileBytes(path);
  // 4 for the count, 2 * 12 for the entries and 13 for the names put the data at 41. The first
  // member takes 10 bytes, so the second starts at 51 and ends at 71.
  ASSERT_EQ(file.size(), 71u);
  // The length 13 is given because the names contain NULs, where a plain literal would stop after
  // "a.bmp".
  EXPECT_EQ(file, Le32(2) + Le32(7) + Le32(41) + Le32(10) + Le32(0) + Le32(51) + Le32(20) +
                      std::string("a.bmp\0bc.wav\0", 13) + "0123456789abcdefghijklmnopqrst");

  PackArchive r;
  ASSERT_EQ(r.Open(path.c_str()), FileResult::kOk);
  EXPECT_EQ(r.Count(), 2u);
  PackEntry e;
  ASSERT_EQ(r.EntryByName("BC.WAV", &e), FileResult::kOk);  // upper case finds it
  EXPECT_EQ(e.offset, 51u);
  EXPECT_EQ(e.size, 20u);
  ASSERT_EQ(r.EntryByKey(7, &e), FileResult::kOk);
  EXPECT_EQ(e.offset, 41u);
  MemoryFile m;
  ASSERT_EQ(r.ReadByNameInto("A.Bmp", &m), FileResult::kOk);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(m.Data()), m.Capacity()), "0123456789");
  char buf[20];
  // bc.wav was added without a key and is found under 0, so 0 is an ordinary key and not a sign of
  // none.
  ASSERT_EQ(r.ReadByKey(0, buf, 20), FileResult::kOk);
  EXPECT_EQ(std::string(buf, 20), "abcdefghijklmnopqrst");
  // One byte less than the member's 20. The lookup by name and the lookup by key have separate
  // codes for this.
  EXPECT_EQ(r.ReadByName("bc.wav", buf, 19), FileResult::kDestinationTooSmallByName);
  EXPECT_EQ(r.ReadByKey(0, buf, 19), FileResult::kDestinationTooSmallByKey);
  EXPECT_EQ(r.ReadByName("missing", buf, 20), FileResult::kNotFound);
  EXPECT_EQ(r.ReadByKeyInto(99, &m), FileResult::kNotFound);
  EXPECT_EQ(r.EntryByName("missing", &e), FileResult::kNotFound);
  EXPECT_EQ(r.EntryByName("a.bmp", nullptr), FileResult::kNullArgument);
  EXPECT_EQ(r.ReadByNameInto("a.bmp", nullptr), FileResult::kNullArgument);
  EXPECT_EQ(r.ReadByName("a.bmp", nullptr, 10), FileResult::kNullArgument);
  EXPECT_FALSE(r.IsOpen());  // no handle between reads
}

TEST(PackArchive, TablesGrowByAHundredAndBuildWritesEveryMember) {
  std::string path = ScratchDir("grow") + "/many.pck";
  PackArchive a;
  ASSERT_EQ(a.BeginBuild(100), FileResult::kOk);
  // 101 members is one more than BeginBuild made room for. The table stays at 100 until the last
  // add, which takes it to 200.
  for (int i = 0; i < 101; ++i) {
    // m is destroyed at the end of each pass, long before the members are written, so the archive
    // must keep its own copy of the bytes.
    MemoryFile m;
    Put(m, "member" + std::to_string(i));
    ASSERT_EQ(a.AddMemoryMember(("m" + std::to_string(i) + ".bin").c_str(), &m, i),
              FileResult::kOk);
    EXPECT_EQ(a.TableCapacity(), i < 100 ? 100u : 200u);
  }
  // This writes the index and moves to the writing state. The data is not in the file until
  // WriteNextMember has run for each member.
  ASSERT_EQ(a.FinishIndex(path.c_str()), FileResult::kOk);
  EXPECT_EQ(a.State(), PackState::kWriting);
  std::uint32_t written = 0, done = 0;
  for (int i = 0; i < 101; ++i) ASSERT_EQ(a.WriteNextMember(&written, &done), FileResult::kOk);
  EXPECT_EQ(written, 101u);
  EXPECT_EQ(done, 100u);
  // One call too many gives its own code, so a loop can run until kAllWritten without counting the
  // members.
  EXPECT_EQ(a.WriteNextMember(&written, &done), FileResult::kAllWritten);

  PackArchive r;
  ASSERT_EQ(r.Open(path.c_str()), FileResult::kOk);
  for (int i = 0; i < 101; ++i) {
    MemoryFile m;
    ASSERT_EQ(r.ReadByNameInto(("M" + std::to_string(i) + ".BIN").c_str(), &m), FileResult::kOk);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m.Data()), m.Capacity()),
              "member" + std::to_string(i));
  }
}

TEST(PackArchive, BuilderStatesAndArguments) {
  std::string dir = ScratchDir("states");
  PackArchive a;
  MemoryFile m;
  Put(m, "x");
  // A new archive is in the reading state, where the calls that build are refused.
  EXPECT_EQ(a.AddMemoryMember("x", &m), FileResult::kWrongState);
  EXPECT_EQ(a.EnsureRoom(), FileResult::kWrongState);
  EXPECT_EQ(a.FinishIndex((dir + "/a.pck").c_str()), FileResult::kWrongState);
  EXPECT_EQ(a.WriteNextMember(nullptr, nullptr), FileResult::kWrongState);
  EXPECT_EQ(a.BeginBuild(0), FileResult::kZeroLength);
  // The refused BeginBuild(0) set up no tables, so there is nothing to grow.
  EXPECT_EQ(a.GrowTables(5), FileResult::kNoEntries);
  ASSERT_EQ(a.BeginBuild(1), FileResult::kOk);
  EXPECT_EQ(a.GrowTables(0), FileResult::kZeroLength);
  // An archive without members cannot be finished. Open would refuse a count of 0 as well.
  EXPECT_EQ(a.FinishIndex((dir + "/a.pck").c_str()), FileResult::kNoEntries);
  EXPECT_EQ(a.AddMemoryMember(nullptr, &m), FileResult::kNullArgument);
  EXPECT_EQ(a.AddMemoryMember("x", nullptr), FileResult::kNullArgument);
  // 259 bytes is the longest name accepted, which with its NUL makes 260. The reader applies the
  // same limit.
  EXPECT_EQ(a.AddMemoryMember(std::string(260, 'n').c_str(), &m), FileResult::kNameTooLong);
  EXPECT_EQ(a.AddMemoryMember(std::string(259, 'n').c_str(), &m), FileResult::kOk);
  EXPECT_EQ(a.AddFileMember((dir + "/missing.bin").c_str()), FileResult::kOpenFailed);
  // Only the 259-byte name was added; the refused calls left no entry behind.
  EXPECT_EQ(a.Count(), 1u);
  a.Reset();
  EXPECT_EQ(a.State(), PackState::kReading);
  EXPECT_EQ(a.Count(), 0u);
}

TEST(PackArchive, FileMembersAreNamedAfterTheLastPathComponent) {
  std::string dir = ScratchDir("files");
  ASSERT_TRUE(MakeDirectory(dir + "/src"));
  WriteFileBytes(dir + "/src/p_title_a.cwp", "PICTURE");
  WriteFileBytes(dir + "/src/se01.wav", "SOUND!");
  WriteFileBytes(dir + "/empty.bin", "");
  // This goes into the current folder, not the scratch folder, so the test has to remove it
  // itself.
  WriteFileBytes("kestra_pack_test_plain.bin", "cwd");  // a path with no separator at all
  PackArchive a;
  ASSERT_EQ(a.BeginBuild(4), FileResult::kOk);
  ASSERT_EQ(a.AddFileMember((dir + "\\src\\p_title_a.cwp").c_str()), FileResult::kOk);
  ASSERT_EQ(a.AddFileMember((dir + "/src/se01.wav").c_str(), 5), FileResult::kOk);
  // A file of size 0 is accepted as a member here, although reading it into a MemoryFile reports
  // an error below.
  ASSERT_EQ(a.AddFileMember((dir + "/empty.bin").c_str()), FileResult::kOk);
  ASSERT_EQ(a.AddFileMember("kestra_pack_test_plain.bin"), FileResult::kOk);
  EXPECT_STREQ(a.MemberName(0), "p_title_a.cwp");
  EXPECT_STREQ(a.MemberName(1), "se01.wav");
  EXPECT_STREQ(a.MemberName(3), "kestra_pack_test_plain.bin");
  ASSERT_EQ(a.Build((dir + "/out.pck").c_str()), FileResult::kOk);
  // Wait for Build before removing the file: a file member is read when it is written to the
  // archive, not when it is added.
  RemoveFile("kestra_pack_test_plain.bin");

  PackArchive r;
  ASSERT_EQ(r.Open((dir + "/OUT.PCK").c_str()), FileResult::kOk);
  MemoryFile m;
  ASSERT_EQ(r.ReadByNameInto("P_TITLE_A.cwp", &m), FileResult::kOk);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(m.Data()), m.Capacity()), "PICTURE");
  // A member of size 0 reads into no buffer at all.
  EXPECT_EQ(r.ReadByNameInto("empty.bin", &m), FileResult::kNullArgument);
  PackEntry e;
  ASSERT_EQ(r.EntryByName("kestra_pack_test_plain.bin", &e), FileResult::kOk);
  EXPECT_EQ(e.size, 3u);
}

TEST(PackArchive, FileMemberThatChangedSizeIsNotWritten) {
  std::string dir = ScratchDir("changed");
  WriteFileBytes(dir + "/a.bin", "1234");
  PackArchive a;
  a.BeginBuild(1);
  ASSERT_EQ(a.AddFileMember((dir + "/a.bin").c_str()), FileResult::kOk);
  ASSERT_EQ(a.FinishIndex((dir + "/a.pck").c_str()), FileResult::kOk);
  // The index already on disk says 4 bytes. Writing 6 would push later members away from their
  // recorded offsets, so the member is refused.
  WriteFileBytes(dir + "/a.bin", "123456");
  EXPECT_EQ(a.WriteNextMember(nullptr, nullptr), FileResult::kIoFailed);
}

TEST(PackArchive, DuplicateNamesReturnTheFirst) {
  std::string path = ScratchDir("dup") + "/d.pck";
  PackArchive a;
  a.BeginBuild(2);
  MemoryFile one, two;
  Put(one, "first");
  Put(two, "second");
  a.AddMemoryMember("same.txt", &one, 1);
  // The names differ only in case and the keys are equal, yet adding does not complain. Lookups
  // take the first match.
  a.AddMemoryMember("SAME.TXT", &two, 1);
  ASSERT_EQ(a.Build(path.c_str()), FileResult::kOk);
  PackArchive r;
  ASSERT_EQ(r.Open(path.c_str()), FileResult::kOk);
  MemoryFile m;
  ASSERT_EQ(r.ReadByNameInto("Same.Txt", &m), FileResult::kOk);
  // 5 bytes is "first"; "second" would be 6.
  EXPECT_EQ(m.Capacity(), 5u);
  ASSERT_EQ(r.ReadByKeyInto(1, &m), FileResult::kOk);
  EXPECT_EQ(m.Capacity(), 5u);
}

TEST(PackArchive, ShiftJisNamesFoldOnlyAsciiLetters) {
  PackArchive r;
  // "アa.cwp" with ア = 83 41 (its trail byte is the letter 'A' by value), then "\x83\x61.cwp".
  std::string index = HandMade(2, {{0, 0, 0}, {0, 0, 0}},
                               std::string("\x83\x41"
                                           "a.cwp\0\x83\x61.cwp\0",
                                           15));
  ASSERT_EQ(r.LoadIndex(reinterpret_cast<const std::uint8_t*>(index.data()), index.size()),
            FileResult::kOk);
  // The pair 83 41 is compared as it stands, and only the A.CWP after it is folded to a.cwp.
  EXPECT_EQ(r.FindByName("\x83\x41"
                         "A.CWP"),
            0);
  EXPECT_EQ(r.FindByName("\x83\x61"
                         "a.cwp"),
            -1);  // a different kana, not another case
  EXPECT_EQ(r.FindByName("\x83\x61.CWP"), 1);
  // Folding byte by byte would turn the 41 into 61 and wrongly find member 1.
  EXPECT_EQ(r.FindByName("\x83\x41.cwp"), -1);
}

TEST(PackArchive, EmptyCountFailsAndLeavesNoIndex) {
  std::string path = ScratchDir("zero") + "/z.pck";
  // Bytes follow the count, so it is the 0 itself that is refused and not a short file.
  WriteFileBytes(path, Le32(0) + "padding");
  PackArchive r;
  EXPECT_EQ(r.Open(path.c_str()), FileResult::kZeroLength);
  MemoryFile m;
  PackEntry e;
  // After a failed open, the calls that read a member report kNoEntries, while those that just
  // look up an entry report kIndexNotLoaded.
  EXPECT_EQ(r.ReadByNameInto("x", &m), FileResult::kNoEntries);
  EXPECT_EQ(r.EntryByName("x", &e), FileResult::kIndexNotLoaded);
  EXPECT_EQ(r.EntryByKey(0, &e), FileResult::kIndexNotLoaded);
  char b[1];
  EXPECT_EQ(r.ReadByKey(0, b, 1), FileResult::kNoEntries);
}

TEST(PackArchive, DamagedIndexesAreRefused) {
  struct Case {
    const char* what;
    std::string bytes;
    FileResult result;
  };
  const std::string good = HandMade(1, {{0, 18, 3}}, std::string("ab\0xyz", 6));
  // The count has to be checked against the bytes present before tables are sized from it.
  // 0x7FFFFFFF entries of 12 bytes would need about 24 GiB, but that file has 68 bytes. In the
  // case with cut entries, 3 * 12 = 36 bytes are needed and 12 + 15 = 27 are there.
  const Case cases[] = {
      {"empty file", "", FileResult::kIndexIncomplete},
      {"count cut short", "\x01\x00", FileResult::kIndexIncomplete},
      {"count larger than the file", Le32(0x7FFFFFFF) + std::string(64, 'x'),
       FileResult::kIndexIncomplete},
      {"huge count", Le32(0xFFFFFFFF), FileResult::kIndexIncomplete},
      {"entries cut short", HandMade(3, {{0, 0, 0}}, std::string(15, '\0')),
       FileResult::kIndexIncomplete},
      {"name without NUL", HandMade(1, {{0, 0, 0}}, "abc"), FileResult::kIndexIncomplete},
      {"second name missing", HandMade(2, {{0, 0, 0}, {0, 0, 0}}, std::string("ab\0cd", 5)),
       FileResult::kIndexIncomplete},
      {"name over 259 bytes", HandMade(1, {{0, 0, 0}}, std::string(260, 'n') + '\0'),
       FileResult::kIndexIncomplete},
      {"good", good, FileResult::kOk},
  };
  std::string dir = ScratchDir("damaged");
  for (const Case& c : cases) {
    std::string path = dir + "/d.pck";
    WriteFileBytes(path, c.bytes);
    PackArchive r;
    EXPECT_EQ(r.Open(path.c_str()), c.result) << c.what;
    // The same bytes also go straight to LoadIndex, so loading from disk and from memory must
    // agree on the result.
    PackArchive m;
    EXPECT_EQ(
        m.LoadIndex(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()),
        c.bytes.size() >= 4 && c.bytes.substr(0, 4) == Le32(0) ? FileResult::kZeroLength : c.result)
        << c.what;
    // A refused index has to be dropped whole. Entries read before the damage was met must not be
    // found later.
    if (Failed(c.result)) {
      EXPECT_EQ(r.Count(), 0u) << c.what;
      EXPECT_EQ(r.FindByName("ab"), -1);
    }
  }
  PackArchive missing;
  EXPECT_EQ(missing.Open((dir + "/none.pck").c_str()), FileResult::kOpenFailed);
}

TEST(PackArchive, MembersBeyondTheEndOfTheFileAreReadErrors) {
  std::string path = ScratchDir("beyond") + "/b.pck";
  // Member 0 fits; member 1 runs past the end; member 2 starts past it; member 3 wraps 32 bits.
  WriteFileBytes(path, HandMade(4, {{0, 60, 2}, {1, 60, 10}, {2, 1000, 1}, {3, 60, 0xF0000000}},
                                std::string("a\0b\0c\0d\0", 8)) +
                           "OK");
  PackArchive r;
  // Opening succeeds, as member ranges are checked on reading, so one bad entry does not block the
  // others. The index takes 4 + 4 * 12 + 8 = 60 bytes, and with "OK" the file ends at 62.
  ASSERT_EQ(r.Open(path.c_str()), FileResult::kOk);
  char buf[16];
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(r.ReadByName("a", buf, 16), FileResult::kOk);
  EXPECT_EQ(std::string(buf, 2), "OK");
  // The size of 10 fits the 16-byte buffer, so the range check is what fails: 60 + 10 = 70 is past
  // 62.
  EXPECT_EQ(r.ReadByName("b", buf, 16), FileResult::kIoFailed);
  EXPECT_EQ(r.ReadByName("c", buf, 16), FileResult::kIoFailed);
  // Here the size is larger than the buffer, and that check comes before the one against the end
  // of the file.
  EXPECT_EQ(r.ReadByName("d", buf, 16), FileResult::kDestinationTooSmallByName);
  // Checked before the target is sized, so a damaged entry cannot ask for gigabytes.
  MemoryFile m;
  EXPECT_EQ(r.ReadByNameInto("b", &m), FileResult::kIoFailed);
  // A MemoryFile sets no limit of its own, so the same entry now fails on its range.
  EXPECT_EQ(r.ReadByNameInto("d", &m), FileResult::kIoFailed);
  EXPECT_EQ(m.Data(), nullptr);
  EXPECT_EQ(r.ReadByKeyInto(0, &m), FileResult::kOk);  // member "a" has key 0
  EXPECT_EQ(m.Capacity(), 2u);
  EXPECT_FALSE(r.IsOpen());
}

}  // namespace
}  // namespace kestra
