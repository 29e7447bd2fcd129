// Byte-exact encodings of statements, built from the documented layouts rather than the compiler.
#include <gtest/gtest.h>

#include "CompileHelpers.h"

namespace kestra::test {
namespace {

// Compiles short scripts and compares the command bytes they produce with bytes put together by
// hand. A table pairs sources with expected streams, and one parameterised test compiles a source
// and compares the whole stream, so a missing or extra byte fails as surely as a wrong one. The
// plain tests after it look at what a byte list alone does not show: equal results from different
// separators, the text and label tables, the log text and a failing status. Text indexes and
// message numbers start at 0 for each table case, and label offsets count from the start of the
// file, where commands begin at 12.
struct EncodingCase {
  // Doubles as the gtest name of the case, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  std::string source;  // UTF-8; "KestraScript" at the start selects the extended set
  Bytes expected;      // the command stream from offset 12, without the end command
};

// Text indexes are given in the order the statements add them.
std::vector<EncodingCase> Cases() {
  // The header line writes no command, so a label in front of the first statement is still at
  // offset 12 in sources that start with it. It does count as a source line.
  const std::string X = "KestraScript\r\n";
  // A flag is stored as a tag byte and a u16 number: 61 for f, 62 for g, 65 for c, 66 for v. An
  // F2F source may also be a literal, tag 64 with an i32. An if writes the opposite comparison and
  // jumps when that holds, so == gives 37 against a literal and 56 against a flag. In
  // IfWithoutElse the jump fills 12 bytes from 12 and Sleep 3 more, which puts endif at 27.
  // FlagCheck and JZ are not turned round: they jump when the comparison as written is true.
  return {
      {"FlagCheckWithLabel", "Label lab\r\nFlagCheck f10 >= 5 lab\r\n",
       Bytes().u8(41).u8(61).u16(10).i32(5).i32(12)},
      {"FlagCheckGosubGlobal", "Label lab\r\nFlagCheckGosub g3 != 1 lab\r\n",
       Bytes().u8(43).u8(62).u16(3).i32(1).i32(12)},
      {"FlagCheckCgAndReplayKinds", "Label l\r\nFlagCheck c5 = 1 l\r\nFlagCheck v2 < 1 l\r\n",
       Bytes().u8(36).u8(65).u16(5).i32(1).i32(12).u8(38).u8(66).u16(2).i32(1).i32(12)},
      {"F2FCheck", "Label l\r\nF2FCheck g1 <= f2 l\r\n",
       Bytes().u8(59).u8(62).u16(1).u8(61).u16(2).i32(12)},
      {"ExtendedFlagSetFlagToFlag", X + "FlagSet f1 f2\r\n",
       Bytes().u8(53).u8(61).u16(1).u8(61).u16(2)},
      {"ExtendedFlagSetLiteral", X + "FlagSet f1 7\r\n", Bytes().u8(30).u8(61).u16(1).i32(7)},
      {"ExtendedFlagSpellings", X + "FSet f[12] 1\r\nFSet flag[13] 1\r\nFSet global[14] 1\r\n",
       Bytes().u8(30).u8(61).u16(12).i32(1).u8(30).u8(61).u16(13).i32(1).u8(30).u8(62).u16(14).i32(
           1)},
      {"ExtendedCgAndReplayDestinations", X + "FlagSet c5 3\r\nFSet v[7] 4\r\nFInc c6\r\n",
       Bytes().u8(30).u8(65).u16(5).i32(3).u8(30).u8(66).u16(7).i32(4).u8(25).u8(65).u16(6).i32(1)},
      {"ExtendedBareNumberIsLocalFlag", X + "FInc 12\r\n", Bytes().u8(25).u8(61).u16(12).i32(1)},
      {"BaseFlagSet", "FlagSet f1 7\r\n", Bytes().u8(30).u8(61).u16(1).i32(7)},
      {"BaseFlagSetGlobalUpperCase", "FlagSet G2 -1\r\n", Bytes().u8(30).u8(62).u16(2).i32(-1)},
      {"BaseF2FSetLiteralSource", "F2FSet f1 5\r\nF2FAdd f1 g2\r\n",
       Bytes().u8(53).u8(61).u16(1).u8(64).i32(5).u8(48).u8(61).u16(1).u8(62).u16(2)},
      {"BaseF2FRand", "F2FRand f1 3 g4\r\n", Bytes().u8(54).u8(61).u16(1).i32(3).u8(62).u16(4)},
      {"BaseFlagRand", "FlagRand f9 1 6\r\n", Bytes().u8(34).u8(61).u16(9).i32(1).i32(6)},
      {"EffectShorthandPattern", "Effect 94\r\n", Bytes().u8(81).i32(0)},
      {"EffectPlain", "Effect 12\r\n", Bytes().u8(77).u8(12)},
      {"EffectShorthandFlash", "EF 90\r\n",
       Bytes().u8(78).i32(0).i32(0).i32(0).i32(220).i32(220).i32(220).i32(200).u8(77).u8(23)},
      {"EffectShorthandShake", "EF 91\r\nEF 92\r\n",
       Bytes().u8(80).u16(0).u16(30).u16(80).u16(400).u8(80).u16(30).u16(0).u16(80).u16(400)},
      {"EffectShorthandFlashShort", "EF 93\r\nEF 95\r\n",
       Bytes()
           .u8(78)
           .i32(0)
           .i32(0)
           .i32(0)
           .i32(220)
           .i32(220)
           .i32(220)
           .i32(10)
           .u8(77)
           .u8(21)
           .u8(81)
           .i32(0)},
      {"WaitInTenths", X + "Wait 5\r\n", Bytes().u8(100).u16(500)},
      {"SleepInMilliseconds", "Sleep 5\r\n", Bytes().u8(100).u16(5)},
      {"MovieWritesFourCommands", "Movie op01\r\n",
       Bytes().u8(14).u8(111).u16(0).u16(0).u16(0).u16(0).u16(0).i32(0).u8(183).u8(115)},
      {"CgMidDeleteCountsFromOne", X + "CgMidDelete 1\r\n", Bytes().u8(76).u8(0)},
      {"ExtendedSaveStatusOneText", X + "SaveStatus title\r\n", Bytes().u8(20).i32(0).i32(1)},
      {"BaseSaveStatusTwoTexts", "SS title sub\r\n", Bytes().u8(20).i32(0).i32(1)},
      {"VShorthands", X + "V 15\r\nV 19\r\nV 20\r\nV 21\r\nV 7\r\n",
       Bytes()
           .u8(79)
           .u16(32)
           .u8(77)
           .u8(23)
           .u8(77)
           .u8(21)
           .u8(80)
           .u16(0)
           .u16(30)
           .u16(80)
           .u16(400)
           .u8(80)
           .u16(30)
           .u16(0)
           .u16(80)
           .u16(400)
           .u8(77)
           .u8(7)},
      {"ExtendedConditionalJumps", X + "Label l\r\nJZ f1 3 l\r\nJPZ f1 g2 l\r\n",
       Bytes().u8(36).u8(61).u16(1).i32(3).i32(12).u8(60).u8(61).u16(1).u8(62).u16(2).i32(12)},
      {"ExtendedFixedFlagCommands", X + "FS f1\r\nFDec f2\r\nFC g3\r\n",
       Bytes().u8(30).u8(61).u16(1).i32(1).u8(26).u8(61).u16(2).i32(1).u8(30).u8(62).u16(3).i32(0)},
      {"ExtendedReturnTitle", X + "RT\r\n", Bytes().u8(240).i32(1).i32(0)},
      {"ExtendedCgMidReordered", X + "CgMid bg01 2 100 -5\r\nCMA ch01 3\r\n",
       Bytes().u8(131).u8(2).i32(100).i32(-5).i32(0).u8(130).u8(3).i32(1)},
      {"ExtendedCgBg", X + "CB bg01\r\n",
       Bytes().u8(76).u8(0).u8(76).u8(1).u8(76).u8(2).u8(76).u8(3).u8(76).u8(4).u8(70).i32(0)},
      {"ExtendedColorFill", X + "CFDark 1 2 3\r\n", Bytes().u8(86).u8(1).u8(2).u8(3).u16(0).u16(0)},
      // The end-of-replay marker is the opcode alone; the label after it sits one byte on.
      {"ExtendedRecordEndWritesItsOpcode", X + "RecE 5\r\nRecS 3\r\n", Bytes().u8(4).u8(2).u8(3)},
      {"ExtendedRecEThenLabel", X + "RecE 5\r\nLabel a\r\nGoto a\r\n",
       Bytes().u8(4).u8(11).i32(13)},
      {"ExtendedRecordEndThenLabel", X + "RecordEnd 5\r\nLabel a\r\nGoto a\r\n",
       Bytes().u8(4).u8(11).i32(13)},
      {"BaseCgMidAndClears", "CM 1 40 ch01\r\nCMCA\r\n",
       Bytes()
           .u8(72)
           .u8(1)
           .i32(40)
           .i32(0)
           .u8(76)
           .u8(0)
           .u8(76)
           .u8(1)
           .u8(76)
           .u8(2)
           .u8(76)
           .u8(3)
           .u8(76)
           .u8(4)
           .u8(76)
           .u8(5)
           .u8(76)
           .u8(6)
           .u8(76)
           .u8(7)
           .u8(76)
           .u8(8)
           .u8(76)
           .u8(9)},
      {"BaseCgFullMidClear", "CFMC bg02\r\n",
       Bytes()
           .u8(76)
           .u8(0)
           .u8(76)
           .u8(1)
           .u8(76)
           .u8(2)
           .u8(76)
           .u8(3)
           .u8(76)
           .u8(4)
           .u8(76)
           .u8(5)
           .u8(76)
           .u8(6)
           .u8(76)
           .u8(7)
           .u8(76)
           .u8(8)
           .u8(76)
           .u8(9)
           .u8(70)
           .i32(0)},
      {"ColorModes", "CModeNone\r\nCModeDark 1 2 3\r\nCModeSepia\r\nColorMode 9 4 5 6\r\n",
       Bytes()
           .u8(87)
           .i32(0)
           .u8(0)
           .u8(0)
           .u8(0)
           .u8(87)
           .i32(1)
           .u8(1)
           .u8(2)
           .u8(3)
           .u8(87)
           .i32(3)
           .u8(0)
           .u8(0)
           .u8(0)
           .u8(87)
           .i32(9)
           .u8(4)
           .u8(5)
           .u8(6)},
      {"StringCommands",
       "StringSet s1 abc\r\nS2SC s2 S3\r\nTextOut 1 2 3 4 s5\r\nTextOut 1 2 3 4 abc\r\n",
       Bytes()
           .u8(31)
           .u16(1)
           .i32(0)
           .u8(32)
           .u16(2)
           .u16(3)
           .u8(142)
           .i32(1)
           .i32(2)
           .i32(3)
           .i32(4)
           .u8(67)
           .u16(5)
           .u8(142)
           .i32(1)
           .i32(2)
           .i32(3)
           .i32(4)
           .u8(68)
           .i32(0)},
      {"RecEInBaseSet", "RecE 4\r\nVE\r\n", Bytes().u8(4).u8(4)},
      {"BaseRecEThenLabel", "RecE 5\r\nLabel a\r\nGoto a\r\n", Bytes().u8(4).u8(11).i32(13)},
      {"GotoGosubReturn", "$ top\r\ng top\r\ngs top\r\nReturn\r\n",
       Bytes().u8(11).i32(12).u8(12).i32(12).u8(13)},
      // Six lines are as many as the choice display offers.
      {"SixChoices",
       X + "SP a b c d e f end\r\nSelect (6)\r\n" +
           [] {
             std::string cases;
             // The case texts repeat the six words of the SP statement, so they add no new texts.
             // The std::string around the literal is needed: a bare literal plus a char would be
             // pointer arithmetic.
             for (char c = 'a'; c <= 'f'; ++c) cases += std::string("case ") + c + "\r\n";
             return cases;
           }() +
           "endselect\r\n",
       [] {
         Bytes b;
         // One pass for SP and one for Select. Both write the same choice command, because Select
         // finds the texts SP has already added and reuses their indexes 0 to 5.
         for (int pass = 0; pass < 2; ++pass) {
           b.u8(200).u8(6);
           for (int i = 0; i < 6; ++i) b.i32(i);
         }
         // Case markers count from 1 while text indexes count from 0. The source has no break, so
         // no jump stands between the markers, and endselect adds no command of its own.
         for (int i = 1; i <= 6; ++i) b.u8(201).u8(i);
         return b;
       }()},
      {"SelectPrintAndDefault", "SP a b end\r\nSD 2\r\n",
       Bytes().u8(200).u8(2).i32(0).i32(1).u8(201).u8(2)},
      {"MessageVoiceAndSpeaker", "w0010023ヒロ「こんにちは」\r\n",
       Bytes().u8(230).i32(0).i32(1).i32(2).i32(0)},
      {"MessageForms", "ヒロ（笑）\r\nw0010024ただの声\r\nナレーション\r\n@!「独り言」\r\n",
       Bytes()
           .u8(231)
           .i32(0)
           .i32(1)
           .i32(0)
           .u8(232)
           .i32(2)
           .i32(3)
           .i32(1)
           .u8(233)
           .i32(4)
           .i32(2)
           .u8(233)
           .i32(5)
           .i32(3)},
      {"RepeatedTextReused", "同じ\r\nSleep 1\r\n同じ\r\n",
       Bytes().u8(233).i32(0).i32(0).u8(100).u16(1).u8(233).i32(0).i32(1)},
      {"IfWithoutElse", "if f1 == 3\r\nSleep 1\r\nendif\r\n",
       Bytes().u8(37).u8(61).u16(1).i32(3).i32(27).u8(100).u16(1)},
      // Without its parentheses the extended condition loses its first and last character:
      // flag 101 (a bare number names a local flag) against the literal 0.
      {"ExtendedIfWithoutParentheses", X + "if f101 == 7\r\nendif\r\n",
       Bytes().u8(37).u8(61).u16(101).i32(0).i32(24)},
      {"IfBaseSingleEquals", "if f1 = g2\r\nendif\r\n",
       Bytes().u8(56).u8(61).u16(1).u8(62).u16(2).i32(23)},
      {"NestedIfElse",
       X + "if (f1 == f2)\r\nif (g3 < 5)\r\nSleep 1\r\nendif\r\nelse\r\nSleep 2\r\nendif\r\n",
       Bytes()
           .u8(56)
           .u8(61)
           .u16(1)
           .u8(61)
           .u16(2)
           .i32(43)
           .u8(41)
           .u8(62)
           .u16(3)
           .i32(5)
           .i32(38)
           .u8(100)
           .u16(1)
           .u8(11)
           .i32(46)
           .u8(100)
           .u16(2)},
      {"SelectTwoCases", "Select\r\ncase A\r\nSleep 1\r\nbreak\r\ncase B\r\nbreak\r\nendselect\r\n",
       Bytes()
           .u8(200)
           .u8(2)
           .i32(0)
           .i32(1)
           .u8(201)
           .u8(1)
           .u8(100)
           .u16(1)
           .u8(11)
           .i32(39)
           .u8(201)
           .u8(2)
           .u8(11)
           .i32(39)},
      {"SelectContinue", X + "Select (1)\r\ncase A\r\ncontinue\r\nendselect\r\n",
       Bytes().u8(200).u8(1).i32(0).u8(201).u8(1).u8(11).i32(12)},
      // "Wait" begins with W, so the message line takes it as a voice name with an empty text.
      {"IfAgainstAnAliasOfAGlobalFlag", "Alias gold g3\r\nif f1 < gold\r\nendif\r\n",
       Bytes().u8(60).u8(61).u16(1).u8(62).u16(3).i32(23)},
      {"IfInsideACaseKeepsTheSelectLabels",
       "Select\r\ncase A\r\nif f1 == 1\r\nbreak\r\nendif\r\nbreak\r\nendselect\r\n",
       // choice at 12 (6 bytes), case at 18, if at 20 (12), break at 32, endif at 37, break,
       // endselect at 42.
       Bytes()
           .u8(200)
           .u8(1)
           .i32(0)
           .u8(201)
           .u8(1)
           .u8(37)
           .u8(61)
           .u16(1)
           .i32(1)
           .i32(37)
           .u8(11)
           .i32(42)
           .u8(11)
           .i32(42)},
      {"FileWithoutHeaderTreatsWaitAsMessage", "Wait\r\n", Bytes().u8(232).i32(0).i32(1).i32(0)},
      {"AliasAppliesToFlags", "Alias hero f120\r\nFlagAdd hero 1\r\n",
       Bytes().u8(25).u8(61).u16(120).i32(1)},
      {"BlockCommentAndLineComment", "/* Sleep 9 */Sleep 1 // Sleep 8\r\n", Bytes().u8(100).u16(1)},
      {"KeywordsIgnoreCase", "sLeEp 3\r\n", Bytes().u8(100).u16(3)},
  };
}

// Holds no state of its own; it only ties the table rows to the test body.
class Encoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(Encoding, CompilesToDocumentedBytes) {
  const EncodingCase& c = GetParam();
  Compiled r = CompileUtf8(c.source);
  // Ends the case here on a failed compile, so the report shows the compiler's reason and not a
  // pile of differing bytes.
  ASSERT_EQ(r.status, CompileStatus::Ok) << r.reason;
  EXPECT_EQ(r.Commands(), c.expected.v);
  // Commands() leaves the end command out, so it is checked on its own. The label table starts at
  // L, directly after the stream, which makes L - 1 the last command byte. For "Sleep 5" the
  // statement fills 12 to 14, the end command is at 15 and L is 16.
  EXPECT_EQ(r.plain[r.L() - 1], 1) << "the stream ends with the end command";
}

// The prefix makes this suite Script/Encoding, separate from the plain Encoding tests below, which
// use no fixture. The lambda replaces gtest's running numbers with the case names, so a failure
// names its row.
INSTANTIATE_TEST_SUITE_P(Script, Encoding, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A space, a comma and a line end all separate operands alike, so a statement may run over several
// lines. It is complete once its operands are read: none of the three sources ends in a line feed.
// Only the first result is compared with literal bytes, and the other two are held against it.
TEST(Encoding, SeparatorsDoNotMatter) {
  Compiled spaces = CompileUtf8("FlagSet f1 5");
  Compiled commas = CompileUtf8("FlagSet,f1,5");
  Compiled lines = CompileUtf8("FlagSet\r\nf1\r\n5");
  EXPECT_EQ(spaces.Commands(), Bytes().u8(30).u8(61).u16(1).i32(5).v);
  EXPECT_EQ(commas.Commands(), spaces.Commands());
  EXPECT_EQ(lines.Commands(), spaces.Commands());
}

// The second message is the fourth statement but gets number 1, since Sleep and FlagSet do not
// advance the count. Text index and message number agree here only because both texts are new; in
// the table's RepeatedTextReused case the index stays 0 while the number goes on to 1.
TEST(Encoding, MessageNumbersCountMessagesOnly) {
  Compiled r = CompileUtf8("一\r\nSleep 1\r\nFlagSet f1 2\r\n二\r\n");
  auto cmds = r.Commands();
  // 233, text 0, number 0; sleep; flagset; 233, text 1, number 1.
  EXPECT_EQ(cmds, Bytes()
                      .u8(233)
                      .i32(0)
                      .i32(0)
                      .u8(100)
                      .u16(1)
                      .u8(30)
                      .u8(61)
                      .u16(1)
                      .i32(2)
                      .u8(233)
                      .i32(1)
                      .i32(1)
                      .v);
}

// Reads the text table from T to the end of the file. The message is split into voice, speaker and
// spoken text, stored in that order in Shift-JIS. The double quotes around the line are dropped,
// while the Japanese brackets stay part of the text. A zero byte ends each text and one more
// closes the table.
TEST(Encoding, MessagePartsAreTheDocumentedTexts) {
  Compiled r = CompileUtf8("\"w0010023ヒロ「こんにちは」\"\r\n");
  ASSERT_EQ(r.status, CompileStatus::Ok);
  std::string tableBytes(r.plain.begin() + r.T(), r.plain.end());
  EXPECT_EQ(tableBytes, std::string("w0010023") + '\0' + Sjis("ヒロ") + '\0' +
                            Sjis("「こんにちは」") + '\0' + '\0');
}

// No digits are needed after the w: the first eight characters become the voice name and the rest
// the text, which gives the voice-only form 232 with texts 0 and 1.
TEST(Encoding, LowerCaseWAlwaysGivesAVoice) {
  Compiled r = CompileUtf8("wellwellthere\r\n");
  EXPECT_EQ(r.Commands(), Bytes().u8(232).i32(0).i32(1).i32(0).v);
  std::string tableBytes(r.plain.begin() + r.T(), r.plain.end());
  // The explicit length keeps the zero bytes inside the literal, where a plain conversion would
  // stop at the first: 8 + 1 + 5 + 1 for the two texts and 1 for the closing byte make 16.
  EXPECT_EQ(tableBytes, std::string("wellwell\0there\0\0", 16));
}

TEST(Encoding, FirstIfMakesSystemLabelsZeroAndOne) {
  Compiled r = CompileUtf8("if f1 == 1\r\nelse\r\nendif\r\n");
  ASSERT_EQ(r.status, CompileStatus::Ok);
  // Label table: _SYSLABEL_00000 (else) then _SYSLABEL_00001 (endif), in definition order.
  Bytes labels;
  // The if fills 12 to 23 and the jump written by else 24 to 28, so the else branch starts at 29.
  // That branch is empty, so endif lands on 29 as well and both labels share the offset. The table
  // compared runs from L to T and so includes its closing zero.
  labels.str("_SYSLABEL_00000").i32(29).str("_SYSLABEL_00001").i32(29).u8(0);
  std::vector<std::uint8_t> table(r.plain.begin() + r.L(), r.plain.begin() + r.T());
  EXPECT_EQ(table, labels.v);
}

TEST(Encoding, LineNumbersAfterAnIfScanAreRestored) {
  Compiled r = CompileUtf8("if f1 == 1\r\nSleep 1\r\nendif\r\nSleep x\r\n");
  EXPECT_EQ(r.log, LogOf({Sjis("「x」を検索してください。　--- 数値を指定する所に、それ以外の文字が"
                               "使用されている可能性があります。 ---(Line:4)")},
                         true));
}

// The second "a" would lie at 15, after the Sleep, but the jump goes to 12, so a repeated label
// neither fails the compile nor replaces the first. Label names are case sensitive, unlike
// keywords, so "Start" does not find "start".
TEST(Encoding, LabelsCompareExactlyAndFirstDuplicateWins) {
  Compiled r = CompileUtf8("Label a\r\nSleep 1\r\nLabel a\r\nGoto a\r\n");
  EXPECT_EQ(r.Commands(), Bytes().u8(100).u16(1).u8(11).i32(12).v);
  Compiled miss = CompileUtf8("Label start\r\nGoto Start\r\n");
  EXPECT_EQ(miss.status, CompileStatus::MissingLabel);
}

// The target is unknown when the jump is written and has to be filled in later. Goto fills 12 to
// 16 and Sleep 17 to 19, which puts the label at 20.
TEST(Encoding, ForwardJumpResolves) {
  Compiled r = CompileUtf8("Goto later\r\nSleep 1\r\nLabel later\r\n");
  EXPECT_EQ(r.Commands(), Bytes().u8(11).i32(20).u8(100).u16(1).v);
}

}  // namespace
}  // namespace kestra::test
