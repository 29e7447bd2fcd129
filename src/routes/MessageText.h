// A message as a proofreader reads it: flag references filled in, the message window's markup
// (colours, sizes, pauses, faces) taken out, line breaks as " / ".
#pragma once

#include <string>
#include <vector>

#include "res/ByteString.h"

namespace kestra::routes {

// Removes the layout codes of a message text (Shift-JIS in, Shift-JIS out): "@n", "@m", "@h" and
// "@p" break the line; "@b", "@i", "@r", "@kw", "@lNN", "@whNN", "@msNNNN", "@ccRRGGBB" and
// "@csRRGGBB" only style it; "@@" is an at sign. Flag references ("@sNNN", "@fNNN", "@gNNN")
// are expected to be filled in already and are dropped if not. Double-byte characters are
// stepped over whole, so a trail byte that looks like "@" stays part of its character.
ByteString PlainMessage(const ByteString& text);

// How long the message window takes to type a message (flag references filled in) at `speed`
// milliseconds a character (the settings' text speed; "@msNNNN" sets a message's own): one
// duration per stretch, the stretches cut where "@kw" waits for a click.
std::vector<int> TypingTimes(const ByteString& text, int speed);

// Shift-JIS to UTF-8 for the terminal, with every control character but a tab shown as a space.
std::string TerminalText(const ByteString& sjis);

}  // namespace kestra::routes
