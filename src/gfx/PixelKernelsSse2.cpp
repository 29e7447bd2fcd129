// SSE2 forms of the XRGB32 row kernels (SSE2 is part of every x86-64 processor).
#include "gfx/PixelKernels.h"

#include <emmintrin.h>

namespace kestra {

namespace {

// Gives the shared kernel source its vector type and operations under fixed names. The AVX2 file
// has a struct with the same members, so an operation added for the shared source is needed in
// both.
struct V {
  using T = __m128i;
  using F = __m128;
  static constexpr int kPixels = 4;
  // Unaligned loads and stores let a row start at any pixel.
  static T Load(const std::uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const T*>(p)); }
  static void Store(std::uint32_t* p, T v) { _mm_storeu_si128(reinterpret_cast<T*>(p), v); }
  static T Zero() { return _mm_setzero_si128(); }
  static T Set16(short v) { return _mm_set1_epi16(v); }
  static T Set32(int v) { return _mm_set1_epi32(v); }
  static F SetF(float v) { return _mm_set1_ps(v); }
  static T And(T a, T b) { return _mm_and_si128(a, b); }
  // The first operand is the one inverted: (~a) & b.
  static T AndNot(T a, T b) { return _mm_andnot_si128(a, b); }
  static T Or(T a, T b) { return _mm_or_si128(a, b); }
  static T Xor(T a, T b) { return _mm_xor_si128(a, b); }
  static T Add16(T a, T b) { return _mm_add_epi16(a, b); }
  static T Sub16(T a, T b) { return _mm_sub_epi16(a, b); }
  static T Mul16(T a, T b) { return _mm_mullo_epi16(a, b); }
  static T MulHiU16(T a, T b) { return _mm_mulhi_epu16(a, b); }
  // A logical shift, so 16-bit sums up to 255 * 255 = 65025 are not taken as negative.
  static T Srl8(T a) { return _mm_srli_epi16(a, 8); }
  static T Sll8(T a) { return _mm_slli_epi16(a, 8); }
  static T AddsU8(T a, T b) { return _mm_adds_epu8(a, b); }
  static T SubsU8(T a, T b) { return _mm_subs_epu8(a, b); }
  static T AddU8(T a, T b) { return _mm_add_epi8(a, b); }
  static T CmpEq32(T a, T b) { return _mm_cmpeq_epi32(a, b); }
  static T UnpackLo16(T a, T b) { return _mm_unpacklo_epi16(a, b); }
  static T UnpackHi16(T a, T b) { return _mm_unpackhi_epi16(a, b); }
  // Packs with signed saturation, which leaves channel values of 0 to 255 unchanged.
  static T Pack32(T a, T b) { return _mm_packs_epi32(a, b); }
  // Converts by truncation, matching the cast in the reference MaskFade.
  static T TruncMul(T a, F f) { return _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(a), f)); }
};

#include "gfx/PixelKernelsSimd.inl"

}  // namespace

const Kernels32& Sse2Kernels32() { return kSimdKernels; }

}  // namespace kestra
