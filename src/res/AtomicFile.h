// Crash-safe whole-file writes reported in the engine's file result codes.
#pragma once

#include <cstddef>
#include <string_view>

#include "res/FileResult.h"

namespace kestra {

// Writes bytes to a temporary file in the target's folder, flushes it to the disk and renames it
// over the target, so the target holds either its old or its new contents even after a crash.
// 13 when the temporary cannot be made, 14 when writing, flushing or renaming fails; the target is
// untouched and the temporary removed on every failure. 3 for null data with a nonzero size.
FileResult AtomicWriteFile(std::string_view path, const void* data, std::size_t size);

}  // namespace kestra
