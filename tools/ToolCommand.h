// Registry of kestra-tool's commands: each command's file registers itself, so commands stay apart.
#pragma once

#include <string>
#include <vector>

namespace kestra::tool {

// Runs a command with its own arguments (argv[0] is the command name). Returns the exit status.
using CommandFn = int (*)(int argc, char** argv);

struct Command {
  const char* name;
  const char* summary;  // one line for `kestra-tool --help`
  const char* usage;    // full text for `kestra-tool NAME --help`
  CommandFn run;
};

std::vector<Command>& Commands();

struct CommandRegistration {
  explicit CommandRegistration(const Command& command) { Commands().push_back(command); }
};

// True when argv holds -h or --help; commands print their usage then.
bool WantsHelp(int argc, char** argv);

}  // namespace kestra::tool

#define KESTRA_TOOL_COMMAND(ident, name, summary, usage, fn) \
  static ::kestra::tool::CommandRegistration ident##Registration({name, summary, usage, fn})
