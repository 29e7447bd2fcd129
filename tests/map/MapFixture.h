// The map tests' fixture: a copy of the demo game with a story of the test's own and map pictures
// drawn here in plain colours, run headless with its own save folder.
#pragma once

#include <cstdint>
#include <string>

#include "e2e/E2eRun.h"

namespace kestra::test {

// Colours of the fixture's "p_map" and "p_map_first" (0xRRGGBB).
namespace map_art {
constexpr std::uint32_t kBackground = 0x203848;
constexpr std::uint32_t kFirstCorner = 0x305830;  // "p_map_first" where the side panel goes
constexpr std::uint32_t kSidePanel = 0x604020;
constexpr std::uint32_t kPanelBack = 0x906030;  // the panel's back area
constexpr std::uint32_t kBarGap = 0x101010;     // the bar between its buttons
// Place k's label: normal and highlighted, inside a 3-pixel border the mask leaves out.
std::uint32_t PlaceNormal(int place);
std::uint32_t PlaceLit(int place);
// Bar button b (0 save .. 3 back): normal and highlighted.
std::uint32_t BarNormal(int button);
std::uint32_t BarLit(int button);
}  // namespace map_art

// Writes the fixture's "p_map.bmp" and "p_map_first.bmp" into dir/cg.
bool WriteMapArt(const std::string& gameDir);

// The demo game with `scenario` (UTF-8) as its story and the fixture map pictures; empty when
// the copy or compile failed.
std::string MapGameWith(const std::string& name, const std::string& scenario);

// Timed input lines, each a given time after the one before.
struct InputLines {
  int t = 0;
  std::string text;
  InputLines& After(int ms, const std::string& action) {
    t += ms;
    text += "at " + std::to_string(t) + " " + action + "\n";
    return *this;
  }
};

// From the trial title's new game (the trial title is up by 7 s) the story runs.
InputLines NewGame();

struct MapRun {
  std::string dir;
  std::string saves;
  std::string output;
  int code = -1;
  Picture Shot(const std::string& name) const;
  bool Has(const std::string& name) const;
  // A global flag as the run left it in its system data.
  std::int32_t GlobalFlag(int n) const;
};

// Runs `game` headless with `input`, saving into `saves` (a fresh folder when empty).
MapRun RunGame(const std::string& name, const std::string& game, const InputLines& input,
               const std::string& saves = "");

// A save folder whose system data has global flag n = value.
std::string SavesWithGlobalFlag(const std::string& name, int n, std::int32_t value);

}  // namespace kestra::test
