// Lint of a game folder: the compile log's findings and the route report's, as one list.
#include "routes/Lint.h"

#include <algorithm>
#include <tuple>

#include "app/DataLocation.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "routes/MessageText.h"
#include "routes/StoryFiles.h"
#include "script/CommandDecoder.h"
#include "script/CompileDiagnostics.h"
#include "script/DefineTable.h"
#include "script/GameCompile.h"
#include "script/ScenarioFile.h"

namespace kestra::routes {
namespace {

// Compiles a game folder and gathers what is wrong with it in one list. LintGame loads the define
// file, then the scenario, turning the compile log into findings between the steps; only if both
// succeed does it load the story, explore its routes and add what RouteFindings and
// SpeakerFindings make of it. The finders share no state: each returns its own vector, which
// LintGame appends, sorts and counts. Log lines and story texts are examined as Shift-JIS bytes
// and become UTF-8 through TerminalText when a message is built.
std::string RouteNote(const RoutePath& path) {
  return path.empty() ? std::string(" (reached before any decision)")
                      : " (route " + PathValues(path) + ")";
}

Finding Make(const std::string& file, int line, Severity severity, std::string message) {
  return Finding{file, line, severity, std::move(message)};
}

}  // namespace

std::string FormatFinding(const Finding& f) {
  std::string out = f.file;
  if (f.line > 0) out += ":" + std::to_string(f.line);
  out += f.severity == Severity::kError ? ": error: " : ": warning: ";
  return out + f.message;
}

// Compares raw Shift-JIS bytes and converts a line only when its finding is made. Splitting at the
// newline byte cannot cut a character in two, as Shift-JIS trail bytes start at 0x40.
std::vector<Finding> CompileLogFindings(std::string_view log, const std::string& file) {
  std::vector<Finding> out;
  const std::string header(diag::LogHeader().View());
  const std::string footer(diag::LogFooter().View());
  const std::string warning = "WARNING";
  const std::string unusedBegin(diag::Sjis("画像ファイル「").View());
  const std::string unusedEnd(diag::Sjis("」は、スクリプト内で使用されていません。").View());
  std::size_t start = 0;
  while (start < log.size()) {
    std::size_t end = log.find('\n', start);
    if (end == std::string_view::npos) end = log.size();
    std::string_view line = log.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line == header || line == footer) continue;
    int number = 0;
    std::string text(line);
    // "(Line:N)" closes the entries that know their line.
    const std::size_t at = text.rfind("(Line:");
    if (at != std::string::npos && !text.empty() && text.back() == ')') {
      // The 6 is the length of "(Line:" and the 7 adds the closing bracket. For "X(Line:12)", `at`
      // is 1 and the size is 10, so two characters from index 7 give "12".
      const std::string digits = text.substr(at + 6, text.size() - at - 7);
      // At most eight digits keep std::stoi within an int, so it cannot throw. Anything else in
      // the brackets leaves the text whole and the line at 0.
      if (!digits.empty() && digits.size() < 9 &&
          std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        number = std::stoi(digits);
        text.erase(at);
      }
    }
    // Decided after the line suffix is cut, or the ends_with test for unused pictures would fail,
    // and before the prefix is erased, which would hide the warning.
    const bool isWarning =
        text.starts_with(warning) || (text.starts_with(unusedBegin) && text.ends_with(unusedEnd));
    // The severity says it already.
    const std::string prefix = warning + " : ";
    if (text.starts_with(prefix)) text.erase(0, prefix.size());
    out.push_back(Make(file, number, isWarning ? Severity::kWarning : Severity::kError,
                       TerminalText(ByteString(std::string_view(text)))));
  }
  return out;
}

std::vector<Finding> RouteFindings(const RouteReport& r, const std::string& defineName) {
  std::vector<Finding> out;
  const std::string& src = r.sourceName;
  if (!r.complete)
    out.push_back(
        Make(src, 0, Severity::kWarning, "not every route was explored: " + r.stopReason));
  for (const EndingReport& e : r.endings) {
    if (IsFault(e.kind)) {
      out.push_back(Make(src, e.line, Severity::kError, e.reason + RouteNote(e.path)));
    } else if (e.kind == EndingKind::kMapDeadEnd) {
      out.push_back(Make(
          src, e.line, Severity::kWarning,
          "the map offers no place and no way back: the story cannot go on" + RouteNote(e.path)));
    }
  }
  for (const MissingReport& m : r.missing)
    out.push_back(Make(src, m.line, Severity::kError,
                       std::string(AssetKindName(m.kind)) + " \"" + TerminalText(m.name) +
                           "\" is not in the game folder" + RouteNote(m.path)));
  for (const NoteReport& n : r.notes)
    out.push_back(
        Make(src, n.line, Severity::kError, "the interpreter says: " + TerminalText(n.text)));
  for (const UnreachedMessage& m : r.unreachedMessages) {
    const std::string text = TerminalText(PlainMessage(m.text));
    out.push_back(
        Make(src, m.line, Severity::kWarning,
             "message " + std::to_string(m.number) + " is shown on no route: " +
                 (m.speaker.Empty() ? "「" + text + "」" : TerminalText(m.speaker) + text)));
  }
  for (const UnreachedLabel& l : r.unreachedLabels)
    out.push_back(Make(src, l.line, Severity::kWarning,
                       "label " + TerminalText(l.name) + " is reached on no route"));
  // Splits the locked items by where an author has to look. A line above 0 is that of a scenario
  // command that would unlock the item, so the finding points there; an item without one, such as
  // a CG that only the define file names, is reported against the define file with no line.
  auto never = [&](const std::vector<UnlockReport>& list, const char* what) {
    for (const UnlockReport& u : list) {
      if (u.unlocked) continue;
      const std::string name = u.name.Empty() ? "" : " (" + TerminalText(u.name) + ")";
      if (u.line > 0) {
        out.push_back(Make(src, u.line, Severity::kWarning,
                           std::string(what) + " " + std::to_string(u.number) + name +
                               " is unlocked here, but on no route"));
      } else {
        out.push_back(Make(defineName, 0, Severity::kWarning,
                           std::string(what) + " " + std::to_string(u.number) + name +
                               " is unlocked on no route"));
      }
    }
  };
  never(r.cgs, "CG");
  never(r.scenes, "replay scene");
  return out;
}

std::vector<Finding> SpeakerFindings(const StoryFiles& files) {
  std::vector<Finding> out;
  constexpr std::size_t kLongestName = 40;  // bytes: 20 double-byte characters
  const std::string stop(Utf8ToSjis("。"));
  const std::vector<std::uint8_t>& bytes = files.scenario.commands;
  const ScenarioTables& tables = files.scenario.tables;
  const std::uint32_t end = files.StreamEnd();
  // Walks the compiled command stream. Where no command decodes, pc moves one byte and tries
  // again. After a decoded command pc moves on before the checks, so each `continue` still makes
  // progress, and c.offset rather than pc gives the line.
  for (std::uint32_t pc = 12; pc < end;) {
    DecodedCommand c;
    if (!FindOpcode(bytes[pc]) || !DecodeCommand(bytes, pc, end, c)) {
      ++pc;
      continue;
    }
    pc += c.length;
    const int op = c.info->opcode;
    if (op != 230 && op != 231) continue;
    // Opcode 230 holds the text index of the speaker's name in its second operand, 231 in its
    // first.
    const std::int64_t index = c.operands[op == 230 ? 1 : 0].value;
    if (index < 0 || index >= static_cast<std::int64_t>(tables.texts.size())) continue;
    const std::string_view name = tables.texts[static_cast<std::size_t>(index)].View();
    bool lineBreak = false, fullStop = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
      const auto b = static_cast<unsigned char>(name[i]);
      // Double-byte characters are taken as a pair: "ァ" is 0x83 0x40, and its second byte alone
      // would read as "@". The full stop is a pair too, so it is compared here.
      if (IsSjisLeadByte(b) && i + 1 < name.size()) {
        fullStop = fullStop || name.substr(i, 2) == stop;
        ++i;
      } else if (b == '@' && i + 1 < name.size() && name[i + 1] == 'n') {
        lineBreak = true;
      }
    }
    if (!lineBreak && !fullStop && name.size() <= kLongestName) continue;
    out.push_back(Make(files.sourceName, files.LineOf(c.offset), Severity::kWarning,
                       "the speaker's name would be \"" +
                           TerminalText(PlainMessage(ByteString(name))) +
                           "\": the text before 「 or （ becomes the name; start the line with @! "
                           "to show it all as narration"));
  }
  return out;
}

namespace {

std::string ReadLog(const std::string& dir) {
  std::vector<std::uint8_t> bytes;
  // The compilers cap their own log; a log larger than a source could be is not theirs.
  if (Failed(LoadBytes(JoinPath(dir, kCompileLogName), bytes, kMaxSourceBytes))) return {};
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

LintResult LintGame(const std::string& dir, const ExploreOptions& options) {
  LintResult result;
  std::vector<Finding>& all = result.findings;
  const std::string defineName = std::string(kDefineBaseName) + ".txt";
  const std::string sceneName = std::string(kScenarioBaseName) + ".txt";
  auto error = [&](const std::string& file, const std::string& why) {
    all.push_back(Make(file, 0, Severity::kError, why));
  };

  // The two compiles `kestra-tool compile` runs, with the log read after each: the scenario
  // compile starts "compile.log" afresh, which would drop the define file's findings.
  DefineTable define;
  AliasTable aliases;
  bool defineCompiled = false;
  std::string why;
  const bool defineOk =
      define.LoadDefine(kDefineBaseName, 2, dir, aliases, &defineCompiled, &why) != 0;
  // If nothing was compiled in this run, a log in the folder would come from another one, so it is
  // not read.
  if (defineCompiled)
    for (Finding& f : CompileLogFindings(ReadLog(dir), defineName)) all.push_back(std::move(f));
  bool scenarioOk = false;
  // The scenario compile takes the define and alias tables, so it is not tried after a failed
  // define load; scenarioOk then stays false and the exploration is skipped too.
  if (!defineOk) {
    error(defineName, why);
  } else {
    // Pictures are checked where the game loads them: the archive in cg/ or loose files there.
    DataLocation location;
    // Set up as in GameFolderAssets, so that the compile and the route exploration look for
    // pictures in the same places.
    location.volumeFinder = [](std::string_view) { return std::string(); };
    location.SetProgramDir(ByteString(std::string_view(dir)));
    location.LocateGraphics();
    ScenarioLoadOptions load;
    load.dataDir = dir;
    load.aliases = &aliases;
    // The environment is given the address of `define`, and the lambda holds a reference to
    // `location`, so both must outlive LoadScenario.
    load.env = GameCompilerEnvironment(dir, &define, [&location](const ByteString& name) {
      return location.PictureExists(name) != 0;
    });
    Scenario scenario;
    const ScenarioLoadResult r = LoadScenario(kScenarioBaseName, 2, load, scenario);
    for (Finding& f : CompileLogFindings(ReadLog(dir), sceneName)) all.push_back(std::move(f));
    scenarioOk = r.compiled && r.reason.empty();
    if (!scenarioOk)
      error(sceneName, r.reason.empty() ? "the scenario does not compile" : r.reason);
  }

  if (scenarioOk) {
    StoryFiles files;
    // The Scenario above is already out of scope. The story is loaded from the folder again, so
    // this has to follow the compiles that write there.
    if (!LoadStoryFiles(dir, files, &why)) {
      error(sceneName, why);
    } else {
      GameFolderAssets assets(dir);
      // Runs before SpeakerFindings because it builds the line index of `files` if that is empty,
      // and SpeakerFindings asks `files` for lines.
      result.report = ExploreRoutes(files, assets, options);
      // Set even when the exploration stopped at a limit; report.complete tells the two apart.
      result.compiled = true;
      for (Finding& f : RouteFindings(result.report, defineName)) all.push_back(std::move(f));
      for (Finding& f : SpeakerFindings(files)) all.push_back(std::move(f));
    }
  }
  // Stable, so findings on one line keep the order they were added in: compile log, routes,
  // speakers. Those without a line have 0 and come first in their file.
  std::stable_sort(all.begin(), all.end(), [](const Finding& a, const Finding& b) {
    return std::tie(a.file, a.line) < std::tie(b.file, b.line);
  });
  for (const Finding& f : all) (f.severity == Severity::kError ? result.errors : result.warnings)++;
  return result;
}

}  // namespace kestra::routes
