// The one table of the script language: every opcode's operand layout and every keyword with its
// short forms.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kestra {

// How an operand is stored in the compiled stream. The compiler reads a source token for each,
// the interpreter, `kestra-tool dump` and the scenario monitor decode them with the same list.
enum class Operand : std::uint8_t {
  U8,           // 1 byte
  I16,          // 2 bytes
  I32,          // 4 bytes
  Text,         // int32 text index
  Picture,      // int32 text index of a picture name (checked and listed at compile time)
  Label,        // int32 command offset
  Flag,         // tag byte (61, 62, 65, 66) and u16 number
  Value,        // tag 61/62 and u16, or tag 64 and int32
  Destination,  // tag and u16: global for tag 62, local for any other tag
  SFlag,        // u16 string-flag number, no tag
  SFlagOrText,  // tag 67 and u16, or tag 68 and int32 text index
  Choices,      // u8 count, then that many int32 text indexes
};

constexpr std::uint8_t kTagLocal = 61;
constexpr std::uint8_t kTagGlobal = 62;
constexpr std::uint8_t kTagLiteral = 64;
constexpr std::uint8_t kTagCg = 65;
constexpr std::uint8_t kTagReplay = 66;
constexpr std::uint8_t kTagString = 67;
constexpr std::uint8_t kTagText = 68;

// Opcodes the compiler writes outside the keyword rows.
constexpr std::uint8_t kOpEnd = 1;
constexpr std::uint8_t kOpGoto = 11;
constexpr std::uint8_t kOpChoice = 200;
constexpr std::uint8_t kOpCase = 201;

constexpr int kMaxOperands = 10;

struct OpcodeInfo {
  std::uint8_t opcode = 0;
  const char* name = nullptr;  // the keyword a listing shows (the main spelling of the base set)
  std::uint8_t operandCount = 0;
  Operand operandList[kMaxOperands] = {};
  std::span<const Operand> Operands() const { return {operandList, operandCount}; }
};

// Layout of an opcode, or null for a byte that is no command.
const OpcodeInfo* FindOpcode(std::uint8_t opcode);

enum class CommandSet : std::uint8_t { Base, Extended };

// What a keyword's handler does. `Simple` rows read the opcode's operands in stored order; the
// others have a handler of their own in the compiler.
enum class Handler : std::uint8_t {
  Simple,
  Label,
  CompileLevel,
  Alias,
  RecordEnd,  // "RecE": the opcode, then one number read and dropped
  If,
  Else,
  Endif,
  Select,
  Case,
  Break,
  Continue,
  EndSelect,
  SelectPrint,
  FlagCheck,  // base comparisons with a label: FlagCheck, FlagCheckGosub
  F2FCheck,
  CgFullMidClear,
  CgMidClearAll,
  ColorModeFixed,  // stored mode and three zero bytes (mode in `fixedValue`)
  ColorModeRgb,    // stored mode, then three u8 from the source
  Effect,
  Movie,
  // Extended set.
  CgBg,
  CgMidExt,
  CgMidAutoExt,
  CgMidDelete,
  V,
  ReturnTitle,
  Wait,
  FlagFixed,  // flag, then int32 `fixedValue`
  FlagArith,  // flag and flagOrInt: `opcode` against a literal, `flagOpcode` against a flag
  CondJump,   // flag, flagOrInt, label
  ColorFillExt,
  SaveStatusExt,
  NotSupported,  // CgMidCenter, CgMidCenterCancel: refused with a diagnostic
  FlagFatal,     // "Flag": ends the compile
  NotProvided,   // logs `message` and lets the base set have the word
};

// Which text NotProvided logs.
enum class NotProvidedText : std::uint8_t { None, FlagMul, FlagDiv, FlagExc, FlagRnd, JumpSub };

struct KeywordInfo {
  CommandSet set = CommandSet::Base;
  Handler handler = Handler::Simple;
  std::uint8_t opcode = 0;      // written opcode (first of a range for comparisons)
  std::uint8_t flagOpcode = 0;  // FlagArith and CondJump against a flag
  std::int32_t fixedValue =
      0;  // FlagFixed value, ColorModeFixed/Rgb mode, NotSupported argument count
  NotProvidedText message = NotProvidedText::None;
  std::uint8_t spellingCount = 0;
  std::string_view spellingList[4] = {};
  std::span<const std::string_view> Spellings() const { return {spellingList, spellingCount}; }
};

// The keyword of the given set spelled like `word` (ASCII case ignored), or null.
const KeywordInfo* FindKeyword(CommandSet set, std::string_view word);
// Every row, for listings and tests.
std::span<const KeywordInfo> AllKeywords();

}  // namespace kestra
