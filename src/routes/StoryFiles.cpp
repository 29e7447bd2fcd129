// Reading a game folder's compiled story for the route explorer, and compiling one in memory.
#include "routes/StoryFiles.h"

#include <algorithm>

#include "platform/FileSystem.h"
#include "script/CompileLog.h"
#include "script/GameCompile.h"
#include "script/ScenarioFile.h"
#include "script/ScriptCompiler.h"
#include "script/ScriptTokens.h"

namespace kestra::routes {
namespace {

// The line map's value is the zero-based line minus one.
constexpr int kLineValueToLine = 2;

// Bytes from 0x80 up count as word bytes, so a Shift-JIS lead byte right after a name makes it
// part of a longer word instead of ending it.
bool IsWordByte(unsigned char c) {
  return c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
         (c >= 'A' && c <= 'Z');
}

// True when `line` holds `name` as a whole token (labels are written "Label NAME").
bool HoldsToken(std::string_view line, std::string_view name) {
  // find() reports an empty name at every offset, so without this test it would match beside
  // punctuation or blanks.
  if (name.empty()) return false;
  // A rejected hit moves the search on by one byte only. For "A1" in "Label A12 A1", the hit at 6
  // fails because '2' follows, and the hit at 10 is accepted at the line's end.
  for (std::size_t at = line.find(name); at != std::string_view::npos;
       at = line.find(name, at + 1)) {
    const bool before = at == 0 || !IsWordByte(static_cast<unsigned char>(line[at - 1]));
    const std::size_t end = at + name.size();
    const bool after = end >= line.size() || !IsWordByte(static_cast<unsigned char>(line[end]));
    if (before && after) return true;
  }
  return false;
}

}  // namespace

// Empty lines keep their entry because LabelLine uses line - 1 as the index: "a\r\n\r\nb" gives
// "a", "" and "b". A line end at the very end of the text adds no further entry, and an empty text
// gives an empty list.
std::vector<ByteString> SplitSourceLines(std::string_view raw) {
  std::vector<ByteString> lines;
  // The lines as the compiler counted them: a byte-order mark dropped, CR-only ends read as ends.
  std::string storage;
  SourceFixes fixes;
  const std::string_view source = PrepareSource(raw, storage, fixes);
  std::size_t start = 0;
  while (start < source.size()) {
    std::size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    std::size_t textEnd = end;
    if (textEnd > start && source[textEnd - 1] == '\r') --textEnd;
    lines.emplace_back(source.substr(start, textEnd - start));
    start = end + 1;
  }
  return lines;
}

std::uint32_t StoryFiles::StreamEnd() const {
  // The label table's offset doubles as the end of the commands. An offset past the buffer gives
  // 0, so loops that test a position against this end read nothing.
  const std::uint32_t end = scenario.tables.labelTable;
  return end <= scenario.commands.size() ? end : 0;
}

void StoryFiles::IndexLines() {
  lineIndex.clear();
  for (const LineMapEntry& e : scenario.lineMap) {
    if (e.position == 0) break;
    // An entry is written just after the opcode byte.
    lineIndex.emplace_back(e.position - 1, e.line + kLineValueToLine);
  }
  // The first entry for a position wins, as the monitor's search from the start finds it.
  std::stable_sort(lineIndex.begin(), lineIndex.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Needs IndexLines to have run on the current line map. Only the exact position of an opcode is
// found: a position inside a command gives 0, as does an entry whose line is not positive. Among
// equal positions lower_bound lands on the first, which keeps the order the stable sort preserved.
int StoryFiles::LineOf(std::uint32_t position) const {
  auto it = std::lower_bound(lineIndex.begin(), lineIndex.end(), position,
                             [](const auto& e, std::uint32_t p) { return e.first < p; });
  if (it == lineIndex.end() || it->first != position) return 0;
  return it->second > 0 ? it->second : 0;
}

// Starts from the line of the command the label points at and searches the source upwards for the
// statement. A label number outside the table gives 0, as does a label whose command the line map
// does not know.
int StoryFiles::LabelLine(int label) const {
  const ScenarioTables& t = scenario.tables;
  if (label < 0 || label >= static_cast<int>(t.labelOffsets.size())) return 0;
  const int commandLine = LineOf(static_cast<std::uint32_t>(t.labelOffsets[label]));
  if (commandLine <= 0 || sourceLines.empty()) return commandLine;
  // The statement stands before the command it names, usually right before it.
  constexpr int kLookBack = 200;
  const std::string_view name = t.labelNames[static_cast<std::size_t>(label)].View();
  const int last = std::min(commandLine, static_cast<int>(sourceLines.size()));
  for (int line = last; line >= 1 && line > commandLine - kLookBack; --line) {
    std::string_view text = sourceLines[static_cast<std::size_t>(line - 1)].View();
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // Setting bit 0x20 folds ASCII capitals, so "LABEL" and "label" both count, as does a line
    // that opens with "$". Requiring a statement keeps a jump that merely names the label from
    // being taken for it.
    const bool statement =
        text.starts_with("$") ||
        (text.size() >= 5 && (text[0] | 0x20) == 'l' && (text[1] | 0x20) == 'a' &&
         (text[2] | 0x20) == 'b' && (text[3] | 0x20) == 'e' && (text[4] | 0x20) == 'l');
    if (statement && HoldsToken(text, name)) return line;
  }
  return commandLine;
}

// Only the compiled scenario is required, so it is read first and each of its failures ends the
// load. The result is cleared at the start and filled step by step, so after a false return it may
// hold commands without usable tables.
bool LoadStoryFiles(const std::string& dir, StoryFiles& out, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  out = StoryFiles{};
  const std::string compiledPath = JoinPath(dir, std::string(kScenarioBaseName) + ".dat");
  std::vector<std::uint8_t> file;
  const FileResult read = LoadBytes(compiledPath, file, kMaxCompiledFileBytes);
  // The advice to compile is kept for a path where nothing is found; a directory of that name goes
  // on to the general load failure instead.
  if (read == FileResult::kOpenFailed && !DirectoryExists(compiledPath))
    return fail(compiledPath + " not found (compile the game first: kestra-tool compile)");
  if (Failed(read))
    return fail(LoadFailure("compiled scenario", compiledPath, read, kMaxCompiledFileBytes));
  if (!UnscrambleBytes(file, out.scenario.commands))
    return fail("compiled scenario " + compiledPath + " is not a compiled scenario");
  std::string why;
  if (!ReadScenarioTables(out.scenario.commands, out.scenario.tables, &why))
    return fail("compiled scenario " + compiledPath + " is damaged: " + why);

  std::vector<std::uint8_t> bytes;
  if (Ok(LoadBytes(JoinPath(dir, kLineMapName), bytes, kMaxLineMapBytes)))
    out.scenario.lineMap = ReadLineMap(bytes);
  // Runs even when no line map was read: the index is then empty and LineOf answers 0 for every
  // position.
  out.IndexLines();

  std::vector<std::uint8_t> plain;
  bytes.clear();
  if (Ok(LoadBytes(JoinPath(dir, std::string(kDefineBaseName) + ".dat"), bytes,
                   kMaxCompiledFileBytes)) &&
      UnscrambleBytes(bytes, plain)) {
    out.define.ReadRecords(plain, &out.aliases);
  }

  bytes.clear();
  if (Ok(LoadBytes(JoinPath(dir, std::string(kScenarioBaseName) + ".txt"), bytes,
                   kMaxSourceBytes))) {
    out.sourceLines = SplitSourceLines(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  return true;
}

// The define source is compiled before the scenario because the scenario's compiler needs its
// aliases. An empty define source skips that step and leaves the define tables and aliases empty.
bool CompileStoryFiles(std::string_view scenarioSource, std::string_view defineSource,
                       StoryFiles& out, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  out = StoryFiles{};
  CompileLog log;
  if (!defineSource.empty()) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(defineSource.data());
    const std::vector<std::uint8_t> plain =
        out.define.CompileDefineSource({data, defineSource.size()}, out.aliases, log);
    // The compile added the aliases; reading the records back fills the other tables.
    out.define.ReadRecords(plain, nullptr);
  }
  // The compiler works on a copy, so whatever it does to its alias table leaves the define file's
  // own aliases in the result as they were.
  AliasTable compileAliases = out.aliases;
  ScriptCompiler compiler(compileAliases, log);
  const CompileStatus status = compiler.CompileSource(scenarioSource);
  if (status != CompileStatus::Ok) {
    const std::string reason = compiler.FailureReason();
    return fail(reason.empty() ? "the scenario does not compile" : reason);
  }
  // These bytes come from the compiler in plain form, so the unscrambling that LoadStoryFiles
  // needs is left out here.
  out.scenario.commands = compiler.Plain();
  std::string why;
  if (!ReadScenarioTables(out.scenario.commands, out.scenario.tables, &why)) return fail(why);
  out.scenario.lineMap = ReadLineMap(compiler.LineMap());
  out.IndexLines();
  out.sourceLines = SplitSourceLines(scenarioSource);
  return true;
}

}  // namespace kestra::routes
