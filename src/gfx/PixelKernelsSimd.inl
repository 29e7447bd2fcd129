// Vector bodies of the XRGB32 row kernels, written once over a vector type V (SSE2 or AVX2).
// Included inside an unnamed namespace by PixelKernelsSse2.cpp and PixelKernelsAvx2.cpp, so each
// file gets its own copy compiled for its instruction set.
//
// Channels are split into the even bytes (blue, red) and the odd bytes (green, fourth) of each
// pixel, each zero-extended to 16 bits, which keeps the 16-bit products exact without unpacking.
// The mask blend uses d * (255 - m) + s * m = (d << 8) - d + (s - d) * m: the true value lies in
// 0..65025, so the wrapping 16-bit arithmetic gives it exactly.

using Vec = typename V::T;

struct Split {
  Vec even;
  Vec odd;
};

inline Split SplitBytes(Vec v) { return {V::And(v, V::Set16(0x00FF)), V::Srl8(v)}; }

// Even bytes of the 16-bit lanes a and b' where a holds the even result in its high byte and b
// the odd result in its high byte.
inline Vec JoinHigh(Vec evenHigh, Vec oddHigh) {
  return V::Or(V::Srl8(evenHigh), V::AndNot(V::Set16(0x00FF), oddHigh));
}

// (d * (255 - w) + s * w) >> 8 for all bytes, w given split.
inline Vec Blend(Vec d, Vec s, Split w) {
  const Split ds = SplitBytes(d);
  const Split ss = SplitBytes(s);
  const Vec te = V::Add16(V::Sub16(V::Sll8(d), ds.even), V::Mul16(V::Sub16(ss.even, ds.even), w.even));
  const Vec dOddHigh = V::AndNot(V::Set16(0x00FF), d);
  const Vec to = V::Add16(V::Sub16(dOddHigh, ds.odd), V::Mul16(V::Sub16(ss.odd, ds.odd), w.odd));
  return JoinHigh(te, to);
}

// The same with constant weights w and 255 - w given split: two products per lane and no
// differences, which is what the constant-alpha copies run on.
inline Vec BlendConstant(Vec d, Vec s, Split w, Split inverse) {
  const Split ds = SplitBytes(d);
  const Split ss = SplitBytes(s);
  const Vec te = V::Add16(V::Mul16(ds.even, inverse.even), V::Mul16(ss.even, w.even));
  const Vec to = V::Add16(V::Mul16(ds.odd, inverse.odd), V::Mul16(ss.odd, w.odd));
  return JoinHigh(te, to);
}

// (d * c) >> 8 for all bytes, c given split.
inline Vec MultiplyBytes(Vec d, Split c) {
  const Split ds = SplitBytes(d);
  return JoinHigh(V::Mul16(ds.even, c.even), V::Mul16(ds.odd, c.odd));
}

inline Split SplitConstant(std::uint32_t c) {
  return {V::Set32(static_cast<int>(c & 0x00FF00FFu)),
          V::Set32(static_cast<int>((c >> 8) & 0x00FF00FFu))};
}

// Keeps d where s equals key, else takes r.
inline Vec SelectKey(Vec d, Vec s, Vec r, Vec key) {
  const Vec eq = V::CmpEq32(s, key);
  return V::Or(V::And(eq, d), V::AndNot(eq, r));
}

void SimdFill(std::uint32_t* d, int n, std::uint32_t c) {
  const Vec v = V::Set32(static_cast<int>(c));
  int i = 0;
  for (; i + 4 * V::kPixels <= n; i += 4 * V::kPixels) {
    V::Store(d + i, v);
    V::Store(d + i + V::kPixels, v);
    V::Store(d + i + 2 * V::kPixels, v);
    V::Store(d + i + 3 * V::kPixels, v);
  }
  for (; i + V::kPixels <= n; i += V::kPixels) V::Store(d + i, v);
  for (; i < n; ++i) d[i] = c;
}

void SimdCopyKey(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t key) {
  const Vec k = V::Set32(static_cast<int>(key));
  int i = 0;
  for (; i + V::kPixels <= n; i += V::kPixels) {
    const Vec sv = V::Load(s + i);
    V::Store(d + i, SelectKey(V::Load(d + i), sv, sv, k));
  }
  ReferenceKernels32().copyKey(d + i, s + i, n - i, key);
}

void SimdAdd(std::uint32_t* d, const std::uint32_t* s, int n) {
  int i = 0;
  for (; i + V::kPixels <= n; i += V::kPixels) V::Store(d + i, V::AddsU8(V::Load(d + i), V::Load(s + i)));
  ReferenceKernels32().add(d + i, s + i, n - i);
}

void SimdSubtract(std::uint32_t* d, const std::uint32_t* s, int n) {
  int i = 0;
  for (; i + V::kPixels <= n; i += V::kPixels) V::Store(d + i, V::SubsU8(V::Load(d + i), V::Load(s + i)));
  ReferenceKernels32().subtract(d + i, s + i, n - i);
}

void SimdMultiply(std::uint32_t* d, const std::uint32_t* s, int n) {
  int i = 0;
  for (; i + V::kPixels <= n; i += V::kPixels) {
    V::Store(d + i, MultiplyBytes(V::Load(d + i), SplitBytes(V::Load(s + i))));
  }
  ReferenceKernels32().multiply(d + i, s + i, n - i);
}

void SimdAlphaColor(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t alpha) {
  const Split a = SplitConstant(alpha);
  const Split inv = SplitConstant(~alpha);
  int i = 0;
  for (; i + V::kPixels <= n; i += V::kPixels) {
    V::Store(d + i, BlendConstant(V::Load(d + i), V::Load(s + i), a, inv));
  }
  ReferenceKernels32().alphaColor(d + i, s + i, n - i, alpha);
}

void SimdKeyAlpha(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t key,
                  std::uint32_t alpha) {
  const Split a = SplitConstant(alpha);
  const Split inv = SplitConstant(~alpha);
  const Vec k = V::Set32(static_cast<int>(key));
  int i = 0;
  for (; i + V::kPixels <= n; i += V::kPixels) {
    const Vec dv = V::Load(d + i);
    const Vec sv = V::Load(s + i);
    V::Store(d + i, SelectKey(dv, sv, BlendConstant(dv, sv, a, inv), k));
  }
  ReferenceKernels32().keyAlpha(d + i, s + i, n - i, key, alpha);
}

void SimdMask(std::uint32_t* d, const std::uint32_t* s, const std::uint32_t* m, int n) {
  int i = 0;
  for (; i + V::kPixels <= n; i += V::kPixels) {
    V::Store(d + i, Blend(V::Load(d + i), V::Load(s + i), SplitBytes(V::Load(m + i))));
  }
  ReferenceKernels32().mask(d + i, s + i, m + i, n - i);
}

// trunc(w * opacity) for 16-bit lanes holding 0..255, in single precision like the reference.
inline Vec FadeWeights16(Vec w, typename V::F opacity) {
  const Vec zero = V::Zero();
  const Vec lo = V::TruncMul(V::UnpackLo16(w, zero), opacity);
  const Vec hi = V::TruncMul(V::UnpackHi16(w, zero), opacity);
  return V::Pack32(lo, hi);
}

void SimdMaskFade(std::uint32_t* d, const std::uint32_t* s, const std::uint32_t* m, int n,
                  const FadeWeights& weights) {
  int i = 0;
  if (weights.multiplier == 65536) {
    // Full opacity: the weights are the mask itself.
    for (; i + V::kPixels <= n; i += V::kPixels) {
      V::Store(d + i, Blend(V::Load(d + i), V::Load(s + i), SplitBytes(V::Load(m + i))));
    }
  } else if (weights.multiplier >= 0) {
    const Vec k = V::Set16(static_cast<short>(static_cast<std::uint16_t>(weights.multiplier)));
    for (; i + V::kPixels <= n; i += V::kPixels) {
      const Split w = SplitBytes(V::Load(m + i));
      const Split a = {V::MulHiU16(w.even, k), V::MulHiU16(w.odd, k)};
      V::Store(d + i, Blend(V::Load(d + i), V::Load(s + i), a));
    }
  } else {
    const typename V::F op = V::SetF(weights.opacity);
    for (; i + V::kPixels <= n; i += V::kPixels) {
      const Split w = SplitBytes(V::Load(m + i));
      const Split a = {FadeWeights16(w.even, op), FadeWeights16(w.odd, op)};
      V::Store(d + i, Blend(V::Load(d + i), V::Load(s + i), a));
    }
  }
  ReferenceKernels32().maskFade(d + i, s + i, m + i, n - i, weights);
}

void SimdAddColor(std::uint32_t* d, int n, std::uint32_t c) {
  const Vec k = V::Set32(static_cast<int>(c));
  int i = 0;
  for (; i + V::kPixels <= n; i += V::kPixels) V::Store(d + i, V::AddsU8(V::Load(d + i), k));
  ReferenceKernels32().addColor(d + i, n - i, c);
}

void SimdSubtractColor(std::uint32_t* d, int n, std::uint32_t c) {
  const Vec k = V::Set32(static_cast<int>(c));
  int i = 0;
  for (; i + V::kPixels <= n; i += V::kPixels) V::Store(d + i, V::SubsU8(V::Load(d + i), k));
  ReferenceKernels32().subtractColor(d + i, n - i, c);
}

void SimdScreenColor(std::uint32_t* d, int n, std::uint32_t c) {
  const Split k = SplitConstant(c);
  const Vec ones = V::Set32(-1);
  int i = 0;
  for (; i + V::kPixels <= n; i += V::kPixels) {
    const Vec dv = V::Load(d + i);
    // (255 - d) * c >> 8 never exceeds 255 - d, so the byte add cannot carry.
    V::Store(d + i, V::AddU8(dv, MultiplyBytes(V::Xor(dv, ones), k)));
  }
  ReferenceKernels32().screenColor(d + i, n - i, c);
}

void SimdMultiplyColor(std::uint32_t* d, int n, std::uint32_t c) {
  const Split k = SplitConstant(c);
  int i = 0;
  for (; i + V::kPixels <= n; i += V::kPixels) V::Store(d + i, MultiplyBytes(V::Load(d + i), k));
  ReferenceKernels32().multiplyColor(d + i, n - i, c);
}

const Kernels32 kSimdKernels = {SimdFill,          SimdCopyKey,     SimdAdd,          SimdSubtract,
                                SimdMultiply,      SimdAlphaColor,  SimdKeyAlpha,     SimdMask,
                                SimdMaskFade,      SimdAddColor,    SimdSubtractColor,
                                SimdScreenColor,   SimdMultiplyColor};
