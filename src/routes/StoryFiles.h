// The compiled story a route explorer reads: the scenario, its debug line map, the define tables
// and the source lines, from a game folder (read-only) or compiled in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "res/ByteString.h"
#include "script/AliasTable.h"
#include "script/DefineTable.h"
#include "script/ScenarioLoader.h"

namespace kestra::routes {

struct StoryFiles {
  Scenario scenario;  // commands, label and text tables, line map
  DefineTable define;
  AliasTable aliases;  // the define file's
  // The scenario source, one entry per line ("v2_sce.txt" when the folder has it); empty lines
  // kept so that entry k is line k + 1.
  std::vector<ByteString> sourceLines;
  std::string sourceName = "v2_sce.txt";  // what findings name as the file

  // Where the command stream ends (the label table), 0 when there is none.
  std::uint32_t StreamEnd() const;
  // The source line (from 1) of the command whose opcode lies at `position`, 0 when the line map
  // does not know it (a map is limited to its first 50,000 commands).
  int LineOf(std::uint32_t position) const;
  // The line a label is written on: its "Label" statement when the source is there, else the line
  // of the first command after it.
  int LabelLine(int label) const;

  // Built on first use from the line map: positions of the opcodes and their lines, sorted.
  void IndexLines();
  std::vector<std::pair<std::uint32_t, int>> lineIndex;
};

// Reads "v2_sce.dat", "modebug.bin", "v2_define.dat" and "v2_sce.txt" of a game folder without
// changing anything there. False with a one-line reason when the compiled scenario is missing or
// damaged; a missing define file or line map only leaves their parts empty.
bool LoadStoryFiles(const std::string& gameDir, StoryFiles& out, std::string* error);

// Compiles a scenario source (Shift-JIS) and, when given, a define source in memory. False with
// the compile's reason when either fails. For tests, benchmarks and fuzzing.
bool CompileStoryFiles(std::string_view scenarioSource, std::string_view defineSource,
                       StoryFiles& out, std::string* error);

// Source lines of a Shift-JIS text, without their line ends.
std::vector<ByteString> SplitSourceLines(std::string_view source);

}  // namespace kestra::routes
