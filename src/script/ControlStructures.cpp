// if/else/endif, Select/case/endselect and SelectPrint lowered to jumps, choices and system labels.
#include <string>

#include "script/CompileDiagnostics.h"
#include "script/ScriptCompiler.h"

namespace kestra {
namespace {

// Opcodes that jump past an if's body: the opposite of each operator, literal and flag forms.
constexpr std::uint8_t kIfLiteral[] = {37, 36, 41, 40, 39, 38};
constexpr std::uint8_t kIfFlag[] = {56, 55, 60, 59, 58, 57};

int IfOperator(const ByteString& op, bool baseSet) {
  static const char* const kOps[] = {"==", "!=", "<", ">", "<=", ">="};
  if (baseSet && op == "=") return 0;
  for (int i = 0; i < 6; ++i) {
    if (op == kOps[i]) return i;
  }
  return -1;
}

constexpr int kMaxIfLevel = 19;
// The choice display lays out and offers six lines; a seventh could be shown nowhere and never be
// picked, so a block with more is refused.
constexpr int kMaxChoices = 6;

}  // namespace

ScriptCompiler::Step ScriptCompiler::CompileIf() {
  if (ifLevel >= kMaxIfLevel) return FailLine(diag::IfTooDeep(), "more than 19 open 'if' blocks");
  ++ifLevel;
  ByteString left = Take().text;
  ByteString op = Take().text;
  ByteString right = Take().text;
  if (headerSeen) {
    // The extended form is "if (left op right)" with the parentheses on the outer tokens. They
    // are dropped unseen, so a condition written without them loses a real character at each
    // end ("f101 == 7" compares flag 101 with 0): the author is told where.
    const bool opened = left.Length() > 0 && left.CharAt(0) == '(';
    const bool closed = right.Length() > 0 && right.CharAt(right.Length() - 1) == ')';
    if (!opened || !closed) LogLine(diag::IfWithoutParentheses(left, op, right));
    if (left.Length() > 0) left.Mid(1, left.Length() - 1);
    if (right.Length() > 0) right.Truncate(right.Length() - 1);
  }
  int index = IfOperator(op, !headerSeen);
  if (index < 0) return FailLine(diag::BadOperator(op), "unknown comparison operator in 'if'");
  const bool flagRight = IsExtFlagOperand(aliases.LookupAlias(right));
  WriteOp(flagRight ? kIfFlag[index] : kIfLiteral[index]);
  WriteExtFlag(left);
  if (flagRight) {
    WriteExtFlag(right);
  } else {
    const ByteString& a = aliases.LookupAlias(right);
    if (!IsPlainDecimal(a.View())) LogLine(diag::NotANumber(a));
    Put32(static_cast<std::uint32_t>(ParseScriptInt(a.View())));
  }

  // Find where the body ends: the first else or endif outside nested ifs. Every token counts,
  // texts included, and reaching the end of the source right after a token is a missing endif.
  const int ifLine = Line();
  int depth = 0;
  bool atElse = false;
  bool found = false;
  for (std::size_t k = next;; ++k) {
    if (k >= list.tokens.size() || list.tokens[k].endPos >= list.sourceSize) break;
    std::uint8_t kind = tokenKinds[k];
    if (kind == kIf) {
      ++depth;
    } else if (kind == kEndif) {
      if (depth == 0) {
        found = true;
        break;
      }
      --depth;
    } else if (kind == kElse && depth == 0) {
      atElse = found = true;
      break;
    }
  }
  if (!found) {
    Log(diag::MissingEndif() + diag::LineSuffix(ifLine));
    return Fail("'if' without 'endif' (line " + std::to_string(ifLine + 1) + ")");
  }
  IfFrame& frame = ifFrames[ifLevel];
  frame.elseLabel = MakeSystemLabel();
  frame.endifLabel = MakeSystemLabel();
  if (!AddJump(atElse ? frame.elseLabel : frame.endifLabel)) {
    return Fail("more than 3999 jump references");
  }
  return Step::Done;
}

ScriptCompiler::Step ScriptCompiler::CompileElse() {
  if (ifLevel <= 0) return FailLine(diag::ElseWithoutIf(), "'else' without 'if'");
  IfFrame& frame = ifFrames[ifLevel];
  WriteOp(kOpGoto);
  if (!AddJump(frame.endifLabel)) return Fail("more than 3999 jump references");
  return DefineLabel(frame.elseLabel) ? Step::Done : Fail("more than 3999 labels");
}

ScriptCompiler::Step ScriptCompiler::CompileEndif() {
  if (ifLevel <= 0) return FailLine(diag::EndifWithoutIf(), "'endif' without 'if'");
  if (!DefineLabel(ifFrames[ifLevel].endifLabel)) return Fail("more than 3999 labels");
  --ifLevel;
  return Step::Done;
}

ScriptCompiler::Step ScriptCompiler::CompileSelect() {
  // One set of select fields: a Select inside another would overwrite the outer one's labels.
  if (selectOpen) return FailLine(diag::NestedSelect(), "'Select' inside 'Select'");
  caseCounter = 0;
  selectContinueLabel = MakeSystemLabel();
  if (!DefineLabel(selectContinueLabel)) return Fail("more than 3999 labels");
  selectEndLabel = MakeSystemLabel();
  WriteOp(kOpChoice);
  const std::size_t countPos = cursor;
  Put8(0);
  int declared = -1;
  if (headerSeen) {
    const ByteString& t = Take().text;
    declared = 0;
    if (t.Length() == 3 && t.CharAt(0) == '(' && t.CharAt(2) == ')' && t.CharAt(1) >= '0' &&
        t.CharAt(1) <= '9') {
      declared = t.CharAt(1) - '0';
    }
  }

  const int selectLine = Line();
  int count = 0;
  bool found = false;
  int scanLine = selectLine;
  for (std::size_t k = next; k < list.tokens.size(); ++k) {
    scanLine = list.tokens[k].lineAfter;
    if (list.tokens[k].endPos >= list.sourceSize) break;
    if (tokenKinds[k] == kEndSelect) {
      found = true;
      break;
    }
    if (tokenKinds[k] == kCase) {
      ++k;
      if (k >= list.tokens.size()) break;
      scanLine = list.tokens[k].lineAfter;
      if (++count > kMaxChoices) {
        Log(diag::TooManyCases() + diag::LineSuffix(selectLine));
        return Fail("'Select' with more than 6 cases (line " + std::to_string(selectLine + 1) +
                    ")");
      }
      if (!AddText(list.tokens[k].text, false)) return Fatal("more than 49,999 texts");
      if (list.tokens[k].endPos >= list.sourceSize) break;
    }
  }
  if (!found) {
    Log(diag::MissingEndselect() + diag::LineSuffix(selectLine));
    return Fail("'Select' without 'endselect' (line " + std::to_string(selectLine + 1) + ")");
  }
  // The count goes through the command writer, so the line map has an entry for it too.
  const std::size_t end = cursor;
  cursor = countPos;
  const int savedLine = currentLine;
  currentLine = scanLine;
  WriteOp(static_cast<std::uint8_t>(count));
  currentLine = savedLine;
  cursor = end;
  if (headerSeen && count != declared) Log(diag::SelectCountMismatch());
  selectOpen = true;
  return Step::Done;
}

ScriptCompiler::Step ScriptCompiler::CompileSelectPrint() {
  WriteOp(kOpChoice);
  const std::size_t countPos = cursor;
  Put8(0);
  int count = 0;
  for (;;) {
    const ScriptToken& t = Take();
    if (tokenOverflow) return Step::Done;
    if (t.text.CompareNoCase("end") == 0) break;
    if (count == kMaxChoices) {
      // A seventh text: too many choices when "end" follows it; otherwise the "end" is missing,
      // which shows at the eighth token.
      const int seventhLine = Line();
      const ScriptToken& after = Take();
      if (tokenOverflow) return Step::Done;
      if (after.text.CompareNoCase("end") == 0) {
        Log(diag::TooManyChoices() + diag::LineSuffix(seventhLine));
        return Fail("'SelectPrint' with more than 6 choices (line " +
                    std::to_string(seventhLine + 1) + ")");
      }
      return FailLine(diag::SelectPrintWithoutEnd(after.text), "'SelectPrint' without 'end'");
    }
    if (!AddText(t.text, false)) return Fatal("more than 49,999 texts");
    ++count;
  }
  const std::size_t end = cursor;
  cursor = countPos;
  WriteOp(static_cast<std::uint8_t>(count));
  cursor = end;
  return Step::Done;
}

}  // namespace kestra
