// kestra-tool: authoring commands for game makers (archives, pictures, compiling, dumping).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ToolCommand.h"

namespace kestra::tool {

// The list is built on the first call, so registrations that run during static initialization can
// use it whichever file is initialized first.
std::vector<Command>& Commands() {
  static std::vector<Command> commands;
  return commands;
}

// Looks at every argument after the command name, so --help counts even where an option's value is
// expected.
bool WantsHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
  }
  return false;
}

}  // namespace kestra::tool

namespace {

void PrintOverview(std::FILE* out) {
  // Sorts a copy, because registration order depends on static initialization and the registry
  // itself should stay as it is.
  auto commands = kestra::tool::Commands();
  std::sort(commands.begin(), commands.end(),
            [](const auto& a, const auto& b) { return std::strcmp(a.name, b.name) < 0; });
  std::fprintf(out, "usage: kestra-tool COMMAND [ARGS...]\n\ncommands:\n");
  for (const auto& c : commands) std::fprintf(out, "  %-12s %s\n", c.name, c.summary);
  std::fprintf(out, "\n'kestra-tool COMMAND --help' shows a command's usage.\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintOverview(stderr);
    return 2;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    PrintOverview(stdout);
    return 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("kestra-tool %s\n", KESTRA_VERSION);
    return 0;
  }
  for (const auto& c : kestra::tool::Commands()) {
    if (std::strcmp(c.name, argv[1]) == 0) {
      // Shifts the arguments by one so the command's own name becomes argv[0]: "kestra-tool
      // scramble a b" arrives with argc 3.
      if (kestra::tool::WantsHelp(argc - 1, argv + 1)) {
        std::printf("%s", c.usage);
        return 0;
      }
      return c.run(argc - 1, argv + 1);
    }
  }
  std::fprintf(stderr, "kestra-tool: unknown command '%s'\n\n", argv[1]);
  PrintOverview(stderr);
  return 2;
}
