// ScriptReader: comment skipping, quoted tokens and the number notations.
#include "res/ScriptReader.h"

namespace kestra {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Bits of the "0b" form: 1 * O o are 1, 0 - X x are 0.
int PrefixedBit(char c) {
  switch (c) {
    case '1':
    case '*':
    case 'O':
    case 'o':
      return 1;
    case '0':
    case '-':
    case 'X':
    case 'x':
      return 0;
    default:
      return -1;
  }
}

// Bits of the prefix-less pattern form: the digits 0 and 1 do not count there.
int PatternBit(char c) {
  switch (c) {
    case '*':
    case 'O':
    case 'o':
      return 1;
    case '-':
    case 'X':
    case 'x':
      return 0;
    default:
      return -1;
  }
}

// Reads at most maxDigits digits and wraps at 32 bits, keeping the low digits. "123456789" gives
// 0x23456789 without a limit, but 0x12345678 with maxDigits = 8.
std::uint32_t Hex(std::string_view t, std::size_t from, std::size_t maxDigits) {
  std::uint32_t v = 0;
  for (std::size_t i = from; i < t.size() && i - from < maxDigits; ++i) {
    int d = HexDigit(t[i]);
    if (d < 0) break;
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  return v;
}

// The leftmost character is the highest bit, and bit decides which characters count. With
// PrefixedBit, "1*0-" is 1, 1, 0, 0 and gives 12; with PatternBit it stops at the "1" and gives 0.
std::uint32_t Bits(std::string_view t, std::size_t from, int (*bit)(char)) {
  std::uint32_t v = 0;
  for (std::size_t i = from; i < t.size(); ++i) {
    int b = bit(t[i]);
    if (b < 0) break;
    v = v * 2 + static_cast<std::uint32_t>(b);
  }
  return v;
}

std::uint32_t Decimal(std::string_view t, std::size_t from) {
  std::uint32_t v = 0;
  for (std::size_t i = from; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
    v = v * 10 + static_cast<std::uint32_t>(t[i] - '0');
  return v;
}

// lower must be a lower-case letter; the arithmetic derives its capital, 'x' - 'a' + 'A' being
// 'X'.
bool HasPrefix(std::string_view t, char lower) {
  return t.size() >= 2 && t[0] == '0' && (t[1] == lower || t[1] == lower - 'a' + 'A');
}

}  // namespace

// ---- Scanning ----------------------------------------------------------------------------------

void ScriptReader::SkipComments() {
  // Loops because one comment may directly follow another. A slash that opens no comment is left
  // at the cursor as an ordinary byte.
  while (Peek() == '/' && !AtEnd()) {
    std::uint8_t next = Peek(1);
    if (next == '/') {
      Advance();
      Advance();
      // The line feed is consumed with the comment, so it does not act as a separator: "ab//x", a
      // line feed and "cd" read as the one token "abcd".
      while (!AtEnd() && Peek() != 0) {
        bool lineFeed = Peek() == '\n';
        Advance();
        if (lineFeed) break;
      }
    } else if (next == '*') {
      Advance();
      Advance();
      while (!AtEnd() && Peek() != 0) {
        if (Peek() == '*' && Peek(1) == '/') {
          Advance();
          Advance();
          break;
        }
        Advance();
      }
    } else {
      return;
    }
  }
}

// Comments and separators may alternate, so after each separator comments are looked for again. On
// return the cursor is at the end or on the first byte of a token.
void ScriptReader::SkipSeparators() {
  for (;;) {
    SkipComments();
    if (AtEnd() || !IsSeparator(Peek())) return;
    Advance();
  }
}

void ScriptReader::ReadQuoted(TokenOut& out) {
  // Taken before the scan, because line feeds inside the quotes move Line() on.
  const int openLine = Line();
  Advance();  // the opening quote
  while (!AtEnd() && Peek() != 0 && Peek() != '"') {
    // A full buffer ends the token with the cursor on the byte that was refused. That is not
    // counted as an unclosed quote.
    if (!out.Append(static_cast<char>(Peek()))) {
      out.Finish();
      return;
    }
    Advance();
  }
  if (Peek() == '"' && !AtEnd()) {
    Advance();  // the closing quote
  } else {
    ++unclosedQuotes;
    unclosedQuoteLine = openLine;
  }
  out.Finish();
}

void ScriptReader::ReadTokenInto(TokenOut& out) {
  for (;;) {
    // Done before every byte rather than once per token, which is what makes a comment in the
    // middle of a token vanish.
    SkipComments();
    if (AtEnd()) break;
    std::uint8_t c = Peek();
    if (c == '"') {
      // A quote opens a quoted token only while nothing has been stored. ab"cd" therefore gives
      // ab, and the next read starts at the quote and gives cd.
      if (out.Empty()) {
        ReadQuoted(out);
        return;
      }
      break;  // the quote begins the next token
    }
    if (IsSeparator(c)) break;
    if (!out.Append(static_cast<char>(c))) break;
    Advance();
  }
  out.Finish();
}

// ---- Numbers -----------------------------------------------------------------------------------

std::int32_t ScriptReader::ParseInt(std::string_view t) {
  if (HasPrefix(t, 'x')) return static_cast<std::int32_t>(Hex(t, 2, t.size()));
  if (HasPrefix(t, 'b')) return static_cast<std::int32_t>(Bits(t, 2, PrefixedBit));
  // "-" and "*" are left out of this test because "-" is the sign here. "-12" is minus twelve,
  // whereas ParseUInt takes its "-" as a 0 bit.
  if (!t.empty() && (t[0] == 'O' || t[0] == 'o' || t[0] == 'X' || t[0] == 'x'))
    return static_cast<std::int32_t>(Bits(t, 0, PatternBit));
  bool negative = !t.empty() && t[0] == '-';
  std::uint32_t v = Decimal(t, negative ? 1 : 0);
  // Negating as unsigned avoids signed overflow: "-2147483648" gives 0x80000000 both before and
  // after, which is the lowest int32.
  return static_cast<std::int32_t>(negative ? 0u - v : v);
}

std::uint32_t ScriptReader::ParseUInt(std::string_view t) {
  if (t.empty()) return 0;
  if (HasPrefix(t, 'x')) return Hex(t, 2, t.size());
  if (HasPrefix(t, 'b')) return Bits(t, 2, PrefixedBit);
  if (PatternBit(t[0]) >= 0) return Bits(t, 0, PatternBit);
  return Decimal(t, 0);
}

std::uint32_t ScriptReader::ParseHex(std::string_view t) {
  return Hex(t, HasPrefix(t, 'x') ? 2 : 0, t.size());
}

// With no prefix handling, "0xff" stops at the "x" and gives 0. A ninth digit is ignored instead
// of pushing out the first.
std::uint32_t ScriptReader::ParseColor(std::string_view t) { return Hex(t, 0, 8); }

double ScriptReader::ParseFloat(std::string_view t) {
  std::size_t i = 0;
  bool negative = !t.empty() && t[0] == '-';
  if (negative) i = 1;
  double v = 0.0;
  bool point = false;
  int fractionDigits = 0;
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    v = v * 10.0 + (c - '0');
    if (point) ++fractionDigits;
  }
  // "1.25" accumulates 125 with two fraction digits, then becomes 125 * 0.1 * 0.1. Dividing by 100
  // instead could change the last bits of the result.
  for (int k = 0; k < fractionDigits; ++k) v *= 0.1;
  return negative ? -v : v;
}

// The result is stored even on failure, so a caller can tell a token worth 0 from no token at all
// through LastTokenResult.
bool ScriptReader::ReadNumberToken(ByteString& dst) {
  lastTokenResult = ReadToken(dst);
  return Ok(lastTokenResult);
}

std::int32_t ScriptReader::ReadInt(ByteString& dst) {
  return ReadNumberToken(dst) ? ParseInt(dst.View()) : 0;
}
std::uint32_t ScriptReader::ReadUInt(ByteString& dst) {
  return ReadNumberToken(dst) ? ParseUInt(dst.View()) : 0;
}
std::uint32_t ScriptReader::ReadHex(ByteString& dst) {
  return ReadNumberToken(dst) ? ParseHex(dst.View()) : 0;
}
double ScriptReader::ReadFloat(ByteString& dst) {
  return ReadNumberToken(dst) ? ParseFloat(dst.View()) : 0.0;
}
std::uint32_t ScriptReader::ReadColor(ByteString& dst) {
  return ReadNumberToken(dst) ? ParseColor(dst.View()) : 0;
}

std::int32_t ScriptReader::ReadInt() {
  ByteString t;
  return ReadInt(t);
}
std::uint32_t ScriptReader::ReadUInt() {
  ByteString t;
  return ReadUInt(t);
}
std::uint32_t ScriptReader::ReadHex() {
  ByteString t;
  return ReadHex(t);
}
double ScriptReader::ReadFloat() {
  ByteString t;
  return ReadFloat(t);
}
std::uint32_t ScriptReader::ReadColor() {
  ByteString t;
  return ReadColor(t);
}

}  // namespace kestra
