// The define compiler's records byte for byte, the loader's tables and the lookups.
#include <gtest/gtest.h>

#include <cstring>

#include "CompileHelpers.h"
#include "common/TestPaths.h"
#include "script/DefineTable.h"
#include "script/ScenarioFile.h"
#include "script/ScenarioLoader.h"

namespace kestra::test {
namespace {

// Compiles define sources to a stream of little-endian records, reads that stream back into a
// DefineTable and checks both the bytes and the lookups. A record is a 32-bit type number followed
// by its own fields, with no length, so the reader has to know a type to step over it. The load
// tests skip the compiler and pass hand-made records to ReadRecords, or go through LoadDefine with
// files in a scratch directory. Src supplies the Shift-JIS bytes that the compiler expects.
std::vector<std::uint8_t> Src(const std::string& utf8) {
  std::string s = Sjis(utf8);
  return {s.begin(), s.end()};
}

struct DefineFixture {
  DefineTable table;
  AliasTable aliases;
  CompileLog log;
  std::vector<std::uint8_t> plain;
  // Compiling registers aliases in the fixture's table, and reading the records registers them
  // again. The second round goes into a throwaway table so that the fixture's table keeps one
  // entry per Alias statement.
  void Compile(const std::string& utf8) {
    plain = table.CompileDefineSource(Src(utf8), aliases, log);
    AliasTable loadAliases;
    table.ReadRecords(plain, &loadAliases);
  }
};

// The 512-byte animation record, laid out by hand.
Bytes Entry(const std::string& name, const std::string& group, std::initializer_list<int> fields) {
  Bytes b;
  // Name at 0, group at 260 and thirteen 32-bit fields from 460, since 460 + 13 * 4 = 512. The
  // zero fill also ends both texts.
  std::vector<std::uint8_t> block(512, 0);
  std::memcpy(block.data(), name.data(), name.size());
  std::memcpy(block.data() + 260, group.data(), group.size());
  b.v = block;
  // Cutting the block to 460 bytes makes the appended fields land at their offset; the second
  // resize pads the fields a caller left out with zeros. More than thirteen fields would be cut
  // off.
  b.v.resize(460);
  for (int f : fields) b.i32(f);
  b.v.resize(512, 0);
  return b;
}

TEST(DefineCompile, CgNamesAreNumberedInOrder) {
  DefineFixture f;
  f.Compile("FlagCGNameSet ev010\r\nFCGNS ev011\r\nfcgns ev020\r\n");
  // The long name, the short name and the lower-case form all give record type 2, and one counter
  // runs across them from 0.
  EXPECT_EQ(
      f.plain,
      Bytes().i32(2).i32(0).str("ev010").i32(2).i32(1).str("ev011").i32(2).i32(2).str("ev020").v);
  EXPECT_EQ(f.table.CgNameCount(), 3);
  EXPECT_EQ(f.table.CgName(0), "ev010");
  EXPECT_EQ(f.table.CgName(2), "ev020");
  EXPECT_EQ(f.table.CgName(600), "");
}

TEST(DefineCompile, SystemMessageReplacesLineBreakMarks) {
  DefineFixture f;
  f.Compile("SystemMessage 7 A@gB\r\nSystemMessage 1 \"　gはそのまま\"\r\n");
  // The mark @g becomes CR LF when the message is stored, so a lookup returns text that is already
  // broken into lines.
  EXPECT_EQ(f.table.SystemMessage(7), "A\r\nB");
  // The full-width space is 81 40: its second byte is no at sign.
  EXPECT_EQ(std::string(f.table.SystemMessage(1).View()), Sjis("　gはそのまま"));
}

TEST(DefineCompile, FullPictureGroupsNumberTheirMembers) {
  DefineFixture f;
  // The entries carry no name of their own: both take bg01 from the SetFullGroup before them, so
  // the order of these statements matters.
  f.Compile(
      "SetFullGroup 3 bg01\r\nSFA 1 2 3 4 5 6 7 8 9 10\r\nSetFullAnimeAlpha 1 2 3 4 5 6 7 8 0 10 "
      "11 12\r\n");
  Bytes expected;
  expected.i32(8).i32(3).str("bg01");
  // Source order: sourceX, sourceY, frameWidth, frameHeight, spotX, spotY, frameTime,
  // cyclePause, randomPause, frameCount (then maskX, maskY); stored in field order.
  expected.i32(9).add(Entry("bg01", "", {1, 2, 3, 4, 0, 0, 5, 6, 10, 7, 8, 9, 0}));
  // Here the two extra arguments 11 and 12 fill the mask fields that were 0 in the first entry.
  // The source's tenth value, frameCount, is stored ahead of frameTime, so 7 8 0 10 becomes 10 7 8
  // 0.
  expected.i32(9).add(Entry("bg01", "", {1, 2, 3, 4, 11, 12, 5, 6, 10, 7, 8, 0, 0}));
  EXPECT_EQ(f.plain, expected.v);
  ASSERT_EQ(f.table.FullEntries().size(), 2u);
  EXPECT_EQ(f.table.FullEntries()[0].memberIndex, 0);
  // The last stored field is 0 in both records, so this index does not come from there; it counts
  // the entries within the group.
  EXPECT_EQ(f.table.FullEntries()[1].memberIndex, 1);
  EXPECT_EQ(f.table.FullGroup(3).name, "bg01");
  EXPECT_EQ(f.table.FullGroup(3).members.size(), 2u);
  // The first argument is the member index. An index past the last member gives null instead of
  // the nearest entry.
  const AnimationEntry* second = f.table.FindFullAnimation(1, ByteString("bg01"));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->maskX, 11);
  EXPECT_EQ(f.table.FindFullAnimation(2, ByteString("bg01")), nullptr);
}

TEST(DefineCompile, BlinkAndMouthEntries) {
  DefineFixture f;
  f.Compile(
      "SMPC ch01 1 2 3 4 5 6\r\nSMTIME 10 20 30\r\nSKG 2 ヒロ\r\nSKA ch01k 7 8 9 10 11 "
      "12\r\nDCL\r\n");
  Bytes expected;
  expected.i32(3).add(Entry("ch01", "", {1, 2, 3, 4, 0, 0, 5, 6}));
  expected.i32(4).i32(10).i32(20).i32(30);
  expected.i32(7).i32(2).str(Sjis("ヒロ"));
  // The group text at offset 260 is the name from the SKG before it. The blink entry above has no
  // group and leaves that area zero.
  expected.i32(6).add(Entry("ch01k", Sjis("ヒロ"), {7, 8, 9, 10, 0, 0, 11, 12}));
  expected.i32(5);
  EXPECT_EQ(f.plain, expected.v);
  // The entry was written as ch01, so the lookup ignores case.
  ASSERT_NE(f.table.FindBlink(ByteString("CH01")), nullptr);
  EXPECT_EQ(f.table.FindBlink(ByteString("ch01"))->sourceY, 2);
  EXPECT_EQ(f.table.BlinkTiming()[2], 30);
  EXPECT_EQ(f.table.DebugCgList(), 1);
  ASSERT_NE(f.table.FindMouthInGroup(ByteString("ch01k"), ByteString(Sjis("ヒロ"))), nullptr);
  EXPECT_EQ(f.table.MouthGroup(2).members.size(), 1u);
}

TEST(DefineCompile, UnknownWordsAndTheirArgumentsAreSkipped) {
  DefineFixture f;
  f.Compile("Nonsense 1 2 three\r\nFCGNS ev1\r\n");
  // The words 1, 2 and three are dropped along with the unknown command, nothing is logged, and
  // numbering still starts at 0 with the next valid statement.
  EXPECT_EQ(f.plain, Bytes().i32(2).i32(0).str("ev1").v);
  EXPECT_TRUE(f.log.Text().empty());
}

TEST(DefineCompile, OtherRecords) {
  DefineFixture f;
  f.Compile(
      "SetLanguage 2\r\nFlowXYSet 4 1 2 1\r\nFlowTextSet 4 a b c\r\nMemoryText 0 題 説明\r\n");
  EXPECT_EQ(f.plain, Bytes()
                         .i32(10)
                         .i32(2)
                         .i32(11)
                         .i32(4)
                         .i32(1)
                         .i32(2)
                         .i32(1)
                         .i32(12)
                         .i32(4)
                         .str("a")
                         .str("b")
                         .str("c")
                         .i32(14)
                         .i32(0)
                         .str(Sjis("題"))
                         .str(Sjis("説明"))
                         .v);
  EXPECT_EQ(f.table.Language(), 2);
  EXPECT_TRUE(f.table.Flow(4).used);
  // The loaded mode is the record's last value plus 5: 1 is stored here and 6 is read back.
  EXPECT_EQ(f.table.Flow(4).mode, 6);
  EXPECT_EQ(f.table.GetFlowText(4).texts[2], "c");
  EXPECT_EQ(std::string(f.table.GetMemoryText(0).title.View()), Sjis("題"));
  EXPECT_EQ(f.table.MemoryTextCount(), 1);
}

TEST(DefineCompile, AliasRecordAndWarnings) {
  DefineFixture f;
  // Calls the compiler directly because Compile would throw away the loaded alias table, which is
  // checked below.
  f.plain = f.table.CompileDefineSource(Src("Alias hp f5\r\nAlias hp f6\r\n"), f.aliases, f.log);
  Bytes rec;
  // The record body is 50 bytes, 40 for the name and 10 for the replacement, both filled up with
  // zeros. With the type number that makes the 54 bytes compared below.
  std::vector<std::uint8_t> fields(50, 0);
  std::memcpy(fields.data(), "hp", 2);
  std::memcpy(fields.data() + 40, "f5", 2);
  rec.i32(13).v.insert(rec.v.end(), fields.begin(), fields.end());
  ASSERT_GE(f.plain.size(), 54u);
  EXPECT_EQ(std::vector<std::uint8_t>(f.plain.begin(), f.plain.begin() + 54), rec.v);
  EXPECT_EQ(f.aliases.LookupAlias(ByteString("HP")), "f5");
  EXPECT_NE(f.log.Text().find(Sjis("WARNING : 同一のAlias名「hp」")), std::string::npos);
  AliasTable loaded;
  f.table.ReadRecords(f.plain, &loaded);
  // The duplicate is warned about but still written, so both entries come back; the lookup takes
  // the first, f5.
  EXPECT_EQ(loaded.Count(), 2);
  EXPECT_EQ(loaded.LookupAlias(ByteString("hp")), "f5");
}

TEST(DefineCompile, OtherEditorsFilesGiveTheSameRecords) {
  // A byte-order mark and CR-only line ends (with a comment that would swallow the rest).
  DefineFixture plainFile, otherEditor;
  plainFile.plain = plainFile.table.CompileDefineSource(Src("// cg\r\nFCGNS ev01\r\n"),
                                                        plainFile.aliases, plainFile.log);
  const std::string raw = "\xEF\xBB\xBF// cg\rFCGNS ev01\r";
  otherEditor.plain = otherEditor.table.CompileDefineSource(
      std::vector<std::uint8_t>(raw.begin(), raw.end()), otherEditor.aliases, otherEditor.log);
  // Without this check, two empty results would also pass as equal.
  EXPECT_FALSE(plainFile.plain.empty());
  EXPECT_EQ(otherEditor.plain, plainFile.plain);
  EXPECT_NE(otherEditor.log.Text().find(Sjis("WARNING : ファイルの先頭にUTF-8のBOMがあります。")),
            std::string::npos);
  EXPECT_NE(otherEditor.log.Text().find(Sjis("WARNING : 改行コードがCRだけになっています。")),
            std::string::npos);
}

TEST(DefineLoad, UnknownRecordTypesAreSkippedFourBytesAtATime) {
  DefineTable t;
  // Neither 99 nor the 0 after it is a known type, so the reader moves on twice by four bytes and
  // then meets type 2 for number 5. The count is 1 and not 6, as it counts the names that were
  // set.
  t.ReadRecords(Bytes().i32(99).i32(0).i32(2).i32(5).str("ev5").v, nullptr);
  EXPECT_EQ(t.CgName(5), "ev5");
  EXPECT_EQ(t.CgNameCount(), 1);
}

TEST(DefineLoad, TruncatedAndOutOfRangeRecordsAreSafe) {
  DefineTable t;
  // Three records in one stream: a name number far too high, a negative number, and a blink entry
  // that ends after 4 of its 512 bytes. None of them may leave an entry behind.
  t.ReadRecords(Bytes().i32(2).i32(100000).str("far").i32(15).i32(-3).str("x").i32(3).i32(1).v,
                nullptr);
  EXPECT_EQ(t.CgName(0), "");
  EXPECT_TRUE(t.BlinkEntries().empty());
  t.ReadRecords(Bytes().i32(2).i32(1).u8('a').v, nullptr);  // unterminated text
  EXPECT_EQ(t.CgName(1), "");
}

TEST(DefineLoad, DuplicatedFlowEntryShowsBoxAndKeepsTheFirst) {
  DefineTable t;
  std::vector<std::string> boxes;
  t.messageBox = [&](const ByteString& text, const ByteString& caption) {
    boxes.push_back(std::string(text.View()) + "|" + std::string(caption.View()));
  };
  // Both records are for flag 4. The first gives a = 1 and mode 0 + 5 = 5; the second, with 9, 9
  // and 2, is reported once and its values are dropped.
  t.ReadRecords(Bytes().i32(11).i32(4).i32(1).i32(2).i32(0).i32(11).i32(4).i32(9).i32(9).i32(2).v,
                nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], Sjis("フローシステムのフラグ設定が重複しています(FlagNo:4)") + "|SYSTEM");
  EXPECT_EQ(t.Flow(4).a, 1);
  EXPECT_EQ(t.Flow(4).mode, 5);
}

TEST(DefineLoad, SystemPartsStartWithDotEntries) {
  DefineFixture f;
  f.Compile("SystemPartsFile p_title_a\r\n");
  EXPECT_TRUE(f.table.IsSystemPart(ByteString("P_TITLE_A")));
  EXPECT_TRUE(f.table.IsSystemPart(ByteString("..")));
  EXPECT_FALSE(f.table.IsSystemPart(ByteString("bg01")));
  // The parts list lives in the table alone: the statement fills it during compilation and writes
  // no record, so it is not in the compiled bytes.
  EXPECT_TRUE(f.plain.empty());
}

TEST(DefineLoad, RunModes) {
  std::string dir = ScratchDir("game");
  ASSERT_TRUE(WriteFileBytes(dir + "/v2_define.txt", Sjis("FCGNS ev1\r\n")));
  DefineTable t;
  AliasTable a;
  bool compiled = false;
  // Run mode 4 compiles the text and writes the .dat file. The result 0 marks a run that ends
  // after compiling, not a failure.
  EXPECT_EQ(t.LoadDefine("v2_define", 4, dir, a, &compiled), 0);
  EXPECT_TRUE(compiled);
  std::string file = ReadFileBytes(dir + "/v2_define.dat");
  std::vector<std::uint8_t> plain;
  ASSERT_TRUE(UnscrambleBytes(std::vector<std::uint8_t>(file.begin(), file.end()), plain));
  EXPECT_EQ(plain, Bytes().i32(2).i32(0).str("ev1").v);

  // A new table shows that the name comes from the .dat file, since mode 0 does not compile.
  DefineTable play;
  EXPECT_EQ(play.LoadDefine("v2_define", 0, dir, a, &compiled), 1);
  EXPECT_FALSE(compiled);
  EXPECT_EQ(play.CgName(0), "ev1");

  std::string empty = ScratchDir("empty");
  DefineTable none;
  // With no source text there is nothing to compile, so mode 4 returns 1 here and leaves the table
  // empty.
  EXPECT_EQ(none.LoadDefine("v2_define", 4, empty, a, &compiled), 1);
  EXPECT_EQ(none.CgNameCount(), 0);
}

TEST(DefineLoad, AFileThatCannotBeReadIsToldNamingItAndTheGameGoesOn) {
  const std::string dir = ScratchDir("damaged-define");
  auto scrambled = [](const Bytes& plain) {
    std::vector<std::uint8_t> file;
    ScrambleBytes(plain.v, file);
    return std::string(file.begin(), file.end());
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* told;  // UTF-8; empty: nothing is told
    int cgNames;       // CG names read before the damage
  };
  // In the cut file the first record is complete and the second stops after one letter of its
  // name. What was read before the damage is kept, hence one name; the other damaged files are
  // refused as a whole and give none.
  const Case cases[] = {
      {"whole", scrambled(Bytes().i32(2).i32(0).str("ev1")), "", 1},
      {"cut in a record", scrambled(Bytes().i32(2).i32(0).str("ev1").i32(2).i32(1).u8('e')),
       "途中で切れています", 1},
      {"not scrambled", "FCGNS ev1", "定義ファイルの形式ではありません", 0},
      {"empty", "", "空のファイルです", 0},
      {"too large", std::string(kMaxCompiledFileBytes + 1, '\0'), "大きすぎます", 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteFileBytes(dir + "/v2_define.dat", c.bytes));
    DefineTable t;
    std::vector<std::string> boxes;
    t.messageBox = [&](const ByteString& text, const ByteString&) {
      boxes.push_back(std::string(text.View()));
    };
    AliasTable a;
    // The result is 1 for damaged files too, so a caller learns of the damage through the message
    // box and not from the return value.
    EXPECT_EQ(t.LoadDefine("v2_define", 0, dir, a), 1) << c.what;
    EXPECT_EQ(t.CgNameCount(), c.cgNames) << c.what;
    if (std::string(c.told).empty()) {
      EXPECT_TRUE(boxes.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(boxes.size(), 1u) << c.what;
    // The box has to hold both the full path and the reason; they are searched for separately so
    // that the wording around them may change.
    EXPECT_NE(boxes[0].find(Sjis("定義ファイル「" + dir + "/v2_define.dat」")), std::string::npos)
        << c.what;
    EXPECT_NE(boxes[0].find(Sjis(c.told)), std::string::npos) << c.what;
  }
}

TEST(DefineLoad, AliasWarningsSurviveOnlyWhenTheScenarioIsNotCompiledAfter) {
  std::string dir = ScratchDir("game");
  ASSERT_TRUE(WriteFileBytes(dir + "/v2_define.txt", "Alias hp f5\r\nAlias hp f6\r\n"));
  DefineTable t;
  AliasTable a;
  EXPECT_EQ(t.LoadDefine("v2_define", 4, dir, a), 0);
  // Mode 4 stops after the define file, so nothing has deleted the log with the duplicate warning.
  EXPECT_NE(ReadFileBytes(dir + "/compile.log").find(Sjis("同一のAlias名「hp」")),
            std::string::npos);
  // In run mode 2 the scenario loader deletes the log before compiling the scenario.
  ASSERT_TRUE(WriteFileBytes(dir + "/v2_sce.txt", "Sleep 1\r\n"));
  ScenarioLoadOptions o;
  o.dataDir = dir;
  o.aliases = &a;
  Scenario scenario;
  EXPECT_EQ(t.LoadDefine("v2_define", 2, dir, a), 1);
  EXPECT_TRUE(LoadScenario("v2_sce", 2, o, scenario).reason.empty());
  // The scenario has no diagnostics of its own, so an empty log shows that the define warnings
  // were removed and not merely followed by others.
  EXPECT_TRUE(ReadFileBytes(dir + "/compile.log").empty());
}

}  // namespace
}  // namespace kestra::test
