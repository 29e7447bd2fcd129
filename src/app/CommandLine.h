// The kestra command line: the run-mode number and the options that pick and tune a backend.
#pragma once

#include <string>
#include <vector>

#include "platform/Platform.h"

namespace kestra {

struct CommandLineOptions {
  std::string runMode;  // the MODE argument as given (empty: 0, normal play)
  std::string gameDir = ".";
  std::string saveDir;    // --save-dir: where the saves and system data live (empty: decided later)
  std::string warpLabel;  // --warp: start a new game at this label (UTF-8), past logo and title
  bool headless = false;
  bool help = false;
  bool version = false;
  PlatformOptions platform;
};

// False with `error` for an unknown option, a missing or bad value, or a second MODE.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLineOptions& options,
                      std::string& error);

// The --help text.
std::string UsageText();

}  // namespace kestra
