// Readable names for flags ("Alias"), shared by the define file, the compiler and the message
// texts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "res/ByteString.h"

namespace kestra {

constexpr int kAliasCapacity = 200;
constexpr int kAliasNameSize = 40;         // 39 characters and the terminator
constexpr int kAliasReplacementSize = 10;  // 9 characters and the terminator

class AliasTable {
 public:
  struct Entry {
    ByteString name;
    ByteString replacement;
  };

  // The replacement of the first entry named like `token` (ASCII case ignored), else the token.
  const ByteString& LookupAlias(const ByteString& token) const;
  // Appends unless the table is full. Names and replacements longer than their fields are cut
  // at a character boundary, as the define file's 50-byte record would cut them.
  void AddAlias(const ByteString& name, const ByteString& replacement);
  // "Alias" statement: AddAlias, then the duplicate warnings against every earlier entry in
  // order (an entry that did not fit is still compared). Each warning goes to `report`.
  void AddAliasChecked(const ByteString& name, const ByteString& replacement,
                       const std::function<void(const ByteString&)>& report);

  // A name or replacement as its field holds it (39 or 9 characters at most).
  static ByteString FitName(const ByteString& name);
  static ByteString FitReplacement(const ByteString& replacement);

  int Count() const { return static_cast<int>(entries.size()); }
  const Entry& At(int i) const { return entries[i]; }
  void Clear();

 private:
  std::vector<Entry> entries;
  std::unordered_map<std::string, int> firstByName;  // lower-cased name -> first index
};

// What ConvertText needs from the running story.
struct TextFlagSource {
  std::function<ByteString(int)> stringFlag;  // empty when unset
  std::function<std::int32_t(int)> localFlag;
  std::function<std::int32_t(int)> globalFlag;
  // Called for a brace reference that names no flag; shows the box and writes the alias list.
  std::function<void(const ByteString& name)> unknownAlias;
};

// Expands the at-sign references of a speaker name or message text: @sNNN, @fNNN, @gNNN and
// @{alias}. Other at-sign codes pass through for the message window.
ByteString ConvertText(const ByteString& text, const AliasTable& aliases,
                       const TextFlagSource& flags);

// The body of "alias_name.log": an empty line, the heading, two empty lines, one name per line.
ByteString AliasListText(const AliasTable& aliases);
// Appends that list to the log at `path` (written each time a text names an unknown alias).
void WriteAliasListLog(const std::string& path, const AliasTable& aliases);
// What a text that names an unknown alias causes: the warning box (caption: the window title)
// and the alias list appended to `logPath`. The usual TextFlagSource::unknownAlias.
void ReportUnknownAlias(const ByteString& name, const AliasTable& aliases,
                        const std::string& logPath, const ByteString& caption);

}  // namespace kestra
