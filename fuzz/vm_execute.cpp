// Fuzz target: arbitrary bytes run by the interpreter, as a whole compiled layout when they read
// as one, else as the command stream of a small layout with a few texts.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/AppServices.h"
#include "app/AppShellService.h"
#include "save/SaveStore.h"
#include "save/SystemData.h"
#include "script/ScenarioFile.h"
#include "vm/ScriptVM.h"

namespace {

using namespace kestra;

class QuietScene : public Scene {
 public:
  int mode = 1;
  void Reset() override {}
  void Release() override {}
  int Step() override { return 0; }
  int GetMode() override { return mode; }
  void SetMode(int m) override { mode = (m == 6 || m == 1) ? m : mode; }
  void Frame() override {}
};

class QuietApp : public AppServices {
 public:
  QuietScene game;
  ByteString title{"fuzz"};
  int SetScene(int) override { return 1; }
  Scene* GetScene(int id) override { return id == 2 ? &game : nullptr; }
  int CurrentScene() const override { return 2; }
  int CurrentSceneMode() override { return game.mode; }
  int IsWaiting() override { return 0; }
  void SetWait(std::uint16_t) override {}
  const ByteString& Title() const override { return title; }
  int RunMode() const override { return 0; }
};

struct World {
  std::unique_ptr<SaveStore> store = std::make_unique<SaveStore>();
  std::unique_ptr<SystemData> system = std::make_unique<SystemData>();
  World() {
    // A folder that cannot be made: saves fail fast and nothing reaches the disk.
    const char* nowhere = "/proc/kestra-fuzz-nowhere";
    store->SetDirectory(nowhere);
    system->SetDirectory(nowhere);
    store->File().SetNotifier([](const ByteString&, const ByteString&) {});
    system->File().SetNotifier([](const ByteString&, const ByteString&) {});
  }
};

std::vector<std::uint8_t> Wrap(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> p(12, 0);
  p.insert(p.end(), data, data + size);
  p.push_back(1);
  const auto l = static_cast<std::uint32_t>(p.size());
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(l >> (8 * i));
  p.push_back(0);
  const auto t = static_cast<std::uint32_t>(p.size());
  for (int i = 0; i < 4; ++i) p[4 + i] = static_cast<std::uint8_t>(t >> (8 * i));
  for (const char* text : {"@s1", "bg", "@{x}", ""}) {
    for (const char* c = text; *c; ++c) p.push_back(static_cast<std::uint8_t>(*c));
    p.push_back(0);
  }
  p.push_back(0);
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  world.store->ClearLive();
  Scenario scenario;
  scenario.commands.assign(data, data + size);
  if (!ReadScenarioTables(scenario.commands, scenario.tables)) {
    scenario.commands = Wrap(data, size);
    scenario.tables = ScenarioTables{};
    if (!ReadScenarioTables(scenario.commands, scenario.tables)) __builtin_trap();
  }
  AliasTable aliases;
  QuietApp app;
  ScriptVM vm(scenario, aliases, *world.store, *world.system);
  AppShellService shell(&app);
  vm.SetShell(&shell);
  vm.messageBox = [](const ByteString&, const ByteString&) {};
  vm.logLine = [](const ByteString&) {};
  // The files are the save code's own concern (and fuzzed there); writing them here would spend
  // the run scrambling megabytes.
  vm.saveSystemData = [] {};
  vm.saveGame = [](int slot) { (void)slot; };
  vm.SetCommandLimit(2000);
  vm.SetPosition(ScriptVM::kFirstCommand);
  for (int i = 0; i < 16 && !vm.Faulted(); ++i) {
    const int last = vm.LastOpcode();
    if (last == 200 || last == 180) {
      vm.SkipToChoice(1 + i % 3);
    } else {
      vm.Step(0);
    }
    // Odd rounds play as if skipping, so the skip-only paths run too.
    app.game.mode = (i & 1) ? 6 : 1;
  }
  return 0;
}
