// Flag storage by tag, tagged values, string flags and the texts that stand for a string flag.
#include "vm/FlagStore.h"

#include "save/SaveRecord.h"
#include "save/SystemData.h"
#include "script/OpcodeTable.h"

namespace kestra {
namespace {

// Decimal digits from `pos` on, as the runtime's atoi reads them (no sign: flag numbers are
// never negative); -1 when there is no digit.
int DigitsAt(std::string_view text, std::size_t pos) {
  long n = 0;
  bool any = false;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    any = true;
    if (n < 100000) n = n * 10 + (text[pos] - '0');
  }
  return any ? static_cast<int>(n) : -1;
}

}  // namespace

bool FlagStore::IsGlobal(std::uint8_t tag) { return tag == kTagGlobal; }

std::int32_t FlagStore::Get(std::uint8_t tag, int number) const {
  if (!InRange(number)) return 0;
  return IsGlobal(tag) ? system.GlobalFlag(number) : live.NumericFlag(number);
}

bool FlagStore::Set(std::uint8_t tag, int number, std::int32_t value) {
  if (!InRange(number)) return false;
  if (IsGlobal(tag)) {
    system.SetGlobalFlag(number, value);
    return true;
  }
  live.SetNumericFlag(number, value);
  return false;
}

std::int32_t FlagStore::GetForComparison(std::uint8_t tag, int number) const {
  if (!InRange(number)) return 0;
  switch (tag) {
    case kTagCg:
      return system.CgFlag(number);
    case kTagReplay:
      return system.SceneFlag(number);
    default:
      return Get(tag, number);
  }
}

std::int32_t FlagStore::ValueOf(const DecodedOperand& op) const {
  if (op.tag == kTagLocal || op.tag == kTagGlobal) return Get(op.tag, static_cast<int>(op.value));
  return static_cast<std::int32_t>(op.value);
}

ByteString FlagStore::String(int number) const {
  if (number < 0 || number >= kStringFlagCount) return ByteString();
  return live.Fields().Text(save_record::kStringFlags, static_cast<std::uint32_t>(number));
}

void FlagStore::SetString(int number, const ByteString& text) {
  if (number < 0 || number >= kStringFlagCount) return;
  live.Fields().SetText(save_record::kStringFlags, static_cast<std::uint32_t>(number), text.View());
}

ByteString FlagStore::ResolveName(const ByteString& text) const {
  const std::string_view v = text.View();
  if (v.size() >= 2 && v[0] == '@' && v[1] == 's') return String(DigitsAt(v, 2));
  if (v.size() >= 2 && v[0] == '@' && v[1] == '{') {
    std::size_t close = v.find('}', 2);
    if (close == std::string_view::npos) close = v.size();
    // LookupAlias hands back the name itself when it is no alias, so the name must outlive it.
    const ByteString name(v.substr(2, close - 2));
    const ByteString& replacement = aliases.LookupAlias(name);
    return String(DigitsAt(replacement.View(), 1));
  }
  return text;
}

}  // namespace kestra
