// The opcode table and the keyword rows agree, and decoding stops at the end of the data.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "CompileHelpers.h"
#include "script/CommandDecoder.h"
#include "script/OpcodeTable.h"

namespace kestra::test {
namespace {

TEST(OpcodeTable, EveryKeywordWritesAnOpcodeWithALayout) {
  std::set<std::string> seen[2];
  for (const KeywordInfo& k : AllKeywords()) {
    ASSERT_GT(k.spellingCount, 0);
    if (k.handler == Handler::Simple || k.handler == Handler::FlagArith ||
        k.handler == Handler::CondJump || k.handler == Handler::FlagFixed) {
      EXPECT_NE(FindOpcode(k.opcode), nullptr) << k.spellingList[0];
    }
    if (k.flagOpcode) {
      EXPECT_NE(FindOpcode(k.flagOpcode), nullptr) << k.spellingList[0];
    }
    for (std::string_view s : k.Spellings()) {
      std::string lower(s);
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      EXPECT_TRUE(seen[k.set == CommandSet::Base ? 0 : 1].insert(lower).second)
          << "spelled twice in one set: " << s;
      EXPECT_EQ(FindKeyword(k.set, s), &k) << s;
    }
  }
  EXPECT_EQ(FindKeyword(CommandSet::Base, "FLAGSET"), FindKeyword(CommandSet::Base, "flagset"));
  EXPECT_EQ(FindKeyword(CommandSet::Base, "Wait"), nullptr);
  EXPECT_NE(FindKeyword(CommandSet::Extended, "wait"), nullptr);
}

// A source token for an operand of a row that reads its operands in stored order.
std::string TokenFor(Operand kind) {
  switch (kind) {
    case Operand::U8:
    case Operand::I16:
    case Operand::I32:
      return "1";
    case Operand::Text:
      return "t";
    case Operand::Picture:
      return "p";
    case Operand::Label:
      return "l";
    case Operand::Flag:
    case Operand::Value:
    case Operand::Destination:
      return "f1";
    case Operand::SFlag:
    case Operand::SFlagOrText:
      return "s1";
    case Operand::Choices:
      break;
  }
  return "?";
}

// A statement for each handler that reads its own tokens: what stands before the keyword, the
// tokens after it, and the opcodes of the commands it must write (0: the row's own opcode).
struct HandlerStatement {
  Handler handler;
  std::string before;
  std::string args;
  std::vector<int> opcodes;
};

std::vector<HandlerStatement> HandlerStatements(bool extended) {
  const std::vector<int> clearTen(10, 76);
  std::vector<int> fullMidClear = clearTen;
  fullMidClear.push_back(70);
  const std::string count = extended ? "(1)" : "";
  const std::string s = "Select " + count + "\r\n";
  const std::string sc = s + "case a\r\n";
  return {
      {Handler::Label, "", "x", {}},
      {Handler::CompileLevel, "", "1", {}},
      {Handler::Alias, "", "a f1", {}},
      {Handler::RecordEnd, "", "5", {4}},
      {Handler::If, "", "f1 == 1 endif", {37}},
      {Handler::Else, "if f1 == 1\r\n", "endif", {37, 11}},
      {Handler::Endif, "if f1 == 1\r\n", "", {37}},
      {Handler::Select, "", count + " case a endselect", {200, 201}},
      {Handler::Case, s, "a endselect", {200, 201}},
      {Handler::Break, sc, "endselect", {200, 201, 11}},
      {Handler::Continue, sc, "endselect", {200, 201, 11}},
      {Handler::EndSelect, sc, "", {200, 201}},
      {Handler::SelectPrint, "", "a b end", {200}},
      {Handler::FlagCheck, "", "f1 == 1 l", {0}},
      {Handler::F2FCheck, "", "f1 == f2 l", {0}},
      {Handler::CgFullMidClear, "", "p", fullMidClear},
      {Handler::CgMidClearAll, "", "", clearTen},
      {Handler::ColorModeFixed, "", "", {87}},
      {Handler::ColorModeRgb, "", "1 2 3", {87}},
      {Handler::Effect, "", "12", {77}},
      {Handler::Movie, "", "m", {14, 111, 183, 115}},
      {Handler::CgBg, "", "p", {76, 76, 76, 76, 76, 70}},
      {Handler::CgMidExt, "", "p 1 2 3", {131}},
      {Handler::CgMidAutoExt, "", "p 1", {130}},
      {Handler::CgMidDelete, "", "1", {76}},
      {Handler::V, "", "7", {77}},
      {Handler::ReturnTitle, "", "", {240}},
      {Handler::Wait, "", "5", {100}},
      {Handler::FlagFixed, "", "f1", {0}},
      {Handler::FlagArith, "", "f1 2", {0}},
      {Handler::CondJump, "", "f1 2 l", {0}},
      {Handler::ColorFillExt, "", "1 2 3", {86}},
      {Handler::SaveStatusExt, "", "t", {20}},
  };
}

// Every keyword row compiled once: what it writes decodes by the opcode table into exactly the
// commands the row stands for, with nothing left over and nothing missing.
TEST(OpcodeTable, EveryKeywordWritesWhatItsLayoutSays) {
  for (const KeywordInfo& k : AllKeywords()) {
    const bool extended = k.set == CommandSet::Extended;
    const std::string keyword(k.spellingList[0]);
    std::string before;
    std::string args;
    std::vector<int> opcodes;
    bool known = true;
    if (k.handler == Handler::Simple) {
      for (Operand op : FindOpcode(k.opcode)->Operands()) args += " " + TokenFor(op);
      opcodes = {k.opcode};
    } else if (k.handler == Handler::NotSupported || k.handler == Handler::FlagFatal ||
               k.handler == Handler::NotProvided) {
      continue;  // refused or handed to the base set; the diagnostics tests cover them
    } else {
      known = false;
      for (const HandlerStatement& h : HandlerStatements(extended)) {
        if (h.handler != k.handler) continue;
        known = true;
        before = h.before;
        args = " " + h.args;
        for (int op : h.opcodes) opcodes.push_back(op == 0 ? k.opcode : op);
      }
    }
    ASSERT_TRUE(known) << keyword << ": no statement for its handler";
    const std::string source =
        (extended ? "KestraScript\r\n" : "") + before + keyword + args + "\r\nLabel l\r\n";
    Compiled r = CompileUtf8(source);
    ASSERT_EQ(r.status, CompileStatus::Ok) << source << ": " << r.reason;
    std::vector<int> written;
    const std::uint32_t end = r.L() - 1;  // before the end command
    for (std::uint32_t pos = 12; pos < end;) {
      DecodedCommand cmd;
      ASSERT_TRUE(DecodeCommand(r.plain, pos, end, cmd)) << source << ": undecodable at " << pos;
      written.push_back(cmd.info->opcode);
      pos += cmd.length;
    }
    EXPECT_EQ(written, opcodes) << source;
  }
}

TEST(OpcodeTable, DecodingNeverReadsPastTheEnd) {
  Compiled r = CompileUtf8("CgMid 1 2 bg\r\nFlagSet f1 7\r\nSP a b end\r\nF2FSet f1 5\r\n");
  ASSERT_EQ(r.status, CompileStatus::Ok);
  const std::uint32_t end = r.L();
  std::uint32_t pos = 12;
  std::vector<std::uint32_t> lengths;
  while (pos < end) {
    DecodedCommand cmd;
    ASSERT_TRUE(DecodeCommand(r.plain, pos, end, cmd)) << pos;
    lengths.push_back(cmd.length);
    // Cut anywhere inside the command, the decoder refuses it.
    for (std::uint32_t cut = pos + 1; cut < pos + cmd.length; ++cut) {
      DecodedCommand part;
      EXPECT_FALSE(DecodeCommand(r.plain, pos, cut, part)) << pos << " cut at " << cut;
    }
    pos += cmd.length;
  }
  // CgMid 10, FlagSet 8, choice with two texts 10, F2FSet with a literal source 9, end 1.
  EXPECT_EQ(lengths, (std::vector<std::uint32_t>{10, 8, 10, 9, 1}));
  DecodedCommand none;
  EXPECT_FALSE(DecodeCommand(r.plain, end, end, none)) << "nothing to decode at the end";
  EXPECT_FALSE(DecodeCommand(r.plain, 12, end + 1000, none)) << "an end beyond the data";
}

}  // namespace
}  // namespace kestra::test
