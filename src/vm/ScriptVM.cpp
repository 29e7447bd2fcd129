// The interpreter's step loop: fetch and check a command, run its handler, yield to the screen.
#include "vm/ScriptVM.h"

#include <cstdlib>

#include "platform/Encoding.h"
#include "platform/Platform.h"
#include "platform/WinTypes.h"
#include "save/SaveStore.h"
#include "save/SystemData.h"
#include "script/CompileDiagnostics.h"

namespace kestra {
namespace {

// Services nobody installed: every call does nothing.
ShellService gNoShell;
InputService gNoInput;
MessageService gNoMessage;
HudService gNoHud;
SoundService gNoSound;
MovieService gNoMovie;
ChoiceService gNoChoice;
StageService gNoStage;
DebugService gNoDebug;

// The runtime log keeps the first findings; a looping script would otherwise fill the disk.
constexpr int kRuntimeLogLimit = 1000;
// Program command 1 restarts inside the running step; a script that does nothing but restart
// would recurse without end.
constexpr int kRestartDepthLimit = 8;

// A static object, so Text can hand out a reference that stays valid after the call.
const ByteString& EmptyText() {
  static const ByteString empty;
  return empty;
}

}  // namespace

ScriptVM::ScriptVM(Scenario& scenario, AliasTable& aliases, SaveStore& store, SystemData& system)
    : scenario(scenario),
      aliases(aliases),
      store(store),
      system(system),
      flags(store.Live(), system, aliases) {
  SetServices(VmServices{});
}

void ScriptVM::SetServices(const VmServices& s) {
  services.shell = s.shell ? s.shell : &gNoShell;
  services.input = s.input ? s.input : &gNoInput;
  services.message = s.message ? s.message : &gNoMessage;
  services.hud = s.hud ? s.hud : &gNoHud;
  services.sound = s.sound ? s.sound : &gNoSound;
  services.movie = s.movie ? s.movie : &gNoMovie;
  services.choice = s.choice ? s.choice : &gNoChoice;
  services.stage = s.stage ? s.stage : &gNoStage;
  services.debug = s.debug ? s.debug : &gNoDebug;
}

void ScriptVM::SetShell(ShellService* shell) { services.shell = shell ? shell : &gNoShell; }

int ScriptVM::Step(int mode) {
  std::uint64_t count = 0;
  for (;;) {
    const int r = ExecuteOne(mode);
    // Handlers normally return their own opcode, so the number itself decides whether the loop
    // yields: 100 (Sleep), 180 and 200 (Choice) or 184 (KeyWait) end the step, while 11 (Goto)
    // lets it run on. Renumbering an opcode can therefore change when the screen gets its turn.
    if (r >= 180 || r == 100) break;
    // The count starts afresh with each Step, so only commands run without a yield add up; a Goto
    // that targets itself ends here.
    if (++count >= commandLimit) {
      Fault("the scenario ran " + std::to_string(count) +
            " commands without waiting for the player: it loops without end");
      break;
    }
  }
  return 1;
}

int ScriptVM::ExecuteOne(int mode) {
  if (Faulted()) return kFault;
  const std::uint32_t position = pc;
  // Written before the handler runs, so that Choice can overwrite it with 0 and have that value
  // stand until the next command begins.
  store.Live().Fields().SetU(save_record::kBlockPosition, 0, position);
  services.hud->BeginCommand();

  DecodedCommand decoded;
  if (!Fetch(decoded)) return kFault;
  const std::uint8_t opcode = decoded.info->opcode;
  // The PC moves on before the handler is called. A jump, gosub or return then simply overwrites
  // it, and a command whose handler is left out still falls through to the next one.
  pc = position + decoded.length;
  if (scenario.debugMode == 1) services.debug->CommandBegins(position + 1);

  bool runEffect = true;
  // A bad text or label index stops the story; a bad flag number only clears runEffect. The opcode
  // is still returned in that case, so a command that yields goes on yielding.
  if (!CheckOperands(decoded, runEffect)) return kFault;

  int result = opcode;
  const HandlerEntry& entry = HandlerFor(opcode);
  // In skip mode only handlers marked for it run. Among the flow commands that is Case alone, so
  // jumps, gosubs and choices passed on the way have no effect.
  if (entry.run && runEffect && (mode == 0 || entry.inSkipMode)) {
    VmCommand command;
    command.opcode = opcode;
    command.position = position;
    command.next = pc;
    command.mode = mode;
    command.decoded = &decoded;
    result = entry.run(*this, command);
  }
  lastOpcode = opcode;
  return result;
}

bool ScriptVM::Fetch(DecodedCommand& out) {
  const std::vector<std::uint8_t>& bytes = scenario.commands;
  const std::uint32_t labelTable = scenario.tables.labelTable;
  // The label table begins where the commands end. At least one command byte must lie before it,
  // and it may not start beyond the loaded bytes.
  if (labelTable < kFirstCommand + 1 || labelTable > bytes.size()) {
    Fault("the compiled scenario has no command stream");
    return false;
  }
  // CheckOperands measures jump targets against this value, so Fetch has to come first.
  streamEnd = labelTable;
  if (pc < kFirstCommand || pc >= streamEnd) {
    Fault("the scenario position " + std::to_string(pc) + " lies outside its commands (" +
          std::to_string(kFirstCommand) + ".." + std::to_string(streamEnd) + ")");
    return false;
  }
  // Bytes that are no opcode of the table do nothing and read nothing, so the PC steps over one.
  if (!FindOpcode(bytes[pc])) {
    out = DecodedCommand{};
    static const OpcodeInfo kNoCommand{};
    out.offset = pc;
    out.length = 1;
    out.info = &kNoCommand;
    return true;
  }
  // Decoding is bounded by streamEnd rather than the size of the buffer, so operands are not read
  // out of the label table.
  if (!DecodeCommand(bytes, pc, streamEnd, out)) {
    Fault("the command " + std::to_string(bytes[pc]) + " at " + std::to_string(pc) +
          " is cut short by the end of the command stream");
    return false;
  }
  return true;
}

// Returns false after a fault. Otherwise it returns true and clears runEffect if a flag number has
// no storage; the handler is then left out as a whole, so a conditional jump on flag 800 does not
// jump.
bool ScriptVM::CheckOperands(const DecodedCommand& command, bool& runEffect) {
  const auto textCount = static_cast<std::int64_t>(scenario.tables.texts.size());
  auto badText = [&](std::int64_t index) { return index < 0 || index >= textCount; };
  for (const DecodedOperand& op : command.operands) {
    switch (op.kind) {
      case Operand::Text:
      case Operand::Picture:
        if (badText(op.value)) {
          Fault("the command at " + std::to_string(command.offset) + " names text " +
                std::to_string(op.value) + ", which the text table does not hold");
          return false;
        }
        break;
      case Operand::SFlagOrText:
        // The tag decides what the number means: with kTagString it is a string flag, otherwise an
        // index into the text table.
        if (op.tag != kTagString && badText(op.value)) {
          Fault("the command at " + std::to_string(command.offset) + " names text " +
                std::to_string(op.value) + ", which the text table does not hold");
          return false;
        }
        // String flag 500 is dropped without a log line, 900 is dropped and logged, and 120 is the
        // last that works.
        if (op.tag == kTagString && op.value >= kStringFlagCount) {
          if (!FlagStore::InRange(op.value)) Log(diag::FlagOutOfRange(static_cast<long>(op.value)));
          runEffect = false;
        }
        break;
      case Operand::Choices:
        for (std::int32_t index : op.choices) {
          if (badText(index)) {
            Fault("the choice at " + std::to_string(command.offset) + " names text " +
                  std::to_string(index) + ", which the text table does not hold");
            return false;
          }
        }
        break;
      case Operand::Label:
        // Checked whenever the command is executed, even if its condition turns out false and the
        // jump is not taken.
        if (op.value < kFirstCommand || op.value >= streamEnd) {
          Fault("the jump at " + std::to_string(command.offset) + " goes to " +
                std::to_string(op.value) + ", outside the commands");
          return false;
        }
        break;
      case Operand::Flag:
        if (!FlagStore::InRange(op.value)) {
          Log(diag::FlagOutOfRange(static_cast<long>(op.value)));
          runEffect = false;
        }
        break;
      case Operand::Value:
        // Only values tagged as flags are checked; a literal may be any number.
        if ((op.tag == kTagLocal || op.tag == kTagGlobal) && !FlagStore::InRange(op.value)) {
          Log(diag::FlagOutOfRange(static_cast<long>(op.value)));
          runEffect = false;
        }
        break;
      case Operand::Destination:
        if (!FlagStore::InRange(op.value)) {
          Log(diag::FlagOutOfRange(static_cast<long>(op.value)));
          runEffect = false;
        }
        break;
      case Operand::SFlag:
        // Numbers 121..799 pass the range check but have no room in the live record.
        if (!FlagStore::InRange(op.value)) Log(diag::FlagOutOfRange(static_cast<long>(op.value)));
        if (op.value >= kStringFlagCount) runEffect = false;
        break;
      default:
        break;
    }
  }
  return true;
}

// The position is not checked here; one outside the stream faults at the next Fetch.
// InCommandStream tests it beforehand.
int ScriptVM::SetPosition(std::uint32_t position) {
  pc = position;
  return 1;
}

// Reads the bounds from the scenario instead of streamEnd, so it also answers before the first
// Fetch.
bool ScriptVM::InCommandStream(std::uint32_t position) const {
  const std::uint32_t labelTable = scenario.tables.labelTable;
  return labelTable > kFirstCommand && labelTable <= scenario.commands.size() &&
         position >= kFirstCommand && position < labelTable;
}

// Walks straight ahead from the PC until Case matches chosenCase, which must be set first. The PC
// then stands just after that case command, where the next Step begins its body. If no case
// matches, the walk runs off the stream and ends in a fault.
void ScriptVM::SkipToChoice(int chosen) {
  chosenCase = chosen;
  for (;;) {
    const int r = ExecuteOne(1);
    if (r == kCaseFound || r == kFault) break;
  }
}

void ScriptVM::Restart() {
  services.stage->ResetStage();
  pc = kFirstCommand;
}

// Runs inside the Program handler, nested in the outer Step. Once the inner step yields, Program
// returns 240, which ends the outer step too. Eight restarts may nest; the ninth faults.
void ScriptVM::RestartAndStep() {
  if (restartDepth >= kRestartDepthLimit) {
    Fault("the scenario restarts itself without ever waiting for the player");
    return;
  }
  ++restartDepth;
  Restart();
  Step(0);
  --restartDepth;
}

void ScriptVM::InstallEventAreas() {
  InputService& input = Input();
  input.ClearAreas();
  for (const EventRecord& e : events) {
    // values[4] is the area's index; values[0] to values[3] are x, y, width and height.
    input.SetArea(e.values[4], e.values[0], e.values[1], e.values[2], e.values[3]);
  }
}

void ScriptVM::AddEvent(const EventRecord& record) {
  // The script does not count its areas; beyond the twenty there is no room, so they are
  // dropped rather than written past the table.
  if (static_cast<int>(events.size()) < kEventCapacity) events.push_back(record);
}

void ScriptVM::Gosub(std::uint32_t target, std::uint32_t returnTo) {
  FieldBlock f = store.Live().Fields();
  const std::uint32_t depth = f.GetU(save_record::kGosubDepth);
  if (depth >= static_cast<std::uint32_t>(kGosubLimit)) {
    ShowBox(ByteString(Utf8ToSjis("GOSUBで飛べる限界を超えました")));
  } else {
    // The depth is also the index of the next free entry: at depth 2 the return position goes into
    // entry 2 and the depth becomes 3. Return undoes this by reading entry 2. Both live in the
    // live record, not in the interpreter.
    f.SetU(save_record::kGosubStack, depth, returnTo);
    f.SetU(save_record::kGosubDepth, 0, depth + 1);
  }
  pc = target;
}

void ScriptVM::Return() {
  FieldBlock f = store.Live().Fields();
  const std::uint32_t depth = f.GetU(save_record::kGosubDepth);
  // Both ends are tested because the depth comes from the record and indexes the stack. On failure
  // the PC stays after the return command.
  if (depth >= 1 && depth <= static_cast<std::uint32_t>(kGosubLimit)) {
    f.SetU(save_record::kGosubDepth, 0, depth - 1);
    pc = f.GetU(save_record::kGosubStack, depth - 1);
  } else {
    ShowBox(ByteString(Utf8ToSjis("GOSUBで飛べる限界を超えました")));
  }
}

const ByteString& ScriptVM::Text(const DecodedOperand& op) const {
  const auto& texts = scenario.tables.texts;
  if (op.value < 0 || op.value >= static_cast<std::int64_t>(texts.size())) return EmptyText();
  return texts[static_cast<std::size_t>(op.value)];
}

// This is the game screen's mode, unrelated to the 0 or 1 that Step and ExecuteOne take.
bool ScriptVM::Skipping() const { return services.shell->CurrentMode() == 6; }

void ScriptVM::RequestMode(int mode) { services.shell->RequestMode(mode); }

void ScriptVM::ShowBox(const ByteString& text) {
  const ByteString caption = services.shell->Title();
  if (messageBox) {
    messageBox(text, caption);
  } else {
    ShowMessageBox(text, caption, MB_OK | MB_ICONWARNING);
  }
}

void ScriptVM::Log(const ByteString& line) {
  // An installed logLine gets every line; the limit applies only to the built-in log.
  if (logLine) {
    logLine(line);
    return;
  }
  if (runtimeLogLines >= kRuntimeLogLimit) return;
  ++runtimeLogLines;
  runtimeLog.Report(line);
}

void ScriptVM::SaveSystemData() {
  if (saveSystemData) {
    saveSystemData();
  } else {
    system.Save();
  }
}

void ScriptVM::SaveGame(int slot) {
  if (saveGame) {
    saveGame(slot);
  } else {
    store.Save(slot);
  }
}

// The mask keeps results within 0..32767, so the remainder in RandomIn is never negative: low 10,
// high 20 and a draw of 32767 give 10 + 7 = 17, and 20 itself is not reached.
int ScriptVM::Random() { return (random ? random() : std::rand()) & 0x7FFF; }

std::uint32_t ScriptVM::Now() const { return clock ? clock() : TimeGetTime(); }

void ScriptVM::Fault(std::string reason) {
  // The first reason is kept; later faults neither replace it nor open another box.
  if (Faulted()) return;
  faultReason = std::move(reason);
  // The player sees one box; the terminal gets the position for whoever debugs the file.
  ShowBox(ByteString(Utf8ToSjis("シナリオデータが壊れています。\r\n")) +
          ByteString(std::string_view(faultReason)));
}

}  // namespace kestra
