// Shift-JIS (CP932) conversions for the few places text leaves the engine: terminal, message boxes,
// fonts.
#pragma once

#include <string>
#include <string_view>

namespace kestra {

// True for the first byte of a two-byte Shift-JIS character.
constexpr bool IsSjisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || c >= 0xE0; }

// Invalid sequences become U+FFFD rather than failing the whole text.
std::string SjisToUtf8(std::string_view sjis);
std::u32string SjisToUtf32(std::string_view sjis);
// Characters CP932 cannot hold become '?'.
std::string Utf8ToSjis(std::string_view utf8);

}  // namespace kestra
