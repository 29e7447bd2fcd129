// "v2_sce.dat" and "modebug.bin": the compiled scenario's tables read back with every offset
// checked.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "res/ByteString.h"

namespace kestra {

constexpr int kMaxLoadedLabels = 3999;
constexpr int kMaxLoadedTexts = 49999;
constexpr int kMaxLineMapEntries = 50000;

struct ScenarioTables {
  std::uint32_t labelTable = 0;  // L
  std::uint32_t textTable = 0;   // T
  std::vector<ByteString> labelNames;
  std::vector<std::int32_t> labelOffsets;
  std::vector<ByteString> texts;
};

// Reads the label and text tables of a plain compiled scenario. False (with a one-line reason)
// when an offset or a table does not fit the file; nothing is trusted that was not checked.
// Texts are read up to the table's closing byte at the end of the file, so empty texts (a
// message with an empty speaker) keep every text after them.
bool ReadScenarioTables(std::span<const std::uint8_t> plain, ScenarioTables& out,
                        std::string* error = nullptr);

struct LineMapEntry {
  std::uint32_t position = 0;  // just after the byte written
  std::int32_t line = 0;       // zero-based line minus one
};

// At most 50,000 entries; a trailing partial entry is ignored.
std::vector<LineMapEntry> ReadLineMap(std::span<const std::uint8_t> bytes);

// The scrambled file form of the engine's own data files.
bool ScrambleBytes(std::span<const std::uint8_t> plain, std::vector<std::uint8_t>& out);
// False when the bytes are not in the scrambled form.
bool UnscrambleBytes(std::span<const std::uint8_t> file, std::vector<std::uint8_t>& out);
// True when the bytes begin with the scrambler's tag.
bool LooksScrambled(std::span<const std::uint8_t> file);

// Whole-file helpers over the file layer: crash-safe writes, reads into memory.
bool SaveBytes(const std::string& path, std::span<const std::uint8_t> bytes);
bool LoadBytes(const std::string& path, std::vector<std::uint8_t>& out);

}  // namespace kestra
