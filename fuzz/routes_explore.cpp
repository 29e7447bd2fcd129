// Fuzz target: arbitrary bytes explored as a story, as a whole compiled layout when they read as
// one, else as the command stream of a small layout with a few texts; then one route replayed
// and written out as text and as an input script. The explorer must end every time.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "routes/GameAssets.h"
#include "routes/RouteExplorer.h"
#include "routes/RouteReplay.h"
#include "routes/StoryFiles.h"
#include "script/ScenarioFile.h"

namespace {

using namespace kestra;
using namespace kestra::routes;

std::vector<std::uint8_t> Wrap(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> p(12, 0);
  p.insert(p.end(), data, data + size);
  p.push_back(1);
  const auto l = static_cast<std::uint32_t>(p.size());
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(l >> (8 * i));
  p.push_back(0);
  const auto t = static_cast<std::uint32_t>(p.size());
  for (int i = 0; i < 4; ++i) p[4 + i] = static_cast<std::uint8_t>(t >> (8 * i));
  for (const char* text : {"@s1", "bg", "@{x}", "", "wvoice01", "ev_a"}) {
    for (const char* c = text; *c; ++c) p.push_back(static_cast<std::uint8_t>(*c));
    p.push_back(0);
  }
  p.push_back(0);
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  StoryFiles files;
  files.scenario.commands.assign(data, data + size);
  if (!ReadScenarioTables(files.scenario.commands, files.scenario.tables)) {
    files.scenario.commands = Wrap(data, size);
    files.scenario.tables = ScenarioTables{};
    if (!ReadScenarioTables(files.scenario.commands, files.scenario.tables)) __builtin_trap();
  }
  files.IndexLines();
  AssetList assets([](AssetKind, const ByteString& name) { return name.Length() % 2 == 0; });
  ExploreOptions options;
  options.maxStates = 300;
  options.stepCommandLimit = 3000;
  options.totalCommandLimit = 60'000;
  const RouteReport report = ExploreRoutes(files, assets, options);
  if (report.states > options.maxStates) __builtin_trap();
  (void)ReportText(report);
  (void)ReportJson(report);
  if (!report.endings.empty()) {
    std::vector<int> values;
    for (const Decision& d : report.endings.front().path) values.push_back(d.value);
    const Replay replay = ReplayRoute(files, assets, values, options);
    if (replay.ok) {
      (void)ReadingText(replay, files.sourceName);
      (void)InputScript(replay, files.sourceName);
    }
  }
  return 0;
}
