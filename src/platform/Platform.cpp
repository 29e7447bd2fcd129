// The installed backend and the clock and message-box shortcuts every subsystem uses.
#include "platform/Platform.h"

#include <chrono>
#include <cstdio>

#include "platform/Encoding.h"

namespace kestra {
namespace {

// Holds the one installed backend and sends clock and message-box calls to it, or to simple
// fallbacks when none is set.
Platform* gPlatform = nullptr;

}  // namespace

Platform* ActivePlatform() { return gPlatform; }

void SetActivePlatform(Platform* platform) { gPlatform = platform; }

std::uint32_t TimeGetTime() {
  if (gPlatform) return gPlatform->TimeGetTime();
  // Set on the first call without a backend, which therefore returns about 0.
  static const auto start = std::chrono::steady_clock::now();
  auto elapsed = std::chrono::steady_clock::now() - start;
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

int ShowMessageBox(std::string_view text, std::string_view caption, unsigned style) {
  if (gPlatform) return gPlatform->MessageBox(text, caption, style);
  std::fprintf(stderr, "[%s] %s\n", SjisToUtf8(caption).c_str(), SjisToUtf8(text).c_str());
  // The low four bits select the buttons, so icon flags in style do not affect the answer.
  return (style & 0xF) == MB_YESNO ? IDYES : IDOK;
}

}  // namespace kestra
