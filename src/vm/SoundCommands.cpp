// Music and sound-effect commands: the interpreter keeps the looping sound's name in the live
// record and leaves the playing to the sound channels.
#include "save/SaveStore.h"
#include "vm/CommandFamilies.h"

namespace kestra {
namespace {

int MusicPlay(ScriptVM& vm, const VmCommand& c) {
  vm.Sound().PlayMusic(c.Int(0));
  return c.opcode;
}

int MusicStop(ScriptVM& vm, const VmCommand& c) {
  vm.Sound().StopMusic();
  return c.opcode;
}

int MusicStopFade(ScriptVM& vm, const VmCommand& c) {
  // Whole seconds only, the fraction dropped: 2500 gives 2, while 999, 0 or a negative operand
  // gives 1 through the minimum below.
  const int seconds = c.Int(0) / 1000;
  vm.Sound().FadeOutMusic(seconds < 1 ? 1 : seconds);
  return c.opcode;
}

int SoundEffectPlay(ScriptVM& vm, const VmCommand& c) {
  // A one-shot effect is dropped while the scene skips; music and loops have no such test, as they
  // play on afterwards.
  if (!vm.Skipping()) vm.Sound().PlaySound(vm.Resolve(c.Op(0)));
  return c.opcode;
}

int SoundEffectPlayLoop(ScriptVM& vm, const VmCommand& c) {
  const ByteString name = vm.Resolve(c.Op(0));
  // The record gets the resolved name, so a later change to the string flag does not alter which
  // loop is recorded.
  vm.Store().Live().Fields().SetText(save_record::kLoopSound, 0, name.View());
  vm.Sound().PlayLoopSound(name);
  return c.opcode;
}

int SoundEffectPlayLoopStop(ScriptVM& vm, const VmCommand& c) {
  vm.Store().Live().Fields().SetText(save_record::kLoopSound, 0, {});
  vm.Sound().StopLoopSound();
  return c.opcode;
}

int SoundEffectPitch(ScriptVM& vm, const VmCommand& c) {
  vm.Sound().SetSoundFrequency(c.Int(0));
  return c.opcode;
}

int SoundEffectPitchDefault(ScriptVM& vm, const VmCommand& c) {
  static constexpr std::int32_t kPresets[] = {30000, 34000, 38000, 50000, 100000};
  const std::int32_t n = c.Int(0);
  // The range test guards the table read: 3 gives 50000, while 5 or -1 passes -1 on.
  vm.Sound().SetSoundFrequency(n >= 0 && n < 5 ? kPresets[n] : -1);
  return c.opcode;
}

}  // namespace

// inSkipMode stays false for these entries, so skipping ahead to a chosen case neither starts nor
// stops sound.
void AddSoundCommands(HandlerTable& t) {
  t[90] = {MusicPlay};
  t[91] = {MusicStop};
  t[92] = {MusicStopFade};
  t[93] = {SoundEffectPlay};
  t[94] = {SoundEffectPlayLoop};
  t[95] = {SoundEffectPlayLoopStop};
  t[96] = {SoundEffectPitch};
  t[97] = {SoundEffectPitchDefault};
}

}  // namespace kestra
