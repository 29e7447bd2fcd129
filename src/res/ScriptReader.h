// Tokenizer of script sources: comments, double-quoted tokens and the number notations of scripts.
#pragma once

#include <cstdint>
#include <string_view>

#include "res/TextReader.h"

namespace kestra {

// Adds to TextReader: "//" line comments and "/* */" block comments (not nested) wherever a byte
// is looked at, also inside a token ("a/*x*/b" is one token "ab"); double-quoted tokens that keep
// separators, comment marks and line feeds (no escapes; a quote inside a token starts the next
// token); and number readers. Unterminated comments and quotes run to the end of the text (or a
// NUL byte) without a message: the compiler reports what follows from it.
class ScriptReader : public TextReader {
 public:
  // Each reads one token (into dst when given), keeps ReadToken's result in LastTokenResult, and
  // returns 0 when no token was read; otherwise the token's value. Digits are taken from the left
  // until the first byte that is not a digit of the notation; integers wrap at 32 bits.
  std::int32_t ReadInt(ByteString& dst);
  std::uint32_t ReadUInt(ByteString& dst);
  std::uint32_t ReadHex(ByteString& dst);
  double ReadFloat(ByteString& dst);
  std::uint32_t ReadColor(ByteString& dst);
  std::int32_t ReadInt();
  std::uint32_t ReadUInt();
  std::uint32_t ReadHex();
  double ReadFloat();
  std::uint32_t ReadColor();

  // 0 when the last number reader read a token, 16 at the end of the text, 5 without text.
  FileResult LastTokenResult() const { return lastTokenResult; }

  // Quoted tokens so far that ran into the end of the text (or a NUL byte) without their closing
  // quote, and the zero-based line where the most recent one began (-1 while there is none).
  int UnclosedQuotes() const { return unclosedQuotes; }
  int UnclosedQuoteLine() const { return unclosedQuoteLine; }

  // The conversions themselves, for text the caller already holds.
  //   Int: "0x"/"0X" + hex digits; "0b"/"0B" + bits ("1" "*" "O" "o" are 1, "0" "-" "X" "x" are
  //   0); a token starting with O, o, X or x: bits without prefix, where only "*" "O" "o" (1) and
  //   "-" "X" "x" (0) count; otherwise an optional "-" and decimal digits.
  //   UInt: as Int, but the prefix-less bits start with any of * - O o X x, and no sign.
  //   Hex: optional "0x"/"0X", hex digits. Color: at most 8 hex digits, no prefix.
  //   Float: optional "-", digits with at most one "."; every digit accumulates as v * 10 + d and
  //   the result is multiplied by 0.1 once per digit after the point.
  static std::int32_t ParseInt(std::string_view t);
  static std::uint32_t ParseUInt(std::string_view t);
  static std::uint32_t ParseHex(std::string_view t);
  static double ParseFloat(std::string_view t);
  static std::uint32_t ParseColor(std::string_view t);

 protected:
  void SkipSeparators() override;
  void ReadTokenInto(TokenOut& out) override;

 private:
  void SkipComments();
  void ReadQuoted(TokenOut& out);
  bool ReadNumberToken(ByteString& dst);

  FileResult lastTokenResult = FileResult::kOk;
  int unclosedQuotes = 0;
  int unclosedQuoteLine = -1;
};

}  // namespace kestra
