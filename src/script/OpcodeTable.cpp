// The opcode layouts and keyword rows of both command sets; the compiler, dump and the monitor read
// them.
#include "script/OpcodeTable.h"

#include <array>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestra {
namespace {

using enum Operand;

// Turns two hand-written tables into fast lookups for opcodes and script keywords. The opcode rows
// are spread over an array of 256 slots indexed by opcode number, and the keyword rows become a
// vector with one hash map of lower-case spellings per command set. Both are built once, on first
// use, and are only read afterwards, so the pointers handed out stay valid until the program ends.
// A keyword leads to a handler and an opcode number, and that number leads to the operand layout
// through FindOpcode.
struct OpcodeRow {
  std::uint8_t opcode;
  const char* name;
  // Operand order matters, as Opcodes() copies it unchanged. FlagAdd (25) and F2FAdd (48) differ
  // only in the second operand: I32 in one, Value in the other.
  std::initializer_list<Operand> operands;
};

// Stored layouts. Where several keywords write one opcode the listing name is the base keyword.
const OpcodeRow kOpcodeRows[] = {
    {1, "End", {}},
    {2, "VideoStart", {U8}},
    {3, "VideoStartAnime", {U8}},
    {4, "VideoEnd", {}},
    {11, "Goto", {Label}},
    {12, "Gosub", {Label}},
    {13, "Return", {}},
    {14, "SkipStop", {}},
    {20, "SaveStatus", {Text, Text}},
    {21, "AutoSave", {I16}},
    {25, "FlagAdd", {Destination, I32}},
    {26, "FlagSub", {Destination, I32}},
    {27, "FlagMul", {Destination, I32}},
    {28, "FlagDiv", {Destination, I32}},
    {29, "FlagExc", {Destination, I32}},
    {30, "FlagSet", {Destination, I32}},
    {31, "StringSet", {SFlag, Text}},
    {32, "S2SConnect", {SFlag, SFlag}},
    {33, "S2TextConnect", {SFlag, Text}},
    {34, "FlagRand", {Destination, I32, I32}},
    {35, "FlagCg", {U8}},
    {36, "JumpIfEqual", {Flag, I32, Label}},
    {37, "JumpIfNotEqual", {Flag, I32, Label}},
    {38, "JumpIfLess", {Flag, I32, Label}},
    {39, "JumpIfGreater", {Flag, I32, Label}},
    {40, "JumpIfLessEqual", {Flag, I32, Label}},
    {41, "JumpIfGreaterEqual", {Flag, I32, Label}},
    {42, "GosubIfEqual", {Flag, I32, Label}},
    {43, "GosubIfNotEqual", {Flag, I32, Label}},
    {44, "GosubIfLess", {Flag, I32, Label}},
    {45, "GosubIfGreater", {Flag, I32, Label}},
    {46, "GosubIfLessEqual", {Flag, I32, Label}},
    {47, "GosubIfGreaterEqual", {Flag, I32, Label}},
    {48, "F2FAdd", {Destination, Value}},
    {49, "F2FSub", {Destination, Value}},
    {50, "F2FMul", {Destination, Value}},
    {51, "F2FDiv", {Destination, Value}},
    {52, "F2FExc", {Destination, Value}},
    {53, "F2FSet", {Destination, Value}},
    {54, "F2FRand", {Destination, I32, Value}},
    {55, "F2FJumpIfEqual", {Flag, Flag, Label}},
    {56, "F2FJumpIfNotEqual", {Flag, Flag, Label}},
    {57, "F2FJumpIfLess", {Flag, Flag, Label}},
    {58, "F2FJumpIfGreater", {Flag, Flag, Label}},
    {59, "F2FJumpIfLessEqual", {Flag, Flag, Label}},
    {60, "F2FJumpIfGreaterEqual", {Flag, Flag, Label}},
    {63, "AliasAdd", {Text, Text}},
    {70, "CgFull", {Picture}},
    {71, "CgFullClear", {}},
    {72, "CgMid", {U8, I32, Picture}},
    {73, "CgMidAuto", {U8, Picture}},
    {74, "CgMidMove", {U8, I32}},
    {75, "CgMidXY", {U8, I32, I32}},
    {76, "CgMidClear", {U8}},
    {77, "Effect", {U8}},
    {78, "CModeFlash", {I32, I32, I32, I32, I32, I32, I32}},
    {79, "EffectFlash", {I16}},
    {80, "EffectShake", {I16, I16, I16, I16}},
    {81, "EffectPattern", {Picture}},
    {82, "EffectScroll", {U8, Picture}},
    {83, "EffectEnv", {U8}},
    {84, "EffectEnvStop", {}},
    {85, "EffectEnvStopNoCreate", {}},
    {86, "ColorFill", {U8, U8, U8, I16, I16}},
    {87, "ColorMode", {I32, U8, U8, U8}},
    {88, "EffectEnvLoadAlpha", {Text}},
    {90, "MusicPlay", {U8}},
    {91, "MusicStop", {}},
    {92, "MusicStopFade", {I16}},
    {93, "SoundEffectPlay", {Text}},
    {94, "SoundEffectPlayLoop", {Text}},
    {95, "SoundEffectPlayLoopStop", {}},
    {96, "SoundEffectPitch", {I32}},
    {97, "SoundEffectPitchDefault", {I32}},
    {100, "Sleep", {I16}},
    {101, "AnimeFullOn", {}},
    {102, "AnimeFullOff", {}},
    {103, "AnimeMepachiOn", {}},
    {104, "AnimeMepachiOff", {}},
    {105, "AnimeKutiOn", {}},
    {106, "AnimeKutiOff", {}},
    {107, "FontSize", {U8}},
    {108, "FontChange", {Text}},
    {109, "FontSetName", {Text}},
    {110, "FontReset", {}},
    {111, "PlayCutMovie", {I16, I16, I16, I16, I16, Text}},
    {112, "PlayCutMovieLoop", {I16, I16, I16, I16, I16, Text}},
    {113, "PlayMovieRateSet", {I16, I32}},
    {114, "PlayMoviePause", {I16}},
    {115, "ReleaseMovie", {}},
    {118, "AntiAliasSet", {U8}},
    {119, "MessageWindowSet", {U8}},
    {120, "SetMepachiTime", {I32, I32, I32}},
    {121, "EventInit", {}},
    {122, "EventSet", {I32, I32, I32, I32, I32, I32}},
    {123, "timeGetTime", {Destination}},
    {130, "CgMidAutoExt", {U8, Picture}},
    {131, "CgMidExt", {U8, I32, I32, Picture}},
    {140, "TextInit", {I32, I32}},
    {141, "TextOutSet", {I32, I32, I32, I32}},
    {142, "TextOut", {I32, I32, I32, I32, SFlagOrText}},
    {143, "TextOutDefault", {Text}},
    {144, "TextDraw", {I32, I32, I32, I32}},
    {145, "TextDrawDefault", {}},
    {146, "TextDrawFlag", {Value, Value, I32, I32}},
    {147, "CgLoad", {I32, Text}},
    {148, "CgDrawInit", {}},
    {149, "CgDraw", {U8}},
    {150, "CgShow", {Value, Value, Value, Value}},
    {151, "CgDrawKey", {I32, Value, Value, Value, Value, Value, Value}},
    {152, "CgDrawColorDodge", {I32, Value, Value, Value, Value, Value, Value}},
    {153, "CgDrawBlendPattern", {I32, I32, I32, I32, I32, I32, I32, I32, I32}},
    {154, "SaveGetDate", {SFlag, I32}},
    {155, "SaveGetTitle", {SFlag, I32}},
    {156, "SaveGetMemo", {SFlag, I32}},
    {157, "MacroEntry", {}},
    {180, "ChoiceAlt", {Choices}},
    {181, "Map", {I32}},
    {182, "EventStart", {}},
    {183, "KeyWaitMovie", {}},
    {184, "KeyWait", {}},
    {200, "Choice", {Choices}},
    {201, "Case", {U8}},
    {230, "MessageVoiceName", {Text, Text, Text, I32}},
    {231, "MessageName", {Text, Text, I32}},
    {232, "MessageVoice", {Text, Text, I32}},
    {233, "Message", {Text, I32}},
    {240, "Program", {I32, I32}},
};

// The array starts zeroed and only listed opcodes are filled in, so a number without a row keeps a
// null name, which FindOpcode tests for. The row for 36 fills slot 36 with the name JumpIfEqual
// and three operands: Flag, I32, Label.
const std::array<OpcodeInfo, 256>& Opcodes() {
  static const std::array<OpcodeInfo, 256> table = [] {
    std::array<OpcodeInfo, 256> t{};
    for (const auto& row : kOpcodeRows) {
      // Each opcode number may have one row only. A second row for the same number would replace
      // the name but append its operands behind those of the first, giving a layout that matches
      // neither.
      OpcodeInfo& info = t[row.opcode];
      info.opcode = row.opcode;
      info.name = row.name;
      // operandCount serves as the write position and ends as the length. The widest row is 153
      // with nine operands, so operandList needs room for at least nine; the loop itself does not
      // check.
      for (Operand op : row.operands) info.operandList[info.operandCount++] = op;
    }
    return t;
  }();
  return table;
}

using H = Handler;
// Short names that keep each keyword row on one line. They also decide which map a row goes into:
// B fills bySet[0] and X fills bySet[1].
constexpr CommandSet B = CommandSet::Base;
constexpr CommandSet X = CommandSet::Extended;

// One row stands for one meaning, with all its spellings. Rows may share an opcode and differ in
// the handler: 70 is written as CgFull with Simple, CgFullMidClear with its own handler, and CgBg
// in the extended set. The last three fields have defaults, so a row names them only when it needs
// them.
struct KeywordRow {
  CommandSet set;
  Handler handler;
  std::uint8_t opcode;
  std::initializer_list<std::string_view> spellings;
  // Separates keywords that are otherwise the same. ColorModeDark and ColorModeLight share the
  // handler ColorModeRgb and opcode 87, and only the values 1 and 2 tell them apart; FlagStand and
  // FlagClear do the same for opcode 30 with 1 and 0.
  std::int32_t fixedValue = 0;
  // The sibling opcode whose second operand is a flag or value instead of a plain I32. FlagSet
  // pairs 30 with 53 and JZ pairs 36 with 55. Zero means the row has no sibling.
  std::uint8_t flagOpcode = 0;
  // Set only on NotProvided rows, where it picks the text for that keyword. The two rows of JS
  // spellings share JumpSub.
  NotProvidedText message = NotProvidedText::None;
};

// Fields are given by position, so a row that needs flagOpcode must write fixedValue first, as JZ
// does with 0, 55. Opcode 0 means the row has no single opcode of its own, and no layout row uses
// that number. A spelling may appear in both sets with different meanings: CMC is CgMidClear with
// opcode 76 in the base set but NotSupported in the extended one. Within one set a spelling must
// be unique regardless of case, because the first row wins.
const KeywordRow kKeywordRows[] = {
    // Base set: flow and system.
    {B, H::Label, 0, {"Label", "$"}},
    {B, H::Simple, 11, {"Goto", "g"}},
    {B, H::Simple, 12, {"Gosub", "gs"}},
    {B, H::Simple, 13, {"Return"}},
    {B, H::Simple, 240, {"Program"}},
    {B, H::Simple, 14, {"SkipStop"}},
    {B, H::Simple, 184, {"KeyWait"}},
    {B, H::Simple, 183, {"KeyWaitMovie"}},
    {B, H::Simple, 100, {"Sleep"}},
    {B, H::Simple, 121, {"EventInit"}},
    {B, H::Simple, 122, {"EventSet"}},
    {B, H::Simple, 182, {"EventStart"}},
    {B, H::Simple, 181, {"Map"}},
    {B, H::Simple, 157, {"MacroEntry", "MEnt"}},
    {B, H::Simple, 21, {"AutoSave", "AS"}},
    {B, H::Simple, 20, {"SaveStatus", "SS"}},
    {B, H::CompileLevel, 0, {"CompileLevel"}},
    {B, H::Alias, 0, {"Alias"}},
    {B, H::Simple, 2, {"VideoStart", "VS", "RecS"}},
    {B, H::Simple, 3, {"VideoStartAnime", "VSA"}},
    {B, H::Simple, 4, {"VideoEnd", "VE"}},
    {B, H::RecordEnd, 4, {"RecE"}},
    {B, H::If, 0, {"if"}},
    {B, H::Else, kOpGoto, {"else"}},
    {B, H::Endif, 0, {"endif"}},
    {B, H::Select, kOpChoice, {"Select"}},
    {B, H::Case, kOpCase, {"case"}},
    {B, H::Break, kOpGoto, {"break"}},
    {B, H::Continue, kOpGoto, {"continue"}},
    {B, H::EndSelect, 0, {"endselect"}},
    {B, H::SelectPrint, kOpChoice, {"SelectPrint", "SP"}},
    {B, H::Simple, 201, {"SelectDefault", "SD"}},
    // Base set: flags and strings.
    {B, H::Simple, 30, {"FlagSet"}},
    {B, H::Simple, 25, {"FlagAdd"}},
    {B, H::Simple, 26, {"FlagSub"}},
    {B, H::Simple, 27, {"FlagMul"}},
    {B, H::Simple, 28, {"FlagDiv"}},
    {B, H::Simple, 29, {"FlagExc"}},
    {B, H::Simple, 34, {"FlagRand"}},
    {B, H::Simple, 53, {"F2FSet"}},
    {B, H::Simple, 48, {"F2FAdd"}},
    {B, H::Simple, 49, {"F2FSub"}},
    {B, H::Simple, 50, {"F2FMul"}},
    {B, H::Simple, 51, {"F2FDiv"}},
    {B, H::Simple, 52, {"F2FExc"}},
    {B, H::Simple, 54, {"F2FRand"}},
    {B, H::Simple, 35, {"FlagCg"}},
    {B, H::FlagCheck, 36, {"FlagCheck"}},
    {B, H::FlagCheck, 42, {"FlagCheckGosub", "FlagCheckG"}},
    {B, H::F2FCheck, 55, {"F2FCheck"}},
    {B, H::Simple, 123, {"timeGetTime", "TimeGet"}},
    {B, H::Simple, 31, {"StringSet"}},
    {B, H::Simple, 32, {"S2SConnect", "S2SC"}},
    {B, H::Simple, 33, {"S2TextConnect", "S2TC"}},
    {B, H::Simple, 154, {"SaveGetDate"}},
    {B, H::Simple, 155, {"SaveGetTitle"}},
    {B, H::Simple, 156, {"SaveGetMemo"}},
    // Base set: text drawing and the message window.
    {B, H::Simple, 140, {"TextInit"}},
    {B, H::Simple, 141, {"TextOutSet"}},
    {B, H::Simple, 142, {"TextOut"}},
    {B, H::Simple, 143, {"TextOutDefault", "TOD"}},
    {B, H::Simple, 144, {"TextDraw"}},
    {B, H::Simple, 145, {"TextDrawDefault", "TDD"}},
    {B, H::Simple, 146, {"TextDrawFlag"}},
    {B, H::Simple, 107, {"FontSize"}},
    {B, H::Simple, 108, {"FontChange"}},
    {B, H::Simple, 109, {"FontSetName"}},
    {B, H::Simple, 110, {"FontReset"}},
    {B, H::Simple, 118, {"AntiAliasSet"}},
    {B, H::Simple, 119, {"MessageWindowSet"}},
    {B, H::Simple, 120, {"SetMepachiTime", "SMTIME"}},
    {B, H::Simple, 101, {"AnimeFullOn"}},
    {B, H::Simple, 102, {"AnimeFullOff"}},
    {B, H::Simple, 103, {"AnimeMepachiOn"}},
    {B, H::Simple, 104, {"AnimeMepachiOff"}},
    {B, H::Simple, 105, {"AnimeKutiOn"}},
    {B, H::Simple, 106, {"AnimeKutiOff"}},
    // Base set: stage and pictures.
    {B, H::Simple, 70, {"CgFull", "CF"}},
    {B, H::CgFullMidClear, 70, {"CgFullMidClear", "CFMC"}},
    {B, H::Simple, 71, {"CgFullClear", "CFC"}},
    {B, H::Simple, 72, {"CgMid", "CM"}},
    {B, H::Simple, 73, {"CgMidAuto", "CMA"}},
    {B, H::Simple, 74, {"CgMidMove", "CMM"}},
    {B, H::Simple, 75, {"CgMidXY", "CMXY"}},
    {B, H::Simple, 76, {"CgMidClear", "CMC"}},
    {B, H::CgMidClearAll, 76, {"CgMidClearAll", "CMCA"}},
    {B, H::Simple, 147, {"CgLoad"}},
    {B, H::Simple, 148, {"CgDrawInit"}},
    {B, H::Simple, 149, {"CgDraw"}},
    {B, H::Simple, 150, {"CgShow"}},
    {B, H::Simple, 151, {"CgDrawKey"}},
    {B, H::Simple, 152, {"CgDrawColorDodge", "CgDrawCD"}},
    {B, H::Simple, 153, {"CgDrawBlendPattern", "CgDrawBP"}},
    {B, H::Simple, 86, {"ColorFill", "CFill"}},
    {B, H::Simple, 87, {"ColorMode", "CMode"}},
    {B, H::ColorModeFixed, 87, {"ColorModeNone", "CModeNone"}, 0},
    {B, H::ColorModeRgb, 87, {"ColorModeDark", "CModeDark"}, 1},
    {B, H::ColorModeRgb, 87, {"ColorModeLight", "CModeLight"}, 2},
    {B, H::ColorModeFixed, 87, {"ColorModeSepia", "CModeSepia"}, 3},
    {B, H::ColorModeFixed, 87, {"ColorModeMono", "CModeMono"}, 4},
    // Base set: effects, sound and movies.
    {B, H::Effect, 77, {"Effect", "EF"}},
    {B, H::Simple, 81, {"EffectPattern", "EFP"}},
    {B, H::Simple, 82, {"EffectScroll", "EFSCR"}},
    {B, H::Simple, 78, {"CModeFlash"}},
    {B, H::Simple, 79, {"EffectFlash", "EFF"}},
    {B, H::Simple, 80, {"EffectShake", "EFS"}},
    {B, H::Simple, 83, {"EffectEnv", "EFE"}},
    {B, H::Simple, 88, {"EffectEnvLoadAlpha", "EFELA"}},
    {B, H::Simple, 84, {"EffectEnvStop", "EFES"}},
    {B, H::Simple, 85, {"EffectEnvStopNoCreate", "EFESNC"}},
    {B, H::Simple, 90, {"MusicPlay", "MP"}},
    {B, H::Simple, 91, {"MusicStop", "MS", "MM"}},
    {B, H::Simple, 92, {"MusicStopFade", "MSF"}},
    {B, H::Simple, 93, {"SoundEffectPlay", "SEP", "WavePlayDirect", "WPD"}},
    {B, H::Simple, 94, {"SoundEffectPlayLoop", "SEPL", "WavePlayLoop", "WPL"}},
    {B, H::Simple, 95, {"SoundEffectPlayLoopStop", "SEPLS", "WaveStop", "WS"}},
    {B, H::Simple, 96, {"SoundEffectPitch", "SEPITCH", "SETPITCH"}},
    {B, H::Simple, 97, {"SoundEffectPitchDefault", "SEPITCHD", "SETPITCHD"}},
    {B, H::Simple, 111, {"PlayCutMovie"}},
    {B, H::Simple, 112, {"PlayCutMovieLoop"}},
    {B, H::Simple, 113, {"PlayMovieRateSet"}},
    {B, H::Simple, 114, {"PlayMoviePause"}},
    {B, H::Simple, 115, {"ReleaseMovie"}},
    {B, H::Movie, 111, {"Movie", "MV"}},

    // Extended set, consulted first once the header keyword was seen.
    {X, H::CgBg, 70, {"CgBg", "CB"}},
    {X, H::CgMidExt, 131, {"CgMid", "CM"}},
    {X, H::CgMidAutoExt, 130, {"CgMidAuto", "CMA"}},
    {X, H::CgMidDelete, 76, {"CgMidDelete", "CMD"}},
    {X, H::V, 77, {"V"}},
    {X, H::ReturnTitle, 240, {"ReturnTitle", "RT"}},
    {X, H::Simple, 2, {"RecordStart", "RecS"}},
    {X, H::RecordEnd, 4, {"RecordEnd", "RecE"}},
    {X, H::Wait, 100, {"Wait", "W"}},
    {X, H::FlagFixed, 30, {"FlagStand", "FS"}, 1},
    {X, H::FlagArith, 30, {"FlagSet", "FSet"}, 0, 53},
    {X, H::FlagArith, 25, {"FlagAdd", "FAdd"}, 0, 48},
    {X, H::FlagArith, 26, {"FlagSub", "FSub"}, 0, 49},
    {X, H::FlagFixed, 25, {"FlagInc", "FInc"}, 1},
    {X, H::FlagFixed, 26, {"FlagDec", "FDec"}, 1},
    {X, H::FlagFixed, 30, {"FlagClear", "FC"}, 0},
    {X, H::CondJump, 36, {"JZ"}, 0, 55},
    {X, H::CondJump, 37, {"JNZ"}, 0, 56},
    {X, H::CondJump, 38, {"JMI"}, 0, 57},
    {X, H::CondJump, 39, {"JP"}, 0, 58},
    {X, H::CondJump, 40, {"JMZ"}, 0, 59},
    {X, H::CondJump, 41, {"JPZ"}, 0, 60},
    {X, H::ColorFillExt, 86, {"ColorFill", "CFill", "CFDark"}},
    {X, H::SaveStatusExt, 20, {"SaveStatus", "SS"}},
    {X, H::Simple, 14, {"SkipStop", "SkSt"}},
    {X, H::NotSupported, 0, {"CgMidCenter", "CMC"}, 2},
    {X, H::NotSupported, 0, {"CgMidCenterCancel", "CMCC"}, 1},
    {X, H::FlagFatal, 0, {"Flag"}},
    {X, H::If, 0, {"if"}},
    {X, H::Else, kOpGoto, {"else"}},
    {X, H::Endif, 0, {"endif"}},
    {X, H::Select, kOpChoice, {"Select"}},
    {X, H::Case, kOpCase, {"case"}},
    {X, H::Break, kOpGoto, {"break"}},
    {X, H::Continue, kOpGoto, {"continue"}},
    {X, H::EndSelect, 0, {"endselect"}},
    {X, H::NotProvided, 0, {"FlagMul", "FMul"}, 0, 0, NotProvidedText::FlagMul},
    {X, H::NotProvided, 0, {"FlagDiv", "FDiv"}, 0, 0, NotProvidedText::FlagDiv},
    {X, H::NotProvided, 0, {"FlagExc", "FExc"}, 0, 0, NotProvidedText::FlagExc},
    {X, H::NotProvided, 0, {"FlagRnd", "FRnd"}, 0, 0, NotProvidedText::FlagRnd},
    {X, H::NotProvided, 0, {"JSP", "JSPZ", "JSZ", "JSNZ"}, 0, 0, NotProvidedText::JumpSub},
    {X, H::NotProvided, 0, {"JSMI", "JSME"}, 0, 0, NotProvidedText::JumpSub},
};

// Folds only ASCII letters and ignores the locale, so CgBg becomes cgbg everywhere. FindKeyword
// repeats this folding on its own buffer, and the two must stay the same or lookups would miss
// stored keys.
std::string Lower(std::string_view word) {
  std::string s(word);
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// The maps point into rows, so rows must not grow or be reordered once they are filled. Copying
// this struct would leave the copy's maps pointing at the vector of the original.
struct KeywordIndex {
  std::vector<KeywordInfo> rows;
  std::unordered_map<std::string, const KeywordInfo*> bySet[2];
};

const KeywordIndex& Keywords() {
  static const KeywordIndex index = [] {
    KeywordIndex k;
    k.rows.reserve(std::size(kKeywordRows));
    for (const auto& row : kKeywordRows) {
      KeywordInfo info;
      info.set = row.set;
      info.handler = row.handler;
      info.opcode = row.opcode;
      info.flagOpcode = row.flagOpcode;
      info.fixedValue = row.fixedValue;
      info.message = row.message;
      // The views refer to string literals, which live as long as the program, so copying them is
      // enough. The longest rows have four spellings, such as SoundEffectPlay, and spellingList
      // must have room for them.
      for (std::string_view s : row.spellings) info.spellingList[info.spellingCount++] = s;
      k.rows.push_back(info);
    }
    // A separate pass, because addresses of elements are final only when every row has been added.
    // Taking them in the loop above would be right only as long as the reserve kept the vector
    // from reallocating.
    for (const auto& info : k.rows) {
      for (std::string_view s : info.Spellings()) {
        // emplace leaves an existing key alone, so the earlier row in the table keeps a spelling
        // that occurs twice in one set. All spellings of a row lead to the same KeywordInfo: g and
        // goto both give the row for opcode 11.
        k.bySet[info.set == CommandSet::Base ? 0 : 1].emplace(Lower(s), &info);
      }
    }
    // Returning moves the struct at most, and a moved vector keeps its buffer, so the pointers in
    // the maps still hold.
    return k;
  }();
  return index;
}

}  // namespace

// Every 8-bit value is a valid index into the 256 slots, so no range check is needed. Numbers
// without a layout row, such as 0 or 255, give null, and callers must expect that.
const OpcodeInfo* FindOpcode(std::uint8_t opcode) {
  const OpcodeInfo& info = Opcodes()[opcode];
  return info.name ? &info : nullptr;
}

// Searches only the given set, ignoring case, and does not fall back to the other one. Goto looked
// up in the extended set gives null although the base set has it, so a caller that wants both must
// ask twice, extended set first.
const KeywordInfo* FindKeyword(CommandSet set, std::string_view word) {
  // Keywords are short; anything long is a message line and needs no lowering.
  if (word.empty() || word.size() > 32) return nullptr;
  // Has room for the 32 characters allowed above. No terminator is written, since the length is
  // passed along when the key is made. A table spelling longer than 32 characters could never be
  // found.
  char buf[33];
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    buf[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  // The index must follow the same rule as in Keywords(), base 0 and extended 1, or the sets would
  // be swapped.
  const auto& map = Keywords().bySet[set == CommandSet::Base ? 0 : 1];
  auto it = map.find(std::string(buf, word.size()));
  return it == map.end() ? nullptr : it->second;
}

// Gives the rows in table order, base set first, then extended. The span views the same static
// vector that FindKeyword points into, so it needs no copy and stays valid until the program ends.
std::span<const KeywordInfo> AllKeywords() { return Keywords().rows; }

}  // namespace kestra
