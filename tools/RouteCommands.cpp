// kestra-tool routes: every route of a game's story, or one route replayed as text and as a
// headless input script.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ToolCommand.h"
#include "routes/GameAssets.h"
#include "routes/RouteExplorer.h"
#include "routes/RouteReplay.h"
#include "routes/StoryFiles.h"
#include "script/ScenarioFile.h"

namespace kestra::tool {
namespace {

using namespace kestra::routes;

// Explores a compiled story, or replays one path through it. RunRoutes first settles the
// arguments, then loads the story files and the start label, which both modes share. With --path
// it calls ReplayRoute and prints or writes that single route; otherwise ExploreRoutes yields a
// report for stdout and, on request, for a JSON file. ParseCount takes a whole decimal number
// above zero and leaves its output alone on failure, so the default state limit survives. Bad
// usage returns 2, while failed loading, replaying or writing returns 1.
bool ParseCount(const char* text, std::uint64_t& out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text, &end, 10);
  if (*end != '\0' || text[0] == '-' || v == 0) return false;
  out = v;
  return true;
}

// A path of "-" means standard output, so --json - prints the JSON after the text report. Other
// paths receive the bytes as they are, with the length taken from the string.
bool WriteText(const std::string& path, const std::string& text) {
  if (path == "-") return std::fputs(text.c_str(), stdout) >= 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  return SaveBytes(path, {bytes, text.size()});
}

int RunRoutes(int argc, char** argv) {
  std::string dir = ".";
  std::string from;
  std::string jsonPath;
  std::string pathText;
  std::string scriptPath;
  bool havePath = false;
  bool read = false;
  bool script = false;
  ExploreOptions options;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    // An option that lacks its value matches none of the branches that need one and ends up as an
    // unknown argument.
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(a, "--game") == 0 && hasValue) {
      dir = argv[++i];
    } else if (std::strcmp(a, "--from") == 0 && hasValue) {
      from = argv[++i];
    } else if (std::strcmp(a, "--max-states") == 0 && hasValue) {
      if (!ParseCount(argv[++i], options.maxStates)) {
        std::fprintf(stderr, "routes: --max-states takes a positive number, not '%s'\n", argv[i]);
        return 2;
      }
    } else if (std::strcmp(a, "--json") == 0 && hasValue) {
      jsonPath = argv[++i];
    } else if (std::strcmp(a, "--path") == 0 && hasValue) {
      pathText = argv[++i];
      havePath = true;
    } else if (std::strcmp(a, "--script") == 0) {
      // A following word that starts with '-' is left for the next turn of the loop, so in
      // --script --read the second word is still taken as an option.
      script = true;
      // An optional file name; without one the script goes to standard output.
      if (hasValue && argv[i + 1][0] != '-') scriptPath = argv[++i];
    } else if (std::strcmp(a, "--read") == 0) {
      read = true;
    } else {
      std::fprintf(stderr, "routes: unknown argument '%s' (see kestra-tool routes --help)\n", a);
      return 2;
    }
  }
  // The combinations are checked before any file is read, so wrong usage returns 2 even for a
  // folder without a story.
  if ((script || read) && !havePath) {
    std::fprintf(stderr, "routes: --script and --read replay one route: give it with --path\n");
    return 2;
  }
  if (havePath && !jsonPath.empty()) {
    std::fprintf(stderr, "routes: --json reports every route; it does not go with --path\n");
    return 2;
  }
  // Both texts would go to standard output and run into each other, so one of them needs a file.
  if (script && read && scriptPath.empty()) {
    std::fprintf(stderr, "routes: --read prints the route; give --script a FILE to write to\n");
    return 2;
  }
  std::vector<int> values;
  // The path is parsed before loading as well. 2,1,3 becomes three values, which the replay uses
  // up branch by branch.
  if (havePath && !ParsePathValues(pathText, values)) {
    std::fprintf(stderr, "routes: --path takes numbers separated by commas (2,1,3), not '%s'\n",
                 pathText.c_str());
    return 2;
  }

  StoryFiles files;
  std::string why;
  if (!LoadStoryFiles(dir, files, &why)) {
    std::fprintf(stderr, "kestra-tool routes: %s\n", why.c_str());
    return 1;
  }
  // FindLabel writes the position into options.start. Without --from it is not called and the
  // default start stays, for replay and exploration alike.
  if (!from.empty() && !FindLabel(files, from, options.start)) {
    std::fprintf(stderr, "kestra-tool routes: the scenario has no label '%s'\n", from.c_str());
    return 1;
  }
  GameFolderAssets assets(dir);

  if (havePath) {
    const Replay replay = ReplayRoute(files, assets, values, options);
    if (!replay.ok) {
      std::fprintf(stderr, "kestra-tool routes: %s\n", replay.error.c_str());
      return 1;
    }
    // These decisions are part of the replayed route, but an input script cannot bring them about.
    // The notes go to stderr, so they do not mix with a script or reading text on stdout, and they
    // leave the exit status alone.
    for (const Decision& d : replay.unscriptable) {
      std::fprintf(stderr,
                   "kestra-tool routes: note: the route takes %s %d at line %d, which no input "
                   "chooses\n",
                   BranchKindName(d.kind), d.value, d.line);
    }
    if (read) std::fputs(ReadingText(replay, files.sourceName).c_str(), stdout);
    // An empty scriptPath stands for standard output. That cannot clash with the reading text
    // above, because --read together with --script was refused unless a file was named.
    if (script &&
        !WriteText(scriptPath.empty() ? "-" : scriptPath, InputScript(replay, files.sourceName))) {
      std::fprintf(stderr, "kestra-tool routes: cannot write %s\n", scriptPath.c_str());
      return 1;
    }
    // With neither output asked for, the route is summed up in one line: the path as typed, the
    // kind of ending and the line where it ends.
    if (!read && !script) {
      std::printf("%s: %s at line %d\n", pathText.c_str(), EndingKindName(replay.ending),
                  replay.endLine);
    }
    return 0;
  }

  const RouteReport report = ExploreRoutes(files, assets, options);
  std::fputs(ReportText(report).c_str(), stdout);
  // The text report is already out at this point, so a JSON file that cannot be written costs the
  // exit status but not the report.
  if (!jsonPath.empty() && !WriteText(jsonPath, ReportJson(report))) {
    std::fprintf(stderr, "kestra-tool routes: cannot write %s\n", jsonPath.c_str());
    return 1;
  }
  // An exploration that was cut short counts as broken even if the endings it did find are good,
  // since the rest of the story was not seen. After that, one ending that IsFault accepts is
  // enough for status 1.
  bool broken = !report.complete;
  for (const EndingReport& e : report.endings) broken = broken || IsFault(e.kind);
  return broken ? 1 : 0;
}

}  // namespace

KESTRA_TOOL_COMMAND(
    Routes, "routes", "explore every route of a game's story, or replay one",
    "usage: kestra-tool routes [--game DIR] [--from LABEL] [--max-states N] [--json FILE]\n"
    "       kestra-tool routes [--game DIR] [--from LABEL] --path 2,1,3 [--read]\n"
    "                          [--script [FILE]]\n"
    "  Plays the compiled story of DIR (v2_sce.dat, modebug.bin, v2_define.dat; default:\n"
    "  the current folder) in the real interpreter, without a window, from a new game or\n"
    "  from LABEL, and takes every branch every way the player can: each line of every\n"
    "  choice, each place the map offers, each event area, both settings of the movie\n"
    "  switch wherever the story compares it (global flag 10), and a few results of each\n"
    "  random draw (all of up to 8; else the first two, the quarters and the last two).\n"
    "  Equal states are met once, so shared tails and loops are explored once.\n"
    "  Reports each ending with its number of routes and its shortest path, the messages,\n"
    "  labels and lines no route reaches, the CGs and replay scenes some route unlocks and\n"
    "  those none does, and the files the reached commands name that DIR does not hold.\n"
    "  --json FILE writes the same as JSON. N (default 200000) bounds the states kept.\n"
    "  Exit 1 when the story cannot be read, some route stops the story or the\n"
    "  exploration was cut short.\n"
    "  --path V,V,... replays one route: V is what the story receives at each branch in\n"
    "  turn (the case number of a choice, the map's place number or 0 for back, the area\n"
    "  number of an event, 0/1 for the movie switch, a random draw's result), as routes\n"
    "  prints it. --read prints its messages (speaker and line, markup taken out);\n"
    "  --script writes an input script for kestra --headless --input that plays it\n"
    "  (a new game from the trial title) and takes route-end.png at its last message.\n"
    "  The compiled files are only read: compile first (kestra-tool compile or lint).\n",
    RunRoutes);

}  // namespace kestra::tool
