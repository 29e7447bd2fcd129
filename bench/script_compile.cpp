// Benchmark: compiling a generated 50,000-line scenario into "v2_sce.dat".
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/Encoding.h"
#include "script/ScenarioLoader.h"

namespace {

// Messages, flag arithmetic, labels with jumps to them, nested ifs and two-way selects: the mix
// of a real scenario, in blocks of 100 lines (seven labels and seven jumps each, which keeps 50,000
// lines within the 3999 labels and jump references a scenario may have).
std::string GenerateScenario(int lines) {
  std::string s = "KestraScript\r\n";
  // Starts at 1 because the header line is already in the text.
  int line = 1;
  int block = 0;
  char buf[2048];
  while (line + 100 <= lines) {
    // This part of a block is 26 lines, and the loop below adds 74 to make 100. The arguments must
    // stay in the order of the placeholders. JZ jumps back to the block's own scene label, while
    // Goto jumps forward to the label right after it, so every jump resolves within its block. The
    // modulo keeps flag numbers below 800.
    std::snprintf(buf, sizeof buf,
                  "Label scene%d\r\n"
                  "FlagSet f%d %d\r\n"
                  "FlagAdd f%d 1\r\n"
                  "w%07dヒロ「第%d場面のはじまり。」\r\n"
                  "ナレーション%d：静かな夜だった。\r\n"
                  "if (f%d >= 3)\r\n"
                  "  if (g%d == f%d)\r\n"
                  "    \"ミカ「入れ子の中の台詞%d」\"\r\n"
                  "    FlagSub g%d 2\r\n"
                  "  endif\r\n"
                  "else\r\n"
                  "  \"@!「独り言%d」\"\r\n"
                  "endif\r\n"
                  "Select (2)\r\n"
                  "case \"進む%d\"\r\n"
                  "  FlagInc f%d\r\n"
                  "  break\r\n"
                  "case \"戻る%d\"\r\n"
                  "  JZ f%d 0 scene%d\r\n"
                  "  break\r\n"
                  "endselect\r\n"
                  "CgMid ch%02d 1 100 0\r\n"
                  "Wait 5\r\n"
                  "同じ台詞がくり返される。\r\n"
                  "Goto next%d\r\nLabel next%d\r\n",
                  block, block % 800, block, block % 800, block, block, block, block % 800,
                  block % 800, (block + 1) % 800, block, (block + 2) % 800, block, block,
                  block % 800, block, block % 800, block, block % 50, block, block);
    s += buf;
    for (int i = 0; i < 74; ++i) {
      // The four kinds of line take turns: 74 lines give 19 voiced messages, 19 flag additions, 18
      // narrations and 18 picture commands.
      switch (i % 4) {
        case 0:
          std::snprintf(buf, sizeof buf, "w%07dミカ「第%d場面、%d行目の台詞です。」\r\n",
                        block * 100 + i, block, i);
          break;
        case 1:
          std::snprintf(buf, sizeof buf, "FlagAdd f%d %d\r\n", (block + i) % 800, i);
          break;
        case 2:
          std::snprintf(buf, sizeof buf, "地の文%d-%d。風が吹いていた。\r\n", block, i);
          break;
        default:
          std::snprintf(buf, sizeof buf, "CgMid ch%02d %d %d 0\r\n", i % 40, i % 10, i * 8);
          break;
      }
      s += buf;
    }
    line += 100;
    ++block;
  }
  // The literals are assembled as UTF-8 and converted once at the end, so the throughput below
  // counts Shift-JIS bytes.
  return kestra::Utf8ToSjis(s);
}

void BM_CompileScenario(benchmark::State& state) {
  const std::string source = GenerateScenario(static_cast<int>(state.range(0)));
  const std::string dir =
      (std::filesystem::temp_directory_path() / "kestra-bench-script-compile").string();
  std::filesystem::create_directories(dir);
  // The span only views the string's bytes, so source has to stay alive and unmodified until the
  // loop ends.
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(source.data()),
                                      source.size());
  for (auto _ : state) {
    // Each compile gets an empty alias table, so nothing defined by one iteration can affect the
    // next.
    kestra::AliasTable aliases;
    kestra::ScenarioCompileResult r =
        kestra::CompileScenario(bytes, dir, "v2_sce", aliases, kestra::CompilerEnvironment{});
    if (r.status != kestra::CompileStatus::Ok) state.SkipWithError(r.reason.c_str());
    benchmark::DoNotOptimize(r.stats.texts);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(source.size()));
  state.counters["source_lines"] = static_cast<double>(state.range(0));
  // Removes the directory with whatever the compiles wrote there, after timing has ended.
  std::filesystem::remove_all(dir);
}
// 50,000 lines is the target; the smaller sizes show that the block scans keep the time linear.
BENCHMARK(BM_CompileScenario)->Arg(12500)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
