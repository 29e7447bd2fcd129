// A timing trace for the window benchmark: events with their clock and CPU time, written to the
// file KESTRA_TRACE names (nothing is done when it is not set).
#pragma once

#include <string_view>

namespace kestra {

// True when KESTRA_TRACE named a file that could be opened (read once, at the first call).
bool PerfTraceOn();
// Appends "<monotonic ns> <process CPU ns> <event>" as one line. The monotonic clock is the
// system's CLOCK_MONOTONIC, which a launcher can read just before it starts the program; the CPU
// time is the whole process's (every thread). The backends write "present MS X Y W H" for every
// rectangle sent to the window (MS on the engine clock), the transition engine
// "transition-begin N" and "transition-end N FRAMES".
void PerfTrace(std::string_view event);

}  // namespace kestra
