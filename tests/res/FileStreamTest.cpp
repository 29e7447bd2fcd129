// FileStream, NamedFile and SharedReadFile: open modes, eof, seeks and the block operations.
#include "res/FileStream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>

#include "common/TestPaths.h"
#include "res/MemoryFile.h"
#include "res/NamedFile.h"

namespace kestra {
namespace {

using test::ReadFileBytes;
using test::ScratchDir;
using test::WriteFileBytes;

TEST(FileStream, ClosedStreamRefusesEverything) {
  FileStream f;
  char b[4];
  EXPECT_EQ(f.Read(b, 4), FileResult::kNotOpen);
  EXPECT_EQ(f.Write(b, 4), FileResult::kNotOpen);
  EXPECT_EQ(f.Seek(0), FileResult::kNotOpen);
  EXPECT_EQ(f.SeekEnd(), FileResult::kNotOpen);
  EXPECT_EQ(f.Size(), 12u);  // the not-open code, as callers expect
  EXPECT_EQ(f.Close(), FileResult::kOk);
}

TEST(FileStream, OpenModesCreateTruncateOrKeep) {
  std::string dir = ScratchDir("modes");
  std::string path = dir + "/a.bin";
  FileStream f;
  EXPECT_EQ(f.OpenRead(path.c_str()), FileResult::kOpenFailed);  // missing
  EXPECT_FALSE(f.IsOpen());

  ASSERT_EQ(f.OpenNew(path.c_str()), FileResult::kOk);  // created
  ASSERT_EQ(f.Write("hello", 5), FileResult::kOk);
  EXPECT_EQ(f.Tell(), 5u);
  f.Close();
  EXPECT_EQ(ReadFileBytes(path), "hello");

  ASSERT_EQ(f.OpenAlways(path.c_str()), FileResult::kOk);  // kept
  EXPECT_EQ(f.Size(), 5u);
  EXPECT_EQ(f.Tell(), 0u);
  f.Close();

  ASSERT_EQ(f.OpenWrite(path.c_str()), FileResult::kOk);  // truncated
  EXPECT_EQ(f.Size(), 0u);
  char b[2];
  EXPECT_EQ(f.Read(b, 2), FileResult::kIoFailed);  // write-only handle
  f.Close();

  ASSERT_EQ(f.OpenNew(path.c_str()), FileResult::kOk);
  f.Write("xy", 2);
  f.Close();
  ASSERT_EQ(f.OpenAlways((dir + "/new.bin").c_str()), FileResult::kOk);  // created
  f.Close();
  EXPECT_EQ(ReadFileBytes(dir + "/new.bin"), "");
}

TEST(FileStream, ArgumentChecksComeAfterTheOpenCheck) {
  std::string path = ScratchDir("args") + "/f";
  WriteFileBytes(path, "abc");
  FileStream f;
  ASSERT_EQ(f.OpenRead(path.c_str()), FileResult::kOk);
  char b[4];
  EXPECT_EQ(f.Read(nullptr, 3), FileResult::kNullArgument);
  EXPECT_EQ(f.Read(b, 0), FileResult::kZeroLength);
  EXPECT_EQ(f.OpenRead(nullptr), FileResult::kNullArgument);
  EXPECT_FALSE(f.IsOpen());
}

TEST(FileStream, ReadAtEndSetsEofAndSeekClearsIt) {
  std::string path = ScratchDir("eof") + "/f";
  WriteFileBytes(path, "abcd");
  FileStream f;
  ASSERT_EQ(f.OpenRead(path.c_str()), FileResult::kOk);
  char b[8] = "zzzzzzz";
  ASSERT_EQ(f.Read(b, 8), FileResult::kOk);  // short read is not an error
  EXPECT_EQ(f.Tell(), 4u);
  EXPECT_FALSE(f.IsEof());
  char c[4] = {'q', 'q', 'q', 'q'};
  ASSERT_EQ(f.Read(c, 4), FileResult::kOk);
  EXPECT_TRUE(f.IsEof());
  EXPECT_EQ(std::string(c, 4), "qqqq");
  EXPECT_EQ(f.Tell(), 4u);
  ASSERT_EQ(f.Seek(1), FileResult::kOk);
  EXPECT_FALSE(f.IsEof());
  ASSERT_EQ(f.Read(c, 2), FileResult::kOk);
  EXPECT_EQ(std::string(c, 2), "bc");
  ASSERT_EQ(f.SeekEnd(), FileResult::kOk);
  EXPECT_EQ(f.Tell(), 4u);
}

TEST(FileStream, ANewOpenClosesTheFirstFileEvenWhenItFails) {
  std::string dir = ScratchDir("reopen");
  WriteFileBytes(dir + "/one", "1");
  FileStream f;
  ASSERT_EQ(f.OpenRead((dir + "/one").c_str()), FileResult::kOk);
  char b;
  f.Read(&b, 1);
  f.Read(&b, 1);
  ASSERT_TRUE(f.IsEof());
  EXPECT_EQ(f.OpenRead((dir + "/missing").c_str()), FileResult::kOpenFailed);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_FALSE(f.IsEof());  // the close of the open file cleared it
  EXPECT_EQ(f.Read(&b, 1), FileResult::kNotOpen);
}

TEST(FileStream, FolderIsNotAFile) {
  std::string dir = ScratchDir("folder");
  FileStream f;
  EXPECT_EQ(f.OpenRead(dir.c_str()), FileResult::kOpenFailed);
}

// A named pipe in place of a game file once hung the engine in open(), which waits for the
// pipe's other end. Each open runs on a helper thread; one still waiting after a few seconds is
// freed by opening the other end here, and the case fails.
TEST(FileStream, NamedPipesAndDevicesAreRefusedAtOnceInEveryOpenMode) {
  const std::string dir = ScratchDir("pipe");
  const std::string pipe = dir + "/v2_sce.dat";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    const char* mode;
    std::function<FileResult(const char*)> open;
  };
  const Case cases[] = {
      {"OpenRead", [](const char* p) { return FileStream().OpenRead(p); }},
      {"OpenWrite", [](const char* p) { return FileStream().OpenWrite(p); }},
      {"OpenNew", [](const char* p) { return FileStream().OpenNew(p); }},
      {"OpenAlways", [](const char* p) { return FileStream().OpenAlways(p); }},
      {"SharedReadFile", [](const char* p) { return SharedReadFile().OpenAlways(p); }},
      {"LoadFrom", [](const char* p) { return MemoryFile().LoadFrom(p, 0); }},
  };
  for (const Case& c : cases) {
    auto opened = std::async(std::launch::async, c.open, pipe.c_str());
    if (opened.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      const int other = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
      opened.wait();
      ::close(other);
      ADD_FAILURE() << c.mode << " waited on the pipe";
      continue;
    }
    EXPECT_EQ(opened.get(), FileResult::kNotRegularFile) << c.mode;
  }
  // A device is no game file either; it is refused the same way, not read.
  EXPECT_EQ(FileStream().OpenRead("/dev/zero"), FileResult::kNotRegularFile);
  EXPECT_EQ(FileStream().OpenRead(dir.c_str()), FileResult::kOpenFailed);
  OsOpenError why = OsOpenError::kNone;
  EXPECT_EQ(OsOpen(pipe.c_str(), OsOpenMode::kRead, &why), kNoFile);
  EXPECT_EQ(why, OsOpenError::kNotRegular);
  EXPECT_EQ(OsOpen((dir + "/missing").c_str(), OsOpenMode::kRead, &why), kNoFile);
  EXPECT_EQ(why, OsOpenError::kFailed);
  // Regular files open as before, and reads of them block as usual.
  WriteFileBytes(dir + "/real.dat", "abc");
  FileStream f;
  ASSERT_EQ(f.OpenRead((dir + "/real.dat").c_str()), FileResult::kOk);
  char b[3];
  ASSERT_EQ(f.Read(b, 3), FileResult::kOk);
  EXPECT_EQ(f.Tell(), 3u);
}

TEST(FileStream, PathsWithBackslashesAndOtherCaseAreFound) {
  std::string dir = ScratchDir("case");
  ASSERT_TRUE(MakeDirectory(dir + "/CG"));
  WriteFileBytes(dir + "/CG/P_Title.cwp", "pic");
  FileStream f;
  ASSERT_EQ(f.OpenRead((dir + "\\cg\\p_title.CWP").c_str()), FileResult::kOk);
  EXPECT_EQ(f.Size(), 3u);
}

TEST(SharedReadFile, OpensExistingFilesForReadingOnly) {
  std::string dir = ScratchDir("shared");
  WriteFileBytes(dir + "/m.eog", "music");
  SharedReadFile a, b;
  ASSERT_EQ(a.OpenAlways((dir + "/m.eog").c_str()), FileResult::kOk);
  ASSERT_EQ(b.OpenAlways((dir + "/m.eog").c_str()), FileResult::kOk);  // two readers at once
  EXPECT_EQ(a.Write("x", 1), FileResult::kIoFailed);
  char c[5];
  ASSERT_EQ(b.Read(c, 5), FileResult::kOk);
  EXPECT_EQ(std::string(c, 5), "music");
  // A missing file is an open failure and leaves nothing behind.
  EXPECT_EQ(a.OpenAlways((dir + "/none.eog").c_str()), FileResult::kOpenFailed);
  EXPECT_FALSE(FileExists(dir + "/none.eog"));
}

TEST(NamedFile, ReadAtAndWriteAtOpenAndCloseEveryTime) {
  std::string dir = ScratchDir("named");
  NamedFile f;
  char b[4];
  EXPECT_EQ(f.ReadAt(b, 0, 4), FileResult::kNoName);
  EXPECT_EQ(f.WriteAt("x", 0, 1), FileResult::kNoName);
  ASSERT_EQ(f.SetName((dir + "/n.bin").c_str()), FileResult::kOk);
  EXPECT_EQ(f.ReadAt(b, 0, 4), FileResult::kOpenFailed);
  EXPECT_EQ(f.ReadAt(nullptr, 0, 4), FileResult::kNullArgument);

  WriteFileBytes(dir + "/n.bin", "0123456789");
  ASSERT_EQ(f.ReadAt(b, 3, 4), FileResult::kOk);
  EXPECT_EQ(std::string(b, 4), "3456");
  EXPECT_FALSE(f.IsOpen());

  // The file is truncated first: only the gap and the block remain.
  ASSERT_EQ(f.WriteAt("ab", 3, 2), FileResult::kOk);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(ReadFileBytes(dir + "/n.bin"), std::string("\0\0\0ab", 5));
  EXPECT_EQ(f.ReadAt(b, 0, 0), FileResult::kZeroLength);
  EXPECT_FALSE(f.IsOpen());
}

TEST(NamedFile, SetNameReplacesTheName) {
  NamedFile f;
  EXPECT_EQ(f.Name(), nullptr);
  f.SetName("first");
  f.SetName("second");
  EXPECT_STREQ(f.Name(), "second");
}

}  // namespace
}  // namespace kestra
