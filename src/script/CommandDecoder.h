// Decoding one command of a compiled stream by the opcode table, and the listing `dump` prints.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "script/OpcodeTable.h"
#include "script/ScenarioFile.h"

namespace kestra {

struct DecodedOperand {
  Operand kind = Operand::U8;
  std::uint8_t tag = 0;               // Flag, Value, SFlagOrText: the tag byte
  std::int64_t value = 0;             // number, flag number, text index or label offset
  std::vector<std::int32_t> choices;  // Choices: the text indexes
};

struct DecodedCommand {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;  // opcode and operands
  const OpcodeInfo* info = nullptr;
  std::vector<DecodedOperand> operands;
};

// Decodes the command at `pos`, never reading past `end`. False for an unknown opcode or a
// command that does not fit.
bool DecodeCommand(std::span<const std::uint8_t> bytes, std::uint32_t pos, std::uint32_t end,
                   DecodedCommand& out);

// Text of one operand: flags as f12/g3/c5/v2/s4, texts quoted, labels with their names.
std::string FormatOperand(const DecodedOperand& op, const ScenarioTables& tables);

// The listing of a plain compiled scenario: header, label table, text table, then one line per
// command (offset, opcode, keyword, operands). Texts are shown as UTF-8.
std::string ListScenario(std::span<const std::uint8_t> plain, const ScenarioTables& tables);

}  // namespace kestra
