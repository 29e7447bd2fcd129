// Tokenizing of script sources and the number notation shared by the compilers.
#include "script/ScriptTokens.h"

#include <string>

namespace kestra {
namespace {

bool IsSeparator(unsigned char c) {
  return c == '\r' || c == '\n' || c == '\t' || c == ' ' || c == ',' || c == 0;
}

class Cutter {
 public:
  explicit Cutter(std::string_view s) : src(s) {}

  bool AtEnd() const { return pos >= src.size(); }
  unsigned char At(std::size_t i) const { return static_cast<unsigned char>(src[i]); }

  void Advance() {
    if (At(pos) == '\n') ++line;
    ++pos;
  }

  void SkipComments() {
    while (pos < src.size() && At(pos) == '/') {
      if (pos + 1 >= src.size()) return;
      unsigned char next = At(pos + 1);
      if (next == '/') {
        pos += 2;
        while (pos < src.size() && At(pos) != 0) {
          bool lf = At(pos) == '\n';
          Advance();
          if (lf) break;
        }
      } else if (next == '*') {
        pos += 2;
        while (pos < src.size() && At(pos) != 0) {
          if (At(pos) == '*' && pos + 1 < src.size() && At(pos + 1) == '/') {
            pos += 2;
            break;
          }
          Advance();
        }
      } else {
        return;
      }
    }
  }

  void SkipSeparators() {
    for (;;) {
      SkipComments();
      if (pos >= src.size() || !IsSeparator(At(pos))) return;
      Advance();
    }
  }

  // False at the end of the text (the reader's result 16).
  bool Next(std::string& out) {
    out.clear();
    if (pos >= src.size() || At(pos) == 0) return false;
    SkipSeparators();
    if (pos >= src.size()) return false;
    for (;;) {
      SkipComments();
      if (pos >= src.size()) break;
      unsigned char c = At(pos);
      if (c == '"') {
        if (!out.empty()) break;
        ReadQuoted(out);
        break;
      }
      if (IsSeparator(c)) break;
      out += static_cast<char>(c);
      ++pos;
    }
    return true;
  }

  void ReadQuoted(std::string& out) {
    ++pos;
    std::size_t start = pos;
    while (pos < src.size() && At(pos) != '"' && At(pos) != 0) Advance();
    out.assign(src.substr(start, pos - start));
    if (pos < src.size() && At(pos) == '"') ++pos;
  }

  std::string_view src;
  std::size_t pos = 0;
  int line = 0;
};

}  // namespace

TokenList TokenizeScript(std::string_view source) {
  TokenList list;
  list.sourceSize = static_cast<std::uint32_t>(source.size());
  Cutter cutter(source);
  std::string token;
  while (cutter.Next(token)) {
    ScriptToken t;
    t.text = ByteString(std::string_view(token));
    t.lineAfter = cutter.line;
    t.endPos = static_cast<std::uint32_t>(cutter.pos);
    list.tokens.push_back(std::move(t));
  }
  return list;
}

std::int32_t ParseScriptInt(std::string_view t) {
  std::uint32_t v = 0;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    for (std::size_t i = 2; i < t.size() && hex(t[i]) >= 0; ++i) v = v * 16 + hex(t[i]);
    return static_cast<std::int32_t>(v);
  }
  auto bit = [](char c, bool withDigits) -> int {
    if (c == '*' || c == 'O' || c == 'o' || (withDigits && c == '1')) return 1;
    if (c == '-' || c == 'X' || c == 'x' || (withDigits && c == '0')) return 0;
    return -1;
  };
  if (t.size() >= 2 && t[0] == '0' && (t[1] == 'b' || t[1] == 'B')) {
    for (std::size_t i = 2; i < t.size() && bit(t[i], true) >= 0; ++i) v = v * 2 + bit(t[i], true);
    return static_cast<std::int32_t>(v);
  }
  if (!t.empty() && (t[0] == 'O' || t[0] == 'o' || t[0] == 'X' || t[0] == 'x')) {
    for (std::size_t i = 0; i < t.size() && bit(t[i], false) >= 0; ++i) {
      v = v * 2 + bit(t[i], false);
    }
    return static_cast<std::int32_t>(v);
  }
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && t[i] == '-') {
    negative = true;
    ++i;
  }
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) v = v * 10 + (t[i] - '0');
  if (negative) v = 0u - v;
  return static_cast<std::int32_t>(v);
}

bool IsPlainDecimal(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && t[i] == '-') ++i;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
  }
  return true;
}

}  // namespace kestra
