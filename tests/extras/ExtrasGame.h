// A copy of the demo game with the extras' pictures, twenty music tracks and a story of the test's
// own, and runs of the real binary over it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "e2e/E2eRun.h"
#include "platform/WinTypes.h"

namespace kestra::test {

// Colours of the fixture sheets (0xRRGGBB), as the tests read them back from the screen.
namespace art {
constexpr std::uint32_t kPage = 0x1E2A44;         // page background
constexpr std::uint32_t kWell = 0x2E3C5C;         // the frame of a cell, tab or button
constexpr std::uint32_t kTab = 0x50648C;          // a tab of a page not shown
constexpr std::uint32_t kTabLit = 0x7C8CC0;       // the same under the pointer or the keyboard
constexpr std::uint32_t kTabCurrent = 0xF0C878;   // the tab of the page shown
constexpr std::uint32_t kPlaceholder = 0x505050;  // an entry not seen or not reached
constexpr std::uint32_t kPlaceholderLit = 0x8C8C8C;
constexpr std::uint32_t kButton = 0x50648C;  // back and stop
constexpr std::uint32_t kButtonLit = 0xF0C878;
constexpr std::uint32_t kFrame = 0xF0C878;  // the ring around a selected thumbnail
constexpr std::uint32_t kLabel = 0x323864;  // music room labels: normal, lit, playing
constexpr std::uint32_t kLabelLit = 0x5A64A0;
constexpr std::uint32_t kLabelPlaying = 0xC89628;
constexpr std::uint32_t kMusicPage = 0x202030;
// Thumbnail cell c of sheet s and CG picture i: distinct colours, so a shot names what it shows.
std::uint32_t ThumbColour(int sheet, int cell);
std::uint32_t CgColour(int index);
}  // namespace art

// Track n of the fixture's music is a square wave whose period in samples names it.
int TrackPeriod(int track);

// A copy of the demo in scratch folder `name` with `defineSource` and `scenario` (UTF-8 sources,
// compiled by kestra-tool), its pictures as loose files with the gallery, replay and music room
// sheets replaced by the fixture's, CG pictures named in `cgNames` (space separated) and
// "bgm/01.wav" .. "bgm/20.wav". Empty when making it failed.
std::string MakeExtrasGame(const std::string& name, const std::string& defineSource,
                           const std::string& scenario, const std::string& cgNames);

struct ExtrasRun {
  std::string dir;  // shots and the input script
  std::string output;
  int code = -1;
  Picture Shot(const std::string& name) const;
  bool Has(const std::string& name) const;
};

// Runs the game headless with the scripted input, saves in `saveDir`; with `audioOut` the mixed
// sound goes to that WAV.
ExtrasRun RunExtras(const std::string& name, const std::string& game, const std::string& saveDir,
                    const std::string& script, const std::string& audioOut = "");

// The mixed sound of a run (--audio-out), read back by engine time.
struct Capture {
  std::vector<std::int16_t> samples;  // stereo frames at 44.1 kHz from the start of the run
  bool Load(const std::string& path);
  // The left channel's mean period in samples between fromMs and toMs (from its sign changes),
  // 0 when it does not change sign there; and its RMS level.
  double Period(int fromMs, int toMs) const;
  double Level(int fromMs, int toMs) const;
};

// Timed input lines, each a given time after the one before.
struct Script {
  int t = 0;
  std::string text;
  Script& After(int ms, const std::string& action);
};

// From the start of the game to the full title menu: the logo, the trial title's new game, the
// story's first message and its map, whose title button asks and yes opens the title, and a
// click through the opening. The story must open the map right after its first message.
Script ToTitleMenu();
// A click in the middle of a rectangle.
std::string ClickIn(const RECT& r);

}  // namespace kestra::test
