// Benchmark: what the debug run modes add to every command: the monitor's line-map lookup and
// the flag window's refill after a flag changed.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "debug/FlagWindow.h"
#include "debug/ScenarioMonitor.h"
#include "platform/Encoding.h"
#include "script/CompileLog.h"
#include "script/ScenarioFile.h"
#include "script/ScenarioLoader.h"
#include "script/ScriptCompiler.h"

namespace {

using namespace kestra;

// A scenario of `lines` flag commands (the monitor's limit is 50,000 lines), the line map and
// the monitor lines as a debug run loads them, and the position after each command's opcode.
struct Story {
  Scenario scenario;
  std::vector<std::uint32_t> commandStarts;

  explicit Story(int lines) {
    std::string source = "KestraScript\r\n";
    for (int i = 1; i < lines; ++i) source += "FlagAdd f" + std::to_string(i % 700) + " 1\r\n";
    const std::string sjis = Utf8ToSjis(source);
    AliasTable aliases;
    CompileLog log;
    ScriptCompiler compiler(aliases, log);
    if (compiler.CompileSource(sjis) != CompileStatus::Ok) return;
    scenario.commands = compiler.Plain();
    scenario.lineMap = ReadLineMap(compiler.LineMap());
    scenario.monitorLines = MonitorLines(std::vector<std::uint8_t>(sjis.begin(), sjis.end()));
    scenario.debugMode = 1;
    // Every command here is an opcode followed by a tag byte: every other entry is an opcode's.
    for (std::size_t i = 0; i < scenario.lineMap.size(); i += 2) {
      commandStarts.push_back(scenario.lineMap[i].position);
    }
  }
};

void BM_MonitorUpdate(benchmark::State& state) {
  Story story(static_cast<int>(state.range(0)));
  if (story.commandStarts.empty()) {
    state.SkipWithError("compile failed");
    return;
  }
  ScenarioMonitor monitor;
  monitor.SetScenario(&story.scenario);
  monitor.Create();
  std::size_t i = 0;
  for (auto _ : state) {
    monitor.Update(story.commandStarts[i]);
    i = (i + 1) % story.commandStarts.size();
    benchmark::DoNotOptimize(monitor.Field(12).data());
  }
}
BENCHMARK(BM_MonitorUpdate)->Arg(1000)->Arg(50000);

void BM_FlagWindowNotify(benchmark::State& state) {
  std::array<std::int32_t, 800> local{};
  std::array<std::int32_t, 800> global{};
  FlagWindowHooks hooks;
  hooks.localFlag = [&](int n) { return local[static_cast<std::size_t>(n)]; };
  hooks.globalFlag = [&](int n) { return global[static_cast<std::size_t>(n)]; };
  FlagWindow window;
  window.SetHooks(std::move(hooks));
  window.Create();
  int n = 0;
  for (auto _ : state) {
    // A changing value on the shown page, as a loop in a script makes.
    ++local[static_cast<std::size_t>(n % 50)];
    window.Notify(61, n % 50);
    ++n;
  }
}
BENCHMARK(BM_FlagWindowNotify);

}  // namespace
