// A script source cut into tokens once, with the reader's line and position after each token.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "res/ByteString.h"

namespace kestra {

struct ScriptToken {
  ByteString text;
  int lineAfter = 0;         // line feeds passed when the token was read (zero-based line)
  std::uint32_t endPos = 0;  // reader position just after the token
  // A quoted token that reached the end of the text without its closing quote: the zero-based
  // line of its opening quote; -1 for every other token.
  int unclosedQuoteLine = -1;
};

// The whole source as tokens. The compiler walks this list instead of the reader so that the
// look-ahead scans of "if" and "Select" cost no second tokenizing pass.
struct TokenList {
  std::vector<ScriptToken> tokens;
  std::uint32_t sourceSize = 0;
  // The reader's line once it has found no further token: the read after the last token still
  // moves past trailing separators and comments and counts their line feeds.
  int finalLine = 0;
};

// What a source needed before the reader could take it as Shift-JIS text with CR LF lines.
struct SourceFixes {
  bool byteOrderMark = false;  // a UTF-8 byte-order mark at the start was left out
  bool crOnlyLines = false;    // the lines ended in CR alone and were read as CR LF
};

// The text the reader is given: `source` without a leading UTF-8 byte-order mark, and with every
// CR read as CR LF when the text has CRs but no LF at all (an editor's old Mac line ends, which
// would otherwise make one line of the whole file and let a "//" comment swallow the rest).
// `storage` holds the text when it had to be rewritten; the view points into it or into `source`.
std::string_view PrepareSource(std::string_view source, std::string& storage, SourceFixes& fixes);

// Cuts `source` with the script reader's rules: separators CR, LF, tab, space, comma (and NUL),
// "//" and "/*...*/" comments, double-quoted tokens. Stops where the reader reports the end.
TokenList TokenizeScript(std::string_view source);

// The script reader's signed number notation: 0x hex, 0b bit patterns, prefix-less bit patterns
// for tokens starting with O/o/X/x, else an optional '-' and decimal digits (32-bit wrapping).
std::int32_t ParseScriptInt(std::string_view token);

// True when the token is empty or an optional '-' followed by decimal digits only.
bool IsPlainDecimal(std::string_view token);

}  // namespace kestra
