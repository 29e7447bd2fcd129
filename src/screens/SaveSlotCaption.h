// The text a save slot shows on the save/load screen: its number, when it was saved, the story's
// title and the message that was on screen.
#pragma once

#include <string_view>

#include "res/ByteString.h"

namespace kestra {

class SaveRecord;

// "■No." and the slot number plus 1 in three digits. A used slot goes on with
// "　■YYYY年MM月DD日 HH:MM", then "@n" (the text box's line break), the title and subtitle, "@n"
// and the last message. In the last message "@n" goes before the first "「" or "（", so that a
// speaker's name and the speech stand on lines of their own; a message that starts with "@!"
// is taken as it is. Texts from the record are read up to their terminator and never end in
// half a double-byte character. Shift-JIS.
ByteString SlotCaption(int slot, const SaveRecord& record);

// Appends "@n" and then text. A text that starts with a letter the text box would read as the
// rest of a line-break code ("@nA010" is a gap of 10, "@nC" centres) gets a code that does
// nothing in between, so its first characters are still drawn.
void AppendLine(ByteString& caption, std::string_view text);

}  // namespace kestra
