// Keyword handlers of both command sets and the four forms of message lines.
#include <string>

#include "script/CompileDiagnostics.h"
#include "script/MessageLine.h"
#include "script/ScriptCompiler.h"

namespace kestra {
namespace {

// Comparison operators in opcode order; "=" is the base set's second spelling of "==".
int OperatorIndex(const ByteString& op, bool allowSingleEquals) {
  // CompileBaseCheck adds the index to the keyword's opcode, so this order is part of the stream
  // format: "<" is index 2 and yields the base opcode plus 2. An operator that is not listed gives
  // -1.
  static const char* const kOps[] = {"==", "!=", "<", ">", "<=", ">="};
  if (allowSingleEquals && op == "=") return 0;
  for (int i = 0; i < 6; ++i) {
    if (op == kOps[i]) return i;
  }
  return -1;
}

}  // namespace

// Each case takes its keyword's operands from the token stream and writes bytes as it goes. A
// token left untaken would be met by whatever reads next, so operands that are not stored must be
// taken as well.
ScriptCompiler::Step ScriptCompiler::Dispatch(const KeywordInfo& k, const ScriptToken& token) {
  switch (k.handler) {
    case Handler::Simple:
      return CompileSimple(k.opcode);
    case Handler::Label:
      return DefineLabel(Take().text) ? Step::Done : Fail("more than 3999 labels");
    case Handler::CompileLevel:
      compileLevel = ReadNumber();
      return Step::Done;
    case Handler::Alias: {
      // Taken in separate statements because C++ does not fix the order in which arguments are
      // evaluated; two Take calls inside the call below could swap name and replacement.
      ByteString name = Take().text;
      ByteString replacement = Take().text;
      aliases.AddAliasChecked(name, replacement, [this](const ByteString& w) { LogLine(w); });
      return Step::Done;
    }
    case Handler::RecordEnd:
      // The opcode alone: the number after it names the scene for the author's benefit only.
      WriteOp(k.opcode);
      // Taken only to move past it; a token that is not a number is still logged.
      ReadNumber();
      return Step::Done;
    case Handler::If:
      return CompileIf();
    case Handler::Else:
      return CompileElse();
    case Handler::Endif:
      return CompileEndif();
    case Handler::Select:
      return CompileSelect();
    case Handler::Case:
      // Incremented before it is written, so a counter of 0 gives this case the number 1.
      ++caseCounter;
      WriteOp(kOpCase);
      Put8(static_cast<std::uint32_t>(caseCounter) & 0xFF);
      Take();  // the choice text was stored by the Select scan
      return Step::Done;
    case Handler::Break:
      // The end label is not defined until endselect is reached, so the jump is recorded by name
      // ahead of its target.
      WriteOp(kOpGoto);
      return AddJump(selectEndLabel) ? Step::Done : Fail("more than 3999 jump references");
    case Handler::Continue:
      WriteOp(kOpGoto);
      return AddJump(selectContinueLabel) ? Step::Done : Fail("more than 3999 jump references");
    case Handler::EndSelect:
      selectOpen = false;
      return DefineLabel(selectEndLabel) ? Step::Done : Fail("more than 3999 labels");
    case Handler::SelectPrint:
      return CompileSelectPrint();
    case Handler::FlagCheck:
    case Handler::F2FCheck:
      return CompileBaseCheck(k);
    case Handler::CgFullMidClear:
    case Handler::CgBg: {
      // One keyword expands into a run of opcode 76 commands, one per layer from 0, followed by
      // opcode 70 with the picture. CgBg covers layers 0 to 4, the other keyword 0 to 9.
      int layers = k.handler == Handler::CgBg ? 5 : 10;
      for (int layer = 0; layer < layers; ++layer) {
        WriteOp(76);
        Put8(static_cast<std::uint32_t>(layer));
      }
      WriteOp(70);
      return WriteOperand(Operand::Picture);
    }
    case Handler::CgMidClearAll:
      for (int layer = 0; layer < 10; ++layer) {
        WriteOp(76);
        Put8(static_cast<std::uint32_t>(layer));
      }
      return Step::Done;
    case Handler::ColorModeFixed:
      WriteOp(87);
      Put32(static_cast<std::uint32_t>(k.fixedValue));
      // These zeros fill the three bytes that ColorModeRgb reads from the script, so opcode 87 has
      // the same length in both forms.
      Put8(0);
      Put8(0);
      Put8(0);
      return Step::Done;
    case Handler::ColorModeRgb:
      WriteOp(87);
      Put32(static_cast<std::uint32_t>(k.fixedValue));
      for (int i = 0; i < 3; ++i) WriteOperand(Operand::U8);
      return Step::Done;
    case Handler::Effect:
      return CompileEffect();
    case Handler::Movie:
      // Expands to opcodes 14, 111, 183 and 115. The ten zero bytes and the text index belong to
      // 111, so they must stay between it and 183.
      WriteOp(14);
      WriteOp(111);
      for (int i = 0; i < 5; ++i) Put16(0);
      if (Step s = WriteOperand(Operand::Text); s != Step::Done) return s;
      WriteOp(183);
      WriteOp(115);
      return Step::Done;
    case Handler::CgMidExt: {
      // Source order: picture, layer, x, y; stored: layer, x, y, picture.
      WriteOp(131);
      // Held back until the end because the text index is stored last, although the picture comes
      // first in the script.
      ByteString picture = Take().text;
      std::int32_t layer = ReadNumber();
      std::int32_t x = ReadNumber();
      std::int32_t y = ReadNumber();
      Put8(static_cast<std::uint32_t>(layer) & 0xFF);
      Put32(static_cast<std::uint32_t>(x));
      Put32(static_cast<std::uint32_t>(y));
      return AddText(picture, true) ? Step::Done : Fatal("more than 49,999 texts");
    }
    case Handler::CgMidAutoExt: {
      WriteOp(130);
      ByteString picture = Take().text;
      std::int32_t layer = ReadNumber();
      Put8(static_cast<std::uint32_t>(layer) & 0xFF);
      return AddText(picture, true) ? Step::Done : Fatal("more than 49,999 texts");
    }
    case Handler::CgMidDelete:
      WriteOp(76);
      // The script counts layers from one here and the stream from zero, so 3 is stored as 2.
      // CgMidExt and CgMidAutoExt store their layer unchanged.
      Put8(static_cast<std::uint32_t>(ReadNumber() - 1) & 0xFF);
      return Step::Done;
    case Handler::V:
      return CompileV();
    case Handler::ReturnTitle:
      WriteOp(240);
      Put32(1);
      Put32(0);
      return Step::Done;
    case Handler::Wait:
      WriteOp(100);
      // Only the low 16 bits are kept: 5 is stored as 500 and 655 as 65500, while 656 wraps round
      // to 64.
      Put16(static_cast<std::uint32_t>(ReadNumber() * 100) & 0xFFFF);
      return Step::Done;
    case Handler::FlagFixed:
      WriteOp(k.opcode);
      if (Step s = WriteExtDestination(Take().text); s != Step::Done) return s;
      // The value comes from the keyword table, so the script supplies only the destination.
      Put32(static_cast<std::uint32_t>(k.fixedValue));
      return Step::Done;
    case Handler::FlagArith:
      return CompileFlagArith(k);
    case Handler::CondJump:
      return CompileCondJump(k);
    case Handler::ColorFillExt:
      WriteOp(86);
      for (int i = 0; i < 3; ++i) WriteOperand(Operand::U8);
      Put16(0);
      Put16(0);
      return Step::Done;
    case Handler::SaveStatusExt: {
      WriteOp(20);
      if (Step s = WriteOperand(Operand::Text); s != Step::Done) return s;
      // The subtitle is one full-width space.
      return AddText(diag::Sjis("　"), false) ? Step::Done : Fatal("more than 49,999 texts");
    }
    case Handler::NotSupported: {
      // These would write their numbers with no opcode; refuse them instead.
      for (int i = 0; i < k.fixedValue; ++i) ReadNumber();
      return FailLine(diag::NotSupported(token.text),
                      "'" + std::string(token.text.View()) + "' is not supported");
    }
    case Handler::FlagFatal:
      Log(diag::FlagStatement());
      return Fatal("the 'Flag' statement is not supported; use 'Alias'");
    case Handler::NotProvided:
      Log(diag::NotProvided(k.message));
      // No operand has been taken and no opcode written; the caller learns that the keyword was
      // not handled.
      return Step::NotMine;
  }
  return Fail("internal: keyword without a handler");
}

// Covers commands whose operands appear in the script in the order they are stored, since it walks
// the table's operand list once for both. Commands that reorder or expand need their own handler.
ScriptCompiler::Step ScriptCompiler::CompileSimple(std::uint8_t opcode) {
  const OpcodeInfo* info = FindOpcode(opcode);
  WriteOp(opcode);
  // An opcode that the table lacks is written alone, without operands.
  if (!info) return Step::Done;
  for (Operand kind : info->Operands()) {
    Step s = WriteOperand(kind);
    if (s != Step::Done) return s;
  }
  return Step::Done;
}

ScriptCompiler::Step ScriptCompiler::CompileMessage(const ByteString& token) {
  MessageParts parts = SplitMessageLine(token);
  // The opcode tells the reader which text indexes follow: 230 voice, speaker and text, 231
  // speaker and text, 232 voice and text, 233 text alone. The AddText calls below must keep that
  // order.
  std::uint8_t opcode =
      parts.hasVoice ? (parts.hasSpeaker ? 230 : 232) : (parts.hasSpeaker ? 231 : 233);
  WriteOp(opcode);
  if (parts.hasVoice && !AddText(parts.voice, false)) return Fatal("more than 49,999 texts");
  if (parts.hasSpeaker && !AddText(parts.speaker, false)) return Fatal("more than 49,999 texts");
  if (!AddText(parts.text, false)) return Fatal("more than 49,999 texts");
  // The number is stored before it is advanced, and it advances only once all the texts have been
  // added.
  Put32(static_cast<std::uint32_t>(messageNumber++));
  return Step::Done;
}

// Writes opcode, flag, right-hand side and label. With "f12 >= 5" the opcode is the base plus 5,
// followed by the local tag, 12 in 16 bits, 5 in 32 bits and the jump. The first operand is held
// until the operator is known, because the operator decides the opcode that precedes it.
ScriptCompiler::Step ScriptCompiler::CompileBaseCheck(const KeywordInfo& k) {
  const bool f2f = k.handler == Handler::F2FCheck;
  ByteString first = Take().text;
  ByteString op = Take().text;
  int index = OperatorIndex(op, true);
  if (index < 0) return FailLine(diag::BadOperator(op), "unknown comparison operator");

  // The first character picks the kind; the number is read from the second one on.
  auto flagOperand = [&](const ByteString& token, bool f2fKinds) -> Step {
    const ByteString& a = aliases.LookupAlias(token);
    unsigned char c = a.Length() > 0 ? a.CharAt(0) : 0;
    std::uint8_t tag;
    if (c == 'g' || c == 'G') {
      tag = kTagGlobal;
    } else if (f2fKinds || c == 'f' || c == 'F') {
      tag = kTagLocal;
    } else if (c == 'c' || c == 'C') {
      tag = kTagCg;
    } else {
      tag = kTagReplay;
    }
    std::uint32_t v = 0;
    // A letter with no digits after it is refused, as is any character that is not a digit.
    bool ok = a.Length() > 1;
    for (int i = 1; i < a.Length(); ++i) {
      unsigned char d = a.CharAt(i);
      if (d < '0' || d > '9') {
        ok = false;
        break;
      }
      v = v * 10 + (d - '0');
    }
    if (!ok) return FailLine(diag::BadFlagName(token), "bad flag name");
    // Tested on the low 16 bits because those are what gets stored; 799 is the highest number
    // accepted.
    if ((v & 0xFFFF) >= 800) {
      return FailLine(diag::FlagOutOfRange(static_cast<std::int32_t>(v)),
                      "flag number out of range");
    }
    WriteOp(tag);
    Put16(v & 0xFFFF);
    return Step::Done;
  };

  WriteOp(static_cast<std::uint8_t>(k.opcode + index));
  if (Step s = flagOperand(first, f2f); s != Step::Done) return s;
  if (f2f) {
    if (Step s = flagOperand(Take().text, true); s != Step::Done) return s;
  } else {
    Put32(static_cast<std::uint32_t>(ReadNumber()));
  }
  return WriteOperand(Operand::Label);
}

ScriptCompiler::Step ScriptCompiler::CompileEffect() {
  std::int32_t n = ReadNumber();
  // Writes opcode 78 with seven 32-bit values, of which only the last varies: flash(200) gives 0,
  // 0, 0, 220, 220, 220, 200.
  auto flash = [this](std::int32_t duration) {
    static const std::int32_t kRgb[] = {0, 0, 0, 220, 220, 220};
    WriteOp(78);
    for (std::int32_t v : kRgb) Put32(static_cast<std::uint32_t>(v));
    Put32(static_cast<std::uint32_t>(duration));
  };
  auto shake = [this](int a, int b) {
    WriteOp(80);
    Put16(static_cast<std::uint32_t>(a));
    Put16(static_cast<std::uint32_t>(b));
    Put16(80);
    Put16(400);
  };
  switch (n) {
    case 90:
      flash(200);
      WriteOp(77);
      Put8(23);
      return Step::Done;
    case 91:
      shake(0, 30);
      return Step::Done;
    case 92:
      shake(30, 0);
      return Step::Done;
    case 93:
      flash(10);
      WriteOp(77);
      Put8(21);
      return Step::Done;
    // Both use opcode 81 and differ only in the name, which is added as a picture, just as an
    // Operand::Picture would be.
    case 94:
    case 95:
      WriteOp(81);
      return AddText(ByteString(n == 94 ? "pef_clo" : "pef_cir"), true)
                 ? Step::Done
                 : Fatal("more than 49,999 texts");
    // Other numbers go straight into the operand of opcode 77, cut to one byte: 300 becomes 44.
    default:
      WriteOp(77);
      Put8(static_cast<std::uint32_t>(n) & 0xFF);
      return Step::Done;
  }
}

// Has its own numbering, separate from CompileEffect: 20 and 21 here write the same bytes as
// effects 91 and 92, and 19 writes opcode 77 with 21.
ScriptCompiler::Step ScriptCompiler::CompileV() {
  std::int32_t n = ReadNumber();
  switch (n) {
    case 15:
      WriteOp(79);
      Put16(32);
      WriteOp(77);
      Put8(23);
      return Step::Done;
    case 19:
      WriteOp(77);
      Put8(21);
      return Step::Done;
    case 20:
    case 21:
      WriteOp(80);
      Put16(n == 20 ? 0 : 30);
      Put16(n == 20 ? 30 : 0);
      Put16(80);
      Put16(400);
      return Step::Done;
    default:
      WriteOp(77);
      Put8(static_cast<std::uint32_t>(n) & 0xFF);
      return Step::Done;
  }
}

ScriptCompiler::Step ScriptCompiler::CompileFlagArith(const KeywordInfo& k) {
  ByteString dest = Take().text;
  ByteString source = Take().text;
  // The source decides the opcode, so both tokens are read before anything is written.
  // WriteFlagOrInt repeats this test on the same alias lookup, which keeps the opcode in step with
  // what follows: a tag and 16 bits for a flag, 32 bits for a number.
  bool flag = IsExtFlagOperand(aliases.LookupAlias(source));
  WriteOp(flag ? k.flagOpcode : k.opcode);
  if (Step s = WriteExtDestination(dest); s != Step::Done) return s;
  return WriteFlagOrInt(source);
}

ScriptCompiler::Step ScriptCompiler::CompileCondJump(const KeywordInfo& k) {
  ByteString left = Take().text;
  ByteString right = Take().text;
  bool flag = IsExtFlagOperand(aliases.LookupAlias(right));
  WriteOp(flag ? k.flagOpcode : k.opcode);
  // The left side is only compared, so it skips the CG and replay warning of WriteExtDestination.
  // A bad name is logged but its bytes are still written, so there is no Step to check.
  WriteExtFlag(left);
  if (Step s = WriteFlagOrInt(right); s != Step::Done) return s;
  return WriteOperand(Operand::Label);
}

}  // namespace kestra
