// Flow and system commands: jumps, gosubs, the program command, waits, key waits, events, replay
// scenes, save status and auto-save, and the choice and case commands.
#include "platform/Encoding.h"
#include "save/SaveStore.h"
#include "save/SystemData.h"
#include "vm/CommandFamilies.h"

namespace kestra {
namespace {

// Game screen modes the flow commands ask for.
constexpr int kModeNormal = 1;
constexpr int kModeMovieWait = 8;
constexpr int kModeClickWait = 11;
constexpr int kModeMap = 15;
constexpr int kModeEvents = 18;

std::uint32_t Target(const VmCommand& c, int i) { return static_cast<std::uint32_t>(c.Int(i)); }

int RegisterScene(ScriptVM& vm, const VmCommand& c) {
  vm.System().RegisterReplayScene(c.Int(0), c.next, vm.Store().Live());
  return c.opcode;
}

int RegisterSceneAndReturn(ScriptVM& vm, const VmCommand& c) {
  RegisterScene(vm, c);
  const int depth = static_cast<int>(vm.Store().Live().Fields().GetU(save_record::kGosubDepth));
  if (vm.ReplayMode() == 0 && depth > 0) vm.Return();
  return c.opcode;
}

int VideoEnd(ScriptVM& vm, const VmCommand& c) {
  if (vm.ReplayMode() != 1) return c.opcode;
  vm.Shell().ShowReplayScreen();
  return ScriptVM::kYieldToScreen;
}

int Goto(ScriptVM& vm, const VmCommand& c) {
  vm.Jump(Target(c, 0));
  return c.opcode;
}

int Gosub(ScriptVM& vm, const VmCommand& c) {
  vm.Gosub(Target(c, 0), c.next);
  return c.opcode;
}

int Return(ScriptVM& vm, const VmCommand& c) {
  vm.Return();
  return c.opcode;
}

int SkipStop(ScriptVM& vm, const VmCommand& c) {
  vm.RequestMode(kModeNormal);
  return c.opcode;
}

int SaveStatus(ScriptVM& vm, const VmCommand& c) {
  FieldBlock f = vm.Store().Live().Fields();
  f.SetText(save_record::kTitle, 0, vm.Text(c.Op(0)).View());
  f.SetText(save_record::kSubtitle, 0, vm.Text(c.Op(1)).View());
  return c.opcode;
}

int AutoSave(ScriptVM& vm, const VmCommand& c) {
  // A replayed scene runs on a cleared live record: saving it would put the replay over one of
  // the player's games.
  if (vm.ReplayMode() == 1) return c.opcode;
  vm.SaveGame(c.Int(0));
  return c.opcode;
}

int AddAlias(ScriptVM& vm, const VmCommand& c) {
  vm.Aliases().AddAlias(vm.Text(c.Op(0)), vm.Text(c.Op(1)));
  return c.opcode;
}

int Sleep(ScriptVM& vm, const VmCommand& c) {
  // While skipping, a wait lasts one millisecond so the story races on.
  vm.Shell().SetWait(vm.Skipping() ? 1 : static_cast<std::uint16_t>(c.Int(0)));
  return c.opcode;
}

int EventInit(ScriptVM& vm, const VmCommand& c) {
  vm.ClearEvents();
  return c.opcode;
}

int EventSet(ScriptVM& vm, const VmCommand& c) {
  EventRecord record;
  for (int i = 0; i < 6; ++i) record.values[i] = c.Int(i);
  vm.AddEvent(record);
  return c.opcode;
}

int EventStart(ScriptVM& vm, const VmCommand& c) {
  vm.Store().Live().SetNumericFlag(0, -1);
  vm.RequestMode(kModeEvents);
  return c.opcode;
}

int Map(ScriptVM& vm, const VmCommand& c) {
  vm.RequestMode(kModeMap);
  vm.Store().Live().SetNumericFlag(100, c.Int(0));
  return ScriptVM::kYieldToScreen;
}

int KeyWaitMovie(ScriptVM& vm, const VmCommand& c) {
  vm.RequestMode(kModeMovieWait);
  return c.opcode;
}

int KeyWait(ScriptVM& vm, const VmCommand& c) {
  vm.RequestMode(kModeClickWait);
  return c.opcode;
}

// The end of the game: back to the trial title, which reads global flag 111.
void EndGame(ScriptVM& vm) {
  vm.Sound().FadeOutMusic(3);
  vm.Shell().ResetCurrentScreen();
  vm.Input().ClearInput();
  vm.Shell().ShowTrialTitle();
  vm.System().SetGlobalFlag(111, 1);
}

// The compiler closes every stream with this command. A story that runs into it never ended the
// game itself; rather than stepping past its commands, it ends as "Program 0" does (a replayed
// scene goes back to the replay list, as its end command would). An end command met anywhere
// else does nothing.
int EndOfCommands(ScriptVM& vm, const VmCommand& c) {
  if (!vm.PastLastCommand(c.next)) return c.opcode;
  // Stepping again finds the end again instead of running off the stream.
  vm.Jump(c.position);
  if (vm.ReplayMode() == 1) {
    vm.Shell().ShowReplayScreen();
  } else {
    EndGame(vm);
  }
  return ScriptVM::kYieldToScreen;
}

int Program(ScriptVM& vm, const VmCommand& c) {
  switch (c.Int(0)) {
    case 0:
      EndGame(vm);
      break;
    case 1:
      vm.RestartAndStep();
      break;
    case 2:
      vm.Shell().Quit();
      break;
    default:
      break;
  }
  return c.opcode;
}

int Choice(ScriptVM& vm, const VmCommand& c) {
  FieldBlock f = vm.Store().Live().Fields();
  // A game saved while the choice is open resumes by offering it again.
  f.SetU(save_record::kResumePosition, 0, c.position);
  f.SetU(save_record::kBlockPosition, 0, 0);
  const DecodedOperand& list = c.Op(0);
  const int count = static_cast<int>(list.choices.size());
  vm.Stage().RefreshWindow();
  vm.Choice().Open(count);
  ByteString logText(Utf8ToSjis("選択肢@n"));
  for (int i = 0; i < count; ++i) {
    DecodedOperand text;
    text.kind = Operand::Text;
    text.value = list.choices[static_cast<std::size_t>(i)];
    const ByteString t = vm.Resolve(text);
    vm.Choice().AddChoice(i, t);
    logText.AppendInt(i + 1);
    logText += ". ";
    logText += t;
    logText += "@n";
  }
  const ByteString noSpeaker;
  vm.Message().PushEntry(nullptr, &noSpeaker, logText, nullptr);
  return c.opcode;
}

// In skip mode the case command ends the skip at the chosen case; in a running story it only
// yields (a case body that falls through stops there).
int Case(ScriptVM& vm, const VmCommand& c) {
  if (c.mode == 1 && c.Int(0) == vm.ChosenCase()) return ScriptVM::kCaseFound;
  return c.opcode;
}

}  // namespace

void AddFlowCommands(HandlerTable& t) {
  t[1] = {EndOfCommands};
  t[2] = {RegisterScene};
  t[3] = {RegisterSceneAndReturn};
  t[4] = {VideoEnd};
  t[11] = {Goto};
  t[12] = {Gosub};
  t[13] = {Return};
  t[14] = {SkipStop};
  t[20] = {SaveStatus};
  t[21] = {AutoSave};
  t[63] = {AddAlias};
  t[100] = {Sleep};
  t[121] = {EventInit};
  t[122] = {EventSet};
  t[181] = {Map};
  t[182] = {EventStart};
  t[183] = {KeyWaitMovie};
  t[184] = {KeyWait};
  t[180] = {Choice};
  t[200] = {Choice};
  t[201] = {Case, true};
  t[240] = {Program};
}

}  // namespace kestra
