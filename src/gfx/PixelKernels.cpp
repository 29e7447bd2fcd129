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
  static KernelLevel level = BestKernelLevel();
  return level;
}
}  // namespace

bool CpuHasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

KernelLevel BestKernelLevel() { return CpuHasAvx2() ? KernelLevel::Avx2 : KernelLevel::Sse2; }

const Kernels32& ActiveKernels32() { return KernelsOf(CurrentLevel()); }
KernelLevel ActiveKernelLevel() { return CurrentLevel(); }
void SetKernelLevel(KernelLevel level) { CurrentLevel() = Clamp(level); }

}  // namespace kestra
