// Helpers for whole-engine runs: start the kestra binary, read its PNG shots, compare goldens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestra::test {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB
  std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The demo game folder the build makes.
std::string DemoGameDir();
// A copy of the demo game in a scratch folder `name` whose story is `scenario` (UTF-8 source
// text, converted to Shift-JIS), compiled by kestra-tool, with the default font settings (no
// "fonttype.txt": no anti-aliasing). Empty when the copy or compile failed.
std::string DemoGameWithScenario(const std::string& name, const std::string& scenario);
// A copy of the demo game (made once per test process) whose story is a short fixed one: a
// first message at once, a branch, a two-line choice and the end of the game. Tests of the
// screens themselves run it, so the demo's own story can grow without moving what they see.
const std::string& ShortStoryGame();
// The demo's game screen: its message window across the bottom (the panel's outer corners stay
// black) with a message being typed in its text area.
bool ShowsGameScreen(const Picture& p);
// A save folder for this test process (made once, on first use).
std::string SaveDirForTest();
// Runs kestra with `args` (already quoted as needed) under `timeout -k`, in a clean
// environment with no display. Output (stdout and stderr) goes to `output`.
int RunKestra(const std::string& args, std::string* output, int timeoutSeconds = 60);
// Writes `script` into dir/name and returns the path.
std::string WriteScript(const std::string& dir, const std::string& name, const std::string& script);
bool LoadPicture(const std::string& path, Picture& picture);
// Compares with the golden PNG at golden/<name>; with KESTRA_UPDATE_GOLDEN=1 rewrites it.
// Returns an empty string when equal, else what differs.
std::string CompareWithGolden(const std::string& shotPath, const std::string& goldenName);

}  // namespace kestra::test
