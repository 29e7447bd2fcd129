// The extras' fixture game: sheets drawn here as 24-bit BMPs, square-wave music, compiled sources.
#include "extras/ExtrasGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

#include "audio/WavFile.h"
#include "common/TestPaths.h"
#include "platform/Encoding.h"
#include "screens/GallerySceneGrid.h"
#include "screens/MusicRoomScene.h"

namespace kestra::test {
namespace {

namespace fs = std::filesystem;

// A picture in memory, written as a bottom-up 24-bit BMP (one of the loose formats the engine
// reads from cg/).
struct Canvas {
  int width, height;
  std::vector<std::uint32_t> pixels;
  Canvas(int w, int h, std::uint32_t fill) : width(w), height(h), pixels(w * h, fill) {}

  // Clips to the canvas, so a rectangle partly outside draws only its inner part and one with no
  // width or height draws nothing.
  void Fill(int x, int y, int w, int h, std::uint32_t c) {
    for (int j = std::max(0, y); j < std::min(height, y + h); ++j)
      for (int i = std::max(0, x); i < std::min(width, x + w); ++i) pixels[j * width + i] = c;
  }
  void Fill(const RECT& r, std::uint32_t c) {
    Fill(r.left, r.top, r.right - r.left, r.bottom - r.top, c);
  }
  // A number in a 3x5 block font, each dot `scale` pixels.
  void Number(int x, int y, int n, int scale, std::uint32_t c) {
    static const char* kDigits[10] = {"111101101101111", "010110010010111", "111001111100111",
                                      "111001111001111", "101101111001001", "111100111001111",
                                      "111100111101111", "111001001001001", "111101111101111",
                                      "111101111001111"};
    const std::string text = std::to_string(n);
    for (char ch : text) {
      const char* d = kDigits[ch - '0'];
      for (int k = 0; k < 15; ++k)
        if (d[k] == '1') Fill(x + (k % 3) * scale, y + (k / 3) * scale, scale, scale, c);
      x += 4 * scale;
    }
  }
  bool Save(const std::string& path) const {
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
    const int row = (width * 3 + 3) & ~3;
    std::string b;
    auto put = [&b](std::uint32_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
    };
    b += "BM";
    put(54 + row * height, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(width, 4);
    // A positive height means the last row comes first, so the pixel loop below must run from the
    // bottom up.
    put(height, 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(row * height, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    for (int y = height - 1; y >= 0; --y) {
      for (int x = 0; x < width; ++x) put(pixels[y * width + x], 3);  // B, G, R
      for (int p = width * 3; p < row; ++p) b.push_back(0);
    }
    return WriteFileBytes(path, b);
  }
};

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kDark = 0x101010;
constexpr std::uint32_t kMagenta = 0xFF00FF;

// "p_cg" and "p_memory": the same regions, `tabs` tabs.
Canvas PageSheet(int cells, int tabs) {
  Canvas c(800, 934, art::kPage);
  for (int i = 0; i < cells; ++i) {
    RECT r = grid::CellRect(i);
    c.Fill(r.left - 3, r.top - 3, r.right - r.left + 6, r.bottom - r.top + 6, art::kWell);
  }
  for (int k = 0; k < tabs; ++k) {
    RECT r = grid::TabRect(k);
    c.Fill(r.left - 2, r.top - 2, 44, 34, art::kWell);
  }
  c.Fill(grid::kBackRect.left - 3, grid::kBackRect.top - 3, 188, 40, art::kWell);
  for (int k = 0; k < tabs; ++k) {
    const std::pair<grid::TabLook, std::uint32_t> looks[] = {
        {grid::TabLook::kNormal, art::kTab},
        {grid::TabLook::kLit, art::kTabLit},
        {grid::TabLook::kCurrent, art::kTabCurrent}};
    for (const auto& [look, colour] : looks) {
      const RECT r = grid::TabImage(k, look);
      c.Fill(r, colour);
      // The current tab is light, so its number is dark. It starts 8 pixels in, which leaves the
      // corner free for tests that read the tab's colour.
      c.Number(r.left + 8, r.top + 8, k + 1, 3, look == grid::TabLook::kCurrent ? kDark : kWhite);
    }
  }
  c.Fill(grid::kPlaceholder, art::kPlaceholder);
  c.Fill(grid::kPlaceholderLit, art::kPlaceholderLit);
  for (const RECT* r : {&grid::kBackImage, &grid::kBackImageLit}) {
    c.Fill(*r, r == &grid::kBackImage ? art::kButton : art::kButtonLit);
    // An arrow pointing back.
    for (int i = 0; i < 10; ++i)
      c.Fill(r->left + 70 + i * 2, r->top + 17 - i, 2, 2 * i + 1, kWhite);
    c.Fill(r->left + 90, r->top + 13, 30, 8, kWhite);
  }
  c.Fill(grid::kCellFrame, art::kFrame);
  const RECT f = grid::kCellFrame;
  c.Fill(f.left + 4, f.top + 4, f.right - f.left - 8, f.bottom - f.top - 8, kMagenta);
  return c;
}

// Cells lie four to a row, 120 rows each, so 12 cells make a 640x360 sheet and 8 make 640x240. The
// count must be a multiple of four, or the last cells fall outside the canvas and are clipped.
Canvas ThumbSheet(int sheet, int cells) {
  Canvas c(640, 120 * (cells / 4), 0);
  for (int i = 0; i < cells; ++i) {
    const RECT r = grid::ThumbSource(i);
    c.Fill(r, art::ThumbColour(sheet, i));
    c.Number(r.left + 10, r.top + 10, (sheet - 1) * cells + i, 6, kWhite);
  }
  return c;
}

Canvas MusicSheet() {
  using M = MusicRoomScene;
  Canvas c(std::max(800, 3 * M::kLabelWidth), 1408, art::kMusicPage);
  for (int i = 0; i < M::kTracks; ++i) {
    const RECT r = M::TrackRect(i);
    c.Fill(r.left - 2, r.top - 2, r.right - r.left + 4, r.bottom - r.top + 4, art::kWell);
    const std::uint32_t forms[3] = {art::kLabel, art::kLabelLit, art::kLabelPlaying};
    for (int form = 0; form < 3; ++form) {
      const int x = form * M::kLabelWidth, y = 600 + M::kLabelHeight * i;
      c.Fill(x, y, M::kLabelWidth, M::kLabelHeight, forms[form]);
      c.Number(x + 12, y + 8, i + 1, 4, form == 2 ? kDark : kWhite);
    }
  }
  // Stop (a square) at x 0 and back (a bar) at x 182, each highlighted 34 rows lower.
  for (int b = 0; b < 2; ++b) {
    for (int lit = 0; lit < 2; ++lit) {
      const int x = 182 * b, y = 1340 + 34 * lit;
      c.Fill(x, y, 182, 34, lit ? art::kButtonLit : art::kButton);
      if (b == 0)
        c.Fill(x + 80, y + 8, 18, 18, kWhite);
      else
        c.Fill(x + 70, y + 12, 40, 10, kWhite);
    }
  }
  return c;
}

// Both channels get the same samples, so Capture can measure the left one alone. Every TrackPeriod
// is even and the frame count is odd, so each loop ends inside a wave: for a period of 26, one
// frame is left after 424 waves.
std::string Wav(int period) {
  constexpr int kFrames = 11025;  // a quarter second, played looping
  std::string b;
  auto put = [&b](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
  };
  const int data = kFrames * 4;
  b += "RIFF";
  put(36 + data, 4);
  b += "WAVEfmt ";
  put(16, 4);
  put(1, 2);
  put(2, 2);
  put(44100, 4);
  put(44100 * 4, 4);
  put(4, 2);
  put(16, 2);
  b += "data";
  put(data, 4);
  for (int i = 0; i < kFrames; ++i) {
    const auto v = static_cast<std::uint16_t>((i % period) < period / 2 ? 12000 : -12000);
    put(v, 2);
    put(v, 2);
  }
  return b;
}

}  // namespace

// A sheet adds 0x30 to red, a cell 0x0C to green and 0x10 to blue. Sheet 1, cell 0 is 0x504000 and
// sheet 3, cell 11 is 0xB0C4B0; up to there no part carries into the next, so each pair of sheet
// and cell has its own colour.
std::uint32_t art::ThumbColour(int sheet, int cell) {
  return 0x204000 + static_cast<std::uint32_t>(sheet) * 0x300000 +
         static_cast<std::uint32_t>(cell) * 0x000C10;
}

// From index 10 the green part carries into red, but each index still gives a larger number, so
// the colours stay distinct. Index 13 is 0xA95878, and index 23 is the last that fits in 24 bits.
std::uint32_t art::CgColour(int index) {
  return 0x402010 + static_cast<std::uint32_t>(index) * 0x081808;
}

int TrackPeriod(int track) { return 20 + 6 * track; }

// Copies the demo, swaps its pictures, music and sources for the fixture's, then compiles. The
// demo's own files go before new ones are written under the same names, and sources and pictures
// are in place before the compiler runs.
std::string MakeExtrasGame(const std::string& name, const std::string& defineSource,
                           const std::string& scenario, const std::string& cgNames) {
  const std::string dir = ScratchDir(name);
  std::error_code ec;
  fs::copy(DemoGameDir(), dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
           ec);
  if (ec) return {};
  // With the demo's compiled files gone, the check at the end can only find ones made by this
  // compile.
  fs::remove(dir + "/v2_sce.dat", ec);
  fs::remove(dir + "/v2_define.dat", ec);
  // Loose pictures, so the fixture's sheets stand in for the demo's own.
  const std::string cg = dir + "/cg/";
  if (fs::exists(cg + "v2_gra.pck")) {
#ifdef KESTRA_TOOL_BIN
    if (RunCommand(std::string(KESTRA_TOOL_BIN) + " unpack " + cg + "v2_gra.pck " + cg) != 0)
      return {};
#endif
    fs::remove(cg + "v2_gra.pck", ec);
  }
  // The sheets, thumbnails and music the fixture brings itself.
  for (const auto& entry : fs::directory_iterator(cg, ec)) {
    const std::string file = entry.path().filename().string();
    // Matched from the start of the name, whatever the extension. The dot in the first three keeps
    // p_cg. from matching the p_cgtn sheets, which have their own entry.
    for (const char* own : {"p_cg.", "p_memory.", "p_music.", "p_cgtn", "p_metn"}) {
      if (file.rfind(own, 0) == 0) fs::remove(entry.path(), ec);
    }
  }
  fs::remove_all(dir + "/bgm", ec);
  WriteFileBytes(dir + "/v2_sce.txt", Utf8ToSjis(scenario));
  WriteFileBytes(dir + "/v2_define.txt", Utf8ToSjis(defineSource));
  bool ok = PageSheet(12, 13).Save(cg + "p_cg.bmp") && PageSheet(8, 8).Save(cg + "p_memory.bmp") &&
            MusicSheet().Save(cg + "p_music.bmp");
  for (int s = 1; s <= 3; ++s) {
    char file[32];
    std::snprintf(file, sizeof file, "p_cgtn%02d.bmp", s);
    ok = ok && ThumbSheet(s, 12).Save(cg + file);
    std::snprintf(file, sizeof file, "p_metn%02d.bmp", s);
    ok = ok && ThumbSheet(s, 8).Save(cg + file);
  }
  std::istringstream names(cgNames);
  std::string picture;
  // i counts every name, variations too, so when the define source lists the names in the same
  // order, CG number i is the picture in CgColour(i).
  for (int i = 0; names >> picture; ++i) {
    Canvas c(800, 600, art::CgColour(i));
    c.Number(300, 200, i, 30, kWhite);
    ok = ok && c.Save(cg + picture + ".bmp");
  }
  fs::create_directories(dir + "/bgm", ec);
  for (int track = 1; track <= 20; ++track) {
    char file[32];
    std::snprintf(file, sizeof file, "/bgm/%02d.wav", track);
    ok = ok && WriteFileBytes(dir + file, Wav(TrackPeriod(track)));
  }
  if (!ok) return {};
#ifdef KESTRA_TOOL_BIN
  std::string out;
  // A compile error fails the test with the tool's own output; the other failures only return an
  // empty string, which the caller has to check.
  if (RunCommand(std::string(KESTRA_TOOL_BIN) + " compile --game " + dir, &out) != 0) {
    ADD_FAILURE() << out;
    return {};
  }
  return fs::exists(dir + "/v2_sce.dat") && fs::exists(dir + "/v2_define.dat") ? dir : "";
#else
  return {};
#endif
}

Picture ExtrasRun::Shot(const std::string& name) const {
  Picture p;
  EXPECT_TRUE(LoadPicture(dir + "/" + name, p)) << name << "\n" << output;
  // A black picture of full size stands in for a missing or wrongly sized one, so the test's later
  // pixel reads stay inside it.
  if (p.width != 800 || p.height != 600) p = Picture{800, 600, std::vector<std::uint32_t>(480000)};
  return p;
}

bool ExtrasRun::Has(const std::string& name) const { return fs::exists(dir + "/" + name); }

ExtrasRun RunExtras(const std::string& name, const std::string& game, const std::string& saveDir,
                    const std::string& script, const std::string& audioOut) {
  ExtrasRun run;
  run.dir = ScratchDir(name);
  const std::string input = WriteScript(run.dir, "input.txt", script);
  // The display variables are removed so that the run cannot reach a desktop. After 120 seconds
  // timeout sends TERM, which SDL does not turn into a quit event because its handlers are off,
  // and KILL 5 seconds later; the exit code is then not 0, which the tests check for.
  std::string command =
      "env -u DISPLAY -u WAYLAND_DISPLAY SDL_NO_SIGNAL_HANDLERS=1 timeout -k 5 120 " +
      std::string(KESTRA_BIN) + " --headless --save-dir " + saveDir + " --game " + game +
      " --input " + input + " --shot-dir " + run.dir;
  if (!audioOut.empty()) command += " --audio-out " + audioOut;
  run.code = RunCommand(command, &run.output);
  return run;
}

// Refuses anything but 16-bit stereo at 44.1 kHz, because Frames, Period and Level count on that
// layout. samples is left as it was when loading fails.
bool Capture::Load(const std::string& path) {
  const std::string file = ReadFileBytes(path);
  WavInfo info;
  if (ParseWav(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), file.size(),
               info) != SoundFileResult::kOk ||
      info.format.channels != 2 || info.format.bits != 16 || info.format.rate != 44100)
    return false;
  samples.resize(info.dataSize / 2);
  std::memcpy(samples.data(), file.data() + info.dataOffset, samples.size() * 2);
  return true;
}

namespace {
// 44.1 frames a millisecond in whole numbers: 15 ms is frame 661. Both ends are held to the
// capture's length, so a window past the end is empty.
std::pair<std::size_t, std::size_t> Frames(const Capture& c, int fromMs, int toMs) {
  const std::size_t frames = c.samples.size() / 2;
  const auto at = [&](int ms) { return std::min(frames, static_cast<std::size_t>(ms) * 441 / 10); };
  return {at(fromMs), at(toMs)};
}
}  // namespace

// The first and last sign changes are changes - 1 half waves apart. With a period of 26 and
// changes at frames 13, 26 and 39 that is 2 * 26 / 2 = 26.
double Capture::Period(int fromMs, int toMs) const {
  const auto [from, to] = Frames(*this, fromMs, toMs);
  int changes = 0, sign = 0;
  std::size_t first = 0, last = 0;
  for (std::size_t f = from; f < to; ++f) {
    const int v = samples[2 * f];
    const int s = v > 0 ? 1 : v < 0 ? -1 : 0;
    // A zero sample has no sign; skipping it keeps the last real sign, so a pass through zero
    // counts once.
    if (s == 0) continue;
    if (sign != 0 && s != sign) {
      if (changes == 0) first = f;
      last = f;
      ++changes;
    }
    sign = s;
  }
  return changes < 3 ? 0.0 : 2.0 * static_cast<double>(last - first) / (changes - 1);
}

double Capture::Level(int fromMs, int toMs) const {
  const auto [from, to] = Frames(*this, fromMs, toMs);
  double sum = 0;
  for (std::size_t f = from; f < to; ++f) sum += double(samples[2 * f]) * samples[2 * f];
  return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// Times add up from t, so the order of calls is the order of the run: with t at 7000, a wait of
// 200 writes a line for 7200.
Script& Script::After(int ms, const std::string& action) {
  t += ms;
  text += "at " + std::to_string(t) + " " + action + "\n";
  return *this;
}

Script ToTitleMenu() {
  // t must match the time in the first line. The waits below add up to 3000, so the last move
  // leaves the pointer at (5, 5) at 10000 ms, and the caller's lines count on from there.
  Script s{7000, "at 7000 click 400 428\n"};
  s.After(200, "key CONTROL").After(500, "click 600 560").After(300, "click 340 320");
  s.After(1000, "click 10 10").After(1000, "move 5 5");
  return s;
}

std::string ClickIn(const RECT& r) {
  return "click " + std::to_string((r.left + r.right) / 2) + " " +
         std::to_string((r.top + r.bottom) / 2);
}

}  // namespace kestra::test
