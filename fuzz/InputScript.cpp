// Fuzz target: scripted-input files parsed and played back as messages; also PNG decoding of shots.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FrameStore.h"
#include "platform/InputScript.h"
#include "platform/ScriptedInput.h"

using namespace kestra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptEvent> events;
  std::string error;
  if (ParseInputScript(text, events, error)) {
    ScriptedInput input;
    input.Load(events);
    std::vector<ScriptOutput> out;
    // Play a bounded stretch: a held key repeats for ever, and times reach 2^31.
    std::uint32_t now = 0;
    for (int step = 0; step < 64 && input.NextTime() != ScriptedInput::kNever; ++step) {
      now = input.NextTime();
      input.TakeDue(now, out);
      if (out.size() > 4096) out.clear();
    }
  }
  std::vector<std::uint8_t> bytes(data, data + size);
  std::vector<std::uint32_t> pixels;
  int width = 0, height = 0;
  DecodePng(bytes, pixels, width, height, error);
  return 0;
}
