// Flag commands: arithmetic on numeric flags, random numbers, comparisons with their jumps and
// gosubs, string flags, CG unlocks and the clock.
#include <cstdio>

#include "save/SaveStore.h"
#include "save/SystemData.h"
#include "vm/CommandFamilies.h"

namespace kestra {
namespace {

enum class Arith { Add, Sub, Mul, Div, Exc, Set };

// int32 arithmetic that wraps as the machine does; division and remainder by zero leave the flag
// as it was, and the one quotient that does not fit (INT32_MIN / -1) wraps too.
bool Apply(Arith op, std::int32_t a, std::int32_t b, std::int32_t& out) {
  const auto ua = static_cast<std::uint32_t>(a);
  const auto ub = static_cast<std::uint32_t>(b);
  switch (op) {
    case Arith::Add:
      out = static_cast<std::int32_t>(ua + ub);
      return true;
    case Arith::Sub:
      out = static_cast<std::int32_t>(ua - ub);
      return true;
    case Arith::Mul:
      out = static_cast<std::int32_t>(ua * ub);
      return true;
    case Arith::Div:
      if (b == 0) return false;
      out = b == -1 ? static_cast<std::int32_t>(0u - ua) : a / b;
      return true;
    case Arith::Exc:
      if (b == 0) return false;
      out = b == -1 ? 0 : a % b;
      return true;
    case Arith::Set:
      out = b;
      return true;
  }
  return false;
}

void Store(ScriptVM& vm, const DecodedOperand& dest, std::int32_t value) {
  const int number = static_cast<int>(dest.value);
  if (vm.Flags().Set(dest.tag, number, value)) vm.SaveSystemData();
  // The flag window is told which flag really changed: a CG or replay tag wrote a local one.
  if (vm.DebugMode() == 1)
    vm.Debug().FlagChanged(FlagStore::IsGlobal(dest.tag) ? kTagGlobal : kTagLocal, number);
}

std::int32_t Current(ScriptVM& vm, const DecodedOperand& flag) {
  return vm.Flags().Get(flag.tag, static_cast<int>(flag.value));
}

template <Arith op>
int FlagLiteral(ScriptVM& vm, const VmCommand& c) {
  std::int32_t v;
  if (Apply(op, Current(vm, c.Op(0)), c.Int(1), v)) Store(vm, c.Op(0), v);
  return c.opcode;
}

template <Arith op>
int FlagFlag(ScriptVM& vm, const VmCommand& c) {
  std::int32_t v;
  if (Apply(op, Current(vm, c.Op(0)), vm.Flags().ValueOf(c.Op(1)), v)) Store(vm, c.Op(0), v);
  return c.opcode;
}

// low + (random modulo (high - low)); a range of 0 or less counts as 1, so the result is low.
std::int32_t RandomIn(ScriptVM& vm, std::int32_t low, std::int32_t high) {
  std::int64_t range = static_cast<std::int64_t>(high) - low;
  if (range <= 0) range = 1;
  const std::int64_t r = vm.Random() % range;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(low) + static_cast<std::uint32_t>(r));
}

int FlagRand(ScriptVM& vm, const VmCommand& c) {
  Store(vm, c.Op(0), RandomIn(vm, c.Int(1), c.Int(2)));
  return c.opcode;
}

int F2FRand(ScriptVM& vm, const VmCommand& c) {
  Store(vm, c.Op(0), RandomIn(vm, c.Int(1), vm.Flags().ValueOf(c.Op(2))));
  return c.opcode;
}

int FlagCg(ScriptVM& vm, const VmCommand& c) {
  // A replayed scene shows pictures without unlocking them a second time.
  if (vm.ReplayMode() == 1) return c.opcode;
  vm.System().SetCgFlag(c.Int(0), 1);
  vm.SaveSystemData();
  return c.opcode;
}

int TimeGet(ScriptVM& vm, const VmCommand& c) {
  const DecodedOperand& dest = c.Op(0);
  if (vm.Flags().Set(dest.tag, static_cast<int>(dest.value), static_cast<std::int32_t>(vm.Now())))
    vm.SaveSystemData();
  return c.opcode;
}

// Equal, not equal, less, greater, less or equal, greater or equal: the order of each range.
bool Holds(int relation, std::int32_t a, std::int32_t b) {
  switch (relation) {
    case 0:
      return a == b;
    case 1:
      return a != b;
    case 2:
      return a < b;
    case 3:
      return a > b;
    case 4:
      return a <= b;
    default:
      return a >= b;
  }
}

int JumpIfLiteral(ScriptVM& vm, const VmCommand& c) {
  const DecodedOperand& f = c.Op(0);
  const std::int32_t a = vm.Flags().GetForComparison(f.tag, static_cast<int>(f.value));
  if (Holds(c.opcode - 36, a, c.Int(1))) vm.Jump(static_cast<std::uint32_t>(c.Int(2)));
  return c.opcode;
}

int GosubIfLiteral(ScriptVM& vm, const VmCommand& c) {
  // Only the plain comparisons read CG and replay flags; here every tag but 62 is local.
  if (Holds(c.opcode - 42, Current(vm, c.Op(0)), c.Int(1)))
    vm.Gosub(static_cast<std::uint32_t>(c.Int(2)), c.next);
  return c.opcode;
}

int JumpIfFlag(ScriptVM& vm, const VmCommand& c) {
  if (Holds(c.opcode - 55, Current(vm, c.Op(0)), Current(vm, c.Op(1))))
    vm.Jump(static_cast<std::uint32_t>(c.Int(2)));
  return c.opcode;
}

int StringSet(ScriptVM& vm, const VmCommand& c) {
  vm.Flags().SetString(c.Int(0), vm.Text(c.Op(1)));
  return c.opcode;
}

int StringConnect(ScriptVM& vm, const VmCommand& c) {
  ByteString s = vm.Flags().String(c.Int(0));
  s += vm.Flags().String(c.Int(1));
  vm.Flags().SetString(c.Int(0), s);
  return c.opcode;
}

int StringTextConnect(ScriptVM& vm, const VmCommand& c) {
  ByteString s = vm.Flags().String(c.Int(0));
  s += vm.Text(c.Op(1));
  vm.Flags().SetString(c.Int(0), s);
  return c.opcode;
}

int SaveGetDate(ScriptVM& vm, const VmCommand& c) {
  const SaveRecord* slot = vm.Store().Slot(c.Int(1));
  if (!slot) return c.opcode;
  char text[40];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d", slot->Year(), slot->Month(),
                slot->Day(), slot->Hour(), slot->Minute());
  vm.Flags().SetString(c.Int(0), ByteString(text));
  return c.opcode;
}

template <const LayoutField& field>
int SaveGetText(ScriptVM& vm, const VmCommand& c) {
  const SaveRecord* slot = vm.Store().Slot(c.Int(1));
  if (slot) vm.Flags().SetString(c.Int(0), slot->Fields().Text(field));
  return c.opcode;
}

}  // namespace

void AddFlagCommands(HandlerTable& t) {
  t[25] = {FlagLiteral<Arith::Add>};
  t[26] = {FlagLiteral<Arith::Sub>};
  t[27] = {FlagLiteral<Arith::Mul>};
  t[28] = {FlagLiteral<Arith::Div>};
  t[29] = {FlagLiteral<Arith::Exc>};
  t[30] = {FlagLiteral<Arith::Set>};
  t[31] = {StringSet};
  t[32] = {StringConnect};
  t[33] = {StringTextConnect};
  t[34] = {FlagRand};
  t[35] = {FlagCg};
  for (int op = 36; op <= 41; ++op) t[op] = {JumpIfLiteral};
  for (int op = 42; op <= 47; ++op) t[op] = {GosubIfLiteral};
  t[48] = {FlagFlag<Arith::Add>};
  t[49] = {FlagFlag<Arith::Sub>};
  t[50] = {FlagFlag<Arith::Mul>};
  t[51] = {FlagFlag<Arith::Div>};
  t[52] = {FlagFlag<Arith::Exc>};
  t[53] = {FlagFlag<Arith::Set>};
  t[54] = {F2FRand};
  for (int op = 55; op <= 60; ++op) t[op] = {JumpIfFlag};
  t[123] = {TimeGet};
  t[154] = {SaveGetDate};
  t[155] = {SaveGetText<save_record::kTitle>};
  t[156] = {SaveGetText<save_record::kSubtitle>};
}

}  // namespace kestra
