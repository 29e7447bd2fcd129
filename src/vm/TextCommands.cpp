// Message commands with their read marks, the message-window and font settings, and the switches
// of the character animations.
#include "save/SaveStore.h"
#include "save/SystemData.h"
#include "text/FontManager.h"
#include "vm/CommandFamilies.h"

namespace kestra {
namespace {

// Messages: 230 voice and speaker, 231 speaker, 232 voice, 233 neither; the message number last.
int Message(ScriptVM& vm, const VmCommand& c) {
  const bool hasVoice = c.opcode == 230 || c.opcode == 232;
  const bool hasSpeaker = c.opcode == 230 || c.opcode == 231;
  // Walks the operands, as their positions depend on the opcode: for 230 voice, speaker, text and
  // number are 0 to 3, while for 233 the text is 0 and the number 1.
  int i = 0;
  const DecodedOperand* voiceOp = hasVoice ? &c.Op(i++) : nullptr;
  const DecodedOperand* speakerOp = hasSpeaker ? &c.Op(i++) : nullptr;
  const DecodedOperand& textOp = c.Op(i++);
  const std::int32_t number = c.Int(i);

  // Skip mode passes through the messages of the branches not taken: they are marked read, but
  // a game saved after the choice must not resume inside one of them.
  if (c.mode == 0) vm.Store().Live().Fields().SetU(save_record::kResumePosition, 0, c.position);
  // Done in both modes. A negative result leaves the skip stop flag as it was; zero or more is
  // stored in it.
  const int stop = vm.System().MarkRead(number);
  if (stop >= 0) vm.SetSkipStopFlag(stop);
  // A message passed in another mode ends here, with no log entry, typing, voice or mouth
  // movement.
  if (c.mode != 0) return c.opcode;

  vm.Hud().StopMouths();
  // These point at strings the handler does not own. Null means the opcode has no such operand,
  // which differs from an empty string.
  const ByteString* voice = voiceOp ? &vm.Text(*voiceOp) : nullptr;
  const ByteString* speaker = speakerOp ? &vm.Text(*speakerOp) : nullptr;
  ByteString convertedName;
  // Must come before StartMouths below, which uses the converted name filled in here.
  vm.Message().PushEntry(voice, speaker, vm.Text(textOp), &convertedName);
  vm.Message().ComposeEntry(0);
  vm.Message().RestartTyping();
  if (voice) {
    // While skipping, a voiced message neither starts its voice nor stops the one playing; a
    // message without voice does stop it.
    if (!vm.Skipping()) vm.Sound().PlayVoice(*voice);
  } else {
    vm.Sound().StopVoice();
  }
  if (speaker) vm.Hud().StartMouths(convertedName);
  return c.opcode;
}

int FontSize(ScriptVM& vm, const VmCommand& c) {
  vm.Message().SetFontHeight(c.Int(0));
  return c.opcode;
}

int FontChange(ScriptVM& vm, const VmCommand& c) {
  vm.Message().SetBaseFaceName(vm.Text(c.Op(0)));
  return c.opcode;
}

int FontSetName(ScriptVM& vm, const VmCommand& c) {
  vm.Message().AddFace(vm.Text(c.Op(0)));
  return c.opcode;
}

int FontReset(ScriptVM& vm, const VmCommand& c) {
  vm.Message().ResetFontHeight();
  return c.opcode;
}

int AntiAliasSet(ScriptVM& vm, const VmCommand& c) {
  SetAntiAliasFor(c.Int(0), vm.Shell().OutputDepth());
  return c.opcode;
}

int MessageWindowSet(ScriptVM& vm, const VmCommand& c) {
  // The style is set before BuildPanel, so that the panel is built with the new one; the system
  // data keeps the choice.
  vm.Message().SetStyle(c.Int(0));
  vm.System().Fields().Set32(system_data::kWindowStyle, 0, c.Int(0));
  vm.Message().BuildPanel();
  return c.opcode;
}

// This switch lives in the live save record, whereas AnimeSwitch writes to the system data.
template <int value>
int AnimeFull(ScriptVM& vm, const VmCommand& c) {
  vm.Store().Live().Fields().Set32(save_record::kAnimationsOn, 0, value);
  return c.opcode;
}

// The field is a template argument, so one body serves the blink and mouth options, with a
// separate instance for on and off.
template <const LayoutField& field, int value>
int AnimeSwitch(ScriptVM& vm, const VmCommand& c) {
  vm.System().Fields().Set32(field, 0, value);
  return c.opcode;
}

int SetMepachiTime(ScriptVM& vm, const VmCommand& c) {
  vm.Hud().SetBlinkTiming(c.Int(0), c.Int(1), c.Int(2));
  return c.opcode;
}

}  // namespace

void AddTextCommands(HandlerTable& t) {
  // One handler takes the four message opcodes and tells them apart by c.opcode.
  for (int op = 230; op <= 233; ++op) t[op] = {Message, true};
  t[101] = {AnimeFull<1>};
  t[102] = {AnimeFull<0>};
  t[103] = {AnimeSwitch<system_data::kBlinkOption, 1>};
  t[104] = {AnimeSwitch<system_data::kBlinkOption, 0>};
  t[105] = {AnimeSwitch<system_data::kMouthOption, 1>};
  t[106] = {AnimeSwitch<system_data::kMouthOption, 0>};
  t[107] = {FontSize};
  t[108] = {FontChange};
  t[109] = {FontSetName};
  t[110] = {FontReset};
  t[118] = {AntiAliasSet};
  t[119] = {MessageWindowSet};
  t[120] = {SetMepachiTime};
}

}  // namespace kestra
