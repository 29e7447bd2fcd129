// CP932 conversions through iconv; glibc's plain SHIFT_JIS lacks NEC and IBM extensions such as "①".
#include "platform/Encoding.h"

#include <iconv.h>

#include <cerrno>
#include <type_traits>
#include <vector>

namespace kestra {
namespace {

// Converts with iconv, replacing each unconvertible input unit by `replacement` in the output
// encoding and skipping `skipBytes(in)` input bytes.
template <typename OutString>
OutString Convert(const char* to, const char* from, std::string_view input,
                  std::string_view replacement, bool twoByteLeadRule) {
  OutString result;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return result;
  std::vector<char> out(input.size() * 4 + 16);
  char* in = const_cast<char*>(input.data());
  size_t inLeft = input.size();
  std::string bytes;
  while (inLeft > 0) {
    char* outPtr = out.data();
    size_t outLeft = out.size();
    size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    bytes.append(out.data(), outPtr - out.data());
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: drop one character's worth of input and emit a replacement.
      size_t skip = 1;
      if (twoByteLeadRule && inLeft >= 2) {
        unsigned char c = static_cast<unsigned char>(*in);
        if ((c >= 0x81 && c <= 0x9F) || c >= 0xE0) skip = 2;
      }
      if (!twoByteLeadRule) {
        // UTF-8 input: skip the whole sequence.
        unsigned char c = static_cast<unsigned char>(*in);
        skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (skip > inLeft) skip = inLeft;
      }
      in += skip;
      inLeft -= skip;
      bytes.append(replacement);
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  if constexpr (std::is_same_v<OutString, std::u32string>) {
    result.resize(bytes.size() / 4);
    for (size_t i = 0; i < result.size(); ++i) {
      const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data()) + i * 4;
      result[i] = static_cast<char32_t>(p[0] | (p[1] << 8) | (p[2] << 16) |
                                        (static_cast<unsigned>(p[3]) << 24));
    }
  } else {
    result = std::move(bytes);
  }
  return result;
}

}  // namespace

std::string SjisToUtf8(std::string_view sjis) {
  return Convert<std::string>("UTF-8", "CP932", sjis, "\xEF\xBF\xBD", true);
}

std::u32string SjisToUtf32(std::string_view sjis) {
  return Convert<std::u32string>("UTF-32LE", "CP932", sjis, std::string_view("\xFD\xFF\0\0", 4),
                                 true);
}

std::string Utf8ToSjis(std::string_view utf8) {
  return Convert<std::string>("CP932", "UTF-8", utf8, "?", false);
}

}  // namespace kestra
