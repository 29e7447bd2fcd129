// kestra-tool compile/dump and `kestra 2` on a game folder, with golden listings of every keyword.
#include <gtest/gtest.h>

#include <cstdlib>

#include "CompileHelpers.h"
#include "common/TestPaths.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "script/ScenarioFile.h"

namespace kestra::test {
namespace {

// Runs the two built programs, kestra-tool and kestra, as child processes and judges them from
// outside: by exit status, by captured text and by the files they leave. Each test takes a scratch
// folder, writes its input files there, starts commands through RunCommand and then checks what
// came back. The program paths are the macros KESTRA_TOOL_BIN and KESTRA_BIN. Listings too long to
// spell out go through CompareGolden, which compares them with a stored file or, on request,
// rewrites that file.
std::string Tool() { return KESTRA_TOOL_BIN; }

// Copies a fixture source into a fresh game folder as its scenario.
std::string GameWith(const std::string& fixture) {
  std::string dir = ScratchDir("game");
  std::string src = ReadFileBytes(FixturePath("script/all_keywords/" + fixture));
  // These must be EXPECT checks: a fatal ASSERT returns without a value, which does not compile in
  // a function that returns a string.
  EXPECT_FALSE(src.empty()) << fixture;
  EXPECT_TRUE(WriteFileBytes(dir + "/v2_sce.txt", src));
  return dir;
}

// An ASSERT in here leaves only this helper, not the test that called it, so a missing .dump file
// still lets the .log comparison run.
void CompareGolden(const std::string& name, const std::string& actual) {
  const std::string path = GoldenPath("script/" + name);
  const char* update = std::getenv("KESTRA_UPDATE_GOLDEN");
  // getenv gives null when the variable is unset, so the pointer is tested before a string is
  // built from it. Only the exact value 1 rewrites the file; 0 or an empty value compares as
  // usual.
  if (update && std::string(update) == "1") {
    ASSERT_TRUE(WriteFileBytes(path, actual));
    return;
  }
  std::string expected = ReadFileBytes(path);
  ASSERT_FALSE(expected.empty()) << "missing golden file " << path
                                 << " (run with KESTRA_UPDATE_GOLDEN=1 and review it)";
  EXPECT_EQ(actual, expected) << "listing differs from " << path;
}

// The golden name is a stem: the test adds .dump and .log to it. It also becomes the test's name
// suffix, so it must be unique and keep to letters, digits and underscores.
struct GoldenCase {
  const char* fixture;
  const char* golden;
};

class KeywordListing : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(KeywordListing, EveryKeywordCompilesToTheReviewedListing) {
  const GoldenCase& c = GetParam();
  std::string dir = GameWith(c.fixture);
  ASSERT_TRUE(MakeDirectory(dir + "/cg"));
  std::string out;
  ASSERT_EQ(RunCommand(Tool() + " compile --plain --game " + dir + " 2>&1", &out), 0) << out;
  // With a start position of 0, rfind can match only at the very beginning, which makes this a
  // prefix test.
  EXPECT_EQ(out.rfind("compiled: ", 0), 0u) << out;
  std::string dump;
  ASSERT_EQ(RunCommand(Tool() + " dump " + dir + "/v2_sce.dat", &dump), 0) << dump;
  std::string plainDump;
  ASSERT_EQ(RunCommand(Tool() + " dump " + dir + "/v2_sce.dat.plain", &plainDump), 0);
  // The scrambled file and the plain one must give the same listing, so the stored dump serves for
  // both.
  EXPECT_EQ(plainDump, dump);
  CompareGolden(std::string(c.golden) + ".dump", dump);
  // The log is Shift_JIS on disk and is converted first, so the stored file is UTF-8 text.
  CompareGolden(std::string(c.golden) + ".log", SjisToUtf8(ReadFileBytes(dir + "/compile.log")));
}

INSTANTIATE_TEST_SUITE_P(Script, KeywordListing,
                         ::testing::Values(GoldenCase{"base.sjis.txt", "base_keywords"},
                                           GoldenCase{"extended.sjis.txt", "extended_keywords"}),
                         [](const auto& info) { return std::string(info.param.golden); });

TEST(CompileTool, FailedCompileExitsNonZeroWithOneLine) {
  std::string dir = ScratchDir("game");
  ASSERT_TRUE(WriteFileBytes(dir + "/v2_sce.txt", "Select\r\ncase a\r\n"));
  std::string err;
  // The order of the redirections matters: stderr is first pointed at the captured stream, then
  // stdout is sent away, so err holds stderr alone. The other way round both would be lost.
  EXPECT_EQ(RunCommand("(" + Tool() + " compile --game " + dir + " 2>&1 >/dev/null)", &err), 1);
  EXPECT_NE(err.find("endselect"), std::string::npos) << err;
  // The first newline must be the last character, which means exactly one line. An empty err would
  // pass too, as both sides become npos; the endselect check above excludes that.
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
  EXPECT_TRUE(ReadFileBytes(dir + "/v2_sce.dat").empty());
}

TEST(CompileTool, ChecksPicturesAgainstTheCgFolder) {
  std::string dir = ScratchDir("game");
  ASSERT_TRUE(MakeDirectory(dir + "/cg/sub"));
  // Only the names count, so one byte of content is enough. With four characters taken off, the
  // five of noext leave n. p_sys is named by the define file below and therefore must not be
  // logged as unused.
  for (const char* f : {"/cg/bg01.cwp", "/cg/ev99.bmp", "/cg/p_sys.cwp", "/cg/noext"}) {
    ASSERT_TRUE(WriteFileBytes(dir + f, "x"));
  }
  ASSERT_TRUE(WriteFileBytes(dir + "/v2_define.txt", "SystemPartsFile P_SYS\r\n"));
  ASSERT_TRUE(WriteFileBytes(dir + "/v2_sce.txt", "CgFull BG01\r\nCgFull bg02\r\n"));
  std::string out;
  ASSERT_EQ(RunCommand(Tool() + " compile --game " + dir, &out), 0) << out;
  // bg01 is found without regard to case, bg02 is missing, ev99 is unused, and the name without
  // an extension loses its last four characters like any other.
  std::string expected =
      "\r\n*** スクリプトコンパイル　エラー記録 開始 ***\r\n\r\n\r\n"
      "画像ファイル「bg02」は存在しません。(Line:2)\r\n"
      "画像ファイル「ev99」は、スクリプト内で使用されていません。\r\n"
      "画像ファイル「n」は、スクリプト内で使用されていません。\r\n"
      "\r\n\r\n*** スクリプトコンパイル　エラー記録 終了 ***\r\n";
  std::string log = SjisToUtf8(ReadFileBytes(dir + "/compile.log"));
  EXPECT_EQ(log, expected);
}

TEST(CompileTool, DumpListsDefineFiles) {
  std::string dir = ScratchDir("game");
  ASSERT_TRUE(WriteFileBytes(dir + "/v2_sce.txt", "Sleep 1\r\n"));
  ASSERT_TRUE(WriteFileBytes(dir + "/v2_define.txt",
                             Sjis("FCGNS ev01\r\nSystemMessage 2 はい@gいいえ\r\n")));
  ASSERT_EQ(RunCommand(Tool() + " compile --game " + dir + " >/dev/null 2>&1"), 0);
  std::string out;
  ASSERT_EQ(RunCommand(Tool() + " dump " + dir + "/v2_define.dat", &out), 0) << out;
  EXPECT_NE(out.find("CgName         0, \"ev01\""), std::string::npos) << out;
  EXPECT_NE(out.find("SystemMessage  2, \"はい@gいいえ\""), std::string::npos) << out;
}

TEST(CompileTool, DumpDecodesCgAndReplayDestinations) {
  // FlagSet c5 3, FlagSet v7 4 and a message, laid out by hand: commands, end, no labels, texts.
  Bytes plain;
  // The three numbers fill 12 bytes. Two FlagSet commands of 8 bytes, a message of 9 and the end
  // byte follow, 12 + 16 + 9 + 1 = 38, where the labels start; one byte for no labels puts the
  // texts at 39.
  plain.i32(38).i32(39).i32(0);
  plain.u8(30).u8(65).u16(5).i32(3).u8(30).u8(66).u16(7).i32(4).u8(233).i32(0).i32(0).u8(1);
  plain.u8(0).str("ok").u8(0);
  std::string dir = ScratchDir("game");
  ASSERT_TRUE(
      WriteFileBytes(dir + "/v2_sce.dat.plain", std::string(plain.v.begin(), plain.v.end())));
  std::string out;
  ASSERT_EQ(RunCommand(Tool() + " dump " + dir + "/v2_sce.dat.plain", &out), 0) << out;
  // The first column is the command's byte offset: 12 after the header, then 20 and 28.
  // Destination byte 65 prints as c and 66 as v.
  EXPECT_NE(out.find("      12   30  FlagSet c5(f5), 3\n"), std::string::npos) << out;
  EXPECT_NE(out.find("      20   30  FlagSet v7(f7), 4\n"), std::string::npos) << out;
  EXPECT_NE(out.find("      28  233  Message \"ok\", 0\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("undecodable"), std::string::npos) << out;
}

TEST(CompileTool, DumpRefusesOtherFiles) {
  std::string dir = ScratchDir("game");
  // The explicit length keeps the zero bytes, at which a plain literal would be cut off. Read as a
  // little-endian number the first four bytes give 5, a place inside the 12-byte header.
  ASSERT_TRUE(WriteFileBytes(dir + "/junk.dat", std::string("\x05\x00\x00\x00zz", 6)));
  EXPECT_NE(RunCommand(Tool() + " dump " + dir + "/junk.dat >/dev/null 2>&1"), 0);
}

// `kestra 2` compiles the define file and the scenario and ends; a failed compile ends with a
// non-zero status and one line on stderr.
TEST(RunModes, CompileModeEndsWithTheCompileResult) {
  std::string dir = ScratchDir("game");
  ASSERT_TRUE(WriteFileBytes(dir + "/v2_define.txt", "Alias hero f7\r\n"));
  ASSERT_TRUE(WriteFileBytes(dir + "/v2_sce.txt", "FlagSet hero 1\r\n"));
  // The timeout turns a hang into a failure: TERM after 60 seconds, KILL 5 seconds later. SDL is
  // told to leave the signal handlers alone so that TERM ends the process.
  const std::string run = std::string("env -u DISPLAY SDL_NO_SIGNAL_HANDLERS=1 timeout -k 5 60 ") +
                          KESTRA_BIN + " 2 --headless --save-dir " + dir + "/save --game " + dir;
  std::string out;
  EXPECT_EQ(RunCommand(run + " 2>&1", &out), 0) << out;
  std::string file = ReadFileBytes(dir + "/v2_sce.dat");
  ASSERT_FALSE(file.empty());
  std::vector<std::uint8_t> plain;
  ASSERT_TRUE(UnscrambleBytes(std::vector<std::uint8_t>(file.begin(), file.end()), plain));
  // The define file's alias reached the scenario compile: FlagSet f7 1.
  Bytes expected;
  // Worked offsets: 12 header bytes and one 8-byte FlagSet put the end byte at 20, the empty
  // labels at 21 and the empty texts at 22. Destination byte 61 is a plain flag, here number 7
  // from the alias.
  expected.i32(21).i32(22).i32(0).u8(30).u8(61).u16(7).i32(1).u8(1).u8(0).u8(0);
  EXPECT_EQ(plain, expected.v);
  EXPECT_FALSE(ReadFileBytes(dir + "/v2_define.dat").empty());

  ASSERT_TRUE(WriteFileBytes(dir + "/v2_sce.txt", "if f1 == 1\r\n"));
  std::string err;
  EXPECT_NE(RunCommand("(" + run + " 2>&1 >/dev/null)", &err), 0);
  EXPECT_NE(err.find("endif"), std::string::npos) << err;
}

TEST(RunModes, ModeThreePlaysOnlyWhatCompiled) {
  std::string dir = ScratchDir("game");
  // Mode 3 goes on to play, so a scripted quit lets it end by itself instead of running into the
  // timeout.
  ASSERT_TRUE(WriteFileBytes(dir + "/quit.txt", "at 200 quit\n"));
  ASSERT_TRUE(WriteFileBytes(dir + "/v2_sce.txt", "Sleep 1\r\n"));
  auto run = [&](int mode) {
    std::string out;
    int code = RunCommand(std::string("env -u DISPLAY SDL_NO_SIGNAL_HANDLERS=1 timeout -k 5 60 ") +
                              KESTRA_BIN + " " + std::to_string(mode) + " --headless --save-dir " +
                              dir + "/save --input " + dir + "/quit.txt --game " + dir,
                          &out);
    return std::make_pair(code, out);
  };
  auto [ok, okOut] = run(3);
  EXPECT_EQ(ok, 0) << okOut;
  EXPECT_FALSE(ReadFileBytes(dir + "/v2_sce.dat").empty());

  // A missing jump label writes the files but does not play them.
  ASSERT_TRUE(WriteFileBytes(dir + "/v2_sce.txt", "Goto nowhere\r\n"));
  auto [bad, badOut] = run(3);
  EXPECT_NE(bad, 0) << badOut;
  EXPECT_NE(badOut.find("kestra: "), std::string::npos) << badOut;

  // Mode 4 compiles the define file and ends.
  ASSERT_TRUE(WriteFileBytes(dir + "/v2_sce.txt", "Sleep 1\r\n"));
  ASSERT_EQ(run(2).first, 0);
  ASSERT_TRUE(WriteFileBytes(dir + "/v2_define.txt", "FCGNS ev01\r\n"));
  EXPECT_EQ(run(4).first, 0);
  EXPECT_FALSE(ReadFileBytes(dir + "/v2_define.dat").empty());
}

}  // namespace
}  // namespace kestra::test
