// The game the save/load runs play: the demo with a story of its own (a background, a character,
// two messages, the map, a third message) and page pictures for the save/load screen drawn in
// the layout the screen reads.
#pragma once

#include <cstdint>
#include <string>

#include "e2e/E2eRun.h"

namespace kestra::test {

// Colours of the fixture's art (0xRRGGBB as the shots hold them).
inline constexpr std::uint32_t kSavePage = 0x203048;     // p_save's page
inline constexpr std::uint32_t kLoadPage = 0x482030;     // p_load's page
inline constexpr std::uint32_t kSlotField = 0x101820;    // a slot frame's caption field
inline constexpr std::uint32_t kThumbWindow = 0x505050;  // the empty thumbnail window
inline constexpr std::uint32_t kTab = 0x607890;
inline constexpr std::uint32_t kHoveredTab = 0x90B0D0;
inline constexpr std::uint32_t kCurrentTab = 0xE0C070;
inline constexpr std::uint32_t kBand = 0x284878;
inline constexpr std::uint32_t kButton = 0x708070;
inline constexpr std::uint32_t kLitButton = 0xF0E0A0;
inline constexpr std::uint32_t kMapThumb = 0x30A050;

// The folder of the game (made once per test process); empty if it could not be made.
const std::string& SaveLoadGameDir();
// The same game with another story: a looping movie in (100,100)-(400,300) over the sky, then a
// message.
const std::string& MovieGameDir();
// The same with a question and a choice of two lines ("北へ", "南へ"), each with its message.
const std::string& ChoiceGameDir();

struct GameRun {
  std::string dir;  // shots
  std::string output;
  int code = -1;
  Picture Shot(const std::string& name) const;
};

// Runs the game (this one unless another is given) headless with `script`, keeping saves and system
// data in `saveDir`. With `fileSizeLimitKb` above 0 no file the engine writes may grow beyond that
// size (the write fails as on a full disk).
GameRun RunGame(const std::string& name, const std::string& saveDir, const std::string& script,
                int fileSizeLimitKb = 0, const std::string& game = SaveLoadGameDir());

// Timed input lines, each a given time after the one before.
struct Script {
  int t = 0;
  std::string text;
  Script& After(int ms, const std::string& action);
};

// From the start to the first message typed out on the game screen (about 10 s).
Script ToFirstMessage();

// The game screen's shot with everything but the animated wait cursor: true when the two
// frames differ at most inside one 22x23 box.
bool SameButForCursor(const Picture& a, const Picture& b, std::string* why = nullptr);

}  // namespace kestra::test
