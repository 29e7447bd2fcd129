// The scenario interpreter: program counter, step loop and its yield rule, gosub stack, skip
// mode after a choice, read marks and event areas.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "res/ByteString.h"
#include "script/AliasTable.h"
#include "script/CommandDecoder.h"
#include "script/CompileLog.h"
#include "script/ScenarioLoader.h"
#include "vm/FlagStore.h"
#include "vm/VmServices.h"

namespace kestra {

class SaveStore;
class SystemData;
class ScriptVM;

// What a handler gets: the decoded command and where it stands.
struct VmCommand {
  std::uint8_t opcode = 0;
  std::uint32_t position = 0;  // of the opcode byte
  std::uint32_t next = 0;      // just after the operands
  int mode = 0;                // 0 execute, 1 skip mode
  const DecodedCommand* decoded = nullptr;

  const DecodedOperand& Op(int i) const { return decoded->operands[i]; }
  std::int32_t Int(int i) const { return static_cast<std::int32_t>(decoded->operands[i].value); }
};

// A handler returns the value ExecuteOne reports: normally the opcode, or one of the values below.
using CommandHandler = int (*)(ScriptVM& vm, const VmCommand& command);

struct HandlerEntry {
  CommandHandler run = nullptr;
  bool inSkipMode = false;  // also runs in skip mode (case and message commands)
};

// A click area declared by the script (EventSet): x, y, width, height, area number, and a sixth
// value kept but not used.
struct EventRecord {
  std::int32_t values[6] = {};
};

class ScriptVM {
 public:
  static constexpr std::uint32_t kFirstCommand = 12;
  static constexpr int kGosubLimit = 10;
  static constexpr int kEventCapacity = 20;
  // Values ExecuteOne reports besides opcodes.
  static constexpr int kYieldToScreen = 180;  // Map, VideoEnd in a replay, the story's end
  static constexpr int kCaseFound = 202;      // skip mode reached the chosen case
  static constexpr int kFault = 255;          // the stream is damaged; nothing more runs
  // Commands one Step may run without yielding before the story counts as stuck in a loop.
  static constexpr std::uint64_t kDefaultCommandLimit = 20'000'000;

  // The interpreter runs `scenario` over the live record of `store` and the system data. Until
  // services are installed it runs without any: no screen, no input, no subsystem.
  ScriptVM(Scenario& scenario, AliasTable& aliases, SaveStore& store, SystemData& system);

  // Wiring.
  void SetServices(const VmServices& services);
  // The services in use (every pointer set), so one subsystem can replace only its own.
  const VmServices& InstalledServices() const { return services; }
  // Only the shell replaced, the other services kept.
  void SetShell(ShellService* shell);
  // Message boxes (text, caption); empty: the platform's box with the warning icon.
  std::function<void(const ByteString& text, const ByteString& caption)> messageBox;
  // Lines for the compile log (flag numbers out of range); empty: `runtimeLog`.
  std::function<void(const ByteString& line)> logLine;
  // Random numbers 0..32767; empty: std::rand.
  std::function<int()> random;
  // The millisecond clock of TimeGet; empty: the platform's.
  std::function<std::uint32_t()> clock;
  // Writing the system data after a global flag or CG unlock changed, and saving the live record
  // into a slot (AutoSave); empty: SystemData::Save and SaveStore::Save.
  std::function<void()> saveSystemData;
  std::function<void(int slot)> saveGame;
  // Where the default log sink appends ("compile.log" in the data folder).
  void SetLogPath(const std::string& path) { runtimeLog = CompileLog(path); }
  void SetCommandLimit(std::uint64_t limit) { commandLimit = limit; }

  // Runs commands until one yields: the wait command (100), every opcode of 180 or more, and a
  // fault. Returns 1.
  int Step(int mode);
  // Executes the command at the PC (mode 1: skip mode) and returns its opcode or one of the values
  // above.
  int ExecuteOne(int mode);
  // Sets the PC; returns 1.
  int SetPosition(std::uint32_t position);
  // After a choice: skip forward without effects to just after the case numbered `chosen`.
  void SkipToChoice(int chosen);
  // The stage back to its start state and the PC at the first command.
  void Restart();
  // 1 while a scene chosen in the replay list is played: the story's end-of-scene command goes
  // back to the list, and the story neither saves games nor marks CGs by number.
  void SetReplayMode(int value) { replayMode = static_cast<std::uint8_t>(value); }
  // True when `position` lies inside the command stream (a replayed scene's recorded start).
  bool InCommandStream(std::uint32_t position) const;
  // The script's event areas become the enabled hit areas of the input (all others off).
  void InstallEventAreas();

  // Read by the game screen and the debug dialogs.
  std::uint32_t Position() const { return pc; }
  int LastOpcode() const { return lastOpcode; }
  int ReplayMode() const { return replayMode; }
  int SkipStopFlag() const { return skipStopFlag; }
  int ChosenCase() const { return chosenCase; }
  int DebugMode() const { return scenario.debugMode; }
  const std::vector<EventRecord>& Events() const { return events; }
  // Why the interpreter stopped on a damaged stream; empty while it runs.
  bool Faulted() const { return !faultReason.empty(); }
  const std::string& FaultReason() const { return faultReason; }
  void ClearFault() { faultReason.clear(); }

  // What the command handlers use.
  FlagStore& Flags() { return flags; }
  SaveStore& Store() { return store; }
  SystemData& System() { return system; }
  AliasTable& Aliases() { return aliases; }
  ShellService& Shell() { return *services.shell; }
  InputService& Input() { return *services.input; }
  MessageService& Message() { return *services.message; }
  HudService& Hud() { return *services.hud; }
  SoundService& Sound() { return *services.sound; }
  MovieService& Movie() { return *services.movie; }
  ChoiceService& Choice() { return *services.choice; }
  StageService& Stage() { return *services.stage; }
  DebugService& Debug() { return *services.debug; }

  // The text of a text operand (an index checked when the command was decoded).
  const ByteString& Text(const DecodedOperand& op) const;
  // A text that names a string flag (@sN, or @{alias} whose replacement is sN) gives that flag's
  // contents; any other text stands for itself.
  ByteString Resolve(const DecodedOperand& op) const { return flags.ResolveName(Text(op)); }
  // True while the current scene is in its skip mode (6).
  bool Skipping() const;
  // Asks the current scene for a mode.
  void RequestMode(int mode);
  void ShowBox(const ByteString& text);
  // Global flags and unlocks outlive the game: they are on disk the moment the script changes
  // them.
  void SaveSystemData();
  void SaveGame(int slot);
  void Log(const ByteString& line);
  int Random();
  std::uint32_t Now() const;

  // Flow: the PC after this command becomes `target`; gosubs push `returnTo` first.
  void Jump(std::uint32_t target) { pc = target; }
  void Gosub(std::uint32_t target, std::uint32_t returnTo);
  void Return();
  void AddEvent(const EventRecord& record);
  void ClearEvents() { events.clear(); }
  void SetSkipStopFlag(int value) { skipStopFlag = value; }
  // Program command 1: a new run from the first command inside the current Step.
  void RestartAndStep();
  // True when `position` lies past the last command (the end command closing the stream ran).
  bool PastLastCommand(std::uint32_t position) const { return position >= streamEnd; }

 private:
  // Decodes and checks the command at the PC; false (and a fault) when it cannot run.
  bool Fetch(DecodedCommand& out);
  // Every operand naming a number flag, a string flag, a text or a jump target is checked; false
  // when the command's effect must be skipped (a flag out of range is logged).
  bool CheckOperands(const DecodedCommand& command, bool& runEffect);
  void Fault(std::string reason);

  Scenario& scenario;
  AliasTable& aliases;
  SaveStore& store;
  SystemData& system;
  FlagStore flags;
  VmServices services;
  CompileLog runtimeLog;
  int runtimeLogLines = 0;

  std::uint32_t pc = 0;
  std::uint32_t streamEnd = 0;  // the label table: commands lie in [12, streamEnd)
  int lastOpcode = 0;
  int chosenCase = 0;
  std::uint8_t replayMode = 0;
  int skipStopFlag = 0;
  std::vector<EventRecord> events;
  std::string faultReason;
  std::uint64_t commandLimit = kDefaultCommandLimit;
  int restartDepth = 0;
};

// The handlers by opcode, assembled from the command families.
const HandlerEntry& HandlerFor(std::uint8_t opcode);

// The one interpreter of the running program: the scenario and aliases of TheScriptData, the live
// record of GlobalSaveStore and GlobalSystemData. The subsystems install their services on it.
ScriptVM& TheScriptVM();

}  // namespace kestra
