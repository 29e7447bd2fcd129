// Typed, bounds-checked access to the bytes of persistent records, and the stored-name check.
#include "save/SaveRecord.h"

#include <cstring>

namespace kestra {

std::uint8_t* FieldBlock::Element(const LayoutField& f, std::uint32_t index) const {
  if (index >= f.Count() || f.End() > size) return nullptr;
  return bytes + f.offset + index * f.stride;
}

std::uint32_t FieldBlock::GetU(const LayoutField& f, std::uint32_t index) const {
  const std::uint8_t* p = Element(f, index);
  if (!p) return 0;
  std::uint32_t value = 0;
  const std::uint32_t width = f.stride < 4 ? f.stride : 4;
  for (std::uint32_t i = 0; i < width; ++i) value |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  return value;
}

void FieldBlock::SetU(const LayoutField& f, std::uint32_t index, std::uint32_t value) {
  std::uint8_t* p = Element(f, index);
  if (!p) return;
  const std::uint32_t width = f.stride < 4 ? f.stride : 4;
  for (std::uint32_t i = 0; i < width; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::string_view FieldBlock::TextView(const LayoutField& f, std::uint32_t index) const {
  const std::uint8_t* p = Element(f, index);
  if (!p) return {};
  const void* nul = std::memchr(p, 0, f.stride);
  const std::size_t length =
      nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - p) : f.stride;
  return std::string_view(reinterpret_cast<const char*>(p), length);
}

ByteString FieldBlock::Text(const LayoutField& f, std::uint32_t index) const {
  return ByteString(TextView(f, index));
}

void FieldBlock::SetText(const LayoutField& f, std::uint32_t index, std::string_view text) {
  std::uint8_t* p = Element(f, index);
  if (!p) return;
  // Cut at a character boundary so the stored text never ends in half a double-byte character.
  std::size_t keep = 0;
  const std::size_t limit = f.stride - 1;
  while (keep < text.size() && text[keep] != '\0') {
    const std::size_t width =
        IsSjisLeadByte(static_cast<unsigned char>(text[keep])) && keep + 1 < text.size() ? 2 : 1;
    if (keep + width > limit) break;
    keep += width;
  }
  std::memset(p, 0, f.stride);
  // An empty view may carry no pointer at all, which memcpy must not be given.
  if (keep > 0) std::memcpy(p, text.data(), keep);
}

void SaveRecord::Clear() {
  bytes.fill(0);
  Fields().Set32(save_record::kAnimationsOn, 0, 1);
}

std::int32_t SaveRecord::NumericFlag(int n) const {
  if (n < 0) return 0;
  return Fields().Get32(save_record::kNumericFlags, static_cast<std::uint32_t>(n));
}

void SaveRecord::SetNumericFlag(int n, std::int32_t value) {
  if (n < 0) return;
  Fields().Set32(save_record::kNumericFlags, static_cast<std::uint32_t>(n), value);
}

bool IsSafeStoredName(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (IsSjisLeadByte(c)) {
      if (i + 1 >= name.size()) return false;  // half a character: a damaged name
      ++i;                                     // the trail byte may be 0x5C and is harmless
      continue;
    }
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    if (c == '.' && i + 1 < name.size() && name[i + 1] == '.') return false;
  }
  return true;
}

}  // namespace kestra
