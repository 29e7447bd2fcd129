// Fuzz target: arbitrary bytes loaded as a compiled scenario, a line map and a define file.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "script/CommandDecoder.h"
#include "script/DefineTable.h"
#include "script/ScenarioFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestra;
  std::span<const std::uint8_t> bytes(data, size);
  ScenarioTables tables;
  if (ReadScenarioTables(bytes, tables)) {
    std::string listing = ListScenario(bytes, tables);
    (void)listing;
  }
  // Decoding from every offset exercises the operand bounds on their own.
  for (std::uint32_t pos = 0; pos < size && pos < 256; ++pos) {
    DecodedCommand cmd;
    if (DecodeCommand(bytes, pos, static_cast<std::uint32_t>(size), cmd) &&
        pos + cmd.length > size) {
      __builtin_trap();
    }
  }
  ReadLineMap(bytes);
  AliasTable aliases;
  DefineTable define;
  define.messageBox = [](const ByteString&, const ByteString&) {};
  define.ReadRecords(bytes, &aliases);
  std::string out;
  ListDefineRecords(bytes, out);
  std::vector<std::uint8_t> plain;
  if (UnscrambleBytes(bytes, plain)) {
    ReadScenarioTables(plain, tables);
    define.ReadRecords(plain, &aliases);
  }
  return 0;
}
