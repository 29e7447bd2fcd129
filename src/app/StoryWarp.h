// `kestra --warp LABEL`: a new game that begins at a label of the story, for authors.
#pragma once

#include <string>

#include "res/ByteString.h"

namespace kestra {

// Starts a new game at `label` (Shift-JIS, found without regard to ASCII case) as the title's
// new-game button would start one at the first command: a cleared live record, the game screen
// current, the interpreter run up to the first thing it waits for. False, with `error` naming
// the label, when the loaded scenario has no such label; nothing is changed then.
bool WarpToLabel(const ByteString& label, std::string& error);

}  // namespace kestra
