// Plain per-channel loops of the XRGB32 row kernels: the definition the vector forms are held to.
#include <cmath>

#include "gfx/PixelKernels.h"

namespace kestra {

namespace {

// Channel 0 is the lowest byte, blue, and channel 3 the fourth byte.
inline std::uint32_t Channel(std::uint32_t v, int i) { return (v >> (8 * i)) & 0xFF; }

template <typename F>
inline std::uint32_t PerChannel(F f) {
  std::uint32_t r = 0;
  // The mask keeps a result from spilling into the next channel. The pixel is returned whole, so
  // the lambdas below can read d[i] while its new value is being built.
  for (int i = 0; i < 4; ++i) r |= (static_cast<std::uint32_t>(f(i)) & 0xFF) << (8 * i);
  return r;
}

void Fill(std::uint32_t* d, int n, std::uint32_t c) {
  for (int i = 0; i < n; ++i) d[i] = c;
}

void CopyKey(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t key) {
  for (int i = 0; i < n; ++i) {
    // The key is compared with all 32 bits, so a pixel with the same colour but another fourth
    // byte is copied.
    if (s[i] != key) d[i] = s[i];
  }
}

void Add(std::uint32_t* d, const std::uint32_t* s, int n) {
  for (int i = 0; i < n; ++i) {
    d[i] = PerChannel([&](int c) {
      const std::uint32_t v = Channel(d[i], c) + Channel(s[i], c);
      return v > 255 ? 255 : v;
    });
  }
}

void Subtract(std::uint32_t* d, const std::uint32_t* s, int n) {
  for (int i = 0; i < n; ++i) {
    d[i] = PerChannel([&](int c) {
      // Signed on purpose: 50 - 80 must come out as -30 and clamp to 0, where unsigned arithmetic
      // would wrap to a huge value.
      const int v = static_cast<int>(Channel(d[i], c)) - static_cast<int>(Channel(s[i], c));
      return v < 0 ? 0 : v;
    });
  }
}

void Multiply(std::uint32_t* d, const std::uint32_t* s, int n) {
  for (int i = 0; i < n; ++i) {
    // Shifting by 8 divides by 256, not 255, so even 255 * 255 gives 254 and multiplying by white
    // darkens slightly.
    d[i] = PerChannel([&](int c) { return (Channel(d[i], c) * Channel(s[i], c)) >> 8; });
  }
}

inline std::uint32_t AlphaPixel(std::uint32_t d, std::uint32_t s, std::uint32_t alpha) {
  return PerChannel([&](int c) {
    const std::uint32_t a = Channel(alpha, c);
    // The weights add up to 255 but the sum is divided by 256. With s = 200, d = 100 and a = 128
    // it is 38300 >> 8 = 149. At a = 255 a source of 255 lands as 254, so full alpha is not an
    // exact copy.
    return (Channel(s, c) * a + Channel(d, c) * (255 - a)) >> 8;
  });
}

void AlphaColor(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t alpha) {
  for (int i = 0; i < n; ++i) d[i] = AlphaPixel(d[i], s[i], alpha);
}

void KeyAlpha(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t key,
              std::uint32_t alpha) {
  for (int i = 0; i < n; ++i) {
    if (s[i] != key) d[i] = AlphaPixel(d[i], s[i], alpha);
  }
}

void Mask(std::uint32_t* d, const std::uint32_t* s, const std::uint32_t* m, int n) {
  for (int i = 0; i < n; ++i) {
    d[i] = PerChannel([&](int c) {
      const std::uint32_t mc = Channel(m[i], c);
      return (Channel(d[i], c) * (255 - mc) + Channel(s[i], c) * mc) >> 8;
    });
  }
}

void MaskFade(std::uint32_t* d, const std::uint32_t* s, const std::uint32_t* m, int n,
              const FadeWeights& weights) {
  const float opacity = weights.opacity;
  for (int i = 0; i < n; ++i) {
    d[i] = PerChannel([&](int c) {
      // The weight is cut to an integer before blending: m = 255 at opacity 0.5 gives 127, not
      // 127.5. MakeFadeWeights builds its table with the same expression, and the two must stay
      // alike.
      const std::uint32_t a =
          static_cast<std::uint32_t>(static_cast<float>(Channel(m[i], c)) * opacity);
      return (Channel(d[i], c) * (255 - a) + Channel(s[i], c) * a) >> 8;
    });
  }
}

void AddColor(std::uint32_t* d, int n, std::uint32_t k) {
  for (int i = 0; i < n; ++i) {
    d[i] = PerChannel([&](int c) {
      const std::uint32_t v = Channel(d[i], c) + Channel(k, c);
      return v > 255 ? 255 : v;
    });
  }
}

void SubtractColor(std::uint32_t* d, int n, std::uint32_t k) {
  for (int i = 0; i < n; ++i) {
    d[i] = PerChannel([&](int c) {
      const int v = static_cast<int>(Channel(d[i], c)) - static_cast<int>(Channel(k, c));
      return v < 0 ? 0 : v;
    });
  }
}

void ScreenColor(std::uint32_t* d, int n, std::uint32_t k) {
  for (int i = 0; i < n; ++i) {
    d[i] = PerChannel([&](int c) {
      const std::uint32_t v = Channel(d[i], c);
      // Needs no clamp, as the added part never exceeds 255 - v. For v = 100 and a colour channel
      // of 128 it is 155 * 128 >> 8 = 77, giving 177.
      return v + (((255 - v) * Channel(k, c)) >> 8);
    });
  }
}

void MultiplyColor(std::uint32_t* d, int n, std::uint32_t k) {
  for (int i = 0; i < n; ++i) {
    d[i] = PerChannel([&](int c) { return (Channel(d[i], c) * Channel(k, c)) >> 8; });
  }
}

// Filled by position, so the order must follow the fields of Kernels32. Several entries share a
// signature, such as Add, Subtract and Multiply, and swapping them would still compile.
const Kernels32 kReference = {Fill,          CopyKey,     Add,          Subtract, Multiply,
                              AlphaColor,    KeyAlpha,    Mask,         MaskFade, AddColor,
                              SubtractColor, ScreenColor, MultiplyColor};

}  // namespace

const Kernels32& ReferenceKernels32() { return kReference; }

}  // namespace kestra
