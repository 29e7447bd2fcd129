// Plain text of a marked-up message, for reading a route through.
#include "routes/MessageText.h"

#include <algorithm>

#include "platform/Encoding.h"

namespace kestra::routes {

// Reads Shift-JIS message text one character or markup code at a time. PlainMessage and
// TypingTimes each walk the text with an index and step over double-byte characters whole; the
// first keeps the readable text, the second adds up milliseconds. TerminalText converts to UTF-8,
// so it has to come last: the other two need the Shift-JIS bytes.
ByteString PlainMessage(const ByteString& text) {
  const std::string_view s = text.View();
  std::string out;
  std::size_t i = 0;
  auto digits = [&](std::size_t at, std::size_t most) {
    std::size_t n = 0;
    while (n < most && at + n < s.size() && s[at + n] >= '0' && s[at + n] <= '9') ++n;
    return n;
  };
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (IsSjisLeadByte(c) && i + 1 < s.size()) {
      out.append(s.substr(i, 2));
      i += 2;
      continue;
    }
    if (c != '@' || i + 1 >= s.size()) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    const char a = s[i + 1];
    const char b = i + 2 < s.size() ? s[i + 2] : '\0';
    // From here i stands on `b`, the byte after the code letter, so the cases below skip only what
    // belongs to the code from there on.
    i += 2;
    switch (a) {
      case 'n':
      case 'h':
      case 'p':
        out += " / ";
        break;
      case 'm':
        if (b == 's') {
          ++i;
          i += digits(i, 4);
        } else {
          out += " / ";
        }
        break;
      case 'b':
      case 'i':
      case 'r':
        break;
      case 'l':
        i += digits(i, 2);
        break;
      case 's':
      case 'f':
      case 'g':
        i += digits(i, 3);
        break;
      case 'c':
        // Skips `b` and six colour digits: in "@ccFF0000x" i goes from 2 to 9, the "x". The cap
        // keeps a code cut off by the end of the text within bounds.
        if (b == 'c' || b == 's') i = std::min(s.size(), i + 7);
        break;
      case 'w':
        if (b == 'h') i += 1 + digits(i + 1, 2);
        break;
      case 'k':
        if (b == 'w') ++i;
        break;
      case '@':
        out.push_back('@');
        break;
      // Only the at sign is dropped: i goes back one, so the loop handles the byte afresh and a
      // lead byte keeps its trail byte. "@x" gives "x".
      default:
        // Any other byte after an at sign shows as itself, as the window lays it out.
        i -= 1;
        break;
    }
  }
  return ByteString(std::string_view(out));
}

std::vector<int> TypingTimes(const ByteString& text, int speed) {
  const std::string_view s = text.View();
  std::vector<int> out(1, 0);
  int delay = 0;  // the message's own, 0: the setting
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '@' && i + 1 < s.size() && s[i + 1] != '@') {
      const char a = s[i + 1];
      const char b = i + 2 < s.size() ? s[i + 2] : '\0';
      if (a == 'k' && b == 'w') {
        out.push_back(0);
        i += 3;
      } else if (a == 'm' && b == 's') {
        i += 3;
        int v = 0;
        for (int n = 0; n < 4 && i < s.size() && s[i] >= '0' && s[i] <= '9'; ++n, ++i)
          v = v * 10 + (s[i] - '0');
        delay = v;
      } else {
        if (a == 'r') delay = 0;
        i += 2;  // the rest of a code is text-free digits or letters: close enough for timing
      }
      continue;
    }
    // At speed 30, "@ms100ab@rc" takes 100 + 100 + 30 = 230, and "ab@kwc" gives two stretches, 60
    // and 30.
    out.back() += delay > 0 ? delay : speed;
    i += IsSjisLeadByte(c) && i + 1 < s.size() ? 2 : (c == '@' ? 2 : 1);
  }
  return out;
}

std::string TerminalText(const ByteString& sjis) {
  std::string utf8 = SjisToUtf8(sjis.View());
  // Going byte by byte cannot damage a character: in UTF-8 the bytes of a multi-byte character are
  // all 0x80 or above.
  for (char& c : utf8) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\t') || u == 0x7F) c = ' ';
  }
  return utf8;
}

}  // namespace kestra::routes
