// The real interpreter run over recording services, one step of the player's at a time: it stops
// where the story waits for the player (a message, a wait), where the player decides (a choice,
// a map, event areas, and the settings and random draws the story branches on), and where the
// story ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "routes/GameAssets.h"
#include "routes/StoryFiles.h"
#include "routes/StoryRecorder.h"
#include "routes/StoryState.h"

namespace kestra {
class SaveStore;
class SystemData;
class ScriptVM;
}  // namespace kestra

namespace kestra::routes {

enum class BranchKind {
  kChoice,  // a choice: the options are its case numbers, 1 first
  kMap,     // the map: place numbers 1..10, and 0 for going back when the map is fully open
  kEvent,   // the story's click areas: their area numbers
  kMovies,  // a comparison with global flag 10, which the settings' movie switch sets: 0 or 1
  kRandom,  // FlagRand / F2FRand: the results tried (see RandomDraws)
};
const char* BranchKindName(BranchKind kind);  // "choice", "map", ...

enum class EndingKind {
  kEndOfGame,     // Program 0, or running into the end of the commands: the trial title
  kBackToTitle,   // Program 1 (ReturnTitle): a new run from the first command
  kQuit,          // Program 2: the program ends
  kEventDeadEnd,  // EventStart with no area to click: the screen waits for ever
  kMapDeadEnd,    // the map offers no place and no way back
  kStopped,       // the interpreter stopped: a damaged command, a missing case, a jump outside
  kEndless,       // commands without end and nothing for the player (a loop without a wait)
};
const char* EndingKindName(EndingKind kind);  // "end-of-game", ...
bool IsFault(EndingKind kind);                // the story breaks rather than ends

struct Branch {
  BranchKind kind = BranchKind::kChoice;
  std::uint32_t position = 0;     // the command that branches
  std::vector<int> options;       // the value the story receives for each option
  std::vector<int> draws;         // kRandom: the generator's number behind each option
  std::vector<ByteString> lines;  // kChoice: the text of each line
};

struct Stop {
  enum Kind { kYield, kBranch, kEnding };
  Kind kind = kYield;
  int opcode = 0;
  std::uint32_t position = 0;  // the command that stopped
  Branch branch;
  EndingKind ending = EndingKind::kEndOfGame;
  std::string reason;  // kStopped, kEndless: why
  // kYield: two routes can have come together here: since the last stop the story passed a
  // jump target or ran a command that may change its state. A yield without it follows the last
  // one as surely as night follows day, so an explorer need not look it up.
  bool mayJoin = true;
};

// Something the interpreter told the player while it ran (a message box, a log line).
struct RuntimeNote {
  std::uint32_t position = 0;
  ByteString text;  // Shift-JIS
};

// The generator values tried for a random draw over `range` results (high - low, at least 1):
// every one up to 8 results; otherwise 0, 1, a quarter, a half, three quarters, and the last
// two (draws beyond 32,767 cannot come out of the generator and are not tried).
std::vector<int> RandomDraws(std::int64_t range);

class StoryRunner {
 public:
  StoryRunner(StoryFiles& files, AssetCatalogue& assets);
  ~StoryRunner();
  StoryRunner(const StoryRunner&) = delete;
  StoryRunner& operator=(const StoryRunner&) = delete;

  // A new game: every flag and unlock clear, the stage empty, the position at `position`.
  void Start(std::uint32_t position);
  // Runs until the story waits for the player, branches or ends. A stretch of more than
  // `commandLimit` commands without any of these ends the route as kEndless.
  Stop Advance(std::uint64_t commandLimit);
  // Takes option `index` of the branch Advance just returned (the state must still be there).
  void Choose(const Branch& branch, std::size_t index);

  StateKey Key() const { return KeyOf(parts); }
  StorySnapshot Capture() const { return StorySnapshot::Capture(parts); }
  void Restore(const StorySnapshot& snapshot);

  StoryRecorder& Recorder() { return *recorder; }
  ScriptVM& Vm() { return *vm; }
  SaveRecord& Live();
  SystemData& System() { return *system; }
  const StoryFiles& Files() const { return files; }

  // One byte per command-stream byte: 1 where a command ran in the story (not merely skipped
  // over after a choice).
  const std::vector<std::uint8_t>& Reached() const { return reached; }
  std::uint64_t CommandsRun() const { return commandsRun; }
  // CGs and replay scenes the commands since the last call unlocked.
  std::vector<int> TakeUnlockedCgs();
  std::vector<int> TakeUnlockedScenes();
  const std::vector<RuntimeNote>& Notes() const { return notes; }

 private:
  bool ForkBefore(const DecodedCommand& command, Stop& stop);
  bool AfterCommand(int opcode, int result, Stop& stop);
  void Note(const ByteString& text);

  StoryFiles& files;
  std::unique_ptr<SaveStore> store;
  std::unique_ptr<SystemData> system;
  AliasTable aliases;
  std::unique_ptr<StoryRecorder> recorder;
  std::unique_ptr<ScriptVM> vm;
  StoryParts parts;

  std::vector<std::uint8_t> reached;
  std::vector<std::uint8_t> joins;  // 1 at every position a jump or a label leads to
  bool joined = true;
  std::uint64_t commandsRun = 0;
  std::vector<int> cgs;
  std::vector<int> scenes;
  std::vector<RuntimeNote> notes;
  int draw = 0;             // what the generator gives the next random command
  bool runNext = false;     // the next command runs without a fork (its option was chosen)
  std::string pendingStop;  // a choice whose case is missing stops the story here
};

}  // namespace kestra::routes
