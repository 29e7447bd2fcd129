// Scenario compile-and-write and the loader that decides by run mode whether to compile first.
#include "script/ScenarioLoader.h"

#include "platform/FileSystem.h"
#include "platform/Platform.h"
#include "script/CompileDiagnostics.h"

namespace kestra {

// Compiles a scenario source into its files and loads the compiled file into the form the
// interpreter runs. LoadScenario compiles first in run modes 2 and 3; mode 3 then reads the result
// back from disk, so a fresh compile passes the same checks as an older file. CompileScenario runs
// the compiler, saves the scrambled scenario and then the line map, and finishes the log once the
// files are written. The two share the data folder and an alias table that the caller may supply.
// A failure comes back as a status or result with a one-line reason.
ScenarioCompileResult CompileScenario(std::span<const std::uint8_t> source,
                                      const std::string& outputDir, const std::string& baseName,
                                      AliasTable& aliases, const CompilerEnvironment& env,
                                      bool writePlain) {
  ScenarioCompileResult result;
  CompileLog log(JoinPath(outputDir, kCompileLogName));
  log.Reset();
  ScriptCompiler compiler(aliases, log, env);
  result.status = compiler.CompileSource(
      std::string_view(reinterpret_cast<const char*>(source.data()), source.size()));
  result.stats = compiler.Stats();
  // MissingLabel is not stopped here: its files are still written, with the unresolved jump
  // operands left at 0, and its reason is filled in at the end.
  if (result.status == CompileStatus::Failed || result.status == CompileStatus::Fatal) {
    result.reason = compiler.FailureReason();
    // A compile that stops early has not counted its warnings, so the number comes straight from
    // the log.
    result.stats.warnings = log.Lines();
    return result;
  }
  std::vector<std::uint8_t> scrambled;
  const std::string datPath = JoinPath(outputDir, baseName + ".dat");
  // The chain stops at the first failure, so the line map is not replaced unless the scenario it
  // describes has been saved.
  bool saved = ScrambleBytes(compiler.Plain(), scrambled) && SaveBytes(datPath, scrambled) &&
               SaveBytes(JoinPath(outputDir, kLineMapName), compiler.LineMap());
  if (saved && writePlain) saved = SaveBytes(datPath + ".plain", compiler.Plain());
  if (!saved) {
    log.Report(diag::SaveFailed(ByteString(std::string_view(datPath))));
    result.status = CompileStatus::Failed;
    result.reason = "cannot write the compiled scenario to " + outputDir;
    return result;
  }
  compiler.FinishLog();
  // FinishLog can add unused-picture findings and writes the footer, so the stats are fetched
  // again for the final warning count.
  result.stats = compiler.Stats();
  if (result.status == CompileStatus::MissingLabel) result.reason = compiler.FailureReason();
  return result;
}

std::vector<ByteString> MonitorLines(std::span<const std::uint8_t> bytes, bool* tooMany) {
  std::vector<ByteString> lines;
  if (tooMany) *tooMany = false;
  // The lines the compiler counted: a byte-order mark left out, CR-only line ends read as lines.
  std::string prepared;
  SourceFixes fixes;
  // The returned view may point into `prepared`, which therefore has to live as long as `source`.
  const std::string_view source = PrepareSource(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), prepared, fixes);
  std::size_t start = 0;
  const std::size_t n = source.size();
  while (start < n) {
    // Tested while text remains, so a source of exactly 50,000 lines is complete and leaves
    // `tooMany` false; one more line sets it.
    if (lines.size() >= static_cast<std::size_t>(kMaxLineMapEntries)) {
      if (tooMany) *tooMany = true;
      break;
    }
    std::size_t end = start;
    while (end < n && source[end] != '\n') ++end;
    std::size_t textEnd = end;
    if (textEnd > start && source[textEnd - 1] == '\r') --textEnd;
    ByteString line;
    line.AppendInt(static_cast<long>(lines.size()) + 1);
    line.AppendChar(' ');
    line.Append(source.data() + start, static_cast<int>(textEnd - start));
    lines.push_back(std::move(line));
    // Steps over the line feed. Text that ends in one leaves no extra empty line: "a\nb\n" gives
    // "1 a" and "2 b".
    start = end + 1;
  }
  return lines;
}

ScenarioLoadResult LoadScenario(const std::string& baseName, int runMode,
                                const ScenarioLoadOptions& options, Scenario& scenario) {
  ScenarioLoadResult r;
  scenario = Scenario{};
  // Done in all run modes, even when no compile follows, so that an old log is not taken for the
  // outcome of this run.
  RemoveFile(JoinPath(options.dataDir, kCompileLogName));
  if (baseName.empty()) {
    r.reason = "no scenario name";
    return r;
  }
  const std::string sourcePath = JoinPath(options.dataDir, baseName + ".txt");
  const std::string compiledPath = JoinPath(options.dataDir, baseName + ".dat");
  auto messageBox = [&](const ByteString& text, const ByteString& caption) {
    if (options.messageBox) {
      options.messageBox(text, caption);
    } else {
      ShowMessageBox(text, caption, MB_OK | MB_ICONWARNING);
    }
  };

  std::vector<std::uint8_t> source;
  // Read in all run modes, since the monitor lines of the debug modes come from it too. Outside
  // modes 2 and 3 a failed read does not stop the load.
  const FileResult sourceRead = LoadBytes(sourcePath, source, kMaxSourceBytes);
  const bool haveSource = Ok(sourceRead);
  if (runMode == 2 || runMode == 3) {
    // Mode 3 goes on to the existing compiled file when the source cannot be opened; mode 2 has
    // nothing to do without a source and ends with a reason.
    if (!haveSource) {
      // A source that is there but cannot be read is never a reason to play a stale file.
      if (runMode == 2 || sourceRead != FileResult::kOpenFailed) {
        r.reason = LoadFailure("scenario source", sourcePath, sourceRead, kMaxSourceBytes);
        return r;
      }
    } else {
      AliasTable scratch;
      // With no table from the caller, the aliases last for this one compile.
      AliasTable& aliases = options.aliases ? *options.aliases : scratch;
      r.compiled = true;
      r.compile = CompileScenario(source, options.dataDir, baseName, aliases, options.env,
                                  options.writePlain);
      // This includes MissingLabel: the files exist by then, but the scenario is not played.
      if (r.compile.status != CompileStatus::Ok) {
        r.reason = r.compile.reason.empty() ? "compile failed; see compile.log" : r.compile.reason;
        return r;
      }
      if (runMode == 2) return r;  // compiled; the program ends without a failure
    }
  }

  std::vector<std::uint8_t> file;
  const FileResult read = LoadBytes(compiledPath, file, kMaxCompiledFileBytes);
  const std::string what = "compiled scenario " + compiledPath;
  if (Failed(read)) {
    r.reason = LoadFailure("compiled scenario", compiledPath, read, kMaxCompiledFileBytes);
    return r;
  }
  // LooksScrambled would refuse an empty file as well; testing it here gives the more exact
  // reason.
  if (file.empty()) {
    r.reason = what + " is empty (0 bytes)";
    return r;
  }
  // A file that is not in the scrambled form would leave nothing to run; say so now.
  if (!LooksScrambled(file)) {
    r.reason = what + " is not a compiled scenario: it does not begin with the 20-byte header " +
               "of the engine's scrambled files";
    return r;
  }
  // A file that has the tag but fewer than 35 bytes gets this far, and is reported as cut short
  // instead of as damaged.
  if (file.size() < kMinCompiledScenarioBytes) {
    r.reason = what + " is cut short: " + std::to_string(file.size()) +
               " bytes, less than the smallest compiled scenario (" +
               std::to_string(kMinCompiledScenarioBytes) + " bytes)";
    return r;
  }
  if (!UnscrambleBytes(file, scenario.commands)) {
    r.reason = what + " cannot be unscrambled";
    return r;
  }
  // An empty callback counts as success. The commands are already in `scenario` at this point, so
  // a failure from here on leaves it partly filled and it must not be run.
  if (options.prepareStage && !options.prepareStage()) {
    r.reason = "cannot prepare the stage pictures and text canvas";
    return r;
  }
  std::string why;
  if (!ReadScenarioTables(scenario.commands, scenario.tables, &why)) {
    r.reason = "compiled scenario " + compiledPath + " is damaged: " + why;
    return r;
  }
  scenario.debugMode = (runMode == 1 || runMode == 5 || runMode == 6) ? 1 : 0;
  if (scenario.debugMode) {
    std::vector<std::uint8_t> map;
    // The line map is optional: if it cannot be read, the scenario still loads with an empty one.
    if (Ok(LoadBytes(JoinPath(options.dataDir, kLineMapName), map, kMaxLineMapBytes)))
      scenario.lineMap = ReadLineMap(map);
    if (haveSource) {
      bool tooMany = false;
      scenario.monitorLines = MonitorLines(source, &tooMany);
      // The first 50,000 lines are kept and loading goes on; the box just tells the user that the
      // rest is left out.
      if (tooMany) messageBox(diag::TooManyMonitorLines(), ByteString("SYSTEM"));
    }
  }
  // The one place where the result becomes 1; the returns above leave it at 0.
  r.result = 1;
  return r;
}

}  // namespace kestra
