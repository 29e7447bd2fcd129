// What the resource layer costs per picture and per script: archive lookups and member reads,
// the scrambler's throughput and the script reader's token rate.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "res/FileScrambler.h"
#include "res/PackArchive.h"
#include "res/ScriptReader.h"

namespace {

using namespace kestra;

// An archive of 3000 small members and one 256 KiB picture-sized member, built once.
const std::string& BenchArchive() {
  // The lambda runs on the first call alone, because it initialises a function-local static. Later
  // calls return the same path, so every benchmark here shares one archive and must leave it
  // unchanged.
  static const std::string path = [] {
    std::string dir = (std::filesystem::temp_directory_path() / "kestra-bench-res").string();
    std::filesystem::create_directories(dir);
    std::string p = dir + "/bench.pck";
    PackArchive a;
    // The count announced here matches the members added below: 3000 small ones plus the picture
    // makes 3001. Change it together with the loop.
    a.BeginBuild(3001);
    MemoryFile small, big;
    small.Allocate(64);
    big.Allocate(256 * 1024);
    for (int i = 0; i < 3000; ++i)
      a.AddMemoryMember(("p_member_" + std::to_string(i) + ".cwp").c_str(), &small);
    a.AddMemoryMember("p_title_a.cwp", &big);
    a.Build(p.c_str());
    return p;
  }();
  return path;
}

// Looks for the member that was added last, in upper case although it was added in lower case, so
// a hit requires a lookup that ignores case. Opening stays outside the timed loop.
void BM_ArchiveFindLastOf3000(benchmark::State& state) {
  PackArchive a;
  a.Open(BenchArchive().c_str());
  for (auto _ : state) benchmark::DoNotOptimize(a.FindByName("P_TITLE_A.CWP"));
}
BENCHMARK(BM_ArchiveFindLastOf3000);

// A new PackArchive per iteration puts construction, reading the index and destruction all inside
// the measured time.
void BM_ArchiveOpenIndexOf3001(benchmark::State& state) {
  for (auto _ : state) {
    PackArchive a;
    benchmark::DoNotOptimize(a.Open(BenchArchive().c_str()));
  }
}
BENCHMARK(BM_ArchiveOpenIndexOf3001)->Unit(benchmark::kMicrosecond);

void BM_ArchiveReadPicture256K(benchmark::State& state) {
  PackArchive a;
  a.Open(BenchArchive().c_str());
  // One MemoryFile serves all iterations, so each read after the first meets a buffer that has
  // already been filled.
  MemoryFile m;
  for (auto _ : state) benchmark::DoNotOptimize(a.ReadByNameInto("p_title_a.cwp", &m));
  state.SetBytesProcessed(state.iterations() * 256 * 1024);
}
BENCHMARK(BM_ArchiveReadPicture256K)->Unit(benchmark::kMicrosecond);

void BM_Unscramble1M(benchmark::State& state) {
  // The scrambled form is given 20 bytes more than its payload: 1,048,576 + 20 = 1,048,596.
  // Scrambling happens once before the loop, which leaves only Unscramble timed.
  std::vector<std::uint8_t> plain(1 << 20, 7), file((1 << 20) + 20), out(1 << 20);
  FileScrambler s;
  s.Scramble(plain.data(), 1 << 20, file.data(), static_cast<std::uint32_t>(file.size()));
  for (auto _ : state)
    benchmark::DoNotOptimize(
        s.Unscramble(file.data(), static_cast<std::uint32_t>(file.size()), out.data(), 1 << 20));
  state.SetBytesProcessed(state.iterations() * (1 << 20));
}
BENCHMARK(BM_Unscramble1M)->Unit(benchmark::kMicrosecond);

void BM_ScriptTokens(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 2000; ++i)
    text += "CgMidXY \"p_title_a\" 0x1f, -12 // note\n/* block */ Msg \"text, here\"\n";
  ByteString t;
  std::int64_t tokens = 0;
  for (auto _ : state) {
    // The inner loop reads until ReadToken fails, which uses the reader up, so each iteration
    // opens a new one over the same text. The ByteString is kept across iterations.
    ScriptReader r;
    r.OpenMemory(text.data(), static_cast<std::uint32_t>(text.size()));
    while (Ok(r.ReadToken(t))) ++tokens;
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.counters["tokens/s"] =
      benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptTokens)->Unit(benchmark::kMicrosecond);

}  // namespace
