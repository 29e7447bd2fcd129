// The SDL window backend (being written).
#include "platform/Backends.h"

namespace kestra {

std::unique_ptr<Platform> CreateSdlPlatform(const PlatformOptions&, std::string& error) {
  error = "the SDL window backend is not built yet; run with --headless";
  return nullptr;
}

}  // namespace kestra
