// Entry point: parses the command line, picks a backend and runs the game.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/GameMain.h"
#include "audio/GameSound.h"
#include "platform/Backends.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/PerfTrace.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessPlatform.h"
#include "save/SaveLocation.h"

namespace {

// A path as the shell wants it: quoted when it holds anything a shell would split or expand.
std::string ShellWord(const std::string& path) {
  if (path.find_first_not_of(
          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+=:,@") ==
      std::string::npos)
    return path;
  std::string quoted = "'";
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// What to run instead when no window can be opened: this very binary, by its real path, on the
// same game, so the line works from wherever the player stands.
std::string HeadlessHint(const std::string& gameDir) {
  const std::string self = kestra::JoinPath(kestra::ProgramDirectory(), "kestra");
  return "to run without a window: " + ShellWord(self) + " --headless --game " +
         ShellWord(gameDir) + " [--input FILE] [--shot-dir DIR]";
}

// Run modes that only compile and end need no window and no sound: 2 always ends after the
// compile, 4 when the define source is there to compile (without it the game starts).
bool CompilesOnly(const std::string& runMode, const std::string& gameDir) {
  const int mode = std::atoi(runMode.c_str());
  if (mode == 2) return true;
  return mode == 4 &&
         kestra::FileExists(kestra::ResolvePath(kestra::JoinPath(gameDir, "v2_define.txt")));
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kestra;
  PerfTrace("main");
  std::vector<std::string> args(argv + 1, argv + argc);
  CommandLineOptions options;
  std::string error;
  if (!ParseCommandLine(args, options, error)) {
    std::fprintf(stderr, "kestra: %s\n(kestra --help lists the options)\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("kestra %s\n", KESTRA_VERSION);
    return 0;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(options.gameDir, ec)) {
    std::fprintf(stderr, "kestra: game folder '%s' not found\n", options.gameDir.c_str());
    return 1;
  }

  options.platform.windowClass = std::string(TheGameApp().title.View());
  std::string gameDir = std::filesystem::absolute(options.gameDir, ec).lexically_normal().string();
  if (ec) gameDir = options.gameDir;
  options.platform.headlessHint = HeadlessHint(gameDir);
  TheGameApp().warpLabel = ByteString(Utf8ToSjis(options.warpLabel));
  std::unique_ptr<Platform> platform;
  HeadlessPlatform* headless = nullptr;
  if (options.headless || CompilesOnly(options.runMode, gameDir)) {
    auto made = std::make_unique<HeadlessPlatform>(options.platform);
    if (!made->LoadScriptFile(error)) {
      std::fprintf(stderr, "kestra: %s\n", error.c_str());
      return 1;
    }
    headless = made.get();
    platform = std::move(made);
  } else {
    platform = CreateSdlPlatform(options.platform, error);
    if (!platform) {
      std::fprintf(stderr, "kestra: %s\n", error.c_str());
      return 1;
    }
  }

  SetActivePlatform(platform.get());
  SetSaveDirectoryOverride(options.saveDir);
  int code = GameMain(ByteString(options.runMode), ByteString(gameDir));
  // The backend owns the mixer: every sound goes before it does, on every way out of GameMain.
  ShutdownGameSound();
  if (headless) {
    if (!headless->WriteFinalFrame(error)) {
      std::fprintf(stderr, "kestra: %s\n", error.c_str());
      code = code ? code : 1;
    }
    if (headless->ShotFailures() > 0 && code == 0) code = 1;
    if (!headless->FinishAudio(error)) {
      std::fprintf(stderr, "kestra: %s\n", error.c_str());
      code = code ? code : 1;
    }
  }
  SetActivePlatform(nullptr);
  platform.reset();
  return code;
}
