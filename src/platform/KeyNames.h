// Names of virtual keys as scripted input writes them (RETURN, ESCAPE, F1, A, 5, ...).
#pragma once

#include <string_view>

namespace kestra {

// The virtual-key code for a name, ignoring case; 0 for a name it does not know.
int VirtualKeyFromName(std::string_view name);

}  // namespace kestra
