// Message-line splitting, byte for byte as the script language defines it.
#include "script/MessageLine.h"

namespace kestra {

MessageParts SplitMessageLine(const ByteString& token) {
  MessageParts p;
  std::string_view rest = token.View();
  if (!rest.empty() && (rest[0] == 'w' || rest[0] == 'W')) {
    p.hasVoice = true;
    std::size_t n = rest.size() < 8 ? rest.size() : 8;
    p.voice = ByteString(rest.substr(0, n));
    rest.remove_prefix(n);
  }
  if (rest.size() >= 2 && rest[0] == '@' && rest[1] == '!') {
    p.text = ByteString(rest.substr(2));
    return p;
  }
  // Searched byte by byte, as the format has always been read.
  for (std::size_t i = 0; i + 1 < rest.size(); ++i) {
    unsigned char a = static_cast<unsigned char>(rest[i]);
    unsigned char b = static_cast<unsigned char>(rest[i + 1]);
    if (a == 0x81 && (b == 0x75 || b == 0x69)) {
      p.hasSpeaker = true;
      p.speaker = ByteString(rest.substr(0, i));
      p.text = ByteString(rest.substr(i));
      return p;
    }
  }
  p.text = ByteString(rest);
  return p;
}

}  // namespace kestra
