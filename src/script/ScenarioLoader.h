// Compiling the scenario source into its files, and loading the compiled scenario by run mode.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "res/ByteString.h"
#include "script/AliasTable.h"
#include "script/ScenarioFile.h"
#include "script/ScriptCompiler.h"

namespace kestra {

// What the interpreter runs: the plain compiled layout and what the loader read back from it.
struct Scenario {
  std::vector<std::uint8_t> commands;  // the plain layout; offsets count from its first byte
  ScenarioTables tables;
  std::vector<LineMapEntry> lineMap;
  std::vector<ByteString> monitorLines;  // entry k: "k+1 " and source line k+1
  int debugMode = 0;
};

struct ScenarioCompileResult {
  CompileStatus status = CompileStatus::Failed;
  CompileStats stats;
  std::string reason;  // one line, empty on success
};

// The files a compile writes, all in `outputDir`.
constexpr const char* kCompileLogName = "compile.log";
constexpr const char* kAliasLogName = "alias_name.log";
constexpr const char* kLineMapName = "modebug.bin";

// Compiles `source` and writes "<base>.dat" (scrambled), "modebug.bin" and, when `writePlain`,
// "<base>.dat.plain" (the unscrambled layout) into outputDir; findings go to its "compile.log".
// No file but the log is written when the compile fails.
ScenarioCompileResult CompileScenario(std::span<const std::uint8_t> source,
                                      const std::string& outputDir, const std::string& baseName,
                                      AliasTable& aliases, const CompilerEnvironment& env,
                                      bool writePlain = false);

struct ScenarioLoadOptions {
  std::string dataDir;  // source, compiled files and logs live here
  AliasTable* aliases = nullptr;
  CompilerEnvironment env;
  bool writePlain = false;
  // Creates the interpreter's pictures and its text canvas; false ends the program. Filled in by
  // the interpreter; empty means there is nothing to prepare (compile-only runs, tests).
  std::function<bool()> prepareStage;
  // Message boxes; empty: the platform's ShowMessageBox.
  std::function<void(const ByteString& text, const ByteString& caption)> messageBox;
};

struct ScenarioLoadResult {
  int result = 0;         // 1 go on, 0 end the program
  bool compiled = false;  // a compile ran
  ScenarioCompileResult compile;
  std::string reason;  // why the program should end with a failure; empty when it should not
};

// Run modes: 2 compile and end, 3 compile then play (ends when the compile fails), others load
// the compiled file; 1, 5 and 6 also read the line map and the monitor lines.
ScenarioLoadResult LoadScenario(const std::string& baseName, int runMode,
                                const ScenarioLoadOptions& options, Scenario& scenario);

// Source lines for the scenario monitor, "N text" for line N, at most 50,000 (`tooMany` set when
// lines were left out).
std::vector<ByteString> MonitorLines(std::span<const std::uint8_t> source, bool* tooMany = nullptr);

}  // namespace kestra
