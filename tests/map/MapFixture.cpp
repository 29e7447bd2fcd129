// The map tests' fixture pictures (24-bit BMPs, which the engine reads as loose pictures) and
// headless runs of a demo copy with the test's own story.
#include "map/MapFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "common/TestPaths.h"
#include "save/SystemData.h"

namespace kestra::test {
namespace map_art {

std::uint32_t PlaceNormal(int place) { return 0x4060A0 + static_cast<std::uint32_t>(place) * 4; }
std::uint32_t PlaceLit(int place) { return 0xE0C060 + static_cast<std::uint32_t>(place) * 4; }
std::uint32_t BarNormal(int button) { return 0x505A70 + static_cast<std::uint32_t>(button) * 8; }
std::uint32_t BarLit(int button) { return 0xF08040 + static_cast<std::uint32_t>(button) * 8; }

}  // namespace map_art
namespace {

using namespace map_art;

struct Canvas {
  int width, height;
  std::vector<std::uint32_t> pixels;
  Canvas(int w, int h, std::uint32_t fill) : width(w), height(h), pixels(w * h, fill) {}
  void Fill(int x, int y, int w, int h, std::uint32_t colour) {
    for (int j = y; j < y + h && j < height; ++j) {
      for (int i = x; i < x + w && i < width; ++i) pixels[j * width + i] = colour;
    }
  }
  // A filled box with a border of another colour.
  void Box(int x, int y, int w, int h, std::uint32_t border, std::uint32_t inside) {
    Fill(x, y, w, h, border);
    Fill(x + 3, y + 3, w - 6, h - 6, inside);
  }
};

bool WriteBmp(const std::string& path, const Canvas& c) {
  const int rowBytes = (c.width * 3 + 3) & ~3;
  const std::uint32_t dataSize = static_cast<std::uint32_t>(rowBytes * c.height);
  std::string out;
  auto u16 = [&](std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
  };
  auto u32 = [&](std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  out += "BM";
  u32(54 + dataSize);
  u32(0);
  u32(54);
  u32(40);
  u32(static_cast<std::uint32_t>(c.width));
  u32(static_cast<std::uint32_t>(c.height));
  u16(1);
  u16(24);
  u32(0);
  u32(dataSize);
  u32(2835);
  u32(2835);
  u32(0);
  u32(0);
  for (int y = c.height - 1; y >= 0; --y) {
    std::string row(static_cast<std::size_t>(rowBytes), '\0');
    for (int x = 0; x < c.width; ++x) {
      const std::uint32_t p = c.pixels[y * c.width + x];
      row[x * 3] = static_cast<char>(p & 0xFF);
      row[x * 3 + 1] = static_cast<char>((p >> 8) & 0xFF);
      row[x * 3 + 2] = static_cast<char>((p >> 16) & 0xFF);
    }
    out += row;
  }
  return WriteFileBytes(path, out);
}

}  // namespace

bool WriteMapArt(const std::string& gameDir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string cg = gameDir + "/cg";
  fs::create_directories(cg, ec);
  // An archive is searched before the loose files: its pictures become loose files, and the
  // game's own map pictures make way for the fixture's.
  const std::string pack = cg + "/v2_gra.pck";
  if (fs::exists(pack)) {
#ifdef KESTRA_TOOL_BIN
    if (RunCommand(std::string(KESTRA_TOOL_BIN) + " unpack " + pack + " " + cg) != 0) return false;
#else
    return false;
#endif
    fs::remove(pack, ec);
  }
  for (const char* name : {"p_map.cwp", "p_map_first.cwp"}) fs::remove(cg + "/" + name, ec);

  Canvas map(800, 1210, 0);
  // The map: a plain sea with a coarse grid, so a misplaced copy shows.
  map.Fill(0, 0, 800, 600, kBackground);
  for (int x = 0; x < 800; x += 100) map.Fill(x, 0, 1, 600, 0x2C4858);
  for (int y = 0; y < 600; y += 100) map.Fill(0, y, 800, 1, 0x2C4858);
  // Row 600: the bar buttons' normal images; row 622: the bar with their lit images.
  const int offsets[4] = {0, 67, 134, 203};
  map.Fill(0, 622, 268, 22, kBarGap);
  for (int b = 0; b < 4; ++b) {
    map.Box(offsets[b], 600, 65, 22, 0xC0C0C0, BarNormal(b));
    map.Box(offsets[b], 622, 65, 22, 0xFFFFFF, BarLit(b));
  }
  // From row 644: the place labels, normal, lit and the mask that leaves their border out.
  for (int k = 1; k <= 10; ++k) {
    const int y = 644 + 39 * (k - 1);
    map.Box(0, y, 178, 39, 0xFF00FF, PlaceNormal(k));
    map.Box(178, y, 178, 39, 0xFF00FF, PlaceLit(k));
    map.Box(356, y, 178, 39, 0x000000, 0xFFFFFF);
  }
  // The side panel, with the back area (703,486)-(786,576) of the screen inside it.
  map.Fill(0, 1034, 418, 176, kSidePanel);
  map.Fill(703 - 378, 1034 + 486 - 411, 83, 90, kPanelBack);

  Canvas first(800, 600, kBackground);
  first.Fill(400, 442, 400, 158, kFirstCorner);
  return WriteBmp(gameDir + "/cg/p_map.bmp", map) &&
         WriteBmp(gameDir + "/cg/p_map_first.bmp", first);
}

std::string MapGameWith(const std::string& name, const std::string& scenario) {
  const std::string dir = DemoGameWithScenario(name, scenario);
  if (dir.empty() || !WriteMapArt(dir)) return {};
  return dir;
}

InputLines NewGame() {
  InputLines in;
  in.After(7000, "click 400 428");
  return in;
}

Picture MapRun::Shot(const std::string& name) const {
  Picture p;
  EXPECT_TRUE(LoadPicture(dir + "/" + name, p)) << name << "\n" << output;
  if (p.width != 800 || p.height != 600) p = Picture{800, 600, std::vector<std::uint32_t>(480000)};
  return p;
}

bool MapRun::Has(const std::string& name) const {
  return std::filesystem::exists(dir + "/" + name);
}

std::int32_t MapRun::GlobalFlag(int n) const {
  SystemData d;
  d.SetDirectory(saves);
  d.Load();
  return d.GlobalFlag(n);
}

MapRun RunGame(const std::string& name, const std::string& game, const InputLines& input,
               const std::string& saves) {
  MapRun run;
  run.dir = ScratchDir(name);
  run.saves = saves.empty() ? ScratchDir(name + "-saves") : saves;
  const std::string script = WriteScript(run.dir, "input.txt", input.text);
  run.code = RunKestra("--headless --save-dir " + run.saves + " --game " + game + " --input " +
                           script + " --shot-dir " + run.dir,
                       &run.output);
  return run;
}

std::string SavesWithGlobalFlag(const std::string& name, int n, std::int32_t value) {
  const std::string saves = ScratchDir(name);
  SystemData d;
  d.SetDirectory(saves);
  d.SetGlobalFlag(n, value);
  EXPECT_EQ(d.Save(), 0);
  return saves;
}

}  // namespace kestra::test
