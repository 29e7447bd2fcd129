// Running the interpreter command by command over recording services, stopping at waits,
// branches and endings.
#include "routes/StoryRunner.h"

#include <algorithm>
#include <cstring>

#include "app/InputState.h"
#include "save/SaveStore.h"
#include "save/SystemData.h"
#include "screens/MapScene.h"
#include "vm/ChoiceDisplay.h"
#include "vm/ScriptVM.h"

namespace kestra::routes {
namespace {

constexpr std::uint8_t kOpVideoStart = 2;
constexpr std::uint8_t kOpVideoStartAnime = 3;
constexpr std::uint8_t kOpFlagRand = 34;
constexpr std::uint8_t kOpFlagCg = 35;
constexpr std::uint8_t kOpF2FRand = 54;
// Compared with what ExecuteOne returns, not with the opcode read from the stream.
constexpr std::uint8_t kOpWait = 100;
constexpr std::uint8_t kOpChoiceAlt = 180;
constexpr std::uint8_t kOpMap = 181;
constexpr std::uint8_t kOpEventStart = 182;
constexpr std::uint8_t kOpProgram = 240;
// Global flag 10 is the settings' "movies off" switch: the player may turn it either way at
// any time, so a story that compares it branches on the player's setting.
constexpr int kMoviesOffFlag = 10;
// Local flags the map and the event areas hand their result in.
constexpr int kEventResultFlag = 0;

// Commands that change nothing the story's course depends on (pictures, sound, text settings,
// waits, messages): after them a yield need not be looked up. Every other command may change a
// flag, the gosub stack, the events or an alias, so the state after it is checked.
bool LeavesStateAlone(int op) {
  // An opcode left off this list only costs an extra look at the state. One listed by mistake
  // would let Advance report a stop without mayJoin although the state had changed.
  return op == 14 || op == 20 || op == 21 || (op >= 70 && op <= 120) || (op >= 140 && op <= 153) ||
         op == 183 || op == 184 || (op >= 230 && op <= 233);
}

// The commands whose operands the explorer reads before they run: the branches it makes and
// the unlocks it notes.
bool NeedsALook(int op) {
  // ForkBefore and the unlock notes in Advance see decoded operands only for opcodes named here,
  // so a new case there needs its opcode added here too.
  return op == kOpProgram || op == kOpFlagRand || op == kOpF2FRand || op == kOpFlagCg ||
         op == kOpVideoStart || op == kOpVideoStartAnime || (op >= 36 && op <= 47) ||
         (op >= 55 && op <= 60);
}

bool IsMoviesFlag(const DecodedOperand& op) {
  return op.kind == Operand::Flag && op.tag == kTagGlobal && op.value == kMoviesOffFlag;
}

bool ComparesMovieSetting(const DecodedCommand& c) {
  // Opcodes 36 to 47 are tested on their first operand alone, while for 55 to 60 the setting may
  // stand on either side of the comparison.
  const int op = c.info ? c.info->opcode : 0;
  if (op >= 36 && op <= 47) return !c.operands.empty() && IsMoviesFlag(c.operands[0]);
  if (op >= 55 && op <= 60)
    return c.operands.size() >= 2 && (IsMoviesFlag(c.operands[0]) || IsMoviesFlag(c.operands[1]));
  return false;
}

}  // namespace

const char* BranchKindName(BranchKind kind) {
  switch (kind) {
    case BranchKind::kChoice:
      return "choice";
    case BranchKind::kMap:
      return "map";
    case BranchKind::kEvent:
      return "event";
    case BranchKind::kMovies:
      return "movies-setting";
    case BranchKind::kRandom:
      return "random";
  }
  return "branch";
}

const char* EndingKindName(EndingKind kind) {
  switch (kind) {
    case EndingKind::kEndOfGame:
      return "end-of-game";
    case EndingKind::kBackToTitle:
      return "back-to-title";
    case EndingKind::kQuit:
      return "quit";
    case EndingKind::kEventDeadEnd:
      return "event-dead-end";
    case EndingKind::kMapDeadEnd:
      return "map-dead-end";
    case EndingKind::kStopped:
      return "stopped";
    case EndingKind::kEndless:
      return "endless-loop";
  }
  return "ending";
}

// These are the two kinds for which the runner fills in a reason text.
bool IsFault(EndingKind kind) {
  return kind == EndingKind::kStopped || kind == EndingKind::kEndless;
}

// Picks the draws worth trying for a random command. Up to a range of 8 every draw is returned;
// above that a sample of the edges and quarters stands for the rest, so a range of 100 gives 0, 1,
// 25, 50, 75, 98 and 99. A range below 1 counts as 1 and gives just 0.
std::vector<int> RandomDraws(std::int64_t range) {
  if (range < 1) range = 1;
  std::vector<int> draws;
  if (range <= 8) {
    for (int r = 0; r < range; ++r) draws.push_back(r);
    return draws;
  }
  const std::int64_t reachable = std::min<std::int64_t>(range, 32768);
  const std::int64_t picks[] = {0, 1, range / 4, range / 2, 3 * range / 4, range - 2, range - 1};
  for (std::int64_t r : picks) {
    // Draws are capped at 32767 and repeats dropped: a range of 100000 leaves 0, 1, 25000 and
    // 32767.
    const int d = static_cast<int>(std::min(r, reachable - 1));
    if (std::find(draws.begin(), draws.end(), d) == draws.end()) draws.push_back(d);
  }
  return draws;
}

StoryRunner::StoryRunner(StoryFiles& files, AssetCatalogue& assets)
    : files(files),
      store(std::make_unique<SaveStore>()),
      system(std::make_unique<SystemData>()),
      aliases(files.aliases) {
  system->KeepInMemory();
  recorder = std::make_unique<StoryRecorder>(assets, files.define, *system);
  vm = std::make_unique<ScriptVM>(files.scenario, aliases, *store, *system);
  vm->SetServices(recorder->Services());
  // A damaged stream's box repeats the fault the route's ending already gives.
  vm->messageBox = [this](const ByteString& text, const ByteString&) {
    if (!vm->Faulted()) Note(text);
  };
  vm->logLine = [this](const ByteString& line) { Note(line); };
  // Choose sets this value for one command and Advance puts it back to 0 after running it, so a
  // random command that was not forked draws 0 and every run of a route repeats exactly.
  vm->random = [this] { return draw; };
  // The clock stands still: a story that reads the time reads 0 on every route.
  vm->clock = [] { return 0u; };
  // Requests to save do nothing here, so trying out routes writes no files through these two
  // handlers.
  vm->saveSystemData = [] {};
  vm->saveGame = [](int) {};
  parts = StoryParts{vm.get(), &store->Live(), system.get(), &aliases, files.aliases.Count()};
  // Both tables hold one entry for each byte of the stream and are indexed by command position.
  // The reached marks outlast Start and Restore, so they add up over all the routes a runner
  // tries.
  reached.assign(files.scenario.commands.size(), 0);
  joins.assign(files.scenario.commands.size(), 0);
  const std::vector<std::uint8_t>& bytes = files.scenario.commands;
  const std::uint32_t end = files.StreamEnd();
  auto mark = [this](std::int64_t at) {
    if (at >= 0 && at < static_cast<std::int64_t>(joins.size()))
      joins[static_cast<std::size_t>(at)] = 1;
  };
  // Label targets are the places where separate routes can meet. They are gathered from the label
  // table and from label operands inside commands; an offset outside the stream is ignored by
  // mark.
  for (std::int32_t offset : files.scenario.tables.labelOffsets) mark(offset);
  for (std::uint32_t pc = ScriptVM::kFirstCommand; pc < end;) {
    DecodedCommand c;
    if (!FindOpcode(bytes[pc]) || !DecodeCommand(bytes, pc, end, c)) {
      // A byte that does not decode is stepped over singly until commands can be read again. A
      // stray mark made on the way only causes an extra state lookup.
      ++pc;
      continue;
    }
    for (const DecodedOperand& op : c.operands)
      if (op.kind == Operand::Label) mark(op.value);
    pc += c.length;
  }
}

StoryRunner::~StoryRunner() = default;

SaveRecord& StoryRunner::Live() { return store->Live(); }

void StoryRunner::Note(const ByteString& text) {
  // The same command may run on many routes, so a note is kept once for each position and text.
  // The list is not cleared between routes.
  const std::uint32_t at = recorder->position;
  for (const RuntimeNote& n : notes)
    if (n.position == at && n.text == text) return;
  notes.push_back({at, text});
}

void StoryRunner::Start(std::uint32_t position) {
  store->ClearLive();
  // An empty snapshot clears every flag block, the events and the script's aliases.
  StorySnapshot empty;
  empty.Restore(parts);
  vm->SetReplayMode(0);
  vm->SetPosition(position);
  draw = 0;
  runNext = false;
  // Makes the first stop after a command has run report mayJoin, since nothing is known yet about
  // the state a fresh route starts from.
  joined = true;
  pendingStop.clear();
}

// Also drops whatever Choose left for the next Advance, because it belongs to the route being
// abandoned. The order is therefore Restore, then Choose, then Advance; restoring after Choose
// would lose the answer.
void StoryRunner::Restore(const StorySnapshot& snapshot) {
  snapshot.Restore(parts);
  draw = 0;
  runNext = false;
  joined = true;
  pendingStop.clear();
}

// Joins the CGs unlocked by a command, noted in Advance, with those unlocked by a background,
// noted by the recorder. Both lists are emptied, but Start and Restore leave them alone, so take
// them before moving to another route or they are credited to the wrong one.
std::vector<int> StoryRunner::TakeUnlockedCgs() {
  std::vector<int> out;
  out.swap(cgs);
  for (int k : recorder->unlockedCgs) out.push_back(k);
  recorder->unlockedCgs.clear();
  return out;
}

std::vector<int> StoryRunner::TakeUnlockedScenes() {
  std::vector<int> out;
  out.swap(scenes);
  return out;
}

// Decides on a stop while the command has not yet run, so the interpreter still stands on it. For
// the two branch kinds made here, Choose sets runNext and the same command then runs with the
// chosen answer.
bool StoryRunner::ForkBefore(const DecodedCommand& c, Stop& stop) {
  const std::uint8_t op = c.info->opcode;
  if (op == kOpProgram && !c.operands.empty()) {
    const std::int64_t form = c.operands[0].value;
    // Other forms are no ending and run like any ordinary command.
    if (form < 0 || form > 2) return false;
    stop.kind = Stop::kEnding;
    stop.ending = form == 0   ? EndingKind::kEndOfGame
                  : form == 1 ? EndingKind::kBackToTitle
                              : EndingKind::kQuit;
    return true;
  }
  if ((op == kOpFlagRand || op == kOpF2FRand) && c.operands.size() >= 3) {
    const auto low = static_cast<std::int32_t>(c.operands[1].value);
    // One opcode carries the upper bound as a plain operand, the other names a flag whose value is
    // read at this moment.
    const std::int64_t high =
        op == kOpFlagRand ? c.operands[2].value : vm->Flags().ValueOf(c.operands[2]);
    const std::vector<int> draws = RandomDraws(high - low);
    // With a single possible draw there is nothing to choose, so the command simply runs and draws
    // 0.
    if (draws.size() < 2) return false;
    stop.kind = Stop::kBranch;
    stop.branch.kind = BranchKind::kRandom;
    for (int d : draws) {
      // draws and options run in parallel: the raw draw goes to the interpreter, the option is the
      // value reported for the path. Bounds 5 and 8 give draws 0, 1, 2 and options 5, 6, 7. Adding
      // as unsigned makes an overflow wrap instead of being undefined.
      stop.branch.draws.push_back(d);
      stop.branch.options.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(low) +
                                                              static_cast<std::uint32_t>(d)));
    }
    return true;
  }
  if (ComparesMovieSetting(c)) {
    stop.kind = Stop::kBranch;
    stop.branch.kind = BranchKind::kMovies;
    stop.branch.options = {0, 1};
    return true;
  }
  return false;
}

// Turns the result of a command and what the recorder noted into a stop, or returns false to read
// on. The fault test comes first, so nothing a broken command left behind is taken for a branch or
// an ending.
bool StoryRunner::AfterCommand(int opcode, int result, Stop& stop) {
  if (result == ScriptVM::kFault) {
    stop.kind = Stop::kEnding;
    stop.ending = EndingKind::kStopped;
    stop.reason = vm->FaultReason();
    return true;
  }
  if (recorder->endedGame || recorder->quit) {
    stop.kind = Stop::kEnding;
    stop.ending = recorder->quit ? EndingKind::kQuit : EndingKind::kEndOfGame;
    return true;
  }
  if (opcode == kOpChoice || opcode == kOpChoiceAlt) {
    // Lines beyond what the choice display can hold are not offered, as the player could not pick
    // them.
    const int count =
        std::min(static_cast<int>(recorder->choiceLines.size()), ChoiceDisplay::kItemCount);
    // A choice of no lines shows nothing: the next click reads on into the cases.
    if (count == 0) {
      stop.kind = Stop::kYield;
      return true;
    }
    stop.kind = Stop::kBranch;
    stop.branch.kind = BranchKind::kChoice;
    for (int i = 0; i < count; ++i) {
      stop.branch.options.push_back(i + 1);
      stop.branch.lines.push_back(recorder->choiceLines[static_cast<std::size_t>(i)]);
    }
    return true;
  }
  if (opcode == kOpMap) {
    const SaveRecord& live = store->Live();
    // Places become values counted from 1, so the first place is 1. The value 0 stays free for the
    // extra answer offered when the fully-open flag is 1.
    for (int area : OfferedPlaces(live.NumericFlag(MapScene::kCurrentPlaceFlag),
                                  live.NumericFlag(MapScene::kProgressFlag),
                                  live.NumericFlag(MapScene::kAlternativeFlag)))
      stop.branch.options.push_back(area - MapScene::kFirstPlace + 1);
    if (system->GlobalFlag(MapScene::kFullyOpenFlag) == 1) stop.branch.options.push_back(0);
    if (stop.branch.options.empty()) {
      stop.kind = Stop::kEnding;
      stop.ending = EndingKind::kMapDeadEnd;
    } else {
      stop.kind = Stop::kBranch;
      stop.branch.kind = BranchKind::kMap;
    }
    return true;
  }
  if (opcode == kOpEventStart) {
    // Several events may share an area, so each area is offered once. Areas outside the input
    // range are passed over, and if none is left the route ends here as a dead end.
    for (const EventRecord& e : vm->Events()) {
      const int area = e.values[4];
      std::vector<int>& options = stop.branch.options;
      if (area >= 0 && area < InputState::kAreaCount &&
          std::find(options.begin(), options.end(), area) == options.end())
        options.push_back(area);
    }
    if (stop.branch.options.empty()) {
      stop.kind = Stop::kEnding;
      stop.ending = EndingKind::kEventDeadEnd;
    } else {
      stop.kind = Stop::kBranch;
      stop.branch.kind = BranchKind::kEvent;
    }
    return true;
  }
  // Stands after the choice, map and event tests so that those commands become branches or endings
  // rather than plain yields.
  if (result == kOpWait || result >= 180) {
    stop.kind = Stop::kYield;
    return true;
  }
  return false;
}

// Runs commands until one forks, ends the route or waits. The limit counts from zero on each call,
// so it bounds the commands between two stops and not the length of a route; a limit of 0 returns
// at once as endless.
Stop StoryRunner::Advance(std::uint64_t commandLimit) {
  Stop stop;
  // Choose cannot return a stop itself, so a choice that failed there is delivered here, at the
  // position of the choice command.
  if (!pendingStop.empty()) {
    stop.kind = Stop::kEnding;
    stop.ending = EndingKind::kStopped;
    stop.position = recorder->position;
    stop.reason = pendingStop;
    pendingStop.clear();
    return stop;
  }
  const std::vector<std::uint8_t>& bytes = files.scenario.commands;
  const std::uint32_t end = files.StreamEnd();
  for (std::uint64_t count = 0;; ++count) {
    const std::uint32_t pc = vm->Position();
    stop = Stop{};
    stop.position = pc;
    if (count >= commandLimit) {
      stop.kind = Stop::kEnding;
      stop.ending = EndingKind::kEndless;
      stop.reason = "the story runs " + std::to_string(commandLimit) +
                    " commands without waiting for the player";
      return stop;
    }
    // Only the commands the explorer looks into are decoded here; the interpreter decodes
    // every command itself.
    const int opcode = pc < end ? bytes[pc] : 0;
    DecodedCommand decoded;
    const bool known = NeedsALook(opcode) && DecodeCommand(bytes, pc, end, decoded);
    // Once Choose has answered a fork, runNext lets the command through; without it the same fork
    // would be reported again and the story would not move on.
    if (known && !runNext && ForkBefore(decoded, stop)) {
      stop.opcode = decoded.info->opcode;
      stop.branch.position = pc;
      // A command that ends the route here is not executed, so it is marked as reached now. A
      // branch command gets its mark later, when it runs.
      if (stop.kind == Stop::kEnding && pc < reached.size()) reached[pc] = 1;
      return stop;
    }
    runNext = false;
    if (pc < reached.size()) {
      reached[pc] = 1;
      if (joins[pc]) joined = true;
    }
    recorder->position = pc;
    recorder->opcode = opcode;
    // AfterCommand reads these flags, so one left over from an earlier command would end the route
    // at the wrong place.
    recorder->endedGame = recorder->quit = recorder->replayScreen = false;
    if (opcode == kOpChoice || opcode == kOpChoiceAlt) recorder->choiceLines.clear();
    // The unlocks are looked up before the command runs, while the flag still tells whether the CG
    // or scene was already open. Numbers outside the flag tables are ignored.
    if (known && !decoded.operands.empty()) {
      const std::int64_t n = decoded.operands[0].value;
      if (opcode == kOpFlagCg && n >= 0 && n < kCgFlagCount &&
          system->CgFlag(static_cast<int>(n)) == 0)
        cgs.push_back(static_cast<int>(n));
      if ((opcode == kOpVideoStart || opcode == kOpVideoStartAnime) && n >= 0 &&
          n < kReplaySceneCount && system->SceneFlag(static_cast<int>(n)) == 0)
        scenes.push_back(static_cast<int>(n));
    }
    ++commandsRun;
    const int result = vm->ExecuteOne(0);
    draw = 0;
    stop.opcode = opcode;
    if (!LeavesStateAlone(opcode)) joined = true;
    if (AfterCommand(opcode, result, stop)) {
      stop.branch.position = pc;
      // Tells the caller whether a label was passed or the state may have changed since the last
      // stop that reported it. A stop from ForkBefore returns earlier and leaves the mark standing
      // for the next one.
      stop.mayJoin = joined;
      joined = false;
      return stop;
    }
  }
}

// Answers the branch Advance last returned, with the interpreter still at that point. An index
// past the options does nothing. The effect shows only on the next Advance.
void StoryRunner::Choose(const Branch& branch, std::size_t index) {
  if (index >= branch.options.size()) return;
  const int value = branch.options[index];
  SaveRecord& live = store->Live();
  switch (branch.kind) {
    case BranchKind::kChoice:
      vm->SkipToChoice(value);
      if (vm->Faulted()) {
        // The fault is kept as text and reported by the next Advance, with the position set back
        // to the choice command so that the ending points there.
        pendingStop = "choice line " + std::to_string(value) +
                      " has no case of its own: the story stops when it is picked";
        recorder->position = branch.position;
      } else if (const std::uint32_t pc = vm->Position();
                 pc >= 2 && pc <= reached.size() && files.scenario.commands[pc - 2] == kOpCase) {
        // The skip ends just after the chosen case (opcode and number): that line is read.
        reached[pc - 2] = 1;
      }
      break;
    case BranchKind::kMap:
      live.SetNumericFlag(MapScene::kActedFlag, 0);
      live.SetNumericFlag(MapScene::kResultFlag, value);
      break;
    case BranchKind::kEvent:
      live.SetNumericFlag(kEventResultFlag, value);
      break;
    case BranchKind::kMovies:
      // The setting is written before the comparison runs, so the command reads the chosen value
      // as if the player had set it.
      system->SetGlobalFlag(kMoviesOffFlag, value);
      runNext = true;
      break;
    case BranchKind::kRandom:
      // The random source returns this draw to the command that runs next; the option at the same
      // index is only the value shown in the path.
      draw = branch.draws[index];
      runNext = true;
      break;
  }
}

}  // namespace kestra::routes
