// The command families of the interpreter; each fills its opcodes' rows of the handler table.
#pragma once

#include <array>

#include "vm/ScriptVM.h"

namespace kestra {

using HandlerTable = std::array<HandlerEntry, 256>;

// Goto, gosub, return, program, waits, key waits, events, replay scenes, saving, choices, cases.
void AddFlowCommands(HandlerTable& table);
// Numeric flag arithmetic, comparisons and conditional jumps, string flags, CG flags, TimeGet.
void AddFlagCommands(HandlerTable& table);
// Messages, message-window and font settings, the animation switches.
void AddTextCommands(HandlerTable& table);
// Backgrounds, layers, effects, the picture slots and the text canvas.
void AddStageCommands(HandlerTable& table);
// Music, sound effects, looping sounds.
void AddSoundCommands(HandlerTable& table);
// Movies.
void AddMovieCommands(HandlerTable& table);

}  // namespace kestra
