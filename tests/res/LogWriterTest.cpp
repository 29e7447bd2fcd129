// LogWriter: appended lines with CR LF ends, created when missing, never truncated.
#include "res/LogWriter.h"

#include <gtest/gtest.h>

#include "common/TestPaths.h"

namespace kestra {
namespace {

TEST(LogWriter, AppendsLinesAndNewlines) {
  std::string path = test::ScratchDir("log") + "/compile.log";
  LogWriter log;
  EXPECT_EQ(log.WriteLine("x"), FileResult::kNullArgument);  // no name yet
  ASSERT_EQ(log.SetName(path.c_str()), FileResult::kOk);
  ASSERT_EQ(log.WriteLine("abc", 0), FileResult::kOk);
  EXPECT_FALSE(log.IsOpen());
  EXPECT_EQ(test::ReadFileBytes(path), "abc\r\n");
  ASSERT_EQ(log.WriteNewlines(3), FileResult::kOk);
  ASSERT_EQ(log.WriteLine("d", 2), FileResult::kOk);
  ASSERT_EQ(log.WriteLine(""), FileResult::kOk);
  EXPECT_EQ(test::ReadFileBytes(path), "abc\r\n\r\n\r\n\r\nd\r\n\r\n\r\n");

  LogWriter second;  // a new writer appends to what is there
  second.SetName(path.c_str());
  second.WriteLine("e");
  EXPECT_EQ(test::ReadFileBytes(path).substr(test::ReadFileBytes(path).size() - 3), "e\r\n");
}

TEST(LogWriter, UnwritableFolderReportsTheOpenFailure) {
  LogWriter log;
  log.SetName((test::ScratchDir("bad") + "/missing/dir/x.log").c_str());
  EXPECT_EQ(log.WriteLine("x"), FileResult::kOpenFailed);
  log.SetFlag();
  EXPECT_TRUE(log.Flag());
  log.ClearFlag();
  EXPECT_FALSE(log.Flag());
}

}  // namespace
}  // namespace kestra
