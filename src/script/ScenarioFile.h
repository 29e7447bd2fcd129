// "v2_sce.dat" and "modebug.bin": the compiled scenario's tables read back with every offset
// checked.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "res/ByteString.h"
#include "res/FileResult.h"

namespace kestra {

constexpr int kMaxLoadedLabels = 3999;
constexpr int kMaxLoadedTexts = 49999;
constexpr int kMaxLineMapEntries = 50000;
// The largest files the loaders read. The compiler writes a compiled scenario or define file of
// at most 3,000,000 plain bytes (the scrambled form adds a 20-byte header) and a line map of at
// most 3,000,000 bytes; sources are text of a few megabytes at most.
constexpr std::uint32_t kMaxCompiledFileBytes = 3000000 + 20;
constexpr std::uint32_t kMaxLineMapBytes = 3000000;
constexpr std::uint32_t kMaxSourceBytes = 64u << 20;
// The smallest compiled scenario: the 12-byte header, the end command and the two empty tables'
// closing bytes, in the 20-byte scrambled form.
constexpr std::uint32_t kMinCompiledScenarioBytes = 20 + 12 + 3;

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
// Reads a whole file of at most `limit` bytes (an empty file gives an empty `out`). On failure
// the file layer's code: 13 when missing, 34 for a pipe or device, 35 when larger than `limit`
// (refused before anything is read), 4 out of memory.
FileResult LoadBytes(const std::string& path, std::vector<std::uint8_t>& out, std::uint32_t limit);
// A one-line reason for a failed LoadBytes of a file of this kind ("compiled scenario",
// "define file"), naming the path.
std::string LoadFailure(const char* kind, const std::string& path, FileResult result,
                        std::uint32_t limit);

}  // namespace kestra
