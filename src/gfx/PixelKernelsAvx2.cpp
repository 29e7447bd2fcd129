// AVX2 forms of the XRGB32 row kernels, used only when the processor reports AVX2 at run time.
#include <immintrin.h>

#include "gfx/PixelKernels.h"

// Everything below is compiled for AVX2. It has internal linkage, so no AVX2 instruction can
// leak into code shared with the other files through an inline function picked by the linker.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace kestra {

namespace {

struct V {
  using T = __m256i;
  using F = __m256;
  static constexpr int kPixels = 8;
  static T Load(const std::uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const T*>(p));
  }
  static void Store(std::uint32_t* p, T v) { _mm256_storeu_si256(reinterpret_cast<T*>(p), v); }
  static T Zero() { return _mm256_setzero_si256(); }
  static T Set16(short v) { return _mm256_set1_epi16(v); }
  static T Set32(int v) { return _mm256_set1_epi32(v); }
  static F SetF(float v) { return _mm256_set1_ps(v); }
  static T And(T a, T b) { return _mm256_and_si256(a, b); }
  static T AndNot(T a, T b) { return _mm256_andnot_si256(a, b); }
  static T Or(T a, T b) { return _mm256_or_si256(a, b); }
  static T Xor(T a, T b) { return _mm256_xor_si256(a, b); }
  static T Add16(T a, T b) { return _mm256_add_epi16(a, b); }
  static T Sub16(T a, T b) { return _mm256_sub_epi16(a, b); }
  static T Mul16(T a, T b) { return _mm256_mullo_epi16(a, b); }
  static T MulHiU16(T a, T b) { return _mm256_mulhi_epu16(a, b); }
  static T Srl8(T a) { return _mm256_srli_epi16(a, 8); }
  static T Sll8(T a) { return _mm256_slli_epi16(a, 8); }
  static T AddsU8(T a, T b) { return _mm256_adds_epu8(a, b); }
  static T SubsU8(T a, T b) { return _mm256_subs_epu8(a, b); }
  static T AddU8(T a, T b) { return _mm256_add_epi8(a, b); }
  static T CmpEq32(T a, T b) { return _mm256_cmpeq_epi32(a, b); }
  // Unpack and pack work within each 128-bit half alike, so the pair restores lane order.
  static T UnpackLo16(T a, T b) { return _mm256_unpacklo_epi16(a, b); }
  static T UnpackHi16(T a, T b) { return _mm256_unpackhi_epi16(a, b); }
  static T Pack32(T a, T b) { return _mm256_packs_epi32(a, b); }
  static T TruncMul(T a, F f) {
    return _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(a), f));
  }
};

#include "gfx/PixelKernelsSimd.inl"

}  // namespace

const Kernels32& Avx2Kernels32() { return kSimdKernels; }

}  // namespace kestra

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
