// Reading the compiled scenario's tables and line map, and the scrambled file form.
#include "script/ScenarioFile.h"

#include <cstring>
#include <new>

#include "platform/FileSystem.h"
#include "res/AtomicFile.h"
#include "res/DataBuffer.h"
#include "res/FileScrambler.h"

namespace kestra {
namespace {

// Turns the bytes of a compiled scenario into label and text tables, decodes the line map, and
// converts data between its plain and scrambled forms. A loader reads a file with LoadBytes,
// passes it through UnscrambleBytes and hands the plain bytes to ReadScenarioTables, which works
// purely on memory. Numbers in these layouts are little-endian and are put together byte by byte,
// so neither the host's byte order nor alignment matters. The functions share no state; results go
// into the caller's containers.
std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool Refuse(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

// A NUL-terminated string starting at pos and ending before `end`; false when unterminated.
bool ReadCString(std::span<const std::uint8_t> b, std::size_t& pos, std::size_t end,
                 ByteString& out) {
  // Callers compare pos with their limit first: with pos beyond `end`, the unsigned `end - pos`
  // would wrap to a huge length and the search would leave the table.
  const void* nul = std::memchr(b.data() + pos, 0, end - pos);
  if (!nul) return false;
  std::size_t len = static_cast<const std::uint8_t*>(nul) - (b.data() + pos);
  out.Assign(reinterpret_cast<const char*>(b.data() + pos), static_cast<int>(len));
  // Skips the NUL too: "abc" at position 20 has its NUL at 23, so len is 3 and pos becomes 24.
  pos += len + 1;
  return true;
}

}  // namespace

bool ReadScenarioTables(std::span<const std::uint8_t> b, ScenarioTables& out, std::string* error) {
  // A reused `out` keeps nothing from an earlier file. A refusal further down leaves in it what
  // was read until then.
  out = ScenarioTables{};
  if (b.size() < 12) return Refuse(error, "shorter than the 12-byte header");
  const std::uint32_t L = Le32(b.data());
  const std::uint32_t T = Le32(b.data() + 4);
  // The command stream holds at least the end command, then come the two tables in order, and the
  // file ends right after the text table's closing byte.
  if (L < 13 || L >= b.size()) return Refuse(error, "label table offset outside the file");
  // T lies strictly past L because even an empty label table has its closing NUL. The smallest
  // plain layout is 15 bytes, with L = 13 and T = 14.
  if (T <= L || T >= b.size()) return Refuse(error, "text table offset outside the file");
  if (b.back() != 0) return Refuse(error, "text table not closed at the end of the file");
  out.labelTable = L;
  out.textTable = T;

  std::size_t pos = L;
  for (;;) {
    ByteString name;
    if (pos >= T || !ReadCString(b, pos, T, name)) {
      return Refuse(error, "label table runs into the text table");
    }
    // An empty name is the table's closing byte, so a label with an empty name cannot be stored.
    if (name.Empty()) break;
    if (pos + 4 > T) return Refuse(error, "label offset runs into the text table");
    std::uint32_t offset = Le32(b.data() + pos);
    pos += 4;
    if (offset < 12 || offset >= L) return Refuse(error, "label offset outside the command stream");
    // Tested before the push, so 3999 labels load and the next one is refused.
    if (static_cast<int>(out.labelNames.size()) >= kMaxLoadedLabels) {
      return Refuse(error, "more than 3999 labels");
    }
    out.labelNames.push_back(std::move(name));
    out.labelOffsets.push_back(static_cast<std::int32_t>(offset));
  }

  // Reading stops short of the closing byte, so a last text cannot borrow it as its own NUL: the
  // bytes 41 00 at the end of the file are an unterminated text, while 41 00 00 hold the text "A".
  const std::size_t closing = b.size() - 1;
  pos = T;
  while (pos < closing) {
    if (static_cast<int>(out.texts.size()) >= kMaxLoadedTexts) {
      return Refuse(error, "more than 49,999 texts");
    }
    ByteString text;
    if (!ReadCString(b, pos, closing, text)) return Refuse(error, "unterminated text");
    out.texts.push_back(std::move(text));
  }
  return true;
}

std::vector<LineMapEntry> ReadLineMap(std::span<const std::uint8_t> bytes) {
  std::vector<LineMapEntry> map;
  std::size_t n = bytes.size() / 8;
  if (n > static_cast<std::size_t>(kMaxLineMapEntries)) n = kMaxLineMapEntries;
  map.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    LineMapEntry e;
    e.position = Le32(bytes.data() + 8 * i);
    // The cast back to signed matters for the first source line, which is stored as 0xFFFFFFFF and
    // has to read as -1.
    e.line = static_cast<std::int32_t>(Le32(bytes.data() + 8 * i + 4));
    map.push_back(e);
  }
  return map;
}

bool ScrambleBytes(std::span<const std::uint8_t> plain, std::vector<std::uint8_t>& out) {
  out.resize(FileScrambler::ScrambledSize(static_cast<std::uint32_t>(plain.size())));
  FileScrambler scrambler;
  return Ok(scrambler.Scramble(plain.data(), static_cast<std::uint32_t>(plain.size()), out.data(),
                               static_cast<std::uint32_t>(out.size())));
}

bool LooksScrambled(std::span<const std::uint8_t> file) {
  // The size test comes first because Le32 reads four bytes without a check of its own.
  return file.size() >= FileScrambler::kHeaderSize && Le32(file.data()) == FileScrambler::kTag;
}

bool UnscrambleBytes(std::span<const std::uint8_t> file, std::vector<std::uint8_t>& out) {
  if (!LooksScrambled(file)) return false;
  out.resize(FileScrambler::PlainSize(static_cast<std::uint32_t>(file.size())));
  FileScrambler scrambler;
  return Ok(scrambler.Unscramble(file.data(), static_cast<std::uint32_t>(file.size()), out.data(),
                                 static_cast<std::uint32_t>(out.size())));
}

bool SaveBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
  return Ok(AtomicWriteFile(path, bytes.data(), bytes.size()));
}

FileResult LoadBytes(const std::string& path, std::vector<std::uint8_t>& out, std::uint32_t limit) {
  out.clear();
  MemoryFile file;
  FileResult r = file.LoadWhole(path.c_str(), limit);
  // An empty file shows up here as a null argument with no capacity. It counts as success, so
  // callers that need content must test `out` themselves, as LoadScenario does.
  if (r == FileResult::kNullArgument && file.Capacity() == 0) return FileResult::kOk;  // empty
  if (Failed(r)) return r;
  // A failed allocation for the copy becomes a result code, so callers handle it like the file
  // layer's other failures.
  try {
    out.assign(file.Data(), file.Data() + file.Capacity());
  } catch (const std::bad_alloc&) {
    return FileResult::kOutOfMemory;
  }
  return FileResult::kOk;
}

std::string LoadFailure(const char* kind, const std::string& path, FileResult result,
                        std::uint32_t limit) {
  const std::string what = std::string(kind) + " " + path;
  switch (result) {
    case FileResult::kOpenFailed:
      // A folder and a missing file give the same code, so the path is looked at again to tell
      // them apart.
      return what + (DirectoryExists(path) ? " is a folder, not a file" : " not found");
    case FileResult::kNotRegularFile:
      return what + " is not a regular file (a named pipe, device or socket)";
    case FileResult::kFileTooLarge:
      return what + " is larger than any " + kind + " can be (at most " + std::to_string(limit) +
             " bytes)";
    case FileResult::kOutOfMemory:
      return what + " cannot be read: out of memory";
    default:
      return what + " cannot be read: " + FileResultText(result);
  }
}

}  // namespace kestra
