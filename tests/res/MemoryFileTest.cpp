// MemoryFile: allocation rules, the clamped cursor, byte copies and whole-file load and save.
#include "res/MemoryFile.h"

#include <gtest/gtest.h>

#include "common/TestPaths.h"

namespace kestra {
namespace {

using test::ReadFileBytes;
using test::ScratchDir;
using test::WriteFileBytes;

// Checks a block of memory with a cursor that can be filled, read, written and copied to or from a
// whole file. Allocate has to come first, since without a block the cursor and byte operations
// just report kNoBuffer. Capacity and cursor are shared by all the calls: byte copies move the
// cursor on, and a save with count 0 takes its length from it. Copies that run past the end are
// cut short, not refused.
TEST(MemoryFile, WithoutBufferEveryCursorOperationReports15) {
  MemoryFile m;
  char b[2];
  EXPECT_EQ(m.Data(), nullptr);
  EXPECT_EQ(m.SetCursor(0), FileResult::kNoBuffer);
  EXPECT_EQ(m.CursorToLast(), FileResult::kNoBuffer);
  EXPECT_EQ(m.MoveCursor(1), FileResult::kNoBuffer);
  EXPECT_EQ(m.Fill(0), FileResult::kNoBuffer);
  EXPECT_EQ(m.WriteBytes(b, 1, nullptr), FileResult::kNoBuffer);
  EXPECT_EQ(m.ReadBytes(b, 1, nullptr), FileResult::kNoBuffer);
  EXPECT_EQ(m.SaveTo("x", 0), FileResult::kNoBuffer);
}

TEST(MemoryFile, AllocateSameSizeKeepsContentsAndCursorOtherSizesReset) {
  MemoryFile m;
  ASSERT_EQ(m.Allocate(8), FileResult::kOk);
  ASSERT_NE(m.Data(), nullptr);
  EXPECT_EQ(m.Data()[5], 0);  // zeroed
  m.Fill(0xAB);
  m.SetCursor(5);
  // Asking for the size already held changes nothing, so old bytes and cursor survive. Code that
  // needs an empty block has to clear it itself.
  m.Allocate(8);
  EXPECT_EQ(m.Cursor(), 5u);
  EXPECT_EQ(m.Data()[7], 0xAB);
  m.Allocate(9);
  EXPECT_EQ(m.Cursor(), 0u);
  EXPECT_EQ(m.Capacity(), 9u);
  // Size 0 releases the block, and the object is back to having no buffer.
  m.Allocate(0);
  EXPECT_EQ(m.Data(), nullptr);
  EXPECT_EQ(m.Capacity(), 0u);
}

TEST(MemoryFile, CursorClampsAtBothEnds) {
  MemoryFile m;
  m.Allocate(10);
  struct Case {
    std::uint32_t start;
    std::int32_t move;
    FileResult result;
    std::uint32_t cursor;
  };
  // With capacity 10, 2 + 7 = 9 is the last byte and is fine, while 2 + 8 = 10 is clamped even
  // though the cursor does end at 10. The INT32_MAX row starts at 9, so the sum does not fit in 32
  // signed bits and must not wrap to a negative position.
  const Case cases[] = {
      {0, 0, FileResult::kOk, 0},
      {2, 7, FileResult::kOk, 9},
      {2, 8, FileResult::kClamped, 10},  // landing exactly on the capacity is clamped
      {2, 100, FileResult::kClamped, 10},
      {5, -5, FileResult::kOk, 0},
      {5, -6, FileResult::kClamped, 0},
      {5, INT32_MIN, FileResult::kClamped, 0},
      {9, INT32_MAX, FileResult::kClamped, 10},
  };
  for (const Case& c : cases) {
    // Setting the start each time keeps the rows independent of where the last one left the
    // cursor.
    m.SetCursor(c.start);
    EXPECT_EQ(m.MoveCursor(c.move), c.result) << c.start << " " << c.move;
    EXPECT_EQ(m.Cursor(), c.cursor) << c.start << " " << c.move;
  }
  EXPECT_EQ(m.SetCursor(9), FileResult::kOk);
  EXPECT_EQ(m.SetCursor(10), FileResult::kClamped);
  EXPECT_EQ(m.Cursor(), 10u);
  // Starting at 99 shows that the count is really written as 0. At the end of the block both
  // copies return kOk with nothing moved, so callers have to look at the count.
  std::uint32_t n = 99;
  char b[4];
  EXPECT_EQ(m.WriteBytes("abcd", 4, &n), FileResult::kOk);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(m.ReadBytes(b, 4, &n), FileResult::kOk);
  EXPECT_EQ(n, 0u);
  // The last byte is position 9, one before the clamped end at 10.
  EXPECT_EQ(m.CursorToLast(), FileResult::kOk);
  EXPECT_EQ(m.Cursor(), 9u);
  EXPECT_EQ(m.Seek(3), FileResult::kOk);  // a memory file's seek is its cursor
  EXPECT_EQ(m.Cursor(), 3u);
}

TEST(MemoryFile, WriteAndReadBytesAreCutAtTheEnd) {
  MemoryFile m;
  m.Allocate(6);
  std::uint32_t n = 0;
  EXPECT_EQ(m.WriteBytes(nullptr, 1, &n), FileResult::kNullArgument);
  EXPECT_EQ(m.WriteBytes("ab", 0, &n), FileResult::kZeroLength);
  ASSERT_EQ(m.WriteBytes("abcd", 4, &n), FileResult::kOk);
  EXPECT_EQ(n, 4u);
  // Two of the six bytes are left after "abcd", so only "ef" is stored and the cursor stops at 6.
  ASSERT_EQ(m.WriteBytes("efgh", 4, &n), FileResult::kOk);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(m.Cursor(), 6u);
  m.SetCursor(1);
  char b[8] = {};
  // From cursor 1 there are 6 - 1 = 5 bytes, although 8 are asked for.
  ASSERT_EQ(m.ReadBytes(b, 8, &n), FileResult::kOk);
  EXPECT_EQ(n, 5u);
  EXPECT_EQ(std::string(b, 5), "bcdef");
}

TEST(MemoryFile, LoadAndSaveWholeFiles) {
  std::string dir = ScratchDir("load");
  WriteFileBytes(dir + "/in.bin", "0123456789");
  MemoryFile m;
  ASSERT_EQ(m.LoadFrom((dir + "/in.bin").c_str(), 0), FileResult::kOk);
  EXPECT_EQ(m.Capacity(), 10u);
  EXPECT_FALSE(m.IsOpen());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(m.Data()), 10), "0123456789");
  // A non-zero count limits the load, and the block is sized to those 4 bytes rather than to the
  // file's 10.
  ASSERT_EQ(m.LoadFrom((dir + "/in.bin").c_str(), 4), FileResult::kOk);
  EXPECT_EQ(m.Capacity(), 4u);
  EXPECT_EQ(m.LoadFrom((dir + "/missing").c_str(), 0), FileResult::kOpenFailed);

  // Count 0 saves what was put before the cursor.
  m.Allocate(10);
  m.WriteBytes("abc", 3, nullptr);
  ASSERT_EQ(m.SaveTo((dir + "/out.bin").c_str(), 0), FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(dir + "/out.bin"), "abc");
  // An explicit count is limited by the capacity of 10, not by the cursor at 3.
  ASSERT_EQ(m.SaveTo((dir + "/out.bin").c_str(), 50), FileResult::kOk);  // never past the block
  EXPECT_EQ(ReadFileBytes(dir + "/out.bin").size(), 10u);
  m.SetCursor(0);
  EXPECT_EQ(m.SaveTo((dir + "/out.bin").c_str(), 0), FileResult::kZeroLength);
  EXPECT_EQ(ReadFileBytes(dir + "/out.bin").size(), 10u);  // a refused save leaves the old file
  EXPECT_EQ(m.SaveTo((dir + "/no/such/dir/x").c_str(), 3), FileResult::kOpenFailed);
}

TEST(MemoryFile, LoadingAnEmptyFileLeavesNoBuffer) {
  std::string dir = ScratchDir("empty");
  WriteFileBytes(dir + "/e", "");
  MemoryFile m;
  // The block is allocated first so that the null pointer below proves that loading dropped it.
  m.Allocate(5);
  // An empty file is not reported as kOk, so a caller that accepts empty files has to handle this
  // result.
  EXPECT_EQ(m.LoadFrom((dir + "/e").c_str(), 0), FileResult::kNullArgument);
  EXPECT_EQ(m.Data(), nullptr);
  EXPECT_FALSE(m.IsOpen());
}

}  // namespace
}  // namespace kestra
