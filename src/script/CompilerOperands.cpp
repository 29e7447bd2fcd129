// Operand encoders: numbers, texts, labels and the flag spellings each command family accepts.
#include <string>

#include "script/CompileDiagnostics.h"
#include "script/ScriptCompiler.h"

namespace kestra {
namespace {

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Decimal digits of text[from, to); `ok` false when there are none or anything else is there.
std::int64_t Digits(const ByteString& text, int from, int to, bool& ok) {
  std::uint32_t v = 0;
  ok = from < to;
  for (int i = from; i < to; ++i) {
    unsigned char c = text.CharAt(i);
    if (!IsDigit(c)) {
      ok = false;
      break;
    }
    v = v * 10 + (c - '0');
  }
  return static_cast<std::int32_t>(v);
}

struct ExtFlag {
  bool letter = false;  // starts with f, g, c or v
  std::uint8_t tag = kTagLocal;
  std::int64_t number = 0;
  bool ok = false;
};

// The extended set's flag spellings: f12, f[12], flag[12], global[12] (and c, v).
ExtFlag ParseExtFlag(const ByteString& t) {
  ExtFlag f;
  unsigned char c0 = t.Length() > 0 ? t.CharAt(0) : 0;
  switch (c0) {
    case 'f':
      f.tag = kTagLocal;
      break;
    case 'g':
      f.tag = kTagGlobal;
      break;
    case 'c':
      f.tag = kTagCg;
      break;
    case 'v':
      f.tag = kTagReplay;
      break;
    default: {
      // In a flag position a bare number names a local flag.
      f.number = Digits(t, 0, t.Length(), f.ok);
      return f;
    }
  }
  f.letter = true;
  unsigned char c1 = t.Length() > 1 ? t.CharAt(1) : 0;
  if (c1 == 'l' || c1 == '[') {
    int start = c1 == '[' ? 2 : (c0 == 'g' ? 7 : 5);
    int close = t.FindChar(']', start < t.Length() ? start : t.Length());
    if (close < 0) {
      f.number = Digits(t, start, t.Length(), f.ok);
      f.ok = false;
    } else {
      f.number = Digits(t, start, close, f.ok);
      if (close != t.Length() - 1) f.ok = false;
    }
    return f;
  }
  f.number = Digits(t, 1, t.Length(), f.ok);
  return f;
}

}  // namespace

std::int32_t ScriptCompiler::ReadNumber() {
  const ScriptToken& t = Take();
  if (!IsPlainDecimal(t.text.View())) LogLine(diag::NotANumber(t.text));
  return ParseScriptInt(t.text.View());
}

bool ScriptCompiler::CheckFlagNumber(std::int64_t number) {
  if ((static_cast<std::uint64_t>(number) & 0xFFFF) < 800) return true;
  LogLine(diag::FlagOutOfRange(static_cast<long>(number)));
  return false;
}

ScriptCompiler::Step ScriptCompiler::WriteExtDestination(const ByteString& token) {
  // A CG or replay flag is written with its own tag, and the interpreter stores the result in the
  // local flag of that number (only comparisons read CG and replay flags): the author is told.
  ExtFlag f = ParseExtFlag(aliases.LookupAlias(token));
  if (f.letter && f.ok && (f.tag == kTagCg || f.tag == kTagReplay)) {
    LogLine(diag::CgReplayDestination(token));
  }
  WriteExtFlag(token);
  return Step::Done;
}

void ScriptCompiler::WriteExtFlag(const ByteString& token) {
  const ByteString& aliased = aliases.LookupAlias(token);
  ExtFlag f = ParseExtFlag(aliased);
  if (!f.ok) {
    LogLine(diag::BadFlagName(token));
  } else {
    CheckFlagNumber(f.number);
  }
  WriteOp(f.tag);
  Put16(static_cast<std::uint32_t>(f.number) & 0xFFFF);
}

bool ScriptCompiler::IsExtFlagOperand(const ByteString& aliased) {
  unsigned char c = aliased.Length() > 0 ? aliased.CharAt(0) : 0;
  return c == 'f' || c == 'g';
}

ScriptCompiler::Step ScriptCompiler::WriteFlagOrInt(const ByteString& token) {
  const ByteString& aliased = aliases.LookupAlias(token);
  if (IsExtFlagOperand(aliased)) {
    WriteExtFlag(token);
    return Step::Done;
  }
  if (!IsPlainDecimal(aliased.View())) LogLine(diag::NotANumber(aliased));
  Put32(static_cast<std::uint32_t>(ParseScriptInt(aliased.View())));
  return Step::Done;
}

ScriptCompiler::Step ScriptCompiler::WriteValue(const ByteString& token, bool destination) {
  const ByteString& aliased = aliases.LookupAlias(token);
  unsigned char c = aliased.Length() > 0 ? aliased.CharAt(0) : 0;
  if (c == 'f' || c == 'F' || c == 'g' || c == 'G') {
    bool ok = false;
    std::int64_t n = Digits(aliased, 1, aliased.Length(), ok);
    if (!ok) {
      LogLine(diag::BadFlagName(token));
    } else {
      CheckFlagNumber(n);
    }
    Put8((c == 'g' || c == 'G') ? kTagGlobal : kTagLocal);
    Put16(static_cast<std::uint32_t>(n) & 0xFFFF);
    return Step::Done;
  }
  // The interpreter reads a destination as a flag; a literal there would shift every operand
  // after it, so it is refused instead of compiled.
  if (destination) {
    return FailLine(diag::LiteralDestination(token),
                    "a number where a flag must receive the result");
  }
  if (!IsPlainDecimal(aliased.View())) LogLine(diag::NotANumber(aliased));
  Put8(kTagLiteral);
  Put32(static_cast<std::uint32_t>(ParseScriptInt(aliased.View())));
  return Step::Done;
}

ScriptCompiler::Step ScriptCompiler::WriteStringFlag(const ByteString& token) {
  const ByteString& aliased = aliases.LookupAlias(token);
  unsigned char c = aliased.Length() > 0 ? aliased.CharAt(0) : 0;
  bool ok = false;
  std::int64_t n = 0;
  if (c == 's' || c == 'S') n = Digits(aliased, 1, aliased.Length(), ok);
  if (!ok) return FailLine(diag::NotAStringFlag(token), "a string flag (s1, s2, ...) is required");
  CheckFlagNumber(n);
  Put16(static_cast<std::uint32_t>(n) & 0xFFFF);
  return Step::Done;
}

ScriptCompiler::Step ScriptCompiler::WriteOperand(Operand kind) {
  switch (kind) {
    case Operand::U8:
      Put8(static_cast<std::uint32_t>(ReadNumber()) & 0xFF);
      return Step::Done;
    case Operand::I16:
      Put16(static_cast<std::uint32_t>(ReadNumber()) & 0xFFFF);
      return Step::Done;
    case Operand::I32:
      Put32(static_cast<std::uint32_t>(ReadNumber()));
      return Step::Done;
    case Operand::Text:
    case Operand::Picture: {
      const ScriptToken& t = Take();
      if (!AddText(t.text, kind == Operand::Picture)) return Fatal("more than 49,999 texts");
      return Step::Done;
    }
    case Operand::Label: {
      const ScriptToken& t = Take();
      return AddJump(t.text) ? Step::Done : Fail("more than 3999 jump references");
    }
    case Operand::Flag:
      WriteExtFlag(Take().text);
      return Step::Done;
    case Operand::Value:
    case Operand::Destination:
      return WriteValue(Take().text, kind == Operand::Destination);
    case Operand::SFlag:
      return WriteStringFlag(Take().text);
    case Operand::SFlagOrText: {
      const ScriptToken& t = Take();
      const ByteString& aliased = aliases.LookupAlias(t.text);
      unsigned char c = aliased.Length() > 0 ? aliased.CharAt(0) : 0;
      bool ok = false;
      std::int64_t n = 0;
      if (c == 's' || c == 'S') n = Digits(aliased, 1, aliased.Length(), ok);
      if (ok) {
        CheckFlagNumber(n);
        Put8(kTagString);
        Put16(static_cast<std::uint32_t>(n) & 0xFFFF);
        return Step::Done;
      }
      Put8(kTagText);
      return AddText(t.text, false) ? Step::Done : Fatal("more than 49,999 texts");
    }
    case Operand::Choices:
      break;  // only the choice statements write these
  }
  return Fail("internal: operand kind without an encoder");
}

}  // namespace kestra
