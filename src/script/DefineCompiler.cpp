// The define compiler: statements of the define source to the record stream of "v2_define.dat".
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "script/CompileDiagnostics.h"
#include "script/DefineTable.h"
#include "script/ScenarioFile.h"
#include "script/ScriptTokens.h"

namespace kestra {
namespace {

enum class Word {
  None,
  CgName,
  Blink,
  BlinkTime,
  DebugCgList,
  MouthGroup,
  Mouth,
  FullGroup,
  Full,
  FullAlpha,
  Language,
  FlowXY,
  FlowText,
  Alias,
  MemoryText,
  SystemMessage,
  SystemParts,
};

// Compares the whole token without regard to case against the long form and, where the row has
// one, the short form. A null b marks a statement without a short form and must be tested before
// the comparison. Because whole tokens are compared, "SetFullAnime" cannot match
// "SetFullAnimeAlpha" and the order of the rows does not matter.
Word FindWord(const ByteString& t) {
  struct Row {
    const char* a;
    const char* b;
    Word w;
  };
  static const Row kRows[] = {
      {"FlagCGNameSet", "FCGNS", Word::CgName},
      {"SetMepachi", "SMPC", Word::Blink},
      {"SetMepachiTime", "SMTIME", Word::BlinkTime},
      {"DebugCgList", "DCL", Word::DebugCgList},
      {"SetKutiGroup", "SKG", Word::MouthGroup},
      {"SetKutiAnime", "SKA", Word::Mouth},
      {"SetFullGroup", "SFG", Word::FullGroup},
      {"SetFullAnime", "SFA", Word::Full},
      {"SetFullAnimeAlpha", "SFAA", Word::FullAlpha},
      {"SetLanguage", nullptr, Word::Language},
      {"FlowXYSet", nullptr, Word::FlowXY},
      {"FlowTextSet", nullptr, Word::FlowText},
      {"Alias", nullptr, Word::Alias},
      {"MemoryText", nullptr, Word::MemoryText},
      {"SystemMessage", nullptr, Word::SystemMessage},
      {"SystemPartsFile", nullptr, Word::SystemParts},
  };
  for (const Row& row : kRows) {
    if (t.CompareNoCase(row.a) == 0 || (row.b && t.CompareNoCase(row.b) == 0)) return row.w;
  }
  return Word::None;
}

// Appends values to a byte stream that has no padding, alignment or record lengths. Integers go
// low byte first, so Int(13) appends the bytes 13, 0, 0, 0.
class RecordWriter {
 public:
  void Int(std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
  }
  void Text(const ByteString& t) {
    bytes.insert(bytes.end(), t.View().begin(), t.View().end());
    bytes.push_back(0);
  }
  void Block(const std::uint8_t* p, std::size_t n) { bytes.insert(bytes.end(), p, p + n); }
  std::vector<std::uint8_t> bytes;
};

}  // namespace

// Walks the tokens once. A statement word selects a case, which takes a fixed number of operands
// and, except for SystemPartsFile, appends one record: a 32-bit type number and then a payload
// without a length. ReadRecords and ListDefineRecords must therefore know the same layouts, and a
// changed payload has to be changed in all three. Operands are not checked against the statement
// words, so a statement with one operand too few takes the next statement's word as its own.
std::vector<std::uint8_t> DefineTable::CompileDefineSource(std::span<const std::uint8_t> source,
                                                           AliasTable& aliases, CompileLog& log) {
  std::string prepared;
  SourceFixes fixes;
  TokenList list = TokenizeScript(
      PrepareSource(std::string_view(reinterpret_cast<const char*>(source.data()), source.size()),
                    prepared, fixes));
  if (fixes.byteOrderMark) log.Report(diag::ByteOrderMark() + diag::LineSuffix(0));
  if (fixes.crOnlyLines) log.Report(diag::CrOnlyLines());
  std::size_t next = 0;
  int line = 0;
  // Past the last token this yields an empty text instead of failing, so a statement cut short by
  // the end of the source still writes a complete record and the stream stays readable. line
  // follows the token taken last and is used to place alias messages.
  auto take = [&]() -> ByteString {
    if (next >= list.tokens.size()) return ByteString();
    line = list.tokens[next].lineAfter;
    return list.tokens[next++].text;
  };
  auto number = [&]() { return ParseScriptInt(take().View()); };

  RecordWriter out;
  int cgCounter = 0;
  ByteString mouthGroupName;
  ByteString fullGroupName;
  std::uint8_t entry[AnimationEntry::kSize];

  while (next < list.tokens.size()) {
    ByteString word = take();
    switch (FindWord(word)) {
      case Word::None:
        break;  // anything that is no statement is skipped without a message
      case Word::CgName:
        out.Int(2);
        // The CG number is the position among the FlagCGNameSet statements, starting at 0.
        // Inserting one in the middle of the source renumbers those after it.
        out.Int(cgCounter++);
        out.Text(take());
        break;
      case Word::Blink:
      case Word::Mouth: {
        // Both statements have the same operands; they differ in the record type, and only a mouth
        // entry carries a group, the one named by the latest SetKutiGroup. Fields not read here
        // keep the defaults of AnimationEntry.
        bool mouth = FindWord(word) == Word::Mouth;
        AnimationEntry e;
        e.name = take();
        if (mouth) e.group = mouthGroupName;
        e.sourceX = number();
        e.sourceY = number();
        e.frameWidth = number();
        e.frameHeight = number();
        e.spotX = number();
        e.spotY = number();
        e.Serialize(entry);
        out.Int(mouth ? 6 : 3);
        out.Block(entry, sizeof entry);
        break;
      }
      case Word::BlinkTime:
        out.Int(4);
        for (int i = 0; i < 3; ++i) out.Int(number());
        break;
      case Word::DebugCgList:
        out.Int(5);
        break;
      case Word::MouthGroup:
      case Word::FullGroup: {
        bool mouth = FindWord(word) == Word::MouthGroup;
        // The number comes before the name in the source and in the record. The name stays in
        // force for the animation statements that follow, until the next group statement of the
        // same kind.
        std::int32_t n = number();
        ByteString name = take();
        (mouth ? mouthGroupName : fullGroupName) = name;
        out.Int(mouth ? 7 : 8);
        out.Int(n);
        out.Text(name);
        break;
      }
      case Word::Full:
      case Word::FullAlpha: {
        AnimationEntry e;
        // A full animation has no name operand: it is stored under the name of its group, and
        // ReadRecords tells the members apart by memberIndex.
        e.name = fullGroupName;
        // The numbers are taken in the order of the source statement, which is not the order
        // Serialize stores. The seventh number is frameTime and the tenth is frameCount, while the
        // record holds frameCount before frameTime.
        std::int32_t* order[] = {&e.sourceX,     &e.sourceY,   &e.frameWidth, &e.frameHeight,
                                 &e.spotX,       &e.spotY,     &e.frameTime,  &e.cyclePause,
                                 &e.randomPause, &e.frameCount};
        for (std::int32_t* f : order) *f = number();
        // The alpha form has twelve numbers instead of ten; the last two are the mask position.
        // Both forms write record type 9.
        if (FindWord(word) == Word::FullAlpha) {
          e.maskX = number();
          e.maskY = number();
        }
        e.Serialize(entry);
        out.Int(9);
        out.Block(entry, sizeof entry);
        break;
      }
      case Word::Language:
        out.Int(10);
        out.Int(number());
        break;
      case Word::FlowXY:
        out.Int(11);
        for (int i = 0; i < 4; ++i) out.Int(number());
        break;
      case Word::FlowText:
        out.Int(12);
        out.Int(number());
        for (int i = 0; i < 3; ++i) out.Text(take());
        break;
      case Word::Alias: {
        // The two operands are taken in separate statements because the order in which function
        // arguments are evaluated is not fixed in C++.
        ByteString name = take();
        ByteString replacement = take();
        // Zero-filled, so the bytes after a shorter text are NUL and the readers can find its end.
        std::uint8_t record[kAliasNameSize + kAliasReplacementSize] = {};
        // The alias goes into the live table as well as into the record. That is why LoadDefine
        // passes no alias table when it reads back a file it has just compiled.
        aliases.AddAliasChecked(name, replacement, [&](const ByteString& w) {
          log.Report(w + diag::LineSuffix(line));
        });
        // The record holds what the table holds: the fields cut to 39 and 9 characters.
        const ByteString n = AliasTable::FitName(name);
        const ByteString r = AliasTable::FitReplacement(replacement);
        // An empty text is skipped because memcpy must not be given a null pointer, even for zero
        // bytes.
        if (n.Length() > 0) std::memcpy(record, n.CStr(), n.Length());
        if (r.Length() > 0) std::memcpy(record + kAliasNameSize, r.CStr(), r.Length());
        out.Int(13);
        out.Block(record, sizeof record);
        break;
      }
      case Word::MemoryText:
        out.Int(14);
        out.Int(number());
        out.Text(take());
        out.Text(take());
        break;
      case Word::SystemMessage:
        out.Int(15);
        out.Int(number());
        out.Text(take());
        break;
      case Word::SystemParts: {
        ByteString name = take();
        // No record is written: the names go straight into this table, so they are known only
        // after a compile from source. Names beyond kSystemParts are dropped, but their operand is
        // still taken.
        if (static_cast<int>(systemParts.size()) < kSystemParts) systemParts.push_back(name);
        break;
      }
    }
  }
  // bytes is a member of a local object, so without the move the return would copy the whole
  // stream.
  return std::move(out.bytes);
}

// Returns 1 when the requested files were written and 0 otherwise. Aliases and system parts have
// already been added by the time a write can fail. The plain copy goes to the same path with
// ".plain" appended, and only after the scrambled file was saved.
int DefineTable::CompileDefine(std::span<const std::uint8_t> source, const std::string& outputDir,
                               const std::string& baseName, AliasTable& aliases, CompileLog& log,
                               bool writePlain) {
  std::vector<std::uint8_t> plain = CompileDefineSource(source, aliases, log);
  std::vector<std::uint8_t> scrambled;
  const std::string path = JoinPath(outputDir, baseName + ".dat");
  if (!ScrambleBytes(plain, scrambled) || !SaveBytes(path, scrambled)) return 0;
  if (writePlain && !SaveBytes(path + ".plain", plain)) return 0;
  return 1;
}

}  // namespace kestra

namespace kestra {
namespace {

// The caller must have checked that four bytes are left. Each byte is widened to unsigned before
// the shift, since a high byte shifted by 24 would overflow a signed int.
std::int32_t Le32At(std::span<const std::uint8_t> b, std::size_t p) {
  return static_cast<std::int32_t>(std::uint32_t{b[p]} | (std::uint32_t{b[p + 1]} << 8) |
                                   (std::uint32_t{b[p + 2]} << 16) |
                                   (std::uint32_t{b[p + 3]} << 24));
}

}  // namespace

// Writes one text line per record, with its byte offset, type name and content, from the
// unscrambled stream. A record that is cut off ends the listing with false; the lines of the
// records before it stay in out.
bool ListDefineRecords(std::span<const std::uint8_t> b, std::string& out) {
  out.clear();
  std::size_t pos = 0;
  // pos never passes the end, so the subtraction cannot wrap, while pos + n could.
  auto need = [&](std::size_t n) { return b.size() - pos >= n; };
  auto integer = [&](std::int32_t& v) {
    if (!need(4)) return false;
    v = Le32At(b, pos);
    pos += 4;
    return true;
  };
  auto text = [&](std::string& s) {
    // A text without a terminator fails and leaves pos unchanged. The bytes are Shift-JIS in the
    // stream and are converted for the listing.
    std::size_t end = pos;
    while (end < b.size() && b[end] != 0) ++end;
    if (end >= b.size()) return false;
    s = "\"" +
        SjisToUtf8(std::string_view(reinterpret_cast<const char*>(b.data() + pos), end - pos)) +
        "\"";
    pos = end + 1;
    return true;
  };
  // Indexed by record type. The first two entries are null because types 0 and 1 go to the default
  // case, which never reaches the lookup.
  static const char* const kNames[] = {
      nullptr,    nullptr,      "CgName",     "Blink",         "BlinkTiming", "DebugCgList",
      "Mouth",    "MouthGroup", "FullGroup",  "FullAnimation", "Language",    "FlowXY",
      "FlowText", "Alias",      "MemoryText", "SystemMessage"};
  // Large enough for the longest animation line: twelve numbers of up to 11 characters and 57
  // fixed characters make 189, plus the terminator. Names have no place in this buffer and are
  // added through std::string.
  char line[200];
  while (pos < b.size()) {
    std::size_t at = pos;
    std::int32_t type = 0;
    if (!integer(type)) return false;
    std::string s;
    std::int32_t n = 0;
    std::string t1, t2, t3;
    switch (type) {
      case 2:
      case 7:
      case 8:
      case 15:
        if (!integer(n) || !text(t1)) return false;
        s = std::to_string(n) + ", " + t1;
        break;
      case 3:
      case 6:
      case 9: {
        if (!need(AnimationEntry::kSize)) return false;
        AnimationEntry e = AnimationEntry::Deserialize(b.data() + pos);
        pos += AnimationEntry::kSize;
        std::snprintf(line, sizeof line,
                      " src %d,%d frame %dx%d mask %d,%d spot %d,%d frames %d time %d pause %d "
                      "random %d",
                      e.sourceX, e.sourceY, e.frameWidth, e.frameHeight, e.maskX, e.maskY, e.spotX,
                      e.spotY, e.frameCount, e.frameTime, e.cyclePause, e.randomPause);
        s = "\"" + SjisToUtf8(e.name.View()) + "\" group \"" + SjisToUtf8(e.group.View()) + "\"" +
            line;
        break;
      }
      case 4:
      case 11: {
        int count = type == 4 ? 3 : 4;
        for (int i = 0; i < count; ++i) {
          if (!integer(n)) return false;
          s += (i ? ", " : "") + std::to_string(n);
        }
        break;
      }
      case 5:
        break;
      case 10:
        if (!integer(n)) return false;
        s = std::to_string(n);
        break;
      case 12:
        if (!integer(n) || !text(t1) || !text(t2) || !text(t3)) return false;
        s = std::to_string(n) + ", " + t1 + ", " + t2 + ", " + t3;
        break;
      case 13: {
        if (!need(kAliasNameSize + kAliasReplacementSize)) return false;
        // Stops at the first NUL or at the field's size, so a field filled to its last byte does
        // not run into the next one.
        auto field = [&](std::size_t off, std::size_t size) {
          std::size_t len = 0;
          while (len < size && b[pos + off + len] != 0) ++len;
          return SjisToUtf8(
              std::string_view(reinterpret_cast<const char*>(b.data() + pos + off), len));
        };
        s = "\"" + field(0, kAliasNameSize) + "\" -> \"" +
            field(kAliasNameSize, kAliasReplacementSize) + "\"";
        pos += kAliasNameSize + kAliasReplacementSize;
        break;
      }
      case 14:
        if (!integer(n) || !text(t1) || !text(t2)) return false;
        s = std::to_string(n) + ", " + t1 + ", " + t2;
        break;
      // Only the four type bytes have been consumed, and the next four are then read as a type.
      // ReadRecords steps over unknown types in the same way, so the listing shows what the loader
      // sees.
      default:
        std::snprintf(line, sizeof line, "  %8zu  (unknown record type %d, skipped)\n", at, type);
        out += line;
        continue;
    }
    std::snprintf(line, sizeof line, "  %8zu  %-14s ", at, kNames[type]);
    out += line + s + "\n";
  }
  return true;
}

}  // namespace kestra
