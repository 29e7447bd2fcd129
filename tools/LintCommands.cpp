// kestra-tool lint: compile a game and explore its routes, then list every finding the way
// compilers do, one line each.
#include <cstdio>
#include <cstring>
#include <string>

#include "ToolCommand.h"
#include "routes/Lint.h"

namespace kestra::tool {
namespace {

using namespace kestra::routes;

// Runs the compile and route exploration behind LintGame and prints what they found. The arguments
// become a folder and an ExploreOptions, LintGame does the work, and its LintResult supplies the
// finding lines, the totals and the exit status. Findings and summary go to stdout, while
// complaints about the arguments go to stderr and return 2 before anything is compiled.
int RunLint(int argc, char** argv) {
  std::string dir = ".";
  ExploreOptions options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--game") == 0 && i + 1 < argc) {
      dir = argv[++i];
    } else if (std::strcmp(argv[i], "--max-states") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const unsigned long long n = std::strtoull(argv[++i], &end, 10);
      // Three checks are needed because strtoull is lenient. It accepts a minus sign and wraps, so
      // -1 would become 18446744073709551615; it stops quietly at the x of 12x, which *end
      // reveals; and it gives 0 for an empty argument.
      if (*end != '\0' || argv[i][0] == '-' || n == 0) {
        std::fprintf(stderr, "lint: --max-states takes a positive number, not '%s'\n", argv[i]);
        return 2;
      }
      options.maxStates = n;
    } else {
      std::fprintf(stderr, "lint: unknown argument '%s' (see kestra-tool lint --help)\n", argv[i]);
      return 2;
    }
  }
  const LintResult r = LintGame(dir, options);
  for (const Finding& f : r.findings) std::printf("%s\n", FormatFinding(f).c_str());
  std::printf("lint: %d error%s, %d warning%s", r.errors, r.errors == 1 ? "" : "s", r.warnings,
              r.warnings == 1 ? "" : "s");
  // The states, endings and time come from the exploration report, so they are added only when the
  // compile succeeded. The newline is printed separately to end the line in both cases.
  if (r.compiled) {
    std::printf(" (%llu states, %zu endings, %.3f s)",
                static_cast<unsigned long long>(r.report.states), r.report.endings.size(),
                r.report.seconds);
  }
  std::printf("\n");
  // Warnings do not affect the status: 0 errors and 5 warnings still return 0.
  return r.errors > 0 ? 1 : 0;
}

}  // namespace

KESTRA_TOOL_COMMAND(
    Lint, "lint", "compile a game, explore every route, list what needs an author's eye",
    "usage: kestra-tool lint [--game DIR] [--max-states N]\n"
    "  Compiles DIR/v2_define.txt and DIR/v2_sce.txt as kestra-tool compile does (the\n"
    "  compiled files and compile.log, in Shift-JIS, are written to DIR), then explores\n"
    "  every route of the story as kestra-tool routes does. Prints one line per finding,\n"
    "  FILE:LINE: error|warning: message (UTF-8), then a summary line.\n"
    "  Errors: what the compilers refused, files the reached commands name that DIR lacks,\n"
    "  routes on which the story stops or loops without waiting, what the interpreter\n"
    "  complains of on the way. Warnings: the compilers' warnings, messages and labels no\n"
    "  route reaches, CGs and replay scenes no route unlocks, a map with nowhere to go,\n"
    "  an exploration cut short at N states (default 200000).\n"
    "  Exit 1 with an error, 0 with only warnings, 2 for bad usage.\n",
    RunLint);

}  // namespace kestra::tool
