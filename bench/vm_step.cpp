// Benchmark: the interpreter's step loop over compiled flag arithmetic, jumps and messages.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/AppServices.h"
#include "app/AppShellService.h"
#include "platform/Encoding.h"
#include "save/SaveStore.h"
#include "save/SystemData.h"
#include "script/CompileLog.h"
#include "script/ScenarioFile.h"
#include "script/ScriptCompiler.h"
#include "vm/ScriptVM.h"

namespace {

using namespace kestra;

// Stands in for the application with fixed answers, so the VM can run without scenes. SetWait
// ignores its value and IsWaiting stays 0, so a wait is never reported as pending.
class BenchApp : public AppServices {
 public:
  ByteString title{"bench"};
  int SetScene(int) override { return 1; }
  Scene* GetScene(int) override { return nullptr; }
  int CurrentScene() const override { return 2; }
  int CurrentSceneMode() override { return 1; }
  int IsWaiting() override { return 0; }
  void SetWait(std::uint16_t) override {}
  const ByteString& Title() const override { return title; }
  int RunMode() const override { return 0; }
};

// A block of local flag arithmetic, a comparison that jumps, a string flag and a message; the
// script runs the block `count` times, one Step per message.
std::string Script(int blocks) {
  std::string s = "KestraScript\r\n";
  for (int i = 0; i < blocks; ++i) {
    // The block number keeps each skip label unique and makes each message text different.
    const std::string n = std::to_string(i);
    // Counting from zero, each block adds 3 - 1 = 2 to f1 and sets f2 to f1 + 7. At block 47 f2 is
    // 94 + 7 = 101, so a long script meets the comparison with 100 from both sides.
    s += "FlagAdd f1 3\r\nFlagSub f1 1\r\nFlagSet f2 f1\r\nFlagAdd f2 7\r\nJPZ f2 100 skip" + n +
         "\r\nFlagInc f3\r\nLabel skip" + n + "\r\nStringSet s4 \"名前\"\r\n\"台詞" + n +
         "です。\"\r\n";
  }
  return s + "Program 2 0\r\n";
}

void BM_StepThroughScenario(benchmark::State& state) {
  const int blocks = static_cast<int>(state.range(0));
  AliasTable compileAliases;
  CompileLog log;
  ScriptCompiler compiler(compileAliases, log);
  if (compiler.CompileSource(Utf8ToSjis(Script(blocks))) != CompileStatus::Ok) {
    state.SkipWithError("compile failed");
    return;
  }
  Scenario scenario;
  scenario.commands = compiler.Plain();
  // The tables are read out of the compiled commands, so the commands must be assigned first.
  ReadScenarioTables(scenario.commands, scenario.tables);
  AliasTable aliases;
  // The VM is given references to both stores, so they are declared before it and outlive it.
  auto store = std::make_unique<SaveStore>();
  auto system = std::make_unique<SystemData>();
  BenchApp app;
  ScriptVM vm(scenario, aliases, *store, *system);
  AppShellService shell(&app);
  vm.SetShell(&shell);
  std::int64_t commands = 0;
  for (auto _ : state) {
    vm.Restart();
    // One step per message and one more for the closing Program line: 1000 blocks take 1001 steps.
    for (int i = 0; i <= blocks; ++i) vm.Step(0);
    // Eight commands per block, with the label not counted, plus Program: 1000 blocks count as
    // 8001. The figure is nominal, since FlagInc is included even when the jump passes over it.
    commands += blocks * 8 + 1;
  }
  state.counters["commands/s"] =
      benchmark::Counter(static_cast<double>(commands), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StepThroughScenario)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
