// Tokenizing of script sources and the number notation shared by the compilers.
#include "script/ScriptTokens.h"

#include "res/ScriptReader.h"

namespace kestra {

// Gets a script source ready and cuts it into one list of tokens with their positions, which later
// passes can walk without running the reader again. The prepared view may point into the caller's
// text or into `storage`, so both must stay alive and unchanged while it is used.
std::string_view PrepareSource(std::string_view source, std::string& storage, SourceFixes& fixes) {
  fixes = SourceFixes{};
  if (source.substr(0, 3) == "\xEF\xBB\xBF") {
    fixes.byteOrderMark = true;
    source.remove_prefix(3);
  }
  if (source.find('\r') == std::string_view::npos || source.find('\n') != std::string_view::npos) {
    return source;
  }
  fixes.crOnlyLines = true;
  storage.clear();
  storage.reserve(source.size() * 2);
  for (char c : source) {
    storage.push_back(c);
    if (c == '\r') storage.push_back('\n');
  }
  return storage;
}

TokenList TokenizeScript(std::string_view source) {
  TokenList list;
  list.sourceSize = static_cast<std::uint32_t>(source.size());
  ScriptReader reader;
  if (source.empty() || Failed(reader.OpenMemory(source.data(), list.sourceSize))) return list;
  ByteString token;
  int unclosed = 0;
  while (Ok(reader.ReadToken(token))) {
    ScriptToken t;
    t.text = token;
    t.lineAfter = reader.Line();
    t.endPos = reader.Cursor();
    // The reader's count of unclosed quotes is a running total, so a change in it marks the token
    // just read as the one whose quote never closed.
    if (reader.UnclosedQuotes() != unclosed) {
      unclosed = reader.UnclosedQuotes();
      t.unclosedQuoteLine = reader.UnclosedQuoteLine();
    }
    list.tokens.push_back(std::move(t));
  }
  list.finalLine = reader.Line();
  return list;
}

std::int32_t ParseScriptInt(std::string_view token) { return ScriptReader::ParseInt(token); }

// An empty token and a lone "-" both pass, so a true result does not promise a digit.
bool IsPlainDecimal(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && t[i] == '-') ++i;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
  }
  return true;
}

}  // namespace kestra
