// Alias lookup, duplicate warnings and the run-time expansion of flag references in texts.
#include "script/AliasTable.h"

#include <algorithm>
#include <cstdio>

#include "platform/Platform.h"
#include "res/LogWriter.h"
#include "script/CompileDiagnostics.h"

namespace kestra {
namespace {

// Stores flag aliases and uses them to expand references in texts. Names and replacements are cut
// to their field sizes, then kept in a vector, while a map leads from the lower-cased name to the
// entry's index, so the two must change together. ConvertText turns a brace reference into a
// numbered one through this table, then a numbered one into flag contents through the caller's
// callbacks. A reference that names no flag goes to another callback; ReportUnknownAlias is made
// for that job and logs the alias names.
std::string LowerKey(std::string_view s) {
  std::string k(s);
  for (char& c : k) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return k;
}

// Cuts to at most `max` bytes without splitting a double-byte character.
ByteString Cut(const ByteString& text, int max) {
  if (text.Length() <= max) return text;
  int end = 0;
  // Steps by whole characters: with max 9 and eight single bytes before a double-byte one, the
  // pair would end at 10, so 8 bytes are kept.
  while (end < max) {
    int step = IsSjisLeadByte(text.CharAt(end)) ? 2 : 1;
    if (end + step > max) break;
    end += step;
  }
  ByteString s;
  s.Assign(text.CStr(), end);
  return s;
}

}  // namespace

// The result refers either to the caller's token or to a stored entry, so it must not outlive the
// token or a later change to the table. The token is not cut here: one longer than 39 bytes
// matches nothing, because stored names are no longer than that.
const ByteString& AliasTable::LookupAlias(const ByteString& token) const {
  if (firstByName.empty()) return token;
  auto it = firstByName.find(LowerKey(token.View()));
  return it == firstByName.end() ? token : entries[it->second].replacement;
}

void AliasTable::AddAlias(const ByteString& name, const ByteString& replacement) {
  if (Count() >= kAliasCapacity) return;
  Entry e{Cut(name, kAliasNameSize - 1), Cut(replacement, kAliasReplacementSize - 1)};
  // emplace leaves an existing key alone, so the first entry of a name keeps winning. Count() is
  // still the new entry's index because the push comes after.
  firstByName.emplace(LowerKey(e.name.View()), Count());
  entries.push_back(std::move(e));
}

void AliasTable::AddAliasChecked(const ByteString& name, const ByteString& replacement,
                                 const std::function<void(const ByteString&)>& report) {
  // Taken before the add, so the new entry is not compared with itself. One earlier entry can
  // cause two warnings, the replacement's first.
  const int earlier = Count();
  AddAlias(name, replacement);
  const ByteString n = Cut(name, kAliasNameSize - 1);
  const ByteString r = Cut(replacement, kAliasReplacementSize - 1);
  for (int i = 0; i < earlier; ++i) {
    if (entries[i].replacement.CompareNoCase(r) == 0) report(diag::AliasSameFlag(r));
    if (entries[i].name.CompareNoCase(n) == 0) report(diag::AliasSameName(n));
  }
}

ByteString AliasTable::FitName(const ByteString& name) { return Cut(name, kAliasNameSize - 1); }

ByteString AliasTable::FitReplacement(const ByteString& replacement) {
  return Cut(replacement, kAliasReplacementSize - 1);
}

void AliasTable::Clear() {
  entries.clear();
  firstByName.clear();
}

}  // namespace kestra

namespace kestra {
namespace {

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The number after a flag letter in an alias replacement ("f12" -> 12).
int NumberAfterLetter(const ByteString& s) {
  int n = 0;
  // Starts after the letter and stops at the first non-digit; without digits the result is 0.
  for (int i = 1; i < s.Length() && IsDigit(s.CharAt(i)); ++i) n = n * 10 + (s.CharAt(i) - '0');
  return n;
}

}  // namespace

ByteString ConvertText(const ByteString& text, const AliasTable& aliases,
                       const TextFlagSource& flags) {
  // A brace reference is rewritten into the input itself (as "@f012") and scanned again, so the
  // input is a working copy.
  std::string in(text.View());
  std::string out;
  std::size_t i = 0;
  while (i < in.size()) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    // Both bytes are copied together, since the second byte of a Shift-JIS character can equal '@'
    // and must not start a reference.
    if (IsSjisLeadByte(c)) {
      out += in[i];
      if (i + 1 < in.size()) out += in[i + 1];
      i += 2;
      continue;
    }
    if (c != '@' || i + 1 >= in.size()) {
      out += in[i++];
      continue;
    }
    char kind = in[i + 1];
    if (kind == 's' || kind == 'f' || kind == 'g') {
      // Three characters are consumed whatever they are; their leading digits give the number.
      int n = 0;
      std::size_t k = i + 2;
      // "@f07x!" gives flag 7; the x is swallowed as the third character and "!" follows the
      // value.
      for (; k < i + 5 && k < in.size() && IsDigit(static_cast<unsigned char>(in[k])); ++k) {
        n = n * 10 + (in[k] - '0');
      }
      std::size_t next = std::min(in.size(), i + 5);
      if (kind == 's') {
        // The flag's text goes straight to the output, so at-sign references inside it are not
        // expanded.
        if (flags.stringFlag) out += flags.stringFlag(n).View();
      } else {
        std::int32_t v = 0;
        if (kind == 'f' && flags.localFlag) v = flags.localFlag(n);
        if (kind == 'g' && flags.globalFlag) v = flags.globalFlag(n);
        out += std::to_string(v);
      }
      i = next;
      continue;
    }
    if (kind == '{') {
      std::size_t close = in.find('}', i + 2);
      // Without a closing brace the rest of the text is taken as the name.
      if (close == std::string::npos) close = in.size();
      ByteString name(std::string_view(in).substr(i + 2, close - (i + 2)));
      // An unaliased name comes back as itself, so "@{f12}" works like an alias for f12.
      const ByteString& repl = aliases.LookupAlias(name);
      unsigned char r = repl.Empty() ? 0 : repl.CharAt(0);
      std::size_t after = close < in.size() ? close + 1 : close;
      if (r == 'f' || r == 's' || r == 'g' || r == 'F' || r == 'S' || r == 'G') {
        char num[16];
        // Padding to three digits matches the three characters the scan consumes: f12 becomes
        // "@f012".
        std::snprintf(num, sizeof num, "%03d", NumberAfterLetter(repl));
        in = in.substr(0, i) + "@" + static_cast<char>(r) + num + in.substr(after);
        continue;  // scan again from the at sign
      }
      // The reference itself leaves nothing in the output.
      if (flags.unknownAlias) flags.unknownAlias(name);
      i = after;
      continue;
    }
    // Copies just the at sign; the next character is scanned anew, so in "@@f001" the second one
    // still starts a reference.
    out += in[i++];
  }
  // The message window's buffer holds 987 bytes; cut there without splitting a character.
  constexpr std::size_t kMax = 987;
  if (out.size() > kMax) {
    std::size_t end = 0;
    while (end < kMax) {
      std::size_t step = IsSjisLeadByte(static_cast<unsigned char>(out[end])) ? 2 : 1;
      if (end + step > kMax) break;
      end += step;
    }
    out.resize(end);
  }
  return ByteString(std::string_view(out));
}

ByteString AliasListText(const AliasTable& aliases) {
  ByteString s("\r\n");
  s += diag::AliasLogHeader();
  s += "\r\n\r\n\r\n";
  for (int i = 0; i < aliases.Count(); ++i) {
    s += aliases.At(i).name;
    s += "\r\n";
  }
  return s;
}

void WriteAliasListLog(const std::string& path, const AliasTable& aliases) {
  LogWriter writer;
  // If the log's name is refused, the list is dropped without a message.
  if (Failed(writer.SetName(path.c_str()))) return;
  writer.WriteNewlines(1);
  writer.WriteLine(diag::AliasLogHeader().CStr(), 3);
  for (int i = 0; i < aliases.Count(); ++i) writer.WriteLine(aliases.At(i).name.CStr(), 1);
}

void ReportUnknownAlias(const ByteString& name, const AliasTable& aliases,
                        const std::string& logPath, const ByteString& caption) {
  ShowMessageBox(diag::AliasConvertError(name), caption, MB_OK | MB_ICONWARNING);
  WriteAliasListLog(logPath, aliases);
}

}  // namespace kestra
