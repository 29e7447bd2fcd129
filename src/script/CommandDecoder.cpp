// Bounds-checked command decoding and the human-readable listing of compiled scenarios.
#include "script/CommandDecoder.h"

#include <cstdio>
#include <map>

#include "platform/Encoding.h"

namespace kestra {
namespace {

// Turns compiled scenario bytes into commands with typed operands and prints them as text.
// DecodeCommand looks up the opcode, then reads each operand its table entry names through a
// cursor that refuses to pass the given end. ListScenario prints the labels and texts, then walks
// the commands, using each decoded length to find the next one. FormatOperand prints a decoded
// operand with the help of the scenario's label and text tables. A failed decode ends the walk.
class Cursor {
 public:
  Cursor(std::span<const std::uint8_t> b, std::uint32_t p, std::uint32_t e)
      : bytes(b), pos(p), end(e) {}
  // Reads n bytes, at most 4, lowest byte first: 34 12 gives 0x1234. When too few bytes remain,
  // neither v nor the position changes. Testing pos > end first keeps the unsigned subtraction
  // from wrapping. The end itself must lie within the bytes, which DecodeCommand checks before it
  // makes a cursor.
  bool Get(int n, std::uint32_t& v) {
    if (pos > end || end - pos < static_cast<std::uint32_t>(n)) return false;
    v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(bytes[pos + i]) << (8 * i);
    pos += n;
    return true;
  }
  std::uint32_t Pos() const { return pos; }

 private:
  std::span<const std::uint8_t> bytes;
  std::uint32_t pos;
  std::uint32_t end;
};

std::string Quoted(const ScenarioTables& t, std::int64_t index) {
  // A bad index is printed rather than used, so a damaged command can still be listed: -1 gives
  // "#-1(no such text)".
  if (index < 0 || index >= static_cast<std::int64_t>(t.texts.size())) {
    return "#" + std::to_string(index) + "(no such text)";
  }
  return "\"" + SjisToUtf8(t.texts[index].View()) + "\"";
}

char FlagLetter(std::uint8_t tag) {
  switch (tag) {
    case kTagLocal:
      return 'f';
    case kTagGlobal:
      return 'g';
    case kTagCg:
      return 'c';
    case kTagReplay:
      return 'v';
    case kTagString:
      return 's';
    default:
      // FormatOperand tests for this mark to print an unknown destination tag by its number.
      return '?';
  }
}

}  // namespace

// Decodes the command at pos, reading nothing at or beyond end. On false, out may already hold the
// offset, the opcode's entry and the operands read so far; the length is set only on success.
bool DecodeCommand(std::span<const std::uint8_t> bytes, std::uint32_t pos, std::uint32_t end,
                   DecodedCommand& out) {
  out = DecodedCommand{};
  if (end > bytes.size() || pos >= end) return false;
  out.offset = pos;
  out.info = FindOpcode(bytes[pos]);
  if (!out.info) return false;
  // The operands start after the one-byte opcode.
  Cursor c(bytes, pos + 1, end);
  std::uint32_t v = 0;
  for (Operand kind : out.info->Operands()) {
    DecodedOperand op;
    op.kind = kind;
    switch (kind) {
      case Operand::U8:
        if (!c.Get(1, v)) return false;
        op.value = v;
        break;
      case Operand::I16:
        if (!c.Get(2, v)) return false;
        // The cast restores the sign: FF FF is -1 here, but 65535 as a flag number.
        op.value = static_cast<std::int16_t>(v);
        break;
      case Operand::I32:
      case Operand::Text:
      case Operand::Picture:
      case Operand::Label:
        if (!c.Get(4, v)) return false;
        op.value = static_cast<std::int32_t>(v);
        break;
      case Operand::Flag:
        if (!c.Get(1, v)) return false;
        op.tag = static_cast<std::uint8_t>(v);
        if (!c.Get(2, v)) return false;
        op.value = v;
        break;
      case Operand::Destination:
        // A destination is always a flag, whatever its tag: tag and u16 as written.
        if (!c.Get(1, v)) return false;
        op.tag = static_cast<std::uint8_t>(v);
        if (!c.Get(2, v)) return false;
        op.value = v;
        break;
      case Operand::Value:
        if (!c.Get(1, v)) return false;
        op.tag = static_cast<std::uint8_t>(v);
        // The tag decides the size: a local or global flag takes 3 bytes with its tag, and any
        // other tag is followed by a four-byte number, 5 in all.
        if (op.tag == kTagLocal || op.tag == kTagGlobal) {
          if (!c.Get(2, v)) return false;
          op.value = v;
        } else {
          if (!c.Get(4, v)) return false;
          op.value = static_cast<std::int32_t>(v);
        }
        break;
      case Operand::SFlag:
        if (!c.Get(2, v)) return false;
        // No tag byte is stored for this kind; filling it in lets FormatOperand print the letter
        // s.
        op.tag = kTagString;
        op.value = v;
        break;
      case Operand::SFlagOrText:
        if (!c.Get(1, v)) return false;
        op.tag = static_cast<std::uint8_t>(v);
        // A string flag has a two-byte number here, anything else a four-byte text index.
        if (op.tag == kTagString) {
          if (!c.Get(2, v)) return false;
          op.value = v;
        } else {
          if (!c.Get(4, v)) return false;
          op.value = static_cast<std::int32_t>(v);
        }
        break;
      case Operand::Choices: {
        if (!c.Get(1, v)) return false;
        op.value = v;
        // The count is copied to n because Get overwrites v in the loop. A count of 3 takes 13
        // bytes: the count and three text indexes of four bytes.
        for (std::uint32_t i = 0, n = v; i < n; ++i) {
          if (!c.Get(4, v)) return false;
          op.choices.push_back(static_cast<std::int32_t>(v));
        }
        break;
      }
    }
    out.operands.push_back(std::move(op));
  }
  // Includes the opcode byte, so pos + length is the next command: an opcode with one flag operand
  // is 1 + 3 = 4 bytes.
  out.length = c.Pos() - pos;
  return true;
}

std::string FormatOperand(const DecodedOperand& op, const ScenarioTables& t) {
  switch (op.kind) {
    case Operand::U8:
    case Operand::I16:
    case Operand::I32:
      return std::to_string(op.value);
    case Operand::Text:
    case Operand::Picture:
      return Quoted(t, op.value);
    case Operand::Label: {
      std::string s = "@" + std::to_string(op.value);
      // The first label at that offset gives the name; a target without a label stays a bare
      // number such as "@120".
      for (std::size_t i = 0; i < t.labelNames.size(); ++i) {
        if (t.labelOffsets[i] == op.value) {
          s += "(" + SjisToUtf8(t.labelNames[i].View()) + ")";
          break;
        }
      }
      return s;
    }
    case Operand::Flag:
    case Operand::SFlag:
      return std::string(1, FlagLetter(op.tag)) + std::to_string(op.value);
    case Operand::Destination: {
      if (op.tag == kTagLocal || op.tag == kTagGlobal) {
        return std::string(1, FlagLetter(op.tag)) + std::to_string(op.value);
      }
      // Any other tag receives the result in the local flag of that number.
      const char letter = FlagLetter(op.tag);
      // Shows the tag as written and then the flag that really receives the result: a kTagCg
      // destination numbered 5 prints "c5(f5)". A tag without a letter prints as "tag", its number
      // and a colon.
      const std::string written =
          letter == '?' ? "tag" + std::to_string(op.tag) + ":" : std::string(1, letter);
      return written + std::to_string(op.value) + "(f" + std::to_string(op.value) + ")";
    }
    case Operand::Value:
      if (op.tag == kTagLocal || op.tag == kTagGlobal) {
        return std::string(1, FlagLetter(op.tag)) + std::to_string(op.value);
      }
      return std::to_string(op.value);
    case Operand::SFlagOrText:
      if (op.tag == kTagString) return "s" + std::to_string(op.value);
      return Quoted(t, op.value);
    case Operand::Choices: {
      // Two choices print as their count and their texts: 2 ["Yes", "No"].
      std::string s = std::to_string(op.value) + " [";
      for (std::size_t i = 0; i < op.choices.size(); ++i) {
        if (i) s += ", ";
        s += Quoted(t, op.choices[i]);
      }
      return s + "]";
    }
  }
  return "?";
}

std::string ListScenario(std::span<const std::uint8_t> plain, const ScenarioTables& t) {
  std::string s;
  // Holds the fixed-form parts of a line; snprintf cuts what does not fit. Label names and texts
  // can be longer and are appended to the string directly.
  char line[128];
  std::snprintf(line, sizeof line, "scenario: %zu bytes, labels at %u, texts at %u\n", plain.size(),
                t.labelTable, t.textTable);
  s += line;
  s += "labels (" + std::to_string(t.labelNames.size()) + "):\n";
  for (std::size_t i = 0; i < t.labelNames.size(); ++i) {
    std::snprintf(line, sizeof line, "  %8d  ", t.labelOffsets[i]);
    s += line + SjisToUtf8(t.labelNames[i].View()) + "\n";
  }
  s += "texts (" + std::to_string(t.texts.size()) + "):\n";
  for (std::size_t i = 0; i < t.texts.size(); ++i) {
    std::snprintf(line, sizeof line, "  %5zu  ", i);
    s += line + Quoted(t, static_cast<std::int64_t>(i)) + "\n";
  }
  // Label names where they are defined, shown before the command they point at.
  std::multimap<std::int32_t, std::size_t> at;
  // Several labels may share an offset, hence the multimap; equal keys keep the order of the label
  // table.
  for (std::size_t i = 0; i < t.labelNames.size(); ++i) at.emplace(t.labelOffsets[i], i);
  s += "commands:\n";
  // Positions count from the start of the plain bytes, as the label offsets do, so the two can be
  // compared directly.
  std::uint32_t pos = 12;
  while (pos < t.labelTable) {
    auto [first, last] = at.equal_range(static_cast<std::int32_t>(pos));
    for (auto it = first; it != last; ++it)
      s += SjisToUtf8(t.labelNames[it->second].View()) + ":\n";
    DecodedCommand cmd;
    // The label table's offset is the limit, so no command can take its operands from the table.
    // After a failure the length is unknown, and with it the start of the next command, so the
    // listing has to stop.
    if (!DecodeCommand(plain, pos, t.labelTable, cmd)) {
      std::snprintf(line, sizeof line, "  %8u  %3u  ?? (undecodable; listing stops)\n", pos,
                    plain[pos]);
      s += line;
      break;
    }
    std::snprintf(line, sizeof line, "  %8u  %3u  %s", pos, cmd.info->opcode, cmd.info->name);
    s += line;
    for (std::size_t i = 0; i < cmd.operands.size(); ++i) {
      s += i ? ", " : " ";
      s += FormatOperand(cmd.operands[i], t);
    }
    s += "\n";
    // A decoded command is at least one byte long, so the walk moves on every time.
    pos += cmd.length;
  }
  return s;
}

}  // namespace kestra
