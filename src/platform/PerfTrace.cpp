// The benchmark trace: one line per event, flushed at once so a reader can follow it live.
#include "platform/PerfTrace.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace kestra {
namespace {

std::FILE* TraceFile() {
  static std::FILE* file = [] {
    const char* path = std::getenv("KESTRA_TRACE");
    return path && *path ? std::fopen(path, "w") : nullptr;
  }();
  return file;
}

long long Nanoseconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

}  // namespace

bool PerfTraceOn() { return TraceFile() != nullptr; }

void PerfTrace(std::string_view event) {
  std::FILE* file = TraceFile();
  if (!file) return;
  std::fprintf(file, "%lld %lld %.*s\n", Nanoseconds(CLOCK_MONOTONIC),
               Nanoseconds(CLOCK_PROCESS_CPUTIME_ID), static_cast<int>(event.size()), event.data());
  std::fflush(file);
}

}  // namespace kestra
