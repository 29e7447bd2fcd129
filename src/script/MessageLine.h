// Taking a message line apart: voice name, speaker name and the shown text.
#pragma once

#include "res/ByteString.h"

namespace kestra {

struct MessageParts {
  bool hasVoice = false;
  bool hasSpeaker = false;
  ByteString voice;
  ByteString speaker;
  ByteString text;
};

// A token starting with w/W gives its first 8 characters to the voice name. Then "@!" forces a
// plain line; otherwise the first 「 (81 75) or （ (81 69) splits speaker from text, the bracket
// staying in the text.
MessageParts SplitMessageLine(const ByteString& token);

}  // namespace kestra
