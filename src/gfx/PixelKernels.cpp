// Choice of the row kernels: the best the processor has, or the level a test or benchmark asks for.
#include "gfx/PixelKernels.h"

namespace kestra {

namespace {
KernelLevel Clamp(KernelLevel level) {
  return level == KernelLevel::Avx2 && !CpuHasAvx2() ? KernelLevel::Sse2 : level;
}
const Kernels32& KernelsOf(KernelLevel level) {
  switch (level) {
    case KernelLevel::Reference:
      return ReferenceKernels32();
    case KernelLevel::Sse2:
      return Sse2Kernels32();
    case KernelLevel::Avx2:
      return Avx2Kernels32();
  }
  return ReferenceKernels32();
}
KernelLevel& CurrentLevel() {
  // Set up on first use, so the processor is asked once and a level picked later stays in force.
  static KernelLevel level = BestKernelLevel();
  return level;
}
}  // namespace

FadeWeights MakeFadeWeights(float opacity) {
  FadeWeights w;
  w.opacity = opacity;
  std::uint32_t table[256];
  for (int m = 0; m < 256; ++m) {
    table[m] = static_cast<std::uint32_t>(static_cast<float>(m) * opacity);
  }
  // Tries a multiplier on all 256 mask values, so an accepted one cannot differ from the
  // single-precision result.
  auto exact = [&](std::int64_t k) {
    for (int m = 0; m < 256; ++m) {
      if (static_cast<std::uint32_t>((m * k) >> 16) != table[m]) return false;
    }
    return true;
  };
  if (exact(65536)) {
    w.multiplier = 65536;
    return w;
  }
  // Truncation can put the exact multiplier slightly off the scaled opacity, so its neighbours are
  // tried too. For opacity 0.5 the base is 32768; 32766 and 32767 fail at m = 2, giving 0 instead
  // of 1, and 32768 passes. Candidates stay below 65536 to fit 16 bits.
  const std::int64_t base = static_cast<std::int64_t>(static_cast<double>(opacity) * 65536.0);
  for (std::int64_t k = base - 2; k <= base + 2; ++k) {
    if (k >= 0 && k < 65536 && exact(k)) {
      w.multiplier = static_cast<int>(k);
      return w;
    }
  }
  return w;
}

bool CpuHasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

KernelLevel BestKernelLevel() { return CpuHasAvx2() ? KernelLevel::Avx2 : KernelLevel::Sse2; }

const Kernels32& ActiveKernels32() { return KernelsOf(CurrentLevel()); }
KernelLevel ActiveKernelLevel() { return CurrentLevel(); }
void SetKernelLevel(KernelLevel level) { CurrentLevel() = Clamp(level); }

}  // namespace kestra
