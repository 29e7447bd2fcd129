// Making the backends without exposing their libraries: main.cpp picks one of these.
#pragma once

#include <memory>
#include <string>

#include "platform/Platform.h"

namespace kestra {

// The SDL window backend. nullptr with `error` when there is no display or SDL cannot start;
// the error then says how to run headless instead.
std::unique_ptr<Platform> CreateSdlPlatform(const PlatformOptions& options, std::string& error);

}  // namespace kestra
