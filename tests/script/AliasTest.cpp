// Alias lookup and the run-time expansion of flag references in message texts.
#include <gtest/gtest.h>

#include "CompileHelpers.h"
#include "common/TestPaths.h"
#include "script/AliasTable.h"
#include "script/CompileDiagnostics.h"

namespace kestra::test {
namespace {

// Runs flag and alias expansion on small texts and compares the resulting bytes, then checks the
// alias table's limits and its log. Flags() builds the callbacks that ConvertText asks for values:
// string flag 2 holds a name, local flag 5 holds 30, and a global flag gives its own negated
// number. Unknown aliases are collected in the Story through a captured this, so the Story has to
// outlive the source it hands out.
struct Story {
  std::vector<std::string> unknown;
  TextFlagSource Flags() {
    TextFlagSource f;
    f.stringFlag = [](int n) { return n == 2 ? ByteString(Sjis("太郎")) : ByteString(); };
    f.localFlag = [](int n) { return n == 5 ? 30 : n; };
    f.globalFlag = [](int n) { return -n; };
    f.unknownAlias = [this](const ByteString& name) {
      unknown.push_back(std::string(name.View()));
    };
    return f;
  }
};

TEST(ConvertTextTest, ExpandsFlagsAndAliases) {
  AliasTable aliases;
  aliases.AddAlias(ByteString("hp"), ByteString("f5"));
  Story story;
  // The alias goes through two steps: {hp} becomes a reference to f5, which then reads 30. With
  // @f005 also giving 30, the name is followed by 3030.
  ByteString out = ConvertText(ByteString("@s002@f005@{hp}"), aliases, story.Flags());
  EXPECT_EQ(std::string(out.View()), Sjis("太郎3030"));
  EXPECT_TRUE(story.unknown.empty());
}

TEST(ConvertTextTest, EmptyStringFlagVanishesAndOtherCodesPass) {
  AliasTable aliases;
  Story story;
  // Flag 7 has no text and leaves nothing behind, g012 gives -12, and both @n and the lone @ at
  // the end are copied unchanged.
  EXPECT_EQ(ConvertText(ByteString("a@s007b@g012@n@"), aliases, story.Flags()), "ab-12@n@");
}

TEST(ConvertTextTest, UpperCaseReplacementStaysAsText) {
  AliasTable aliases;
  aliases.AddAlias(ByteString("name"), ByteString("S3"));
  Story story;
  // The number is padded to three digits, but the capital S is not read as a string flag.
  EXPECT_EQ(ConvertText(ByteString("x@{name}y"), aliases, story.Flags()), "x@S003y");
}

TEST(ConvertTextTest, UnknownAliasIsDroppedAndReportedEachTime) {
  AliasTable aliases;
  Story story;
  EXPECT_EQ(ConvertText(ByteString("a@{who}b@{who}"), aliases, story.Flags()), "ab");
  EXPECT_EQ(story.unknown, (std::vector<std::string>{"who", "who"}));
}

TEST(ConvertTextTest, DoubleByteCharactersAreNotTakenForAtSigns) {
  // The full-width space is 81 40; its second byte must not start a reference.
  AliasTable aliases;
  Story story;
  std::string text = Sjis("　f005");
  // A scan by single bytes would see 40 followed by f005 and put 30 there.
  EXPECT_EQ(std::string(ConvertText(ByteString(text), aliases, story.Flags()).View()), text);
}

TEST(AliasTableTest, FirstEntryWinsAndLongFieldsAreCut) {
  AliasTable aliases;
  aliases.AddAlias(ByteString("Hero"), ByteString("f1"));
  aliases.AddAlias(ByteString("hero"), ByteString("f2"));
  EXPECT_EQ(aliases.LookupAlias(ByteString("HERO")), "f1");
  EXPECT_EQ(aliases.LookupAlias(ByteString("nobody")), "nobody");
  // The limits are one less than the 40 and 10 byte fields of the alias record, leaving room for
  // the closing zero.
  aliases.AddAlias(ByteString(std::string(50, 'n')), ByteString("f1234567890"));
  EXPECT_EQ(aliases.At(2).name.Length(), 39);
  EXPECT_EQ(aliases.At(2).replacement, "f12345678");
  // Three entries exist already, so 197 of these 300 fit and the rest are dropped.
  for (int i = 0; i < 300; ++i)
    aliases.AddAlias(ByteString("a" + std::to_string(i)), ByteString("f1"));
  EXPECT_EQ(aliases.Count(), 200);
}

TEST(AliasTableTest, UnknownAliasReportWritesTheListEachTime) {
  AliasTable aliases;
  aliases.AddAlias(ByteString("hp"), ByteString("f5"));
  std::string path = ScratchDir("log") + "/alias_name.log";
  ReportUnknownAlias(ByteString("who"), aliases, path, ByteString("title"));
  ReportUnknownAlias(ByteString("who"), aliases, path, ByteString("title"));
  // The list holds alias names without their replacements.
  std::string once = "\r\n" + Sjis("*** alias できる文字列リスト ***") + "\r\n\r\n\r\nhp\r\n";
  EXPECT_EQ(ReadFileBytes(path), once + once);
  EXPECT_EQ(std::string(diag::AliasConvertError(ByteString("who")).View()),
            Sjis("「who」を検索してください。\r\nAlias変換エラーが発生しています。\r\n\r\n"
                 "スクリプタ、プログラマへの連絡が必要です。"));
}

TEST(AliasTableTest, AliasListLog) {
  AliasTable aliases;
  aliases.AddAlias(ByteString("hp"), ByteString("f5"));
  aliases.AddAlias(ByteString("mp"), ByteString("f6"));
  std::string path = ScratchDir("log") + "/alias_name.log";
  WriteAliasListLog(path, aliases);
  WriteAliasListLog(path, aliases);
  std::string once = "\r\n" + Sjis("*** alias できる文字列リスト ***") + "\r\n\r\n\r\nhp\r\nmp\r\n";
  // The exact comparison needs a log that starts out empty, as writing appends.
  EXPECT_EQ(ReadFileBytes(path), once + once);
  EXPECT_EQ(std::string(AliasListText(aliases).View()), once);
}

}  // namespace
}  // namespace kestra::test
