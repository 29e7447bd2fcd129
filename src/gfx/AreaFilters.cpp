// Mosaic, blur and rotation written once over the channel layout of each pixel format.
#include "gfx/AreaFilters.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>

#include <emmintrin.h>
#include <vector>

namespace kestra {

namespace {

// Channels of an XRGB32 pixel: its four bytes, averaged alike.
struct Format32 {
  using Pixel = std::uint32_t;
  static constexpr int kChannels = 4;
  static std::uint32_t Get(Pixel p, int c) { return (p >> (8 * c)) & 0xFF; }
  static Pixel Make(const std::uint32_t* ch) {
    return ch[0] | (ch[1] << 8) | (ch[2] << 16) | (ch[3] << 24);
  }
};

// Channels of an RGB555 pixel: blue, green, red, five bits each.
struct Format16 {
  using Pixel = std::uint16_t;
  static constexpr int kChannels = 3;
  static std::uint32_t Get(Pixel p, int c) { return (p >> (5 * c)) & 31; }
  static Pixel Make(const std::uint32_t* ch) {
    return static_cast<Pixel>(ch[0] | (ch[1] << 5) | (ch[2] << 10));
  }
};

int CeilDiv(int a, int b) { return (a + b - 1) / b; }

template <typename F>
void Mosaic(typename F::Pixel* pixels, int stride, const RECT& area, int size, int step,
            int originX, int originY) {
  if (area.right <= area.left || area.bottom <= area.top) return;
  // Move the grid origin by whole cells to the last grid line at or before the area's corner.
  auto align = [size](std::int64_t origin, std::int64_t edge) {
    if (edge < origin) return origin - size * ((origin - edge + size - 1) / size);
    return origin + size * ((edge - origin) / size);
  };
  const std::int64_t gx = align(originX, area.left);
  const std::int64_t gy = align(originY, area.top);
  using Pixel = typename F::Pixel;
  for (std::int64_t by = gy; by < area.bottom; by += size) {
    const int top = static_cast<int>(std::max<std::int64_t>(by, area.top));
    const int bottom = static_cast<int>(std::min<std::int64_t>(by + size, area.bottom));
    for (std::int64_t bx = gx; bx < area.right; bx += size) {
      const int left = static_cast<int>(std::max<std::int64_t>(bx, area.left));
      const int right = static_cast<int>(std::min<std::int64_t>(bx + size, area.right));
      std::uint64_t sum[4] = {0, 0, 0, 0};
      for (int y = top; y < bottom; y += step) {
        const Pixel* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = left; x < right; x += step) {
          for (int c = 0; c < F::kChannels; ++c) sum[c] += F::Get(row[x], c);
        }
      }
      const std::uint64_t count = static_cast<std::uint64_t>(CeilDiv(right - left, step)) *
                                  static_cast<std::uint64_t>(CeilDiv(bottom - top, step));
      std::uint32_t mean[4] = {0, 0, 0, 0};
      for (int c = 0; c < F::kChannels; ++c) mean[c] = static_cast<std::uint32_t>(sum[c] / count);
      const Pixel colour = F::Make(mean);
      for (int y = top; y < bottom; ++y) {
        Pixel* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = left; x < right; ++x) row[x] = colour;
      }
    }
  }
}

// Direct form: for every pixel, every sample of its window.
template <typename F>
void BlurDirect(typename F::Pixel* dst, int dstStride, const typename F::Pixel* src, int srcStride,
                const RECT& area, int radius, int step) {
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      std::uint64_t sum[4] = {0, 0, 0, 0};
      std::uint64_t count = 0;
      for (std::int64_t j = -(radius / step); j <= radius / step; ++j) {
        const std::int64_t sy = y + j * step;
        if (sy < area.top || sy >= area.bottom) continue;
        for (std::int64_t i = -(radius / step); i <= radius / step; ++i) {
          const std::int64_t sx = x + i * step;
          if (sx < area.left || sx >= area.right) continue;
          const auto p = src[sy * srcStride + sx];
          for (int c = 0; c < F::kChannels; ++c) sum[c] += F::Get(p, c);
          ++count;
        }
      }
      std::uint32_t ch[4] = {0, 0, 0, 0};
      for (int c = 0; c < F::kChannels; ++c) ch[c] = static_cast<std::uint32_t>(sum[c] / count);
      dst[static_cast<std::ptrdiff_t>(y) * dstStride + x] = F::Make(ch);
    }
  }
}

// Window [i - k*step, i + k*step] of index i among n, restricted to i's class mod step.
struct Window {
  int lo;
  int hi;
};
inline Window WindowOf(int i, int n, int k, int step) {
  const int up = std::min(k, (n - 1 - i) / step);
  const int down = std::min(k, i / step);
  return {i - down * step, i + up * step};
}

// Running-sum form: the window is a rectangle of samples, so the sum splits into a sum along the
// row followed by one down the column; both come from prefix sums taken every step-th element.
// Prefix sums wrap in 32 bits, and differences of wrapped sums are exact while the window's true
// sum stays below 2^32, which the caller guarantees by the window size.
template <typename F>
void BlurRunning(typename F::Pixel* dst, int dstStride, const typename F::Pixel* src, int srcStride,
                 const RECT& area, int radius, int step) {
  const int w = area.right - area.left;
  const int h = area.bottom - area.top;
  const int k = radius / step;
  constexpr int C = F::kChannels;
  std::vector<std::uint32_t> rows(static_cast<std::size_t>(w) * h * C);
  std::vector<std::uint32_t> prefix(static_cast<std::size_t>(w) * C);
  std::vector<std::uint32_t> countX(w);
  for (int i = 0; i < w; ++i) {
    const Window win = WindowOf(i, w, k, step);
    countX[i] = static_cast<std::uint32_t>((win.hi - win.lo) / step + 1);
  }
  for (int y = 0; y < h; ++y) {
    const auto* s = src + static_cast<std::ptrdiff_t>(area.top + y) * srcStride + area.left;
    for (int i = 0; i < w; ++i) {
      for (int c = 0; c < C; ++c) {
        const std::uint32_t before = i >= step ? prefix[(i - step) * C + c] : 0;
        prefix[i * C + c] = before + F::Get(s[i], c);
      }
    }
    std::uint32_t* out = rows.data() + static_cast<std::size_t>(y) * w * C;
    for (int i = 0; i < w; ++i) {
      const Window win = WindowOf(i, w, k, step);
      for (int c = 0; c < C; ++c) {
        const std::uint32_t below = win.lo >= step ? prefix[(win.lo - step) * C + c] : 0;
        out[i * C + c] = prefix[win.hi * C + c] - below;
      }
    }
  }
  // Column prefix sums in place, every step-th row.
  for (int y = step; y < h; ++y) {
    std::uint32_t* row = rows.data() + static_cast<std::size_t>(y) * w * C;
    const std::uint32_t* up = row - static_cast<std::size_t>(step) * w * C;
    for (int i = 0; i < w * C; ++i) row[i] += up[i];
  }
  for (int y = 0; y < h; ++y) {
    const Window win = WindowOf(y, h, k, step);
    const std::uint32_t countY = static_cast<std::uint32_t>((win.hi - win.lo) / step + 1);
    const std::uint32_t* hiRow = rows.data() + static_cast<std::size_t>(win.hi) * w * C;
    const std::uint32_t* loRow =
        win.lo >= step ? rows.data() + static_cast<std::size_t>(win.lo - step) * w * C : nullptr;
    auto* d = dst + static_cast<std::ptrdiff_t>(area.top + y) * dstStride + area.left;
    for (int i = 0; i < w; ++i) {
      const std::uint32_t count = countX[i] * countY;
      std::uint32_t ch[4] = {0, 0, 0, 0};
      for (int c = 0; c < C; ++c) {
        const std::uint32_t sum = hiRow[i * C + c] - (loRow ? loRow[i * C + c] : 0);
        ch[c] = sum / count;
      }
      d[i] = F::Make(ch);
    }
  }
}

// Small windows on XRGB32 (at most 257 samples, so every sum fits 16 bits): channel rows in
// 16-bit lanes, each window sum taken in one pass of vector additions, and the division as a
// product with the reciprocal of the count. The quotient is exact: sum + 0.5 over the count is
// at least 0.5 / 257 away from an integer, far more than the few units in the last place the
// single-precision product can be off.
void BlurSmall32(std::uint32_t* dst, int dstStride, const std::uint32_t* src, int srcStride,
                 const RECT& area, int k, int step) {
  const int w = area.right - area.left;
  const int h = area.bottom - area.top;
  const std::size_t rowLanes = static_cast<std::size_t>(w) * 4;
  // Horizontal window sums, rows padded to whole vectors. Only the rows one output row's window
  // spans are kept, in a ring, so the sums stay in the cache while they are added up.
  const std::size_t pitch = (rowLanes + 7) & ~std::size_t{7};
  const int ringRows = std::min(2 * k * step + 1, h);
  std::unique_ptr<std::uint16_t[]> sums(new std::uint16_t[pitch * ringRows]);
  std::vector<std::uint16_t> in(pitch + 8);
  std::vector<float> reciprocalX(w);
  for (int i = 0; i < w; ++i) {
    const Window win = WindowOf(i, w, k, step);
    reciprocalX[i] = 1.0f / static_cast<float>((win.hi - win.lo) / step + 1);
  }
  const __m128i zero = _mm_setzero_si128();
  // The columns whose whole window lies inside the area, in whole vectors of two pixels.
  const int innerLo = std::min(k * step, w);
  const int innerHi = std::max(innerLo, innerLo + ((w - k * step - innerLo) / 2) * 2);
  const int span = k * step * 4;  // lanes from the centre to the window's edge
  auto sumRow = [&](int y) {
    const std::uint32_t* s =
        src + static_cast<std::ptrdiff_t>(area.top + y) * srcStride + area.left;
    int i = 0;
    for (; i + 4 <= w; i += 4) {
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(in.data() + 4 * i), _mm_unpacklo_epi8(p, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(in.data() + 4 * i + 8),
                       _mm_unpackhi_epi8(p, zero));
    }
    for (; i < w; ++i) {
      for (int c = 0; c < 4; ++c) in[4 * i + c] = (s[i] >> (8 * c)) & 0xFF;
    }
    std::uint16_t* out = sums.get() + pitch * (y % ringRows);
    for (int x = innerLo; x < innerHi; x += 2) {
      const std::uint16_t* centre = in.data() + 4 * x;
      __m128i acc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(centre - span));
      for (int j = -span + 4 * step; j <= span; j += 4 * step) {
        acc = _mm_add_epi16(acc, _mm_loadu_si128(reinterpret_cast<const __m128i*>(centre + j)));
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), acc);
    }
    for (int x = 0; x < w; ++x) {
      if (x == innerLo) x = innerHi;
      if (x >= w) break;
      const Window win = WindowOf(x, w, k, step);
      for (int c = 0; c < 4; ++c) {
        std::uint32_t t = 0;
        for (int q = win.lo; q <= win.hi; q += step) t += in[4 * q + c];
        out[4 * x + c] = static_cast<std::uint16_t>(t);
      }
    }
  };
  int summed = 0;
  const __m128 half = _mm_set1_ps(0.5f);
  for (int y = 0; y < h; ++y) {
    const Window win = WindowOf(y, h, k, step);
    while (summed <= win.hi) sumRow(summed++);
    const float reciprocalY = 1.0f / static_cast<float>((win.hi - win.lo) / step + 1);
    const int rows = (win.hi - win.lo) / step + 1;
    // Rows of the window in the ring: win.lo, win.lo + step, ... wrapping at ringRows.
    const std::uint16_t* ring[2 * 7 + 1];
    for (int r = 0; r < rows; ++r) ring[r] = sums.get() + pitch * ((win.lo + r * step) % ringRows);
    std::uint32_t* d = dst + static_cast<std::ptrdiff_t>(area.top + y) * dstStride + area.left;
    auto convert = [&](__m128i lanes, int px) {
      const __m128 r = _mm_set1_ps(reciprocalX[px] * reciprocalY);
      const __m128 sum = _mm_cvtepi32_ps(lanes);
      return _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(sum, half), r));
    };
    int x = 0;
    for (; x + 2 <= w; x += 2) {
      __m128i acc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ring[0] + 4 * x));
      for (int r = 1; r < rows; ++r) {
        acc =
            _mm_add_epi16(acc, _mm_loadu_si128(reinterpret_cast<const __m128i*>(ring[r] + 4 * x)));
      }
      const __m128i lo = convert(_mm_unpacklo_epi16(acc, zero), x);
      const __m128i hi = convert(_mm_unpackhi_epi16(acc, zero), x + 1);
      const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(lo, hi), zero);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d + x), bytes);
    }
    for (; x < w; ++x) {
      std::uint32_t p = 0;
      for (int c = 0; c < 4; ++c) {
        std::uint32_t t = 0;
        for (int r = 0; r < rows; ++r) t += ring[r][4 * x + c];
        const float q = (static_cast<float>(t) + 0.5f) * (reciprocalX[x] * reciprocalY);
        p |= static_cast<std::uint32_t>(q) << (8 * c);
      }
      d[x] = p;
    }
  }
}

template <typename F>
void Blur(typename F::Pixel* dst, int dstStride, const typename F::Pixel* src, int srcStride,
          const RECT& area, int radius, int step, bool fast) {
  if (area.right <= area.left || area.bottom <= area.top) return;
  // A window is never wider than the area, so bound k by it before judging the 32-bit sums.
  const int extent = std::max(area.right - area.left, area.bottom - area.top);
  const std::int64_t k = std::min<std::int64_t>(radius / step, extent / step + 1);
  const std::int64_t samples = (2 * k + 1) * (2 * k + 1);
  if constexpr (std::is_same_v<F, Format32>) {
    if (fast && samples <= 257) {
      BlurSmall32(dst, dstStride, src, srcStride, area, static_cast<int>(k), step);
      return;
    }
  }
  if (fast && samples * 255 < 0xFFFFFFFFLL) {
    BlurRunning<F>(dst, dstStride, src, srcStride, area, static_cast<int>(k * step), step);
  } else {
    BlurDirect<F>(dst, dstStride, src, srcStride, area, static_cast<int>(k * step), step);
  }
}

template <typename Pixel>
void Rotate(const Pixel* src, int srcStride, int width, int height, Pixel* dst, int dstStride,
            int dstWidth, int dstHeight, float angle) {
  const int cx = width >> 1;
  const int cy = height >> 1;
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const int rows = std::min(height, dstHeight);
  const int cols = std::min(width, dstWidth);
  for (int i = 0; i < rows; ++i) {
    Pixel* out = dst + static_cast<std::ptrdiff_t>(i) * dstStride;
    const float dy = static_cast<float>(i - cy);
    for (int j = 0; j < cols; ++j) {
      const float dx = static_cast<float>(j - cx);
      const float fx = c * dx - s * dy;
      const float fy = s * dx + c * dy;
      // Far outside values cannot be converted to int; they can never land inside either.
      if (!(std::fabs(fx) < 1e9f) || !(std::fabs(fy) < 1e9f)) continue;
      const int sx = cx + static_cast<int>(fx);
      const int sy = cy + static_cast<int>(fy);
      if (sx >= 0 && sx < width && sy >= 0 && sy < height) {
        out[j] = src[static_cast<std::ptrdiff_t>(sy) * srcStride + sx];
      }
    }
  }
}

}  // namespace

void MosaicArea32(std::uint32_t* pixels, int stride, const RECT& area, int size, int step,
                  int originX, int originY) {
  Mosaic<Format32>(pixels, stride, area, size, step, originX, originY);
}
void MosaicArea32Rows(std::uint32_t* pixels, int stride, const RECT& area, int size, int step,
                      int originX, int originY) {
  if (area.right <= area.left || area.bottom <= area.top) return;
  const std::int64_t perSide =
      (std::min<std::int64_t>(size, std::max(area.right - area.left, area.bottom - area.top)) +
       step - 1) /
      step;
  if (perSide * perSide > 257) {
    MosaicArea32(pixels, stride, area, size, step, originX, originY);
    return;
  }
  auto align = [size](std::int64_t origin, std::int64_t edge) {
    if (edge < origin) return origin - size * ((origin - edge + size - 1) / size);
    return origin + size * ((edge - origin) / size);
  };
  const std::int64_t gx = align(originX, area.left);
  const std::int64_t gy = align(originY, area.top);
  // Cell edges along a row, shared by every block row.
  std::vector<int> edges;
  for (std::int64_t bx = gx; bx < area.right; bx += size) {
    edges.push_back(static_cast<int>(std::max<std::int64_t>(bx, area.left)));
  }
  edges.push_back(area.right);
  const std::size_t cells = edges.size() - 1;
  std::vector<std::uint64_t> sums(cells);
  std::vector<std::uint32_t> prepared(static_cast<std::size_t>(area.right - area.left));
  auto spread = [](std::uint32_t p) {
    return static_cast<std::uint64_t>(p & 0xFF) | (static_cast<std::uint64_t>(p & 0xFF00) << 8) |
           (static_cast<std::uint64_t>(p & 0xFF0000) << 16) |
           (static_cast<std::uint64_t>(p >> 24) << 48);
  };
  for (std::int64_t by = gy; by < area.bottom; by += size) {
    const int top = static_cast<int>(std::max<std::int64_t>(by, area.top));
    const int bottom = static_cast<int>(std::min<std::int64_t>(by + size, area.bottom));
    std::fill(sums.begin(), sums.end(), 0);
    for (int y = top; y < bottom; y += step) {
      const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
      for (std::size_t c = 0; c < cells; ++c) {
        std::uint64_t acc = 0;
        int x = edges[c];
        if (step == 1) {
          // Four pixels at a time in 16-bit lanes; a cell's at most 256 samples cannot carry.
          __m128i lanes = _mm_setzero_si128();
          const __m128i zero = _mm_setzero_si128();
          for (; x + 4 <= edges[c + 1]; x += 4) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            lanes = _mm_add_epi16(
                lanes, _mm_add_epi16(_mm_unpacklo_epi8(p, zero), _mm_unpackhi_epi8(p, zero)));
          }
          lanes = _mm_add_epi16(lanes, _mm_srli_si128(lanes, 8));
          acc = static_cast<std::uint64_t>(_mm_cvtsi128_si64(lanes));
        }
        for (; x < edges[c + 1]; x += step) acc += spread(row[x]);
        sums[c] += acc;
      }
    }
    const std::uint32_t rowsSampled = static_cast<std::uint32_t>(CeilDiv(bottom - top, step));
    for (std::size_t c = 0; c < cells; ++c) {
      const std::uint32_t count =
          static_cast<std::uint32_t>(CeilDiv(edges[c + 1] - edges[c], step)) * rowsSampled;
      std::uint32_t colour = 0;
      for (int ch = 0; ch < 4; ++ch) {
        colour |= (static_cast<std::uint32_t>((sums[c] >> (16 * ch)) & 0xFFFF) / count) << (8 * ch);
      }
      std::fill(prepared.begin() + (edges[c] - area.left),
                prepared.begin() + (edges[c + 1] - area.left), colour);
    }
    for (int y = top; y < bottom; ++y) {
      std::memcpy(pixels + static_cast<std::ptrdiff_t>(y) * stride + area.left, prepared.data(),
                  prepared.size() * sizeof(std::uint32_t));
    }
  }
}

void MosaicArea16(std::uint16_t* pixels, int stride, const RECT& area, int size, int step,
                  int originX, int originY) {
  Mosaic<Format16>(pixels, stride, area, size, step, originX, originY);
}
void BlurArea32(std::uint32_t* dst, int dstStride, const std::uint32_t* src, int srcStride,
                const RECT& area, int radius, int step, bool fast) {
  Blur<Format32>(dst, dstStride, src, srcStride, area, radius, step, fast);
}
void BlurArea16(std::uint16_t* dst, int dstStride, const std::uint16_t* src, int srcStride,
                const RECT& area, int radius, int step, bool fast) {
  Blur<Format16>(dst, dstStride, src, srcStride, area, radius, step, fast);
}
void RotateArea32(const std::uint32_t* src, int srcStride, int width, int height,
                  std::uint32_t* dst, int dstStride, int dstWidth, int dstHeight, float angle) {
  Rotate(src, srcStride, width, height, dst, dstStride, dstWidth, dstHeight, angle);
}
void RotateArea16(const std::uint16_t* src, int srcStride, int width, int height,
                  std::uint16_t* dst, int dstStride, int dstWidth, int dstHeight, float angle) {
  Rotate(src, srcStride, width, height, dst, dstStride, dstWidth, dstHeight, angle);
}

}  // namespace kestra
