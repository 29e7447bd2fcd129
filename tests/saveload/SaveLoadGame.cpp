// Making the save/load runs' game folder and running it.
#include "saveload/SaveLoadGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "common/TestPaths.h"
#include "platform/FrameStore.h"

namespace kestra::test {
namespace {

namespace fs = std::filesystem;

// Pixels lie row by row with no gap between rows, which is how Store hands them straight to the
// PNG encoder.
struct Canvas {
  int width;
  int height;
  std::vector<std::uint32_t> pixels;
  Canvas(int w, int h, std::uint32_t fill)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
  // Clips the rectangle to the canvas, so one that hangs over an edge is cut and one wholly
  // outside paints nothing. Later fills cover earlier ones.
  void Fill(int x, int y, int w, int h, std::uint32_t colour) {
    for (int j = std::max(0, y); j < std::min(height, y + h); ++j)
      for (int i = std::max(0, x); i < std::min(width, x + w); ++i)
        pixels[static_cast<std::size_t>(j) * width + i] = colour;
  }
};

// Writes the canvas as the game picture NAME.cwp into `folder` through kestra-tool.
bool Store(const Canvas& c, const std::string& folder, const std::string& name) {
  std::vector<std::uint8_t> png;
  std::string error;
  if (!EncodePng(c.pixels.data(), c.width, c.height, png, error)) return false;
  const std::string source = folder + "/" + name + ".png";
  if (!WriteFileBytes(source, std::string(png.begin(), png.end()))) return false;
  const int code = RunCommand(std::string(KESTRA_TOOL_BIN) + " cwp " + source + " " + folder + "/" +
                              name + ".cwp");
  // Removed whether or not the conversion worked: MakeGame packs this folder into the archive
  // afterwards, and the PNG is only a step on the way.
  fs::remove(source);
  return code == 0;
}

// The page in the documented layout: the screen itself above y 600, the tabs, the band and the
// buttons below.
Canvas SaveLoadPage(std::uint32_t page) {
  // The 260 rows under the screen are stacked without gaps: tabs 600-689, band 690-791, buttons
  // 792-859.
  Canvas c(800, 860, 0);
  c.Fill(0, 0, 800, 600, page);
  // Rows repeat every 105 pixels and are 102 high, leaving 3 pixels of page between them; row 1
  // starts at y 191. The thumbnail window lies inside the field, so it has to be painted second.
  for (int r = 0; r < 4; ++r) {
    c.Fill(46, 86 + 105 * r, 708, 102, kSlotField);
    c.Fill(52, 86 + 105 * r, 120, 90, kThumbWindow);
  }
  // One column per page, its three states one below the other. The last tab, k = 14, covers x 709
  // to 748.
  for (int k = 0; k < 15; ++k) {
    c.Fill(51 + 47 * k, 600, 40, 30, kTab);
    c.Fill(51 + 47 * k, 630, 40, 30, kHoveredTab);
    c.Fill(51 + 47 * k, 660, 40, 30, kCurrentTab);
  }
  c.Fill(0, 690, 708, 102, kBand);
  for (int b = 0; b < 3; ++b) {
    c.Fill(182 * b, 792, 182, 34, kButton);
    c.Fill(182 * b, 826, 182, 34, kLitButton);
  }
  return c;
}

// Returns the game's folder, or an empty string when any step fails, which the tests check before
// they run anything.
std::string MakeGame(const std::string& name, const std::string& story) {
  const std::string dir = DemoGameWithScenario(name, story);
  if (dir.empty()) return {};
  Canvas sky(800, 600, 0x4080C0);
  for (int y = 0; y < 600; y += 40) sky.Fill(0, y, 800, 20, 0x60A0E0);
  sky.Fill(300, 100, 200, 150, 0xE0E040);
  Canvas chara(400, 400, 0);
  // The mask repeats the figure's rectangle exactly 200 pixels to the right (40 + 200 = 240); the
  // two must move together.
  chara.Fill(40, 40, 120, 360, 0xC04040);   // the colour half
  chara.Fill(240, 40, 120, 360, 0xFFFFFF);  // its mask: opaque where the figure is
  Canvas mapThumb(120, 90, kMapThumb);
  // The demo's pictures come from its archive: this game's join them there, in place of the
  // demo's own save/load pages.
  const std::string tool = KESTRA_TOOL_BIN;
  const std::string archive = dir + "/cg/v2_gra.pck";
  const std::string pictures = dir + "/pictures";
  // The order matters: Store writes into the folder that unpacking fills, and the first failure
  // skips everything after it, so an incomplete set is never packed.
  bool ok = RunCommand(tool + " unpack " + archive + " " + pictures) == 0 &&
            Store(sky, pictures, "sl_sky") && Store(chara, pictures, "sl_chara") &&
            Store(SaveLoadPage(kSavePage), pictures, "p_save") &&
            Store(SaveLoadPage(kLoadPage), pictures, "p_load") &&
            Store(mapThumb, pictures, "map_thumb");
  ok = ok && RunCommand(tool + " pack " + archive + " " + pictures) == 0;
  // With an error code the removal doesn't throw, and a leftover folder doesn't make the game
  // count as failed.
  std::error_code ec;
  fs::remove_all(pictures, ec);
  return ok ? dir : std::string();
}

}  // namespace

// The static is built on the first call and kept, so a failure is kept too: later calls return the
// same empty string without trying again.
const std::string& SaveLoadGameDir() {
  static const std::string dir =
      MakeGame("saveload-game",
               "KestraScript\nCompileLevel 1\nCgFull sl_sky\nCgMid sl_chara 1 260 200\nEffect 0\n"
               "\"ヒロ「一つ目のメッセージです。」\"\n\"ミナ「二つ目のメッセージです。」\"\nMap 1\n"
               "\"三つ目のメッセージ。\"\nProgram 0 0\n");
  return dir;
}

const std::string& ChoiceGameDir() {
  static const std::string dir =
      MakeGame("saveload-choice-game",
               "KestraScript\nCompileLevel 1\nCgFull sl_sky\nEffect 0\n\"ヒロ「どちらへ？」\"\n"
               "Select (2)\ncase \"北へ\"\n  \"北へ行った。\"\n  break\ncase \"南へ\"\n"
               "  \"南へ行った。\"\n  break\nendselect\nProgram 0 0\n");
  return dir;
}

const std::string& MovieGameDir() {
  // The movie's numbers are corners, not a size: (100,100) to (400,300) is 300 by 200 pixels.
  static const std::string dir = MakeGame(
      "saveload-movie-game",
      "KestraScript\nCompileLevel 1\nCgFull sl_sky\nEffect 0\n"
      "PlayCutMovieLoop 0 100 100 400 300 op.avi\n\"ヒロ「映画の前で。」\"\nProgram 0 0\n");
  return dir;
}

Picture GameRun::Shot(const std::string& name) const {
  Picture p;
  if (!LoadPicture(dir + "/" + name, p) || p.width != 800 || p.height != 600) {
    ADD_FAILURE() << "no shot " << name << "\n" << output;
    // The failure doesn't stop the test, so a black picture of full size (800 * 600 = 480000)
    // keeps later pixel lookups in range.
    p = Picture{800, 600, std::vector<std::uint32_t>(480000)};
  }
  return p;
}

GameRun RunGame(const std::string& name, const std::string& saveDir, const std::string& script,
                int fileSizeLimitKb, const std::string& game) {
  GameRun run;
  run.dir = ScratchDir(name);
  const std::string input = WriteScript(run.dir, "input.txt", script);
  const std::string args = "--headless --game " + game + " --save-dir " + saveDir + " --input " +
                           input + " --shot-dir " + run.dir;
  if (fileSizeLimitKb <= 0) {
    run.code = RunKestra(args, &run.output);
  } else {
    // Writing past the limit fails with EFBIG once the signal that would end the process is
    // ignored: a full disk for every file the engine writes, whoever runs the test.
    const std::string command = "bash -c \"trap '' XFSZ; ulimit -f " +
                                std::to_string(fileSizeLimitKb) +
                                "; exec env -u DISPLAY -u WAYLAND_DISPLAY SDL_NO_SIGNAL_HANDLERS=1 "
                                "timeout -k 5 60 " +
                                KESTRA_BIN + " " + args + "\"";
    // The ignored signal and the limit both survive exec, so they reach the engine. Bash counts
    // the limit in units of 1024 bytes: 1024 means 1 MB.
    run.code = RunCommand(command, &run.output);
  }
  return run;
}

Script& Script::After(int ms, const std::string& action) {
  // Input lines carry absolute times, so the waits add up: After(7500) then After(2500) gives "at
  // 7500" and "at 10000".
  t += ms;
  text += "at " + std::to_string(t) + " " + action + "\n";
  return *this;
}

Script ToFirstMessage() {
  Script s;
  // The logo takes about 6 s; the trial title's new-game button is at (288, 406).
  s.After(7500, "click 400 428");
  s.After(2500, "move 700 200");
  return s;
}

bool SameButForCursor(const Picture& a, const Picture& b, std::string* why) {
  if (a.width != b.width || a.height != b.height) {
    if (why) *why = "sizes differ";
    return false;
  }
  // The box starts inside out, so the first differing pixel sets all four sides, and right stays
  // -1 if there is none.
  int left = a.width, top = a.height, right = -1, bottom = -1;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (a.At(x, y) == b.At(x, y)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return true;
  // Both edges are inclusive: columns 100 to 121 are 22 wide but differ by 21. Two tiny
  // differences far apart span one large box and fail.
  const bool small = right - left < 22 && bottom - top < 23;
  if (!small && why) {
    *why = "differences from (" + std::to_string(left) + "," + std::to_string(top) + ") to (" +
           std::to_string(right) + "," + std::to_string(bottom) + ")";
  }
  return small;
}

}  // namespace kestra::test
