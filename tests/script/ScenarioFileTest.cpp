// The compiled scenario's layout byte for byte, its line map, its loader's checks and run modes.
#include <gtest/gtest.h>

#include <cstdio>

#include "CompileHelpers.h"
#include "common/TestPaths.h"
#include "platform/FileSystem.h"
#include "script/ScenarioFile.h"
#include "script/ScenarioLoader.h"

namespace kestra::test {
namespace {

// Fixes the layout of a compiled scenario and checks how it is read back. The layout tests compile
// in memory and compare plain bytes and line map entries; the table tests hand good and damaged
// bytes to the readers. The loader tests work on files in a scratch folder, where order matters: a
// source is written, mode 2 compiles it, and modes 0 and 5 then read what that left behind. The
// last tests cover the numbered source lines shown for debugging. Span turns file contents held in
// a string into the byte vector these functions take.
std::vector<std::uint8_t> Span(const std::string& s) { return {s.begin(), s.end()}; }

TEST(ScenarioLayout, WholeFileByteForByte) {
  Compiled r = CompileUtf8("Label a\r\nSleep 1\r\n同じ\r\nGoto a\r\n");
  ASSERT_EQ(r.status, CompileStatus::Ok);
  // Commands: Sleep at 12 (3 bytes), message at 15 (9), goto at 24 (5), end at 29; L = 30.
  // Labels: "a", 0, offset 12, then the closing 0: T = 30 + 2 + 4 + 1 = 37.
  Bytes expected;
  // The header is three words: the offset L of the label table, the offset T of the text table,
  // and a zero.
  expected.i32(30).i32(37).i32(0);
  expected.u8(100).u16(1).u8(233).i32(0).i32(0).u8(11).i32(12).u8(1);
  expected.str("a").i32(12).u8(0);
  expected.str(Sjis("同じ")).u8(0);
  EXPECT_EQ(r.plain, expected.v);
}

// With no labels that table is just its closing zero. Sleep fills 12 to 14 and the end command 15,
// so L is 16 and T is 17.
TEST(ScenarioLayout, NoLabelsMeansTextTableRightAfterTheClosingByte) {
  Compiled r = CompileUtf8("Sleep 2\r\n");
  EXPECT_EQ(r.T(), r.L() + 1);
}

TEST(ScenarioLayout, LineMapEntries) {
  Compiled r = CompileUtf8("KestraScript\r\nSleep 1\r\nFSet f1 2\r\n");
  ASSERT_EQ(r.status, CompileStatus::Ok);
  // Opcode 100 on line 2: position 13, line 1 - 1 = 0. The extended FSet writes its opcode and
  // the flag's tag through the command writer (line 2 - 1 = 1), then the end command after the
  // final line feed has been read past (line 3 - 1 = 2).
  Bytes expected;
  expected.i32(13).i32(0);
  expected.i32(16).i32(1).i32(17).i32(1);
  // The flag number and the value fill bytes 17 to 22 without entries of their own. The end
  // command is therefore byte 23, and its entry holds 24, the position after it.
  expected.i32(24).i32(2);
  EXPECT_EQ(r.lineMap, expected.v);
}

// The end command's entry holds the line the reader reached looking for one more token: every
// line feed after the last token counts, comments included.
TEST(ScenarioLayout, EndCommandLineFollowsTheTrailingLines) {
  struct Case {
    const char* what;
    std::string source;
    std::vector<std::pair<std::uint32_t, std::int32_t>> map;
  };
  // An entry holds the position just past the byte written and the line feeds read so far, less
  // one. A command on the first line therefore has line -1, and three line feeds after Return give
  // the end command 3 - 1 = 2. An empty source still has an end command, at 12, hence its single
  // entry at 13.
  const Case cases[] = {
      {"no final line feed", "Return", {{13, -1}, {14, -1}}},
      {"one final line feed", "Return\r\n", {{13, -1}, {14, 0}}},
      {"three final line feeds", "Return\r\n\r\n\r\n", {{13, -1}, {14, 2}}},
      {"trailing comments", "Return\r\n// done\r\n/* notes\r\n */", {{13, -1}, {14, 2}}},
      {"comment on the last line", "Return // done", {{13, -1}, {14, -1}}},
      {"header on line 1", "KestraScript\r\nReturn\r\n", {{13, 0}, {14, 1}}},
      // The base set's tag byte is no command-writer byte; the statement spans two lines.
      {"statement over two lines", "FlagSet f1\r\n5\r\n", {{13, -1}, {21, 1}}},
      {"empty source", "", {{13, -1}}},
  };
  for (const Case& c : cases) {
    Compiled r = CompileUtf8(c.source);
    ASSERT_EQ(r.status, CompileStatus::Ok) << c.what;
    Bytes expected;
    for (auto [position, line] : c.map) expected.i32(position).i32(line);
    EXPECT_EQ(r.lineMap, expected.v) << c.what;
  }
}

TEST(ScenarioLayout, SelectCountByteHasALineMapEntry) {
  Compiled r = CompileUtf8("Select\r\ncase a\r\nendselect\r\n");
  ASSERT_EQ(r.status, CompileStatus::Ok);
  std::vector<LineMapEntry> map = ReadLineMap(r.lineMap);
  // Stops the test before the indexing below if the map is too short. Entries after the second are
  // not looked at.
  ASSERT_GE(map.size(), 2u);
  EXPECT_EQ(map[0].position, 13u);  // after opcode 200
  EXPECT_EQ(map[1].position, 14u);  // after the count byte
}

TEST(ScenarioTablesRead, RoundTripKeepsEmptyTexts) {
  // A speaker-less bracket line makes an empty speaker text; texts after it must survive.
  Compiled r = CompileUtf8("Label x\r\n「あ」\r\n後の文\r\n");
  ScenarioTables t;
  std::string why;
  ASSERT_TRUE(ReadScenarioTables(r.plain, t, &why)) << why;
  // An empty text is a lone zero byte, the same as the byte that closes the table. A reader that
  // stopped at the first one would return no texts here, so the end has to be told from the file
  // size.
  ASSERT_EQ(t.texts.size(), 3u);
  EXPECT_EQ(t.texts[0], "");
  EXPECT_EQ(std::string(t.texts[1].View()), Sjis("「あ」"));
  EXPECT_EQ(std::string(t.texts[2].View()), Sjis("後の文"));
  ASSERT_EQ(t.labelNames.size(), 1u);
  EXPECT_EQ(t.labelNames[0], "x");
  EXPECT_EQ(t.labelOffsets[0], 12);
}

struct DamageCase {
  const char* name;
  Bytes bytes;
};

TEST(ScenarioTablesRead, RefusesDamagedFiles) {
  // Several rows alter the smallest layout, 15 bytes long: the header, an end command at 12, the
  // labels' closing zero at 13 and the texts' at 14, so L is 13 and T is 14. In labelRunsIntoTexts
  // the name has no zero before T at 16. In labelOffsetCut only two of the offset's four bytes fit
  // before T at 17.
  const DamageCase cases[] = {
      {"short", Bytes().i32(13).i32(14)},
      {"labelTableOutside", Bytes().i32(99).i32(14).i32(0).u8(1).u8(0).u8(0)},
      {"labelTableInHeader", Bytes().i32(4).i32(14).i32(0).u8(1).u8(0).u8(0)},
      {"textTableBeforeLabels", Bytes().i32(13).i32(13).i32(0).u8(1).u8(0).u8(0)},
      {"textTableOutside", Bytes().i32(13).i32(400).i32(0).u8(1).u8(0).u8(0)},
      {"notClosed", Bytes().i32(13).i32(14).i32(0).u8(1).u8(0).u8('a')},
      {"labelOffsetOutsideCommands",
       Bytes().i32(13).i32(21).i32(0).u8(1).str("a").i32(50).u8(0).u8(0)},
      {"labelRunsIntoTexts", Bytes().i32(13).i32(16).i32(0).u8(1).u8('a').u8('b').u8('c').u8(0)},
      {"labelOffsetCut", Bytes().i32(13).i32(17).i32(0).u8(1).str("a").u8(12).u8(0).u8(0)},
  };
  for (const auto& c : cases) {
    ScenarioTables t;
    std::string why;
    EXPECT_FALSE(ReadScenarioTables(c.bytes.v, t, &why)) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
  }
}

TEST(ScenarioTablesRead, LineMapStopsAtFiftyThousandAndIgnoresPartialEntries) {
  Bytes b;
  // An entry is eight bytes, position then line. The last one kept is i = 49999, with position
  // 49999 + 12 = 50011; the entry for i = 50000 is dropped.
  for (int i = 0; i < 50001; ++i) b.i32(i + 12).i32(i);
  b.u8(7);
  auto map = ReadLineMap(b.v);
  ASSERT_EQ(map.size(), 50000u);
  EXPECT_EQ(map[49999].position, 50011u);
  EXPECT_EQ(map[49999].line, 49999);
}

TEST(ScenarioTablesRead, ScrambledRoundTrip) {
  Compiled r = CompileUtf8("Sleep 1\r\n");
  std::vector<std::uint8_t> file, back;
  ASSERT_TRUE(ScrambleBytes(r.plain, file));
  EXPECT_EQ(file.size(), r.plain.size() + 20);
  EXPECT_TRUE(LooksScrambled(file));
  ASSERT_TRUE(UnscrambleBytes(file, back));
  EXPECT_EQ(back, r.plain);
  // Plain bytes lack the 20-byte header that scrambling puts in front, so they are refused.
  EXPECT_FALSE(UnscrambleBytes(r.plain, back));
}

// Gives each test its own scenario, alias table and folder path, shared by all the loads within
// that test. Mode 2 compiles and ends, mode 3 compiles and then loads, mode 0 loads the compiled
// file as it stands, and mode 5 also reads the debugging data.
class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = ScratchDir("game"); }
  void WriteSource(const std::string& utf8) {
    ASSERT_TRUE(WriteFileBytes(dir + "/v2_sce.txt", Sjis(utf8)));
  }
  ScenarioLoadResult Load(int mode) {
    ScenarioLoadOptions o;
    o.dataDir = dir;
    o.aliases = &aliases;
    // Collects the message texts in boxes, so no window has to be shown or closed during a test.
    o.messageBox = [this](const ByteString& t, const ByteString&) {
      boxes.push_back(std::string(t.View()));
    };
    return LoadScenario("v2_sce", mode, o, scenario);
  }
  std::string dir;
  AliasTable aliases;
  Scenario scenario;
  std::vector<std::string> boxes;
};

TEST_F(LoaderTest, ModeTwoCompilesAndEnds) {
  WriteSource("Sleep 1\r\nこんにちは\r\n");
  ScenarioLoadResult r = Load(2);
  // Result 0 means there is no scenario to run, which is also the normal outcome of mode 2.
  // Success and failure differ in the reason, which is empty only after a good compile.
  EXPECT_EQ(r.result, 0);
  EXPECT_TRUE(r.compiled);
  EXPECT_TRUE(r.reason.empty()) << r.reason;
  std::string file = ReadFileBytes(dir + "/v2_sce.dat");
  // The length is given because the expected bytes begin with zeros.
  EXPECT_EQ(file.substr(0, 4), std::string("\0\0\0\1", 4));
  std::vector<std::uint8_t> plain;
  ASSERT_TRUE(UnscrambleBytes(Span(file), plain));
  Compiled same = CompileUtf8("Sleep 1\r\nこんにちは\r\n");
  EXPECT_EQ(plain, same.plain);
  EXPECT_EQ(ReadFileBytes(dir + "/modebug.bin"),
            std::string(same.lineMap.begin(), same.lineMap.end()));
  EXPECT_TRUE(ReadFileBytes(dir + "/compile.log").empty());
}

TEST_F(LoaderTest, ModeTwoWithoutSourceFails) {
  ScenarioLoadResult r = Load(2);
  EXPECT_EQ(r.result, 0);
  EXPECT_FALSE(r.reason.empty());
}

// An if without endif stops the compile, so only the log is written. A missing label, tested
// further down, also ends mode 3 with a reason, yet the compiled file is still written.
TEST_F(LoaderTest, FailedCompileWritesNoFileAndReports) {
  WriteSource("if f1 == 1\r\n");
  ScenarioLoadResult r = Load(2);
  EXPECT_EQ(r.result, 0);
  EXPECT_FALSE(r.reason.empty());
  EXPECT_TRUE(ReadFileBytes(dir + "/v2_sce.dat").empty());
  EXPECT_FALSE(ReadFileBytes(dir + "/compile.log").empty());
}

TEST_F(LoaderTest, ModeThreeCompilesThenLoads) {
  WriteSource("Label top\r\nヒロ「やあ」\r\nGoto top\r\n");
  ScenarioLoadResult r = Load(3);
  ASSERT_EQ(r.result, 1) << r.reason;
  ASSERT_EQ(scenario.tables.texts.size(), 2u);
  EXPECT_EQ(std::string(scenario.tables.texts[1].View()), Sjis("「やあ」"));
  EXPECT_EQ(scenario.tables.labelNames.size(), 1u);
  EXPECT_EQ(scenario.debugMode, 0);
  EXPECT_TRUE(scenario.monitorLines.empty());
}

TEST_F(LoaderTest, ModeThreeWithMissingLabelWritesFilesAndEnds) {
  WriteSource("Goto nowhere\r\n");
  ScenarioLoadResult r = Load(3);
  EXPECT_EQ(r.result, 0);
  EXPECT_FALSE(r.reason.empty());
  EXPECT_FALSE(ReadFileBytes(dir + "/v2_sce.dat").empty());
}

// The source changes after the compile, and mode 0 must still return the old text: it does not
// compile again or compare the two files.
TEST_F(LoaderTest, PlayModeRunsTheStaleCompiledFile) {
  WriteSource("古い\r\n");
  ASSERT_TRUE(Load(2).reason.empty());
  WriteSource("新しい\r\n");
  ScenarioLoadResult r = Load(0);
  ASSERT_EQ(r.result, 1) << r.reason;
  ASSERT_EQ(scenario.tables.texts.size(), 1u);
  EXPECT_EQ(std::string(scenario.tables.texts[0].View()), Sjis("古い"));
}

TEST_F(LoaderTest, DebugModeReadsLineMapAndMonitorLines) {
  WriteSource("KestraScript\r\nSleep 1\r\n\r\n// note\r\nW 2\r\n");
  ASSERT_TRUE(Load(2).reason.empty());
  ScenarioLoadResult r = Load(5);
  ASSERT_EQ(r.result, 1) << r.reason;
  EXPECT_EQ(scenario.debugMode, 1);
  // Blank lines and comment lines count too, so the entry at index i shows source line i + 1.
  ASSERT_EQ(scenario.monitorLines.size(), 5u);
  EXPECT_EQ(scenario.monitorLines[4], "5 W 2");
  EXPECT_EQ(scenario.monitorLines[2], "3 ");
  ASSERT_FALSE(scenario.lineMap.empty());
  EXPECT_EQ(scenario.lineMap[0].position, 13u);
  EXPECT_EQ(scenario.lineMap[0].line, 0);
}

TEST_F(LoaderTest, RefusesFilesThatAreNotCompiledScenarios) {
  ASSERT_TRUE(WriteFileBytes(dir + "/v2_sce.dat", "not a scenario at all"));
  EXPECT_EQ(Load(0).result, 0);
  // Scrambled but damaged: a plain layout whose label table lies outside the file.
  std::vector<std::uint8_t> file;
  ASSERT_TRUE(ScrambleBytes(Bytes().i32(500).i32(600).i32(0).u8(1).u8(0).u8(0).v, file));
  ASSERT_TRUE(WriteFileBytes(dir + "/v2_sce.dat", std::string(file.begin(), file.end())));
  ScenarioLoadResult r = Load(0);
  EXPECT_EQ(r.result, 0);
  EXPECT_NE(r.reason.find("damaged"), std::string::npos);
}

TEST_F(LoaderTest, ACompiledScenarioThatCannotBeOneIsRefusedSayingWhatIsWrong) {
  std::vector<std::uint8_t> shortPlain;  // a scrambled 4-byte payload: 24 bytes in all
  ASSERT_TRUE(ScrambleBytes(Bytes().i32(13).v, shortPlain));
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"empty", "", "is empty (0 bytes)"},
      {"text", "not a scenario at all",
       "is not a compiled scenario: it does not begin with the 20-byte header"},
      {"24 bytes", std::string(shortPlain.begin(), shortPlain.end()),
       "is cut short: 24 bytes, less than the smallest compiled scenario (35 bytes)"},
      // One byte past what the compiler can write is refused before it is read.
      {"too large", std::string(kMaxCompiledFileBytes + 1, '\0'),
       "is larger than any compiled scenario can be (at most 3000020 bytes)"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteFileBytes(dir + "/v2_sce.dat", c.bytes));
    const ScenarioLoadResult r = Load(0);
    EXPECT_EQ(r.result, 0) << c.what;
    EXPECT_NE(r.reason.find(dir + "/v2_sce.dat " + c.reason), std::string::npos)
        << c.what << ": " << r.reason;
  }
  // The name must be free twice over: first so the file is reported as not found, then so a folder
  // can be created under it.
  std::remove((dir + "/v2_sce.dat").c_str());
  EXPECT_NE(Load(0).reason.find("v2_sce.dat not found"), std::string::npos);
  ASSERT_TRUE(MakeDirectory(dir + "/v2_sce.dat"));
  EXPECT_NE(Load(0).reason.find("v2_sce.dat is a folder, not a file"), std::string::npos);
}

// The compiled file is good, so the result 0 comes from the callback returning false. The counter
// shows it was called exactly once.
TEST_F(LoaderTest, PrepareStageSeamCanEndTheProgram) {
  WriteSource("Sleep 1\r\n");
  ASSERT_TRUE(Load(2).reason.empty());
  ScenarioLoadOptions o;
  o.dataDir = dir;
  int calls = 0;
  o.prepareStage = [&calls] {
    ++calls;
    return false;
  };
  EXPECT_EQ(LoadScenario("v2_sce", 0, o, scenario).result, 0);
  EXPECT_EQ(calls, 1);
}

TEST(MonitorLinesTest, CountsEveryLineAndStopsAtFiftyThousand) {
  std::string src;
  for (int i = 0; i < 50002; ++i) src += "x\r\n";
  bool tooMany = false;
  auto lines = MonitorLines(Span(src), &tooMany);
  EXPECT_TRUE(tooMany);
  EXPECT_EQ(lines.size(), 50000u);
  EXPECT_EQ(lines[49999], "50000 x");
}

TEST(MonitorLinesTest, FollowTheCompilersLinesForOtherEditorsFiles) {
  // Without the byte-order mark, and CR-only line ends as lines, the lines the line map counts.
  auto lines = MonitorLines(Span("\xEF\xBB\xBFKestraScript\r\rWait 5\r"), nullptr);
  // The empty line between the two CRs keeps its number, and the CR at the end does not start a
  // fourth line.
  EXPECT_EQ(lines, (std::vector<ByteString>{ByteString("1 KestraScript"), ByteString("2 "),
                                            ByteString("3 Wait 5")}));
}

}  // namespace
}  // namespace kestra::test
