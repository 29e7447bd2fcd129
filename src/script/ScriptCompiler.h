// The scenario compiler: script source to the command stream, tables and line map of "v2_sce.dat".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "res/ByteString.h"
#include "script/AliasTable.h"
#include "script/CompileLog.h"
#include "script/CompilerTables.h"
#include "script/OpcodeTable.h"
#include "script/ScriptTokens.h"

namespace kestra {

// The compiled stream and the compiler's working tables hold at most this many bytes.
constexpr std::size_t kCommandCapacity = 3000000;
// The line map's buffer: 8-byte entries.
constexpr std::size_t kLineMapCapacity = 3000000;

struct CgFolderEntry {
  ByteString name;
  bool isDirectory = false;
};

// What the compiler asks of the rest of the program. Every member may be left empty.
struct CompilerEnvironment {
  // True when the picture (name without extension) can be found where the game loads it from.
  // Empty: pictures are not checked.
  std::function<bool(const ByteString& name)> pictureExists;
  // The define file's system parts (`DefineTable::IsSystemPart`).
  std::function<bool(const ByteString& name)> isSystemPart;
  // Lists the data directory's "cg" folder; false when it cannot be listed. Empty: the
  // unused-picture check is skipped.
  std::function<bool(std::vector<CgFolderEntry>& entries)> listCgFolder;
  // Message boxes (text, caption); empty: the platform's ShowMessageBox.
  std::function<void(const ByteString& text, const ByteString& caption)> messageBox;
  ByteString windowTitle;
};

enum class CompileStatus {
  Ok,            // Compile returns 1
  Failed,        // returns 0, no file written
  MissingLabel,  // files written, returns 0
  Fatal,         // the compile ended at once; the program must end
};

struct CompileStats {
  int lines = 0;
  int messages = 0;
  int labels = 0;
  int texts = 0;
  int warnings = 0;  // lines in the compile log
};

class ScriptCompiler {
 public:
  ScriptCompiler(AliasTable& aliases, CompileLog& log, CompilerEnvironment env = {});

  // Compiles a whole source into the plain layout and the line map (nothing is written to disk).
  // The compile log receives the findings, but not its footer (see FinishLog).
  CompileStatus CompileSource(std::string_view source);

  // After the files are written: the unused-picture check (level 3 and above) and the footer.
  void FinishLog();

  const std::vector<std::uint8_t>& Plain() const { return out; }
  // "modebug.bin": 8-byte entries of (position after the byte, line - 1).
  const std::vector<std::uint8_t>& LineMap() const { return lineMap; }
  const CompileStats& Stats() const { return stats; }
  // One line saying why a compile failed, for the terminal.
  const std::string& FailureReason() const { return failureReason; }
  const TextTable& Texts() const { return texts; }

 private:
  enum class Step { Done, NotMine, Fail, Fatal };
  // Token kinds precomputed once, so the block scans compare bytes rather than strings.
  enum TokenKind : std::uint8_t { kOther, kIf, kElse, kEndif, kCase, kEndSelect };
  static std::uint8_t KindOf(const ByteString& token);
  struct IfFrame {
    ByteString elseLabel;
    ByteString endifLabel;
  };

  // Tokens.
  const ScriptToken& Take();
  int Line() const { return currentLine; }
  bool CheckLength(const ByteString& token);

  // The command writer and the raw puts.
  void Put8(std::uint32_t v);
  void Put16(std::uint32_t v);
  void Put32(std::uint32_t v);
  void WriteOp(std::uint8_t byte);  // through the command writer: also a line-map entry
  void WriteAt32(std::size_t pos, std::uint32_t v);

  // Diagnostics.
  void Log(const ByteString& text);
  void LogLine(const ByteString& text);
  void MessageBox(const ByteString& text, const ByteString& caption);
  Step Fail(std::string reason);
  Step FailLine(const ByteString& text, std::string reason);
  Step Fatal(std::string reason);

  // Tables.
  bool DefineLabel(const ByteString& name);
  bool AddJump(const ByteString& name);
  ByteString MakeSystemLabel();
  // Writes the int32 index; false when the text table is full (fatal).
  bool AddText(const ByteString& text, bool isPicture);
  void ResolveJumps();
  void WriteTables();

  // Operand encoders (CompilerOperands.cpp).
  std::int32_t ReadNumber();
  bool CheckFlagNumber(std::int64_t number);
  Step WriteOperand(Operand kind);
  Step WriteValue(const ByteString& token, bool destination);
  void WriteExtFlag(const ByteString& token);
  Step WriteExtDestination(const ByteString& token);
  Step WriteFlagOrInt(const ByteString& token);
  static bool IsExtFlagOperand(const ByteString& aliased);
  Step WriteStringFlag(const ByteString& token);

  // Statements (CompilerCommands.cpp, ControlStructures.cpp).
  Step CompileStatement(const ScriptToken& token);
  Step Dispatch(const KeywordInfo& k, const ScriptToken& token);
  Step CompileSimple(std::uint8_t opcode);
  Step CompileMessage(const ByteString& token);
  Step CompileBaseCheck(const KeywordInfo& k);
  Step CompileEffect();
  Step CompileV();
  Step CompileFlagArith(const KeywordInfo& k);
  Step CompileCondJump(const KeywordInfo& k);
  Step CompileIf();
  Step CompileElse();
  Step CompileEndif();
  Step CompileSelect();
  Step CompileSelectPrint();
  void UnusedPictureCheck();

  AliasTable& aliases;
  CompileLog& log;
  CompilerEnvironment env;

  TokenList list;
  std::vector<std::uint8_t> tokenKinds;
  std::size_t next = 0;
  int currentLine = 0;
  bool tokenOverflow = false;

  std::vector<std::uint8_t> out;
  std::size_t cursor = 0;
  bool outputFull = false;
  std::vector<std::uint8_t> lineMap;

  LabelTable labels;
  JumpTable jumps;
  TextTable texts;
  int systemLabelCounter = 0;

  int headerSeen = 0;
  int compileLevel = 3;
  int messageNumber = 0;
  bool missingLabel = false;

  int ifLevel = 0;
  IfFrame ifFrames[20];
  bool selectOpen = false;
  ByteString selectContinueLabel;
  ByteString selectEndLabel;
  int caseCounter = 0;

  CompileStats stats;
  std::string failureReason;
};

}  // namespace kestra
