// TextReader and ScriptReader: tokens, comments, quotes, limits, line counts and number notations.
#include "res/ScriptReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TestPaths.h"

namespace kestra {
namespace {

// Runs short in-memory texts through the two readers and compares the tokens, line counts and
// numbers that come out with fixed tables. Tokens drains an opened reader until ReadToken stops
// succeeding. TokensOf wraps it: it opens the text on a fresh reader, drains it and only then
// takes the line count. Tests that need the cursor, a limit or an error result drive a reader by
// hand, while most number notations go straight to the static parsers.
template <typename Reader>
std::vector<std::string> Tokens(Reader& r) {
  std::vector<std::string> out;
  ByteString t;
  while (Ok(r.ReadToken(t))) out.emplace_back(t.View());
  return out;
}

template <typename Reader>
std::vector<std::string> TokensOf(const std::string& text, int* lines = nullptr) {
  Reader r;
  r.OpenMemory(text.data(), static_cast<std::uint32_t>(text.size()));
  auto out = Tokens(r);
  // Taken after the drain, so line feeds behind the last token count too: "a\n\n\n" gives 3.
  if (lines) *lines = r.Line();
  return out;
}

using V = std::vector<std::string>;

TEST(TextReader, PlainTokensAndSeparators) {
  EXPECT_EQ(TokensOf<TextReader>("a,b"), (V{"a", "b"}));
  EXPECT_EQ(TokensOf<TextReader>("  one\ttwo\r\nthree,,four "), (V{"one", "two", "three", "four"}));
  EXPECT_EQ(TokensOf<TextReader>("a/*x*/b \"q r\""), (V{"a/*x*/b", "\"q", "r\""}));
  EXPECT_EQ(TokensOf<TextReader>(""), V{});
  EXPECT_EQ(TokensOf<TextReader>(" \r\n "), V{});
}

TEST(TextReader, CustomSeparatorsAndNulBytes) {
  TextReader r;
  // The explicit length keeps the NUL and the d; built from the literal alone, the string would
  // end after 5 characters.
  const std::string text("a=b c\0d", 7);
  r.OpenMemory(text.data(), 7);
  EXPECT_EQ(r.SetSeparators(nullptr), FileResult::kNullArgument);
  // The new set replaces the default one: with only = in it, the space in "b c" no longer splits.
  ASSERT_EQ(r.SetSeparators("="), FileResult::kOk);
  EXPECT_EQ(Tokens(r), (V{"a", "b c"}));  // the NUL ends the token and, at the cursor, the text
}

TEST(TextReader, EndOfTextAndMissingText) {
  TextReader r;
  ByteString t("keep");
  EXPECT_EQ(r.ReadToken(t), FileResult::kNoEntries);
  r.OpenMemory("x", 1);
  ASSERT_EQ(r.ReadToken(t), FileResult::kOk);
  EXPECT_EQ(r.ReadToken(t), FileResult::kEndOfText);
  EXPECT_EQ(t, "x");  // unchanged
  EXPECT_EQ(r.ReadTokenLimited(nullptr, 4), FileResult::kNullArgument);
}

TEST(TextReader, LimitedReadsFillWithoutTerminatorAndContinue) {
  for (int script = 0; script < 2; ++script) {
    TextReader plain;
    ScriptReader scripted;
    TextReader& r = script ? scripted : plain;
    r.OpenMemory("abcdefg hi", 10);
    char buf[5];
    buf[4] = 0;
    // The token has 7 characters and the limit is 4, so the buffer is filled completely and gets
    // no terminator; the comparison must pass the length itself.
    ASSERT_EQ(r.ReadTokenLimited(buf, 4), FileResult::kOk);
    EXPECT_EQ(std::string(buf, 4), "abcd");
    EXPECT_EQ(buf[4], 0);  // nothing written past the buffer
    EXPECT_EQ(r.Cursor(), 4u);
    char big[8];
    // The read goes on inside the same token. Its last 3 characters fit in 8 bytes with room to
    // spare, so this time a terminator follows them.
    ASSERT_EQ(r.ReadTokenLimited(big, 8), FileResult::kOk);
    EXPECT_STREQ(big, "efg");
    ASSERT_EQ(r.ReadTokenLimited(big, 8), FileResult::kOk);
    EXPECT_STREQ(big, "hi");
  }
}

TEST(TextReader, OpenLoadsAFileAndResetsTheLine) {
  std::string path = test::ScratchDir("open") + "/s.txt";
  test::WriteFileBytes(path, "x\ny\n");
  TextReader r;
  // A line number other than 0 beforehand, so that the check below shows Open resetting it.
  r.SetLine(7);
  ASSERT_EQ(r.Open(path.c_str()), FileResult::kOk);
  EXPECT_EQ(r.Line(), 0);
  EXPECT_EQ(Tokens(r), (V{"x", "y"}));
  EXPECT_EQ(r.Line(), 2);
  EXPECT_EQ(r.Open((path + ".none").c_str()), FileResult::kOpenFailed);
}

TEST(ScriptReader, CommentsAndQuotes) {
  struct Case {
    std::string text;
    V tokens;
  };
  const std::vector<Case> cases = {
      {"a //x\nb", {"a", "b"}},
      {"a/*x*/b", {"ab"}},
      {"a//x", {"a"}},
      {"//only", {}},
      {"/* a */ /* b */c", {"c"}},
      {"/*/ still comment */d", {"d"}},
      {"a/b /", {"a/b", "/"}},
      {"x\"y z\"", {"x", "y z"}},
      {"\"a,b // c /* d */\" e", {"a,b // c /* d */", "e"}},
      {"\"\" x", {"", "x"}},
      {"\"open to the end", {"open to the end"}},
      {"/* open to the end", {}},
      {"a/* open", {"a"}},
      {"\"x\"\"y\"", {"x", "y"}},
      {"/*a*//*b*/x //c\ny", {"x", "y"}},
      {"x//c\ny", {"xy"}},  // a comment glued to a token is skipped inside it, line end and all
      {"a\"b\"c", {"a", "b", "c"}},
  };
  for (const Case& c : cases) EXPECT_EQ(TokensOf<ScriptReader>(c.text), c.tokens) << c.text;
}

TEST(ScriptReader, LineCountsFollowEveryLineFeed) {
  struct Case {
    std::string text;
    int lines;
  };
  const std::vector<Case> cases = {
      {"12\n34\n", 2},  {"12\r\n34\r\n", 2}, {"\"a\nb\"\nc", 2},     {"/* x\n\ny */ z\n", 3},
      {"a // c\nb", 1}, {"a\n\n\n", 3},      {"\"open\n\nquote", 2}, {"x/*\n*/y\n", 2},
  };
  for (const Case& c : cases) {
    int lines = -1;
    TokensOf<ScriptReader>(c.text, &lines);
    EXPECT_EQ(lines, c.lines) << c.text;
  }
}

TEST(ScriptReader, QuotedTokenSpanningLinesKeepsItsLineFeeds) {
  ScriptReader r;
  std::string text = "Msg \"one\ntwo\" next";
  r.OpenMemory(text.data(), static_cast<std::uint32_t>(text.size()));
  ByteString t;
  r.ReadToken(t);
  r.ReadToken(t);
  EXPECT_EQ(t, "one\ntwo");
  EXPECT_EQ(r.Line(), 1);
  std::uint32_t saved = r.Cursor();
  r.ReadToken(t);
  EXPECT_EQ(t, "next");
  r.SetCursor(saved);  // positions can be saved and restored
  r.ReadToken(t);
  EXPECT_EQ(t, "next");
}

TEST(ScriptReader, IntNotations) {
  struct Case {
    const char* token;
    std::int32_t value;
  };
  // In the binary notation o, O, * and 1 are one bits and x, X, - and 0 are zero bits, so Xo*x is
  // 0110, or 6, and 0b1*-0 is 1100, or 12. Parsing stops at the first character that does not fit:
  // 0b102 keeps only 10, or 2. Decimal values wrap at 32 bits, so 4294967297, which is 2^32 + 1,
  // gives 1.
  const Case cases[] = {
      {"0", 0},
      {"42", 42},
      {"-12", -12},
      {"12a", 12},
      {"0x1f", 31},
      {"0X1F", 31},
      {"0xzz", 0},
      {"0b1*-0", 12},
      {"0BoOxX", 12},
      {"0b102", 2},
      {"Xo*x", 6},
      {"o", 1},
      {"X1", 0},
      {"*", 0},
      {"-", 0},
      {"--5", 0},
      {"abc", 0},
      {"4294967297", 1},
      {"-2147483648", INT32_MIN},
      {"0xFFFFFFFF", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(ScriptReader::ParseInt(c.token), c.value) << c.token;
}

TEST(ScriptReader, UIntHexFloatAndColorNotations) {
  struct U {
    const char* token;
    std::uint32_t value;
  };
  // Here a leading * also starts a run of bits, unlike in ParseInt: **- is 110, or 6, and a lone *
  // is 1, where ParseInt gives 0. The token -1 gives 0 instead of wrapping.
  const U uints[] = {{"*", 1},     {"-*", 1},   {"-1", 0},  {"", 0},  {"17", 17},
                     {"0x10", 16}, {"0b11", 3}, {"**-", 6}, {"x*", 1}};
  for (const U& c : uints) EXPECT_EQ(ScriptReader::ParseUInt(c.token), c.value) << c.token;
  const U hexes[] = {{"ff", 255}, {"0xff", 255}, {"0XAbC", 0xABC}, {"12g4", 0x12}, {"", 0}};
  for (const U& c : hexes) EXPECT_EQ(ScriptReader::ParseHex(c.token), c.value) << c.token;
  // Eight digits at most are used, so the last two of the ten are dropped. A 0x prefix is not
  // skipped as in ParseHex: reading stops at the x and leaves 0.
  const U colors[] = {{"FF00FF00FF", 0xFF00FF00}, {"00ff00", 0xFF00}, {"0x12", 0}};
  for (const U& c : colors) EXPECT_EQ(ScriptReader::ParseColor(c.token), c.value) << c.token;
  struct F {
    const char* token;
    double value;
  };
  const F floats[] = {{"-1.25", -1.25}, {"3", 3.0}, {"1.2.3", 1.2}, {".5", 0.5}, {"x", 0.0}};
  for (const F& c : floats) EXPECT_DOUBLE_EQ(ScriptReader::ParseFloat(c.token), c.value) << c.token;
}

TEST(ScriptReader, NumberReadersReadTokensAndReportTheEnd) {
  ScriptReader r;
  std::string text = "-7 0x10 ff 2.5 00FF00FF \"12\" ";
  r.OpenMemory(text.data(), static_cast<std::uint32_t>(text.size()));
  ByteString t;
  EXPECT_EQ(r.ReadInt(t), -7);
  EXPECT_EQ(t, "-7");
  EXPECT_EQ(r.ReadUInt(), 16u);
  EXPECT_EQ(r.ReadHex(), 255u);
  EXPECT_DOUBLE_EQ(r.ReadFloat(), 2.5);
  EXPECT_EQ(r.ReadColor(), 0x00FF00FFu);
  EXPECT_EQ(r.ReadInt(), 12);  // a quoted number is still a number
  // ReadInt gives 0 both for a token of 0 and at the end of the text, so only LastTokenResult
  // tells them apart.
  EXPECT_EQ(r.LastTokenResult(), FileResult::kOk);
  EXPECT_EQ(r.ReadInt(), 0);
  EXPECT_EQ(r.LastTokenResult(), FileResult::kEndOfText);
}

}  // namespace
}  // namespace kestra
