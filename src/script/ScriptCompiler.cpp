// Compiler core: the statement loop, the command writer, the tables and the compiled layout.
#include "script/ScriptCompiler.h"

#include <cstdio>
#include <unordered_set>

#include "platform/Platform.h"
#include "script/CompileDiagnostics.h"

namespace kestra {
namespace {

// The keyword-position token buffer holds 999 characters; longer tokens are refused.
constexpr int kTokenLimit = 1000;

const ScriptToken& EmptyToken() {
  static const ScriptToken empty;
  return empty;
}

}  // namespace

std::uint8_t ScriptCompiler::KindOf(const ByteString& t) {
  // A quick way out before the comparisons. The bounds are the lengths of "if" (2) and "endselect"
  // (9), so a shorter or longer word added below needs them widened.
  if (t.Length() < 2 || t.Length() > 9) return kOther;
  if (t.CompareNoCase("if") == 0) return kIf;
  if (t.CompareNoCase("else") == 0) return kElse;
  if (t.CompareNoCase("endif") == 0) return kEndif;
  if (t.CompareNoCase("case") == 0) return kCase;
  if (t.CompareNoCase("endselect") == 0) return kEndSelect;
  return kOther;
}

ScriptCompiler::ScriptCompiler(AliasTable& a, CompileLog& l, CompilerEnvironment e)
    : aliases(a), log(l), env(std::move(e)) {}

// ---- tokens ----------------------------------------------------------------------------------

const ScriptToken& ScriptCompiler::Take() {
  // Past the end the reader hands out nothing (an empty token stands in for it), having moved
  // past whatever separators and comments trail the last token.
  if (next >= list.tokens.size()) {
    currentLine = list.finalLine;
    return EmptyToken();
  }
  const ScriptToken& t = list.tokens[next++];
  // WriteOp stamps this line into the line map, so an opcode carries the line of the last token
  // taken before it was written, not that of its keyword.
  currentLine = t.lineAfter;
  // Every token is refused at the keyword buffer's size; the statement loop ends the compile.
  if (!tokenOverflow && !CheckLength(t.text)) tokenOverflow = true;
  // A shorter quoted token that ran to the end of the file still lost its closing quote.
  if (!tokenOverflow && t.unclosedQuoteLine >= 0) {
    // A negative line means the quote was closed. This is a finding only, and the compile goes on.
    Log(diag::UnclosedQuote() + diag::LineSuffix(t.unclosedQuoteLine));
  }
  return t;
}

// Lengths up to 999 pass. Take stops calling this after the first failure, so one oversized token
// is logged and not those after it.
bool ScriptCompiler::CheckLength(const ByteString& token) {
  if (token.Length() < kTokenLimit) return true;
  // Only the part the 1000-byte buffer would hold is shown.
  ByteString shown;
  // The token has at least kTokenLimit characters here, so the copy stays inside it.
  shown.Assign(token.CStr(), kTokenLimit);
  Log(diag::TokenOverflow(shown));
  return false;
}

// ---- command writer --------------------------------------------------------------------------

void ScriptCompiler::Put8(std::uint32_t v) {
  // A full buffer drops the byte and raises a flag instead of returning an error. The writers
  // above this need no checks, because CompileSource looks at the flag after a statement and again
  // after the tables.
  if (cursor >= kCommandCapacity) {
    outputFull = true;
    return;
  }
  // The buffer grows only when writing at its end; after WriteAt32 has moved the cursor back,
  // existing bytes are overwritten.
  if (cursor >= out.size()) out.resize(cursor + 1);
  out[cursor++] = static_cast<std::uint8_t>(v);
}

void ScriptCompiler::Put16(std::uint32_t v) {
  Put8(v & 0xFF);
  Put8((v >> 8) & 0xFF);
}

// Low half first, which makes the value little-endian: 0x12345678 is stored as 78 56 34 12, the
// order Le32 reads.
void ScriptCompiler::Put32(std::uint32_t v) {
  Put16(v & 0xFFFF);
  Put16(v >> 16);
}

// Patches four bytes written earlier, then puts the cursor back so that later output continues at
// the end.
void ScriptCompiler::WriteAt32(std::size_t pos, std::uint32_t v) {
  std::size_t saved = cursor;
  cursor = pos;
  Put32(v);
  cursor = saved;
}

void ScriptCompiler::WriteOp(std::uint8_t byte) {
  Put8(byte);
  // The opcode is already written, so a full line map costs just the entry and the script still
  // compiles.
  if (lineMap.size() + 8 > kLineMapCapacity) return;  // the monitor reads far fewer entries
  // Taken after the write: an opcode at offset 12 is recorded as position 13.
  std::uint32_t pos = static_cast<std::uint32_t>(cursor);
  std::uint32_t line = static_cast<std::uint32_t>(currentLine - 1);
  for (int i = 0; i < 4; ++i) lineMap.push_back(static_cast<std::uint8_t>(pos >> (8 * i)));
  for (int i = 0; i < 4; ++i) lineMap.push_back(static_cast<std::uint8_t>(line >> (8 * i)));
}

// ---- diagnostics -----------------------------------------------------------------------------

void ScriptCompiler::Log(const ByteString& text) { log.Report(text); }

void ScriptCompiler::LogLine(const ByteString& text) {
  log.Report(text + diag::LineSuffix(Line()));
}

void ScriptCompiler::MessageBox(const ByteString& text, const ByteString& caption) {
  if (env.messageBox) {
    env.messageBox(text, caption);
  } else {
    ShowMessageBox(text, caption, MB_OK | MB_ICONWARNING);
  }
}

ScriptCompiler::Step ScriptCompiler::Fail(std::string reason) {
  // The first reason is kept, so a caller that fails in turn does not hide the cause found deeper
  // down.
  if (failureReason.empty()) failureReason = std::move(reason);
  return Step::Fail;
}

ScriptCompiler::Step ScriptCompiler::FailLine(const ByteString& text, std::string reason) {
  LogLine(text);
  return Fail(std::move(reason) + " (line " + std::to_string(Line() + 1) + ")");
}

// Differs from Fail in the step returned, which CompileSource turns into CompileStatus::Fatal.
// CompileScenario writes no scenario files for either.
ScriptCompiler::Step ScriptCompiler::Fatal(std::string reason) {
  if (failureReason.empty()) failureReason = std::move(reason);
  return Step::Fatal;
}

// ---- tables ----------------------------------------------------------------------------------

bool ScriptCompiler::DefineLabel(const ByteString& name) {
  // Jumps go to the first label of a name; a second one can never be reached.
  if (labels.Find(name) >= 0) LogLine(diag::DuplicateLabel(name));
  // The offset is where the next command will go, counted from the start of the layout, so 12 is
  // the lowest. A label after the last command points at the end opcode that WriteTables adds and
  // so stays below the label table.
  if (labels.Add(name, static_cast<std::int32_t>(cursor))) return true;
  MessageBox(diag::TooManyLabels(), diag::ScriptMessageCaption());
  return false;
}

bool ScriptCompiler::AddJump(const ByteString& name) {
  // The position has to be recorded before the placeholder is written, while the cursor still
  // stands at the operand. The label need not exist yet, which allows forward jumps.
  if (!jumps.Add(name, static_cast<std::int32_t>(cursor))) {
    MessageBox(diag::TooManyJumps(), diag::ScriptMessageCaption());
    return false;
  }
  Put32(0);  // the placeholder, filled by ResolveJumps
  return true;
}

ByteString ScriptCompiler::MakeSystemLabel() {
  char name[32];
  // The prefix takes 10 characters and an int at most 11, so the name fits the buffer with its
  // NUL.
  std::snprintf(name, sizeof name, "_SYSLABEL_%05d", systemLabelCounter++);
  return ByteString(name);
}

bool ScriptCompiler::AddText(const ByteString& text, bool isPicture) {
  int index = texts.Find(text);
  // A text already in the table is stored once, and a further use writes just its index.
  if (index >= 0) {
    Put32(static_cast<std::uint32_t>(index));
    return true;
  }
  index = texts.Add(text);
  Put32(static_cast<std::uint32_t>(index));
  if (isPicture) {
    // A missing picture is reported from compile level 2 up, and only if the environment can look
    // for it; the compile continues either way.
    if (compileLevel >= 2 && env.pictureExists && !env.pictureExists(text)) {
      LogLine(diag::PictureMissing(text));
    }
    texts.AddPicture(index);
  }
  // Tested after the add, so the text that brings the count to kTextLimit is the one that fails.
  if (texts.Count() >= kTextLimit) {
    MessageBox(diag::TooManyTexts(), diag::ScriptMessageCaption());
    return false;
  }
  return true;
}

void ScriptCompiler::ResolveJumps() {
  std::size_t end = cursor;
  for (int i = 0; i < jumps.Count(); ++i) {
    std::int32_t offset = labels.Find(jumps.Name(i));
    if (offset < 0) {
      Log(diag::MissingLabel(jumps.Name(i)));
      // The loop goes on after a missing label so that the log names all of them in one run. The
      // operand keeps its 0.
      missingLabel = true;
      continue;
    }
    WriteAt32(static_cast<std::size_t>(jumps.Position(i)), static_cast<std::uint32_t>(offset));
  }
  cursor = end;
}

void ScriptCompiler::WriteTables() {
  // The end opcode comes before L is noted, so L is the offset just past the last command. With no
  // commands and one label "A", the opcode is at 12, L is 13, the label takes bytes 13 to 18, its
  // table closes at 19, T is 20 and the layout is 21 bytes long.
  WriteOp(kOpEnd);
  WriteAt32(0, static_cast<std::uint32_t>(cursor));
  for (int i = 0; i < labels.Count(); ++i) {
    for (char c : labels.Name(i).View()) Put8(static_cast<unsigned char>(c));
    Put8(0);
    Put32(static_cast<std::uint32_t>(labels.Offset(i)));
  }
  Put8(0);
  WriteAt32(4, static_cast<std::uint32_t>(cursor));
  for (int i = 0; i < texts.Count(); ++i) {
    for (char c : texts.At(i).View()) Put8(static_cast<unsigned char>(c));
    Put8(0);
  }
  Put8(0);
  // Runs last because a jump may name a label defined after it. It patches operands in place and
  // does not change the size of the layout.
  ResolveJumps();
}

// ---- the statement loop ----------------------------------------------------------------------

CompileStatus ScriptCompiler::CompileSource(std::string_view source) {
  std::string prepared;
  SourceFixes fixes;
  list = TokenizeScript(PrepareSource(source, prepared, fixes));
  if (fixes.byteOrderMark) Log(diag::ByteOrderMark() + diag::LineSuffix(0));
  if (fixes.crOnlyLines) Log(diag::CrOnlyLines());
  tokenKinds.resize(list.tokens.size());
  for (std::size_t i = 0; i < list.tokens.size(); ++i) tokenKinds[i] = KindOf(list.tokens[i].text);
  // Reserves the 12-byte header, whose two table offsets WriteTables fills in later. Starting the
  // cursor behind it makes label offsets count from the start of the file.
  out.assign(12, 0);
  cursor = 12;

  while (next < list.tokens.size()) {
    const ScriptToken& token = Take();
    Step step = tokenOverflow ? Step::Done : CompileStatement(token);
    // Tested again after the statement because its handler may have taken further tokens. An
    // oversized token overrides whatever step the handler returned.
    if (tokenOverflow) {
      failureReason = "a token of 1000 characters or more (a missing closing quote?) at line " +
                      std::to_string(Line() + 1);
      return CompileStatus::Fatal;
    }
    // Only a step that looked successful is replaced, so a statement that failed by itself keeps
    // its own reason.
    if (step == Step::Done && outputFull) {
      Log(diag::CommandsFull());
      step = Fail("the compiled scenario exceeds 3,000,000 bytes");
    }
    if (step == Step::Fatal) return CompileStatus::Fatal;
    if (step == Step::Fail) {
      if (failureReason.empty()) failureReason = "compile failed; see compile.log";
      return CompileStatus::Failed;
    }
  }

  // The statement loop reads once more while anything follows the last token; the end command's
  // line-map entry carries the line that read leaves behind.
  currentLine = list.finalLine;
  WriteTables();
  // The tables are written after the loop's last check and can themselves pass the limit.
  if (outputFull) {
    Log(diag::CommandsFull());
    Fail("the compiled scenario exceeds 3,000,000 bytes");
    return CompileStatus::Failed;
  }
  out.resize(cursor);
  stats.lines = list.tokens.empty() ? 0 : list.tokens.back().lineAfter + 1;
  stats.messages = messageNumber;
  stats.labels = labels.Count();
  stats.texts = texts.Count();
  stats.warnings = log.Lines();
  // Checked after the stats are filled, so a compile with missing labels still reports complete
  // counts.
  if (missingLabel) {
    failureReason = "a jump target label is not defined; see compile.log";
    return CompileStatus::MissingLabel;
  }
  return CompileStatus::Ok;
}

ScriptCompiler::Step ScriptCompiler::CompileStatement(const ScriptToken& token) {
  if (headerSeen) {
    if (const KeywordInfo* k = FindKeyword(CommandSet::Extended, token.text.View())) {
      Step step = Dispatch(*k, token);
      // NotMine hands the word on, so the base set can still supply a keyword that the extended
      // handler declined.
      if (step != Step::NotMine) return step;
    }
  }
  if (token.text.CompareNoCase("KestraScript") == 0) {
    // Applies from this token on: statements before it were looked up in the base set alone.
    headerSeen = 1;
    return Step::Done;
  }
  if (const KeywordInfo* k = FindKeyword(CommandSet::Base, token.text.View())) {
    return Dispatch(*k, token);
  }
  // A word in neither set is not an error but message text, so a misspelled keyword ends up as a
  // message.
  return CompileMessage(token.text);
}

// ---- after the files are written -------------------------------------------------------------

void ScriptCompiler::FinishLog() {
  // Runs before the footer so that its findings stand above it in the log.
  if (compileLevel >= 3) UnusedPictureCheck();
  log.WriteFooter();
  stats.warnings = log.Lines();
}

void ScriptCompiler::UnusedPictureCheck() {
  if (!env.listCgFolder) return;
  std::vector<CgFolderEntry> entries;
  if (!env.listCgFolder(entries)) {
    // An unreadable folder ends the check with a message box; the compile's status is not changed.
    MessageBox(diag::CgFolderMissing(), env.windowTitle);
    return;
  }
  std::unordered_set<std::string> used;
  for (int index : texts.Pictures()) {
    std::string key(texts.At(index).View());
    for (char& c : key) {
      // Names are matched without regard to ASCII case, so this folding and the one for the folder
      // entries below must stay alike.
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    used.insert(std::move(key));
  }
  for (const CgFolderEntry& e : entries) {
    if (e.isDirectory) continue;
    ByteString name = e.name;
    // Cuts the last four characters as the extension, without looking for a dot: "BG01.png"
    // becomes "BG01" and is looked up as "bg01".
    if (name.Length() >= 4) name.Truncate(name.Length() - 4);
    std::string key(name.View());
    for (char& c : key) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (used.count(key)) continue;
    if (env.isSystemPart && env.isSystemPart(name)) continue;
    Log(diag::PictureUnused(name));
  }
}

}  // namespace kestra
