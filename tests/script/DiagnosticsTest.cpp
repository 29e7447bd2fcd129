// Every compile diagnostic, compared with the exact bytes of the compile log.
#include <gtest/gtest.h>

#include "CompileHelpers.h"

namespace kestra::test {
namespace {

// Compiles short sources in memory and compares status, log bytes, message boxes and sometimes the
// command bytes with what is expected. The table from Cases() drives one parameterized test, in
// which a case gives a source, its log lines and the final status; the tests after it cover
// limits, line ends and the picture checks. Log lines are written here in UTF-8 and turned into
// Shift-JIS by Joined. A source that starts with this header line is compiled with the extended
// command set, one without it with the base set.
const std::string X = "KestraScript\r\n";

struct DiagnosticCase {
  const char* name;
  std::string source;
  // An empty list means that the log must be empty altogether, without even its heading.
  std::vector<std::string> lines;  // UTF-8 texts of the log lines
  CompileStatus status;
};

// Builds the whole log around the given lines: the heading, one CR LF after each line, and the
// footer for a compile that reached its end. LogOf in the helpers does the same for lines that are
// already Shift-JIS.
std::string Joined(const std::vector<std::string>& utf8Lines, bool footer) {
  std::string s = "\r\n" + Sjis("*** スクリプトコンパイル　エラー記録 開始 ***") + "\r\n\r\n\r\n";
  for (const auto& l : utf8Lines) s += Sjis(l) + "\r\n";
  if (footer) s += "\r\n\r\n" + Sjis("*** スクリプトコンパイル　エラー記録 終了 ***") + "\r\n";
  return s;
}

// The shared endings stop before the line number, so a case adds the token in front and its own
// (Line:n) behind.
const char* kNumberTail =
    "」を検索してください。　--- "
    "数値を指定する所に、それ以外の文字が使用されている可能性があります。 ---";
const char* kBadFlagTail = "」を検索してください。　--- フラグの指定に誤りがあります。 ---";
const char* kIfTail =
    "」を検索してください。　--- 拡張命令セットの「if」は条件を「(」「)」で囲んでください。"
    "囲まないと、条件の最初と最後の１文字が読み飛ばされ、意図と違う比較になります。 ---";

// The status tells how far a diagnostic goes. With Ok the line is logged and the compile carries
// on, as for a number with letters in it; Failed and Fatal end it without a footer; MissingLabel
// reaches the end and gets one. The same mistake can weigh differently by command: an out-of-range
// flag is Ok in FlagSet but Failed in FlagCheck.
std::vector<DiagnosticCase> Cases() {
  return {
      {"NumberWithLetters",
       "Sleep 12a\r\n",
       {std::string("「12a") + kNumberTail + "(Line:1)"},
       CompileStatus::Ok},
      {"HexNumberWarns",
       "\r\nSleep 0x10\r\n",
       {std::string("「0x10") + kNumberTail + "(Line:2)"},
       CompileStatus::Ok},
      {"FlagStatementIsFatal",
       X + "Flag f1\r\n",
       {"「Flag」命令は実装していません。\r\n「Alias」命令で置き換えをお願いします。　どうしても「F"
        "lag」"
        "命令が必要だとしても、「Alias」を使用してください\r\n\r\n予想でしかないですが、「Flag」命"
        "令で"
        "使用するフラグ番号を指定しない場合、スクリプトでは、バグになり得る可能性が高いと思われる"
        "からです。\r\nそのため、コンパイル処理はここで終了します。"},
       CompileStatus::Fatal},
      {"FlagMulNotProvided",
       X + "FlagMul f1 2\r\n",
       {"「FlagMul」「FMul」命令は実装していません。\r\n「FAdd」命令などで代用してください。どうし"
        "ても"
        "必要ならプログラマに連絡お願いします。"},
       CompileStatus::Ok},
      {"FDivNotProvided",
       X + "FDiv\r\n",
       {"「FlagDiv」「FDiv」命令は実装していません。\r\n「FSub」命令などで代用してください。どうし"
        "ても"
        "必要ならプログラマに連絡お願いします。"},
       CompileStatus::Ok},
      {"FExcNotProvided",
       X + "FExc\r\n",
       {"「FlagExc」「FExc」命令は実装していません。\r\n「FSub」命令などで代用してください。どうし"
        "ても"
        "必要ならプログラマに連絡お願いします。"},
       CompileStatus::Ok},
      {"FRndNotProvided",
       X + "FRnd\r\n",
       {"「FlagRnd」「FRnd」命令は実装していません。\r\nどうしても必要ならプログラマに連絡お願いし"
        "ます。"},
       CompileStatus::Ok},
      {"JumpSubroutinesNotProvided",
       X + "JSNZ\r\n",
       {"「JS??"
        "」系の命令は実装していません。\r\n通常のジャンプ命令、IF等で代用お願いします。どうしても"
        "必要ならプログラマに連絡お願いします。"},
       CompileStatus::Ok},
      {"BadExtendedFlagName",
       X + "FInc q1\r\n",
       {std::string("「q1") + kBadFlagTail + "(Line:2)"},
       CompileStatus::Ok},
      {"BadBaseComparisonFlagFails",
       "Label l\r\nFlagCheck fx = 1 l\r\n",
       {std::string("「fx") + kBadFlagTail + "(Line:2)"},
       CompileStatus::Failed},
      {"FlagOutOfRange",
       "FlagSet f800 1\r\n",
       {"フラグ番号「800」が指定されています。 --- フラグ番号は「0-399」が有効です。 ---(Line:1)"},
       CompileStatus::Ok},
      {"ComparisonFlagOutOfRangeFails",
       "Label l\r\nFlagCheck g900 = 1 l\r\n",
       {"フラグ番号「900」が指定されています。 --- フラグ番号は「0-399」が有効です。 ---(Line:2)"},
       CompileStatus::Failed},
      {"StringFlagRequired",
       "StringSet f1 abc\r\n",
       {"「f1」を検索してください。　--- 文字列フラグ以外が使用されている可能性があります。 "
        "---(Line:1)"},
       CompileStatus::Failed},
      {"MissingEndif",
       "Sleep 1\r\nif f1 == 1\r\nSleep 2\r\n",
       {"「endif」が存在しないため、「if」の終了が判別できません。(Line:2)"},
       CompileStatus::Failed},
      {"EndifAsLastTokenIsMissing",
       "if f1 == 1\r\nendif",
       {"「endif」が存在しないため、「if」の終了が判別できません。(Line:1)"},
       CompileStatus::Failed},
      {"EndselectAsLastTokenIsMissing",
       "Select\r\ncase a\r\nendselect",
       {"「endselect」が存在しないため、「select」の終了が判別できません。(Line:1)"},
       CompileStatus::Failed},
      {"MissingEndselect",
       "\r\nSelect\r\ncase a\r\nbreak\r\n",
       {"「endselect」が存在しないため、「select」の終了が判別できません。(Line:2)"},
       CompileStatus::Failed},
      {"SelectPrintWithoutEnd",
       "SP a b c d e f g h\r\n",
       {"「h」が意味のある情報かわかりませんが、できるなら検索してみてください。　--- "
        "選択肢(SP命令)で"
        " end を入れ忘れている可能性があります。 ---(Line:1)"},
       CompileStatus::Failed},
      {"SelectCountMismatch",
       X + "Select (3)\r\ncase a\r\nbreak\r\ncase b\r\nbreak\r\nendselect\r\n",
       {"WARNING : "
        "Select文で、指定された選択肢の個数と、実際のcaseの数が一致していません。「Select」を"
        "検索して調査してください。「case」の数を基準にしたので、動作には影響有りません。"},
       CompileStatus::Ok},
      {"AliasDuplicates",
       "Alias hero f120\r\nAlias HERO f121\r\nAlias other F120\r\n",
       {"WARNING : "
        "同一のAlias名「HERO」が登録されています。通常に動作しますが、先に登録した方が優先"
        "されます。同一名の２回目以降は検索されることがないので、やる意味がありません。(Line:2)",
        "WARNING : "
        "別名で同一のフラグ「F120」が、Alias命令で登録されています。通常に動作しますが、特殊"
        "な場合を除き、混乱を招くおそれがありますので、やらないほうが無難です。(Line:3)"},
       CompileStatus::Ok},
      {"MissingJumpTarget",
       "Goto nowhere\r\n",
       {"飛び先ラベル「nowhere」が発見できませんでした。"},
       CompileStatus::MissingLabel},
      // Refusals of input that would otherwise give the interpreter an unreadable stream.
      {"UnknownOperator",
       "if f1 =< 2\r\nendif\r\n",
       {"「=<」を検索してください。　--- 比較演算子に誤りがあります。（==、!=、<、>、<=、>=）が使用"
        "できます。 ---(Line:1)"},
       CompileStatus::Failed},
      // The extended set drops the first and last character of the condition, so without the
      // parentheses "f101 == 7" compares flag 101 with 0: encoded as written, and told.
      {"ExtendedIfWithoutParentheses",
       X + "if f101 == 7\r\nendif\r\nif (f1 == 2\r\nendif\r\nif g3 >= f4)\r\nendif\r\n",
       {std::string("WARNING : 「if f101 == 7") + kIfTail + "(Line:2)",
        std::string("WARNING : 「if (f1 == 2") + kIfTail + "(Line:4)",
        std::string("WARNING : 「if g3 >= f4)") + kIfTail + "(Line:6)"},
       CompileStatus::Ok},
      {"BaseAndParenthesisedIfsAreClean",
       "if f1 == 7\r\nendif\r\n" + X + "if (f101 == 7)\r\nendif\r\nif (g3 >= f4)\r\nendif\r\n",
       {},
       CompileStatus::Ok},
      {"SingleEqualsOnlyInBaseSet",
       X + "if (f1 = 2)\r\nendif\r\n",
       {"「=」を検索してください。　--- 比較演算子に誤りがあります。（==、!=、<、>、<=、>=）が使用"
        "できます。 ---(Line:2)"},
       CompileStatus::Failed},
      {"ElseWithoutIf",
       "Sleep 1\r\nelse\r\n",
       {"「else」に対応する「if」が存在しません。「if」を入れ忘れている可能性があります。(Line:2)"},
       CompileStatus::Failed},
      {"EndifWithoutIf",
       "endif\r\n",
       {"「endif」に対応する「if」が存在しません。「if」を入れ忘れている可能性があります。(Line:"
        "1)"},
       CompileStatus::Failed},
      {"NestedSelect",
       "Select\r\ncase a\r\nSelect\r\ncase b\r\nendselect\r\nendselect\r\n",
       {"「Select」の中に「Select」が書かれています。「endselect」を入れ忘れている可能性があります"
        "。"
        "「Select」は入れ子にできません。(Line:3)"},
       CompileStatus::Failed},
      {"TooManyCases",
       "Select\r\ncase 1\r\ncase 2\r\ncase 3\r\ncase 4\r\ncase 5\r\ncase 6\r\ncase 7\r\n"
       "endselect\r\n",
       {"「Select」の「case」が多すぎます。選択肢は６個までです。(Line:1)"},
       CompileStatus::Failed},
      {"SelectPrintSevenChoices",
       "SP a b c d e f\r\ng end\r\n",
       {"「SelectPrint」の選択肢が多すぎます。選択肢は６個までです。(Line:2)"},
       CompileStatus::Failed},
      {"CgMidCenterRefused",
       X + "CgMidCenter 1 2\r\n",
       {"「CgMidCenter」命令は実装していません。使用しないでください。(Line:2)"},
       CompileStatus::Failed},
      {"CgMidCenterCancelRefused",
       X + "CMCC 1\r\n",
       {"「CMCC」命令は実装していません。使用しないでください。(Line:2)"},
       CompileStatus::Failed},
      {"CgFlagDestinationWarned",
       X + "FlagInc c5\r\nFlagSet v7 1\r\n",
       {"WARNING : 「c5」を検索してください。　--- CGフラグ・回想フラグ(c、v)には代入できません。"
        "同じ番号のローカルフラグ(f)に書き込まれます。 ---(Line:2)",
        "WARNING : 「v7」を検索してください。　--- CGフラグ・回想フラグ(c、v)には代入できません。"
        "同じ番号のローカルフラグ(f)に書き込まれます。 ---(Line:3)"},
       CompileStatus::Ok},
      {"DuplicateLabel",
       "Label a\r\nSleep 1\r\nLabel a\r\nGoto a\r\n",
       {"WARNING : 同一のラベル名「a」が登録されています。通常に動作しますが、先に登録した方が"
        "優先されます。２回目以降のラベルに飛ぶことはできません。(Line:3)"},
       CompileStatus::Ok},
      // Short enough for the token buffer: the rest of the file became one message, and the
      // warning names the line where the quote opened.
      {"UnclosedQuote",
       "Sleep 1\r\n\"ヒロ「待って\r\nSleep 2\r\n",
       {"WARNING : \"で始まる文字列が、ファイルの終わりまで閉じられていません。\"を囲み忘れている"
        "可能性があります。(Line:2)"},
       CompileStatus::Ok},
      {"LiteralDestinationRefused",
       "FlagSet 1 7\r\n",
       {"「1」を検索してください。　--- 代入先にはフラグ(f、g)を指定してください。 ---(Line:1)"},
       CompileStatus::Failed},
  };
}

// The parameterized runs are registered as Script/Diagnostics, so the plain TEST(Diagnostics, ...)
// cases below form a suite of their own and do not clash with this fixture.
class Diagnostics : public ::testing::TestWithParam<DiagnosticCase> {};

TEST_P(Diagnostics, LogHoldsTheExactText) {
  const DiagnosticCase& c = GetParam();
  Compiled r = CompileUtf8(c.source);
  EXPECT_EQ(r.status, c.status) << r.reason;
  // Mirrors CompileBytes, which calls FinishLog for these two statuses and for no other.
  const bool footer = c.status == CompileStatus::Ok || c.status == CompileStatus::MissingLabel;
  EXPECT_EQ(r.log, c.lines.empty() ? std::string() : Joined(c.lines, footer));
  // A compile that stopped must also give its caller a reason, apart from what the log says.
  if (c.status == CompileStatus::Failed || c.status == CompileStatus::Fatal) {
    EXPECT_FALSE(r.reason.empty());
  }
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Script, Diagnostics, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Sources saved by other editors: a UTF-8 byte-order mark is left out, CR-only line ends are
// read as lines (comments end, line numbers count), and each is reported once.
TEST(Diagnostics, ByteOrderMarkAndCrOnlyLineEnds) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string bomWarning =
      "WARNING : ファイルの先頭にUTF-8のBOMがあります。読み飛ばしました。スクリプトはShift-JISで"
      "保存してください。(Line:1)";
  const std::string crWarning =
      "WARNING : 改行コードがCRだけになっています。CRを改行として読み込みました。改行コードは"
      "CR+LFで保存してください。";
  const std::string notANumber = std::string("「x") + kNumberTail + "(Line:4)";
  struct Case {
    const char* what;
    std::string source;
    std::vector<std::string> lines;
    Bytes commands;
  };
  // Wait and Sleep share command 100, and Wait counts in hundreds: Wait 5 is stored as 500. The
  // argument x is reported and stored as 0. In the mixed source the lone CR still separates two
  // statements but brings no warning, because the file also has LF line ends.
  const Case cases[] = {
      {"mark before the header",
       bom + "KestraScript\r\nWait 5\r\n",
       {bomWarning},
       Bytes().u8(100).u16(500)},
      {"CR-only lines",
       "KestraScript\r// half a second\rWait 5\rSleep x\r",
       {crWarning, notANumber},
       Bytes().u8(100).u16(500).u8(100).u16(0)},
      {"both",
       bom + "Sleep 1\r// a comment\rSleep 2\r",
       {bomWarning, crWarning},
       Bytes().u8(100).u16(1).u8(100).u16(2)},
      {"mixed line ends stay as they are",
       "Sleep 1\r\nSleep 2\rSleep 3\r\n",
       {},
       Bytes().u8(100).u16(1).u8(100).u16(2).u8(100).u16(3)},
  };
  for (const Case& c : cases) {
    // The bytes go in as they are, since the byte-order mark must reach the compiler without a
    // conversion to Shift-JIS.
    Compiled r = CompileBytes(c.source);
    EXPECT_EQ(r.status, CompileStatus::Ok) << c.what;
    EXPECT_EQ(r.Commands(), c.commands.v) << c.what;
    EXPECT_EQ(r.log, c.lines.empty() ? std::string() : Joined(c.lines, true)) << c.what;
  }
  // The CR-only source's line map counts its lines: Wait on line 3 and Sleep on line 4 (one-based;
  // the map holds the zero-based line minus 1), the end command after the last line end.
  Compiled cr = CompileBytes("KestraScript\r// half a second\rWait 5\rSleep 1\r");
  EXPECT_EQ(cr.lineMap, Bytes().i32(13).i32(1).i32(16).i32(2).i32(19).i32(3).v);
}

TEST(Diagnostics, HeaderBytesAreShiftJis) {
  // The missing label is there to make the compiler write a log at all.
  Compiled r = CompileUtf8("Goto x\r\n");
  // "*** " then ス (83 58) ク (83 4E): the log is Shift-JIS, not UTF-8.
  ASSERT_GE(r.log.size(), 8u);
  EXPECT_EQ(r.log.substr(0, 8), std::string("\r\n*** \x83\x58", 8));
}

TEST(Diagnostics, CleanCompileWritesNoLog) {
  Compiled r = CompileUtf8("FlagSet f1 5\r\n");
  EXPECT_EQ(r.status, CompileStatus::Ok);
  EXPECT_TRUE(r.log.empty());
}

TEST(Diagnostics, FlagNumbersWrapAtSixteenBits) {
  Compiled ok = CompileUtf8("FlagSet f799 1\r\nFlagSet f65536 1\r\n");
  EXPECT_TRUE(ok.log.empty());
  // Flag 799 is accepted without a message, and 65536 is cut to 16 bits before the range check, so
  // it becomes flag 0 and passes as well. The value after the flag number takes four bytes.
  EXPECT_EQ(ok.Commands(), Bytes().u8(30).u8(61).u16(799).i32(1).u8(30).u8(61).u16(0).i32(1).v);
}

TEST(Diagnostics, KeywordTokenOverflowIsFatal) {
  std::string longToken(1200, 'a');
  Compiled r = CompileUtf8("Sleep 1\r\n" + longToken + "\r\n");
  EXPECT_EQ(r.status, CompileStatus::Fatal);
  // The message quotes the first 1000 of the 1200 letters, has no line number, and the log ends
  // without a footer.
  EXPECT_EQ(r.log,
            Joined({"「 " + std::string(1000, 'a') +
                    " 」を検索してください。　--- \"を囲み忘れている可能性があります。バッファ"
                    "オーバーフローのため強制終了します。 ---"},
                   false));
}

TEST(Diagnostics, MissingClosingQuoteIsFatal) {
  // The open quote takes in the following lines too: 1000 letters plus the 11 bytes after them
  // overflow the token buffer. A shorter text with no closing quote reaches the end of the file
  // and brings just a warning, as the UnclosedQuote case shows.
  std::string body(1000, 'x');
  Compiled r = CompileUtf8("\"" + body + "\r\nSleep 1\r\n");
  EXPECT_EQ(r.status, CompileStatus::Fatal);
  EXPECT_NE(r.log.find(Sjis("バッファオーバーフローのため強制終了します。")), std::string::npos);
}

TEST(Diagnostics, ArgumentOverflowIsRefusedToo) {
  // The long text is an argument here and not a command word, so the limit has to hold on that
  // reading path as well.
  Compiled r = CompileUtf8("StringSet s1 " + std::string(1000, 'b') + "\r\n");
  EXPECT_EQ(r.status, CompileStatus::Fatal);
  EXPECT_NE(r.log.find(Sjis("」を検索してください。　--- \"を囲み忘れている")), std::string::npos);
}

TEST(Diagnostics, TooManyOpenIfs) {
  std::string src;
  for (int i = 0; i < 20; ++i) src += "if f1 == 1\r\n";
  for (int i = 0; i < 20; ++i) src += "endif\r\n";
  Compiled r = CompileUtf8(src);
  EXPECT_EQ(r.status, CompileStatus::Failed);
  EXPECT_EQ(
      r.log,
      Joined({"「if」の入れ子が深すぎます。同時に開いておける「if」は19個までです。(Line:20)"},
             false));
  std::string ok;
  // The same shape with one level less must compile, which pins the limit from both sides.
  for (int i = 0; i < 19; ++i) ok += "if f1 == 1\r\n";
  for (int i = 0; i < 19; ++i) ok += "endif\r\n";
  EXPECT_EQ(CompileUtf8(ok).status, CompileStatus::Ok);
}

TEST(Diagnostics, PictureChecksFollowCompileLevel) {
  CompileSetup setup;
  setup.env.pictureExists = [](const ByteString& n) { return n == "bg_ok"; };
  Compiled r = CompileUtf8("CgFull bg_ok\r\nCgFull bg_missing\r\nCgFull bg_missing\r\n", setup);
  EXPECT_EQ(r.log, Joined({"画像ファイル「bg_missing」は存在しません。(Line:2)"}, true));

  // Both checks would have something to report, a picture that does not exist and a file nobody
  // uses. CompileLevel 1 has to silence the two of them.
  CompileSetup quiet;
  quiet.env.pictureExists = [](const ByteString&) { return false; };
  quiet.env.listCgFolder = [](std::vector<CgFolderEntry>& e) {
    e.push_back({ByteString("unused.cwp"), false});
    return true;
  };
  EXPECT_TRUE(CompileUtf8("CompileLevel 1\r\nCgFull bg01\r\n", quiet).log.empty());
}

TEST(Diagnostics, UnusedPictures) {
  CompileSetup setup;
  // Four of the five entries must stay out of the report: the two folders, BG01, which matches
  // bg01 without regard to case or extension, and the system part. That leaves ev_unused, named
  // without its extension.
  setup.env.listCgFolder = [](std::vector<CgFolderEntry>& e) {
    e.push_back({ByteString("."), true});
    e.push_back({ByteString("BG01.cwp"), false});
    e.push_back({ByteString("p_title_a.cwp"), false});
    e.push_back({ByteString("ev_unused.bmp"), false});
    e.push_back({ByteString("sub"), true});
    return true;
  };
  setup.env.isSystemPart = [](const ByteString& n) { return n.CompareNoCase("p_title_a") == 0; };
  Compiled r = CompileUtf8("CgFull bg01\r\n", setup);
  EXPECT_EQ(r.log,
            Joined({"画像ファイル「ev_unused」は、スクリプト内で使用されていません。"}, true));

  CompileSetup missing;
  // Returning false stands for a CG folder that cannot be listed. This is told in a message box,
  // where an empty list would give no such hint.
  missing.env.listCgFolder = [](std::vector<CgFolderEntry>&) { return false; };
  Compiled m = CompileUtf8("Sleep 1\r\n", missing);
  ASSERT_EQ(m.boxes.size(), 1u);
  EXPECT_EQ(m.boxes[0], Sjis("CGフォルダが存在しない"));
}

TEST(Diagnostics, LabelLimitShowsMessageBox) {
  std::string src;
  // The 4000 labels all have different names, so it is their number that stops the compile and not
  // a duplicate.
  for (int i = 0; i < 4000; ++i) src += "Label l" + std::to_string(i) + "\r\n";
  Compiled r = CompileUtf8(src);
  EXPECT_EQ(r.status, CompileStatus::Failed);
  ASSERT_EQ(r.boxes.size(), 1u);
  EXPECT_EQ(r.boxes[0], Sjis("登録できるラベル数に限界がきてしまいました。\r\nプログラムに変更を"
                             "加える必要があると思われるので、連絡ください。"));
  // One label with 4000 jumps to it fills the jump list instead, which has a limit and a message
  // of its own.
  std::string jumps = "Label l\r\n";
  for (int i = 0; i < 4000; ++i) jumps += "Goto l\r\n";
  Compiled j = CompileUtf8(jumps);
  EXPECT_EQ(j.status, CompileStatus::Failed);
  ASSERT_EQ(j.boxes.size(), 1u);
  EXPECT_EQ(j.boxes[0], Sjis("登録できるジャンプラベル数に限界がきてしまいました。\r\nプログラムに"
                             "変更を加える必要があると思われるので、連絡ください。"));
}

TEST(Diagnostics, TextLimitIsFatal) {
  std::string src;
  // The words are no commands and so count as message texts, numbered to make them all different.
  // Passing this limit is Fatal, while the label and jump limits end in Failed.
  for (int i = 0; i < 50000; ++i) src += "m" + std::to_string(i) + "\r\n";
  Compiled r = CompileUtf8(src);
  EXPECT_EQ(r.status, CompileStatus::Fatal);
  ASSERT_EQ(r.boxes.size(), 1u);
  EXPECT_EQ(r.boxes[0], Sjis("登録できるテキスト数に限界がきてしまいました。\r\nプログラムに変更を"
                             "加える必要があると思われるので、連絡ください。"));
}

TEST(Diagnostics, CompiledScenarioOverThreeMegabytesIsRefused) {
  // Each CMCA writes 20 bytes: 160,000 of them need 3.2 MB.
  std::string src;
  // One statement with its CR LF is 6 bytes long.
  src.reserve(160000 * 6);
  for (int i = 0; i < 160000; ++i) src += "CMCA\r\n";
  Compiled r = CompileUtf8(src);
  EXPECT_EQ(r.status, CompileStatus::Failed);
  EXPECT_EQ(r.log, Joined({"コンパイル結果が大きすぎます。スクリプトを分割してください。"}, false));
  // The size is checked before the output grows past the limit, so what was compiled up to then
  // still fits into 3,000,000 bytes.
  EXPECT_LE(r.plain.size(), 3000000u);
}

TEST(Diagnostics, OnlyCommentsAtTheEndCompileTheLastStatementOnce) {
  Compiled r = CompileUtf8("Sleep 1 // the end\r\n/* trailing */\r\n");
  // Reading on past the trailing comments finds no further word. The last statement must not be
  // written again for that, so one Sleep is all there is.
  EXPECT_EQ(r.Commands(), Bytes().u8(100).u16(1).v);
}

TEST(Diagnostics, EmptySourceGivesHeaderEndAndEmptyTables) {
  Compiled r = CompileUtf8("");
  EXPECT_EQ(r.status, CompileStatus::Ok);
  // The end command is the single byte at 12, so the first offset is 12 + 1 = 13. One zero byte
  // there is the first empty table, which puts the second at 14 with its own zero byte, 15 bytes
  // in all.
  EXPECT_EQ(r.plain, Bytes().i32(13).i32(14).i32(0).u8(1).u8(0).u8(0).v);
  EXPECT_TRUE(r.log.empty());
}

}  // namespace
}  // namespace kestra::test
