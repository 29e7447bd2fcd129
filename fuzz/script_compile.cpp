// Fuzz target: compiles arbitrary bytes as a scenario source and as a define source.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "script/CommandDecoder.h"
#include "script/DefineTable.h"
#include "script/ScenarioFile.h"
#include "script/ScriptCompiler.h"

// Compiles the input as scenario source, checks the result against the program's own readers, then
// compiles the same bytes as define source and reads those records back. Both passes share one
// alias table and one log, so the define pass starts with whatever the scenario pass left in them.
// Rejected source is a normal outcome; a trap means that accepted source gave bytes the readers
// refuse.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestra;
  AliasTable aliases;
  CompileLog log;  // in memory
  CompilerEnvironment env;
  env.messageBox = [](const ByteString&, const ByteString&) {};
  // Answering by the parity of the name's length reaches both outcomes and repeats exactly for the
  // same input.
  env.pictureExists = [](const ByteString& name) { return name.Length() % 2 == 0; };
  env.listCgFolder = [](std::vector<CgFolderEntry>& e) {
    e.push_back({ByteString("bg01.cwp"), false});
    return true;
  };
  ScriptCompiler compiler(aliases, log, env);
  CompileStatus status =
      compiler.CompileSource(std::string_view(reinterpret_cast<const char*>(data), size));
  if (status == CompileStatus::Ok || status == CompileStatus::MissingLabel) {
    compiler.FinishLog();
    // Whatever the compiler writes, its own reader and the listing must take back.
    ScenarioTables tables;
    if (!ReadScenarioTables(compiler.Plain(), tables)) __builtin_trap();
    // The walk starts after the 12 header bytes and must decode each command up to the label
    // table; pos moves by the decoded length, so one wrong length shifts all later reads.
    for (std::uint32_t pos = 12; pos < tables.labelTable;) {
      DecodedCommand cmd;
      if (!DecodeCommand(compiler.Plain(), pos, tables.labelTable, cmd)) __builtin_trap();
      pos += cmd.length;
    }
    std::string listing = ListScenario(compiler.Plain(), tables);
    (void)listing;
  }
  DefineTable define;
  define.messageBox = [](const ByteString&, const ByteString&) {};
  std::vector<std::uint8_t> records =
      define.CompileDefineSource(std::span<const std::uint8_t>(data, size), aliases, log);
  define.ReadRecords(records, &aliases);
  return 0;
}
