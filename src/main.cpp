// Entry point: parses the command line, picks a backend and runs the game.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/GameMain.h"
#include "audio/GameSound.h"
#include "platform/Backends.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessPlatform.h"
#include "save/SaveLocation.h"

int main(int argc, char** argv) {
  using namespace kestra;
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
  std::unique_ptr<Platform> platform;
  HeadlessPlatform* headless = nullptr;
  if (options.headless) {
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
  std::string gameDir = std::filesystem::absolute(options.gameDir, ec).lexically_normal().string();
  if (ec) gameDir = options.gameDir;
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
