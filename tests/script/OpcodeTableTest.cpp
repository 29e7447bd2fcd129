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
