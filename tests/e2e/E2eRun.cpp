// Running the kestra binary for end-to-end tests and reading what it wrote.
#include "e2e/E2eRun.h"

#include <cstdlib>
#include <filesystem>

#include "common/TestPaths.h"
#include "platform/Encoding.h"
#include "platform/FrameStore.h"
#include "platform/WinTypes.h"

namespace kestra::test {

std::string DemoGameDir() { return BuildPath("games/demo/game"); }

// Builds a playable variant of the demo: the whole built game is copied into a scratch folder, its
// story replaced and recompiled there, so the shared build stays untouched. Returns the folder, or
// an empty string when the copy or the compile fails; callers check for that before running.
std::string DemoGameWithScenario(const std::string& name, const std::string& scenario) {
  namespace fs = std::filesystem;
  const std::string dir = ScratchDir(name);
  std::error_code ec;
  fs::copy(DemoGameDir(), dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
           ec);
  if (ec) return {};
  // The copied compiled story has to go first: otherwise the existence check at the end would find
  // the old one and pass even if the compiler had written nothing.
  fs::remove(dir + "/v2_sce.dat", ec);
  // Without the demo's font settings: plain text, in the exact colours the screen tests look for.
  fs::remove(dir + "/fonttype.txt", ec);
  WriteFileBytes(dir + "/v2_sce.txt", Utf8ToSjis(scenario));
#ifdef KESTRA_TOOL_BIN
  if (RunCommand(std::string(KESTRA_TOOL_BIN) + " compile --game " + dir) != 0) return {};
  return fs::exists(dir + "/v2_sce.dat") ? dir : std::string();
#else
  return {};
#endif
}

const std::string& ShortStoryGame() {
  // Built on the first call and reused for the rest of the process; an empty result from a failed
  // build is kept too, not retried.
  static const std::string dir =
      DemoGameWithScenario("short-story",
                           "KestraScript\n"
                           "CompileLevel 1\n"
                           "Label start\n"
                           "\"ヒロ「ようこそ、Kestra のデモへ。」\"\n"
                           "FlagSet f1 1\n"
                           "if (f1 == 1)\n"
                           "  \"ナレーション：最初の分岐を通りました。\"\n"
                           "endif\n"
                           "Select (2)\n"
                           "case \"もう一度\"\n"
                           "  Goto start\n"
                           "case \"終わる\"\n"
                           "  break\n"
                           "endselect\n"
                           "Program 0 0\n");
  return dir;
}

// True when all four probes near the corners of the lower screen area are zero and at least one
// pure white pixel lies between them, in x 10..789, y 455..589. Text in another colour, or blended
// so that no pixel reaches 0xFFFFFF, does not count.
bool ShowsGameScreen(const Picture& p) {
  if (p.width != 800 || p.height != 600) return false;
  for (POINT at : {POINT{2, 425}, POINT{797, 425}, POINT{2, 597}, POINT{797, 597}}) {
    if (p.At(at.x, at.y) != 0) return false;
  }
  for (int y = 455; y < 590; ++y) {
    for (int x = 10; x < 790; ++x) {
      if (p.At(x, y) == 0xFFFFFF) return true;
    }
  }
  return false;
}

std::string SaveDirForTest() {
  static std::string dir;
  if (dir.empty()) dir = ScratchDir("saves");
  return dir;
}

// A hung run gets a TERM after timeoutSeconds and a KILL five seconds later, so 300 means 305 at
// the latest. SDL's own signal handlers are off because they would turn the TERM into a quit event
// the program might never process.
int RunKestra(const std::string& args, std::string* output, int timeoutSeconds) {
  // Saves and the system data go to a folder of this test, not into the shared demo game.
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_NO_SIGNAL_HANDLERS=1 timeout -k 5 " +
                        std::to_string(timeoutSeconds) + " " + KESTRA_BIN + " --save-dir " +
                        SaveDirForTest() + " " + args;
  return RunCommand(command, output);
}

std::string WriteScript(const std::string& dir, const std::string& name,
                        const std::string& script) {
  std::string path = dir + "/" + name;
  WriteFileBytes(path, script);
  return path;
}

bool LoadPicture(const std::string& path, Picture& picture) {
  std::string bytes = ReadFileBytes(path);
  std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
  std::string error;
  return DecodePng(data, picture.pixels, picture.width, picture.height, error);
}

std::string CompareWithGolden(const std::string& shotPath, const std::string& goldenName) {
  std::string golden = GoldenPath(goldenName);
  const char* update = std::getenv("KESTRA_UPDATE_GOLDEN");
  // Update mode does not return early: the new golden is read back and compared, so a shot that
  // cannot be decoded still fails.
  if (update && std::string(update) == "1") {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(golden).parent_path(), ec);
    std::filesystem::copy_file(shotPath, golden, std::filesystem::copy_options::overwrite_existing,
                               ec);
    if (ec) return "cannot update " + golden + ": " + ec.message();
  }
  Picture shot, expected;
  if (!LoadPicture(shotPath, shot)) return "cannot read the shot " + shotPath;
  if (!LoadPicture(golden, expected)) return "cannot read the golden " + golden;
  // The loop below reads both pictures with the shot's bounds, so the sizes must match first.
  if (shot.width != expected.width || shot.height != expected.height) return "sizes differ";
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      if (shot.At(x, y) != expected.At(x, y)) {
        return "first difference at " + std::to_string(x) + "," + std::to_string(y);
      }
    }
  }
  return {};
}

}  // namespace kestra::test
