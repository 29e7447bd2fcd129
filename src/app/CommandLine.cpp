// Parsing kestra's options; every bad value is refused with a message naming the option.
#include "app/CommandLine.h"

#include <charconv>

namespace kestra {
namespace {

// Reads the arguments from left to right in a single pass and fills in the options, stopping at
// the first bad one with false and a message in error. Each argument is first split from an inline
// value, then matched by name; the needValue and noValue helpers enforce whether a value belongs
// to it, and numeric values go through ParseNumber. What matches no option name is tried as a run
// mode last. Options stored before a failure stay set, so use them only after a true result.
bool ParseNumber(const std::string& text, long long low, long long high, long long& out) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  auto result = std::from_chars(begin, end, out);
  // from_chars stops at the first character it can't use and still reports success, so "12x" gives
  // 12 with ptr short of end and is refused here. Empty text and overflow fail through ec. A
  // leading space or plus sign is refused too.
  return result.ec == std::errc() && result.ptr == end && out >= low && out <= high;
}

// A dash followed by a digit counts as a mode, so "-1" is stored as one while "-x" ends up as an
// unknown option. The text is not checked to be a number: "abc" passes as well.
bool LooksLikeMode(const std::string& arg) {
  return !arg.empty() && (arg[0] != '-' || (arg.size() > 1 && arg[1] >= '0' && arg[1] <= '9'));
}

}  // namespace

// The names and ranges in this text are written by hand and ParseCommandLine holds its own, so a
// change to either needs the other.
std::string UsageText() {
  return "usage: kestra [MODE] [options]\n"
         "\n"
         "MODE is the run mode: 0 play (default), 1 flag window, 2 compile the define file and\n"
         "the scenario then end, 3 compile both then play, 4 compile the define file then end,\n"
         "5 scenario monitor, 6 both debug windows.\n"
         "\n"
         "options:\n"
         "  --game DIR        the game folder (default: the current folder)\n"
         "  --save-dir DIR    keep the saves, thumbnails and system data here (default: the\n"
         "                    game folder when writable, else ~/.local/share/kestra/TITLE)\n"
         "  --headless        no window: virtual clock, frames kept in memory\n"
         "  --input FILE      scripted input (see README: 'at 1200 click 400 300', ...)\n"
         "  --shot-dir DIR    where 'shot' lines write their PNGs; headless runs also write\n"
         "                    the last frame there as final.png\n"
         "  --audio-out FILE  headless: write the mixed sound as WAV\n"
         "  --max-ms N        close the window after N ms of the engine clock\n"
         "  --depth 16|32     colour depth to take as the desktop's\n"
         "  --scale N         window size N x 800x600 (1..8)\n"
         "  --renderer auto|gpu|surface\n"
         "                    how frames reach the window: a GPU renderer, or the window's\n"
         "                    own surface where OpenGL would run on the CPU (auto decides)\n"
         "  --warp LABEL      start a new game at LABEL of the story, without the logo and\n"
         "                    the title (for authors)\n"
         "  --help, --version\n";
}

// An empty list succeeds and leaves the options as they were. A repeated option overwrites the
// earlier value, but a second run mode is an error. --help and --version only set a flag, so a bad
// argument after them still fails the parse.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLineOptions& options,
                      std::string& error) {
  bool haveMode = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string value;
    bool inlineValue = false;
    size_t eq = arg.find('=');
    // Only arguments starting with two dashes are split, and only at the first equals sign:
    // "--game=a=b" gives the value "a=b".
    if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      inlineValue = true;
    }
    auto needValue = [&](std::string& out) {
      if (inlineValue) {
        out = value;
      } else if (i + 1 < args.size()) {
        // Advances the loop's own index, so the value is not parsed again as an argument. It is
        // taken whatever it looks like: "--game --headless" makes "--headless" the folder.
        out = args[++i];
      } else {
        error = arg + " needs a value";
        return false;
      }
      // Catches both "--game=" and an empty separate argument; out has already been overwritten by
      // then.
      if (out.empty()) {
        error = arg + " needs a value";
        return false;
      }
      return true;
    };
    auto noValue = [&]() {
      if (!inlineValue) return true;
      error = arg + " takes no value";
      return false;
    };
    long long number = 0;
    if (arg == "--help" || arg == "-h") {
      if (!noValue()) return false;
      options.help = true;
    } else if (arg == "--version") {
      if (!noValue()) return false;
      options.version = true;
    } else if (arg == "--headless") {
      if (!noValue()) return false;
      options.headless = true;
    } else if (arg == "--game") {
      if (!needValue(options.gameDir)) return false;
    } else if (arg == "--save-dir") {
      if (!needValue(options.saveDir)) return false;
    } else if (arg == "--renderer") {
      // Here value is both the inline text and the target, so an inline value is assigned to
      // itself and stays unchanged.
      if (!needValue(value)) return false;
      if (value == "auto") {
        options.platform.renderer = RendererChoice::kAuto;
      } else if (value == "gpu") {
        options.platform.renderer = RendererChoice::kGpu;
      } else if (value == "surface") {
        options.platform.renderer = RendererChoice::kSurface;
      } else {
        error = "--renderer wants auto, gpu or surface, not '" + value + "'";
        return false;
      }
    } else if (arg == "--warp") {
      if (!needValue(options.warpLabel)) return false;
    } else if (arg == "--input") {
      if (!needValue(options.platform.inputScript)) return false;
    } else if (arg == "--shot-dir") {
      if (!needValue(options.platform.shotDir)) return false;
    } else if (arg == "--audio-out") {
      if (!needValue(options.platform.audioOut)) return false;
    } else if (arg == "--max-ms") {
      if (!needValue(value)) return false;
      // The upper bound keeps the number within 32 bits, so the cast below loses nothing; 0 is
      // refused.
      if (!ParseNumber(value, 1, 0xFFFFFFF0LL, number)) {
        error = "--max-ms wants a positive number of milliseconds, not '" + value + "'";
        return false;
      }
      options.platform.maxMs = static_cast<std::uint32_t>(number);
    } else if (arg == "--depth") {
      if (!needValue(value)) return false;
      // The range alone would let 17 to 31 through: "24" parses and is then refused by the second
      // test.
      if (!ParseNumber(value, 16, 32, number) || (number != 16 && number != 32)) {
        error = "--depth wants 16 or 32, not '" + value + "'";
        return false;
      }
      options.platform.depth = static_cast<int>(number);
    } else if (arg == "--scale") {
      if (!needValue(value)) return false;
      if (!ParseNumber(value, 1, 8, number)) {
        error = "--scale wants a whole number from 1 to 8, not '" + value + "'";
        return false;
      }
      options.platform.scale = static_cast<int>(number);
    } else if (LooksLikeMode(arg) && !inlineValue) {
      // The flag tells a mode given by the user from the value runMode held before the parse.
      if (haveMode) {
        error = "more than one run mode given ('" + options.runMode + "' and '" + arg + "')";
        return false;
      }
      haveMode = true;
      options.runMode = arg;
    } else {
      // Quotes args[i] rather than arg, which has lost its inline value; the index has not moved
      // on this path.
      error = "unknown option '" + args[i] + "'";
      return false;
    }
  }
  return true;
}

}  // namespace kestra
