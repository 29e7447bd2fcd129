// The script's flags: local numbers in the live record, global numbers, CG and replay unlocks in
// the system data, string flags, and the texts that name a string flag.
#pragma once

#include <cstdint>

#include "res/ByteString.h"
#include "script/AliasTable.h"
#include "script/CommandDecoder.h"

namespace kestra {

class SaveRecord;
class SystemData;

inline constexpr int kFlagLimit = 800;        // every numeric flag number is checked against it
inline constexpr int kStringFlagCount = 121;  // entries of the live record
inline constexpr int kStringFlagChars = 160;  // characters a string flag holds

class FlagStore {
 public:
  FlagStore(SaveRecord& live, SystemData& system, const AliasTable& aliases)
      : live(live), system(system), aliases(aliases) {}

  static bool InRange(std::int64_t number) { return number >= 0 && number < kFlagLimit; }
  static bool IsGlobal(std::uint8_t tag);

  // Numeric flags by the rule of every command: tag 62 global, any other tag local.
  std::int32_t Get(std::uint8_t tag, int number) const;
  // Writes the flag. True when it was a global one, which the caller must save at once.
  bool Set(std::uint8_t tag, int number, std::int32_t value);
  // The literal comparisons also read tag 65 as a CG flag and 66 as a replay flag.
  std::int32_t GetForComparison(std::uint8_t tag, int number) const;
  // A tagged value: a flag for tags 61 and 62, otherwise the literal it carries.
  std::int32_t ValueOf(const DecodedOperand& op) const;

  // String flags 0..120; others read empty and are not written.
  ByteString String(int number) const;
  // Cut to 160 characters without splitting a double-byte character.
  void SetString(int number, const ByteString& text);

  // "@s12" names string flag 12; "@{name}" names the string flag of the alias's replacement
  // ("s12"). Any other text stands for itself.
  ByteString ResolveName(const ByteString& text) const;

 private:
  SaveRecord& live;
  SystemData& system;
  const AliasTable& aliases;
};

}  // namespace kestra
