// What a save costs the player: the whole 3 MB slot file and the system data, scrambled and
// written crash-safe (fsync and rename included), and reading the slot file back.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "save/SaveStore.h"
#include "save/SystemData.h"

namespace {

std::string BenchDir() {
  std::string dir = (std::filesystem::temp_directory_path() / "kestra-bench-save").string();
  std::filesystem::create_directories(dir);
  return dir;
}

void BM_SaveSlot(benchmark::State& state) {
  kestra::SaveStore store;
  store.SetDirectory(BenchDir());
  store.ClearLive();
  for (auto _ : state) benchmark::DoNotOptimize(store.Save(5));
  state.SetBytesProcessed(state.iterations() * kestra::kSaveFilePayloadSize);
}
BENCHMARK(BM_SaveSlot)->Unit(benchmark::kMillisecond);

void BM_ReadSaveFile(benchmark::State& state) {
  kestra::SaveStore store;
  store.SetDirectory(BenchDir());
  store.ClearLive();
  store.Save(5);
  for (auto _ : state) benchmark::DoNotOptimize(store.ReadFile());
  state.SetBytesProcessed(state.iterations() * kestra::kSaveFilePayloadSize);
}
BENCHMARK(BM_ReadSaveFile)->Unit(benchmark::kMillisecond);

void BM_SaveSystemData(benchmark::State& state) {
  kestra::SystemData system;
  system.SetDirectory(BenchDir());
  for (auto _ : state) benchmark::DoNotOptimize(system.Save());
}
BENCHMARK(BM_SaveSystemData)->Unit(benchmark::kMillisecond);

}  // namespace
