// Row kernels of the hot XRGB32 operations, in a reference form and vector forms picked at run
// time.
#pragma once

#include <cstdint>

namespace kestra {

// Every kernel works on n pixels of one row. Per-channel arithmetic applies to all four bytes of
// a pixel alike (the fourth byte is 0 in every colour the engine converts and in its own
// pictures), which lets the vector forms treat a row as plain bytes. The vector forms must give
// exactly the reference's bytes; a test holds them to it.
// The weights of a faded mask, a = trunc(m * opacity) in single precision. `multiplier` is an
// integer form of the same function found when the operation starts: a = (m * multiplier) >> 16
// for every m (65536 stands for a = m), or -1 when no such integer form is exact, in which case
// the vector forms compute in single precision like the reference.
struct FadeWeights {
  float opacity = 1.0f;
  int multiplier = -1;
};
FadeWeights MakeFadeWeights(float opacity);

struct Kernels32 {
  void (*fill)(std::uint32_t* d, int n, std::uint32_t c);
  void (*copyKey)(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t key);
  // d' = min(d + s, 255), max(d - s, 0), d * s >> 8.
  void (*add)(std::uint32_t* d, const std::uint32_t* s, int n);
  void (*subtract)(std::uint32_t* d, const std::uint32_t* s, int n);
  void (*multiply)(std::uint32_t* d, const std::uint32_t* s, int n);
  // d' = (s * a + d * (255 - a)) >> 8 with a the channels of alpha (an XRGB32 word).
  void (*alphaColor)(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t alpha);
  // The same, leaving d where s equals key.
  void (*keyAlpha)(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t key,
                   std::uint32_t alpha);
  // d' = (d * (255 - m) + s * m) >> 8.
  void (*mask)(std::uint32_t* d, const std::uint32_t* s, const std::uint32_t* m, int n);
  // a = trunc(m * opacity) in single precision, then the mask formula with a; opacity in [0, 1].
  void (*maskFade)(std::uint32_t* d, const std::uint32_t* s, const std::uint32_t* m, int n,
                   const FadeWeights& weights);
  // Colour adjustments with c an XRGB32 word: min(d + c, 255), max(d - c, 0),
  // d + ((255 - d) * c >> 8), d * c >> 8.
  void (*addColor)(std::uint32_t* d, int n, std::uint32_t c);
  void (*subtractColor)(std::uint32_t* d, int n, std::uint32_t c);
  void (*screenColor)(std::uint32_t* d, int n, std::uint32_t c);
  void (*multiplyColor)(std::uint32_t* d, int n, std::uint32_t c);
};

enum class KernelLevel { Reference, Sse2, Avx2 };

const Kernels32& ReferenceKernels32();
const Kernels32& Sse2Kernels32();
// Only valid when the processor has AVX2 (CpuHasAvx2).
const Kernels32& Avx2Kernels32();
bool CpuHasAvx2();

// The kernels the drawing operations use: the best the processor offers unless a test or a
// benchmark picks a level. Picking Avx2 on a processor without it picks Sse2.
const Kernels32& ActiveKernels32();
KernelLevel ActiveKernelLevel();
void SetKernelLevel(KernelLevel level);
KernelLevel BestKernelLevel();

}  // namespace kestra
