// Picture, effect and text-canvas commands: operands decoded and resolved here, the drawing left to
// the stage.
#include "script/OpcodeTable.h"
#include "vm/CommandFamilies.h"

namespace kestra {
namespace {

// Translates decoded picture, effect and text-canvas commands into calls on the interpreter's
// stage service. A handler takes plain numbers with c.Int, passes operands that may stand for
// flags through Value, and gets strings from Resolve or Text; then it makes its stage call and
// returns c.opcode. The handlers keep no state between commands, so what one command leaves for
// the next lives in the stage. AddStageCommands at the end ties them to opcode numbers, and some
// handlers serve two numbers.
int Value(ScriptVM& vm, const VmCommand& c, int i) { return vm.Flags().ValueOf(c.Op(i)); }

int CgFull(ScriptVM& vm, const VmCommand& c) {
  vm.Stage().SetBackground(vm.Resolve(c.Op(0)));
  return c.opcode;
}

int CgFullClear(ScriptVM& vm, const VmCommand& c) {
  vm.Stage().ClearBackground();
  return c.opcode;
}

int CgMid(ScriptVM& vm, const VmCommand& c) {
  vm.Stage().PlaceLayer(c.Int(0), c.Int(1), vm.Resolve(c.Op(2)));
  return c.opcode;
}

// 73, and the extended set's 130 with the same layout.
int CgMidAuto(ScriptVM& vm, const VmCommand& c) {
  // No x is passed, unlike CgMid: the position is left to the stage.
  vm.Stage().AutoPlaceLayer(c.Int(0), vm.Resolve(c.Op(1)));
  return c.opcode;
}

// The extended set's CgMid (131): layer, x, y, picture. A placement, then the position with y.
int CgMidExt(ScriptVM& vm, const VmCommand& c) {
  // PlaceLayer has no y parameter, so the picture is operand 3 here, not 2 as in CgMid, and y
  // waits for the second call. The move must stay second, because loading a layer's picture also
  // sets its y and would overwrite the one given by the script.
  vm.Stage().PlaceLayer(c.Int(0), c.Int(1), vm.Resolve(c.Op(3)));
  vm.Stage().MoveLayerXY(c.Int(0), c.Int(1), c.Int(2));
  return c.opcode;
}

int CgMidMove(ScriptVM& vm, const VmCommand& c) {
  vm.Stage().MoveLayer(c.Int(0), c.Int(1));
  return c.opcode;
}

int CgMidXY(ScriptVM& vm, const VmCommand& c) {
  vm.Stage().MoveLayerXY(c.Int(0), c.Int(1), c.Int(2));
  return c.opcode;
}

int CgMidClear(ScriptVM& vm, const VmCommand& c) {
  vm.Stage().ClearLayer(c.Int(0));
  return c.opcode;
}

int Effect(ScriptVM& vm, const VmCommand& c) {
  vm.Stage().Effect(c.Int(0));
  return c.opcode;
}

int CModeFlash(ScriptVM& vm, const VmCommand& c) {
  // FlashColour takes a reference to an array of exactly seven values, so this size and the loop
  // bound must change together with that signature.
  std::int32_t v[7];
  for (int i = 0; i < 7; ++i) v[i] = c.Int(i);
  vm.Stage().FlashColour(v, vm.Skipping());
  return c.opcode;
}

int EffectFlash(ScriptVM& vm, const VmCommand& c) {
  vm.Stage().Flash(c.Int(0), vm.Skipping());
  return c.opcode;
}

int EffectShake(ScriptVM& vm, const VmCommand& c) {
  vm.Stage().Shake(c.Int(0), c.Int(1), c.Int(2), c.Int(3));
  return c.opcode;
}

int EffectPattern(ScriptVM& vm, const VmCommand& c) {
  // The pattern is fetched with Text, as in EffectEnvLoadAlpha, while the picture commands use
  // Resolve. The skip state is read at the moment the command runs.
  vm.Stage().EffectPattern(vm.Text(c.Op(0)), vm.Skipping());
  return c.opcode;
}

int EffectEnv(ScriptVM& vm, const VmCommand& c) {
  vm.Stage().StartEnvironment(c.Int(0));
  return c.opcode;
}

int EffectEnvStop(ScriptVM& vm, const VmCommand& c) {
  vm.Stage().StopEnvironment();
  return c.opcode;
}

int EffectEnvStopNoCreate(ScriptVM& vm, const VmCommand& c) {
  vm.Stage().FadeOutEnvironment();
  return c.opcode;
}

int ColorFill(ScriptVM& vm, const VmCommand& c) {
  // The colour comes first here, then duration and transition; ColorMode below has the mode in
  // front of the colour instead.
  vm.Stage().ColorFill(c.Int(0), c.Int(1), c.Int(2), c.Int(3), c.Int(4));
  return c.opcode;
}

int ColorMode(ScriptVM& vm, const VmCommand& c) {
  vm.Stage().SetColourMode(c.Int(0), c.Int(1), c.Int(2), c.Int(3));
  return c.opcode;
}

int EffectEnvLoadAlpha(ScriptVM& vm, const VmCommand& c) {
  vm.Stage().LoadEnvironmentPicture(vm.Text(c.Op(0)));
  return c.opcode;
}

int TextInit(ScriptVM& vm, const VmCommand& c) {
  vm.Stage().TextInit(c.Int(0), c.Int(1));
  return c.opcode;
}

int TextOutSet(ScriptVM& vm, const VmCommand& c) {
  vm.Stage().TextOutSet(c.Int(0), c.Int(1), c.Int(2), c.Int(3));
  return c.opcode;
}

int TextOut(ScriptVM& vm, const VmCommand& c) {
  // A string-tagged operand is taken as an index into the flags' strings: with value 5 the text is
  // string 5. Any other tag goes through Resolve. TextOutDefault has no such split and resolves
  // whatever it is given.
  const DecodedOperand& op = c.Op(4);
  const ByteString text =
      op.tag == kTagString ? vm.Flags().String(static_cast<int>(op.value)) : vm.Resolve(op);
  vm.Stage().TextOut(c.Int(0), c.Int(1), c.Int(2), c.Int(3), text);
  return c.opcode;
}

int TextOutDefault(ScriptVM& vm, const VmCommand& c) {
  vm.Stage().TextOutDefault(vm.Resolve(c.Op(0)));
  return c.opcode;
}

int TextDraw(ScriptVM& vm, const VmCommand& c) {
  vm.Stage().TextDraw(c.Int(0), c.Int(1), c.Int(2), c.Int(3));
  return c.opcode;
}

int TextDrawDefault(ScriptVM& vm, const VmCommand& c) {
  vm.Stage().TextDrawDefault();
  return c.opcode;
}

int TextDrawFlag(ScriptVM& vm, const VmCommand& c) {
  // Position comes through the flags, while width and height are plain numbers; otherwise this is
  // the same stage call as TextDraw.
  vm.Stage().TextDraw(Value(vm, c, 0), Value(vm, c, 1), c.Int(2), c.Int(3));
  if (vm.DebugMode() == 1) {
    // Covers just the two operands read through Value above, so the bound must grow if width or
    // height are ever read that way. Operands that are neither local nor global flags are not
    // reported.
    for (int i = 0; i < 2; ++i) {
      const DecodedOperand& op = c.Op(i);
      if (op.tag == kTagLocal || op.tag == kTagGlobal)
        vm.Debug().FlagRead(op.tag, static_cast<int>(op.value));
    }
  }
  return c.opcode;
}

int CgLoad(ScriptVM& vm, const VmCommand& c) {
  vm.Stage().CgLoad(c.Int(0), vm.Resolve(c.Op(1)));
  return c.opcode;
}

int CgDrawInit(ScriptVM& vm, const VmCommand& c) {
  vm.Stage().Recompose();
  return c.opcode;
}

int CgDraw(ScriptVM& vm, const VmCommand& c) {
  vm.Stage().CgDraw(c.Int(0));
  return c.opcode;
}

int CgShow(ScriptVM& vm, const VmCommand& c) {
  // The four numbers go through Value, so a script can compute the rectangle at run time.
  vm.Stage().CgShow(Value(vm, c, 0), Value(vm, c, 1), Value(vm, c, 2), Value(vm, c, 3));
  return c.opcode;
}

int CgDrawKey(ScriptVM& vm, const VmCommand& c) {
  // The slot is a plain number and the six coordinates go through Value. Opcodes 151 and 152 share
  // this handler: the last argument, dodge, is false for 151 and true for 152.
  vm.Stage().CgDrawKey(c.Int(0), Value(vm, c, 1), Value(vm, c, 2), Value(vm, c, 3), Value(vm, c, 4),
                       Value(vm, c, 5), Value(vm, c, 6), c.opcode == 152);
  return c.opcode;
}

int CgDrawBlendPattern(ScriptVM& vm, const VmCommand& c) {
  std::int32_t v[9];
  for (int i = 0; i < 9; ++i) v[i] = c.Int(i);
  vm.Stage().CgDrawBlendPattern(v);
  return c.opcode;
}

}  // namespace

// EffectScroll (82) and MacroEntry (157) have no effect: their operands are read by the opcode
// table's layout so the stream stays in step, and nothing is called.
void AddStageCommands(HandlerTable& t) {
  t[70] = {CgFull};
  t[71] = {CgFullClear};
  t[72] = {CgMid};
  t[73] = {CgMidAuto};
  t[74] = {CgMidMove};
  t[75] = {CgMidXY};
  t[76] = {CgMidClear};
  t[77] = {Effect};
  t[78] = {CModeFlash};
  t[79] = {EffectFlash};
  t[80] = {EffectShake};
  t[81] = {EffectPattern};
  t[83] = {EffectEnv};
  t[84] = {EffectEnvStop};
  t[85] = {EffectEnvStopNoCreate};
  t[86] = {ColorFill};
  t[87] = {ColorMode};
  t[88] = {EffectEnvLoadAlpha};
  // The shared handler returns c.opcode, so this entry reports 130 and not 73.
  t[130] = {CgMidAuto};
  t[131] = {CgMidExt};
  t[140] = {TextInit};
  t[141] = {TextOutSet};
  t[142] = {TextOut};
  t[143] = {TextOutDefault};
  t[144] = {TextDraw};
  t[145] = {TextDrawDefault};
  t[146] = {TextDrawFlag};
  t[147] = {CgLoad};
  t[148] = {CgDrawInit};
  t[149] = {CgDraw};
  t[150] = {CgShow};
  t[151] = {CgDrawKey};
  t[152] = {CgDrawKey};
  t[153] = {CgDrawBlendPattern};
}

}  // namespace kestra
