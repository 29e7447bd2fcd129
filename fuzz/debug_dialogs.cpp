// Fuzz target: the flag window's and the monitor's dialog procedures under any sequence of
// clicks, typed texts, button commands and scripted sets, and the monitor over any line map.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "debug/FlagWindow.h"
#include "debug/ScenarioMonitor.h"
#include "res/ByteString.h"
#include "script/ScenarioLoader.h"

using namespace kestra;

namespace {

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool More() const { return at < size; }
  std::uint8_t Byte() { return at < size ? data[at++] : 0; }
  int Int16() { return static_cast<std::int16_t>(Byte() | (Byte() << 8)); }
  std::string Text() {
    std::string t;
    for (int n = Byte() % 40; n > 0 && More(); --n) t += static_cast<char>(Byte());
    return t;
  }
};

std::array<std::int32_t, 800> gLocal;
std::array<std::int32_t, 800> gGlobal;

// A flag number outside the arrays is a finding.
std::int32_t& At(std::array<std::int32_t, 800>& flags, int n) {
  if (n < 0 || n >= 800) std::abort();
  return flags[static_cast<std::size_t>(n)];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  gLocal.fill(0);
  gGlobal.fill(0);
  FlagWindow window;
  FlagWindowHooks hooks;
  hooks.localFlag = [](int n) { return At(gLocal, n); };
  hooks.globalFlag = [](int n) { return At(gGlobal, n); };
  hooks.setLocalFlag = [](int n, std::int32_t v) { At(gLocal, n) = v; };
  hooks.setGlobalFlag = [](int n, std::int32_t v) { At(gGlobal, n) = v; };
  window.SetHooks(std::move(hooks));
  Dialog& flags = window.Create();

  // A line map and monitor lines of their own for the monitor.
  Scenario scenario;
  for (int n = in.Byte() % 64; n > 0; --n) {
    scenario.lineMap.push_back(LineMapEntry{static_cast<std::uint32_t>(in.Byte()), in.Int16()});
  }
  for (int n = in.Byte() % 32; n > 0; --n) scenario.monitorLines.emplace_back(in.Text().c_str());
  ScenarioMonitor monitor;
  monitor.SetScenario(&scenario);
  Dialog& lines = monitor.Create();

  while (in.More()) {
    DialogAction a;
    const std::uint8_t op = in.Byte();
    a.kind = static_cast<DialogAction::Kind>(op % 5);
    a.id = in.Int16();
    if (op & 0x80) a.id = 1100 + a.id % 120;  // near the real controls
    a.x = in.Int16();
    a.y = in.Int16();
    a.number = in.Int16();
    a.global = (op & 0x40) != 0;
    a.text = in.Text();
    switch (in.Byte() % 4) {
      case 0:
        flags.Act(a);
        break;
      case 1:
        window.Notify(in.Byte() % 2 ? 62 : 61, a.number);
        break;
      case 2:
        monitor.Update(static_cast<std::uint32_t>(in.Byte()));
        break;
      default:
        lines.Act(a);
        break;
    }
    (void)window.FieldAt(a.x, a.y);
  }
  (void)flags.Dump();
  (void)lines.Dump();
  return 0;
}
