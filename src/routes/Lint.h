// The findings of a game folder in one list: what the compilers logged, and what exploring every
// route found (files the story needs and the folder lacks, stories that stop, messages and labels
// no route reaches, CGs and replay scenes no route unlocks).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "routes/RouteExplorer.h"
#include "routes/RouteReport.h"
#include "routes/StoryFiles.h"

namespace kestra::routes {

enum class Severity { kWarning, kError };

struct Finding {
  std::string file;  // "v2_sce.txt", "v2_define.txt"
  int line = 0;      // from 1; 0 when the finding has no line
  Severity severity = Severity::kWarning;
  std::string message;  // UTF-8
};

// "FILE:LINE: error: message", or "FILE: warning: message" without a line: the form editors and
// CI annotate.
std::string FormatFinding(const Finding& finding);

// The entries of a compile log (Shift-JIS, CRLF): one finding per entry, its line from the
// "(Line:N)" the compiler appends. "WARNING" entries and pictures the script never uses are
// warnings; everything else kept the game from compiling right, so it is an error.
std::vector<Finding> CompileLogFindings(std::string_view log, const std::string& file);

// What a route report says an author must look at.
std::vector<Finding> RouteFindings(const RouteReport& report, const std::string& defineName);

// Messages whose speaker is more likely a sentence: a message line is split at its first "「" or
// "（", and what stands before becomes the name on the name plate. A name with a line break
// ("@n") or a full stop, or longer than 20 double-byte characters, is a line that wanted "@!"
// at its start (narration with a quotation in it).
std::vector<Finding> SpeakerFindings(const StoryFiles& files);

struct LintResult {
  std::vector<Finding> findings;  // ordered by file and line
  bool compiled = false;          // the scenario compiled and was explored
  RouteReport report;
  int errors = 0;
  int warnings = 0;
};

// Compiles the folder's define file and scenario as `kestra-tool compile` does (writing the
// compiled files and "compile.log" there), then explores every route of the result.
LintResult LintGame(const std::string& gameDir, const ExploreOptions& options);

}  // namespace kestra::routes
