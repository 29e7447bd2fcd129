// Benchmark: exploring every route of a story: the demo game's, and a generated scenario of
// 50,000 lines with twelve two-way choices in sequence (4,096 routes whose shared tails are met
// once).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "routes/GameAssets.h"
#include "routes/RouteExplorer.h"
#include "routes/StoryFiles.h"
#include "script/ScenarioFile.h"

namespace {

using namespace kestra;
using namespace kestra::routes;

std::string ReadSource(const std::string& relative) {
  std::vector<std::uint8_t> bytes;
  LoadBytes(JoinPath(KESTRA_SOURCE_DIR, relative), bytes, kMaxSourceBytes);
  return std::string(bytes.begin(), bytes.end());
}

// `choices` two-way choices in sequence, each followed by a stretch both cases share, the whole
// about `lines` lines long. Each case body adds to the same flag, so the routes meet again after
// every choice.
std::string Generated(int lines, int choices) {
  const int perChoice = lines / choices;
  const int caseLines = perChoice / 4;
  const int shared = perChoice - 2 * caseLines - 8;
  std::string s = "KestraScript\r\nCompileLevel 1\r\n";
  int message = 0;
  auto say = [&](int count) {
    for (int i = 0; i < count; ++i, ++message)
      s += "\"wvoice" + std::to_string(message % 100) + "ミナ「台詞 " +
           std::to_string(message % 1000) + "」\"\r\n";
  };
  for (int c = 0; c < choices; ++c) {
    s += "Select (2)\r\ncase \"はい\"\r\n  FlagAdd f1 1\r\n";
    say(caseLines);
    s += "  break\r\ncase \"いいえ\"\r\n  FlagAdd f1 1\r\n";
    say(caseLines);
    s += "  break\r\nendselect\r\n";
    say(shared);
  }
  return s + "Program 0 0\r\n";
}

void Report(benchmark::State& state, const RouteReport& r) {
  state.counters["states"] = static_cast<double>(r.states);
  state.counters["branches"] = static_cast<double>(r.branchPoints);
  state.counters["commands"] = static_cast<double>(r.commands);
  std::uint64_t routes = 0;
  for (const EndingReport& e : r.endings) routes += e.routes;
  state.counters["routes"] = static_cast<double>(routes);
  if (!r.complete) state.SkipWithError(r.stopReason.c_str());
}

void BM_ExploreDemo(benchmark::State& state) {
  StoryFiles files;
  std::string why;
  if (!CompileStoryFiles(ReadSource("games/demo/script/v2_sce.txt"),
                         ReadSource("games/demo/script/v2_define.txt"), files, &why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  AllAssets assets;
  RouteReport r;
  for (auto _ : state) {
    r = ExploreRoutes(files, assets, {});
    benchmark::DoNotOptimize(r.states);
  }
  Report(state, r);
}
BENCHMARK(BM_ExploreDemo)->Unit(benchmark::kMillisecond);

void BM_ExploreGenerated(benchmark::State& state) {
  StoryFiles files;
  std::string why;
  if (!CompileStoryFiles(Utf8ToSjis(Generated(static_cast<int>(state.range(0)), 12)), "", files,
                         &why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  AllAssets assets;
  RouteReport r;
  for (auto _ : state) {
    r = ExploreRoutes(files, assets, {});
    benchmark::DoNotOptimize(r.states);
  }
  Report(state, r);
  state.counters["lines"] = static_cast<double>(files.sourceLines.size());
}
BENCHMARK(BM_ExploreGenerated)->Arg(12'500)->Arg(50'000)->Unit(benchmark::kMillisecond);

}  // namespace
