// XRGB32 drawing operations: the frames around the row kernels, and the operations done in place.
#include "gfx/BlitSurface32.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "gfx/AreaFilters.h"
#include "gfx/PixelKernels.h"

namespace kestra {

namespace {

// Implements drawing on 32-bit pixels in two ways: colour and grey operations change an area of
// this surface in place, and copies combine a source surface, and for some a mask, with the pixels
// already here. A copy hands CopyRows a callback that works on one row, given destination, source
// and mask pointers, a pixel count and a row number used by the patterned copies. Solid colour
// operations share ColourRows, which gets the pixels, clips, marks the area, runs a kernel and
// unlocks. Kernels are looked up in the active table at each call, and channels are numbered from
// the low byte: 0 blue, 1 green, 2 red, 3 the unused fourth byte.
inline std::uint32_t Ch(std::uint32_t v, int c) { return (v >> (8 * c)) & 0xFF; }
// v must not exceed 255, or it would spill into the neighbouring channels. Only the top byte of
// fourth is used, so callers pass the old pixel to keep its fourth byte.
inline std::uint32_t Grey(std::uint32_t v, std::uint32_t fourth) {
  return v | (v << 8) | (v << 16) | (fourth & 0xFF000000u);
}

// The dodge of one channel, in single precision as the operation is defined.
inline std::uint32_t DodgeChannel(std::uint32_t d, std::uint32_t s) {
  // The divisor runs from 1 to 256, so a source of 255 does not divide by zero. With d = 100 and s
  // = 128 this gives 101 / 128 * 255 = 201.2, stored as 201. A source of 0 leaves d as it was, and
  // a source of 255 always gives 255.
  const float v = static_cast<float>(d + 1) / static_cast<float>(256 - s) * 255.0f;
  return v >= 255.0f ? 255u : static_cast<std::uint32_t>(v);
}
// Dodges blue, green and red separately. The fourth byte comes from the destination, so whatever s
// carries there has no effect.
inline std::uint32_t DodgePixel(std::uint32_t d, std::uint32_t s) {
  return DodgeChannel(Ch(d, 0), Ch(s, 0)) | (DodgeChannel(Ch(d, 1), Ch(s, 1)) << 8) |
         (DodgeChannel(Ch(d, 2), Ch(s, 2)) << 16) | (d & 0xFF000000u);
}

using ColourKernel = void (*)(std::uint32_t* d, int n, std::uint32_t c);

// The colour operations run their kernel over each row of the area, or over the whole area at
// once when it is made of complete rows, which lie back to back in memory.
int ColourRows(BlitSurface& surface, const RECT* rect, ColourKernel kernel, COLORREF color) {
  // Nothing has been drawn or marked at this point, so a failure returns without reaching Unlock.
  if (!surface.PixelsReady()) return surface.LastError();
  const RECT a = ClipRect(surface, rect);
  const std::uint32_t c = ColorToXrgb32(color);
  // An area clipped to nothing skips the drawing but still reaches Unlock and counts as success.
  if (a.right > a.left && a.bottom > a.top) {
    // The whole area is marked once here, which is why the rows below are fetched with
    // RowUnmarked.
    surface.MarkDrawn(a);
    // The test is against Stride, not Width, because rows start Stride pixels apart. A picture 100
    // wide with a stride of 104 goes row by row, since one long run would also change the 4 pixels
    // after each row.
    if (a.left == 0 && a.right == surface.Stride()) {
      // The left edge is 0 here, so right is the row length: 640 by 480 pixels with a stride of
      // 640 become one run of 307200.
      kernel(surface.RowUnmarked<std::uint32_t>(a.top),
             static_cast<int>(static_cast<std::int64_t>(a.right) * (a.bottom - a.top)), c);
    } else {
      for (int y = a.top; y < a.bottom; ++y) {
        kernel(surface.RowUnmarked<std::uint32_t>(y) + a.left, a.right - a.left, c);
      }
    }
  }
  surface.Unlock();
  return 0;
}

}  // namespace

int BlitSurface32::FillRect(COLORREF color, const RECT* rect) {
  // A colour that converts to 0 needs no writing when ClearsBlankSurface accepts the rectangle, so
  // the call ends before the pixels are even requested.
  if (ColorToXrgb32(color) == 0 && ClearsBlankSurface(rect)) return 0;
  return ColourRows(*this, rect, ActiveKernels32().fill, color);
}

int BlitSurface32::FrameRect(COLORREF color, const RECT* rect) {
  return FrameRectOf<std::uint32_t>(ColorToXrgb32(color), rect);
}

int BlitSurface32::AddColor(COLORREF color, const RECT* rect) {
  return ColourRows(*this, rect, ActiveKernels32().addColor, color);
}

int BlitSurface32::SubtractColor(COLORREF color, const RECT* rect) {
  return ColourRows(*this, rect, ActiveKernels32().subtractColor, color);
}

int BlitSurface32::ScreenColor(COLORREF color, const RECT* rect) {
  return ColourRows(*this, rect, ActiveKernels32().screenColor, color);
}

int BlitSurface32::MultiplyColor(COLORREF color, const RECT* rect) {
  return ColourRows(*this, rect, ActiveKernels32().multiplyColor, color);
}

int BlitSurface32::GreyAverage(const RECT* rect) {
  return AreaRows<std::uint32_t>(rect, [](std::uint32_t* row, int l, int r) {
    for (int x = l; x < r; ++x) {
      const std::uint32_t p = row[x];
      // The sum is at most 765, so the average fits a byte. It is cut, not rounded: 10, 20 and 31
      // give 61 / 3 = 20.
      row[x] = Grey((Ch(p, 0) + Ch(p, 1) + Ch(p, 2)) / 3, p);
    }
  });
}

int BlitSurface32::GreyWeighted(const RECT* rect) {
  return AreaRows<std::uint32_t>(rect, [](std::uint32_t* row, int l, int r) {
    for (int x = l; x < r; ++x) {
      const std::uint32_t p = row[x];
      // The weights are 3/8 red, 1/2 green and 1/8 blue, done with shifts. Each term is cut on its
      // own, so white becomes 95 + 127 + 31 = 253, and no input can exceed a byte.
      row[x] = Grey(((3 * Ch(p, 2)) >> 3) + (Ch(p, 1) >> 1) + (Ch(p, 0) >> 3), p);
    }
  });
}

int BlitSurface32::Mosaic(int size, const RECT* rect, int step, int originX, int originY) {
  if (size < 1 || step < 1) return 2;
  // A step that is small against the block size is replaced by an eighth of the size: size 64 with
  // step 2 has a ratio of 32, so step becomes 8. Step was checked above, so the division cannot
  // fail.
  if (size / step > 15) step = size / 8;
  if (step < 1) step = 1;
  const AreaFrame f = BeginArea(rect);
  // A non-zero result is passed on as it is, without Unlock; only a successful BeginArea is paired
  // with the Unlock below.
  if (f.result != 0) return f.result;
  if (ActiveKernelLevel() == KernelLevel::Reference) {
    // The routine gets the start of row 0 rather than of the area, because f.area is in surface
    // coordinates.
    MosaicArea32(RowUnmarked<std::uint32_t>(0), Stride(), f.area, size, step, originX, originY);
  } else {
    MosaicArea32Rows(RowUnmarked<std::uint32_t>(0), Stride(), f.area, size, step, originX, originY);
  }
  Unlock();
  return 0;
}

int BlitSurface32::Blur(int radius, Surface* source, const RECT* rect, int step) {
  // The kernel level is read once and captured by value; BlurArea32 receives it as its last
  // argument.
  const bool fast = ActiveKernelLevel() != KernelLevel::Reference;
  return BlurOf<std::uint32_t>(
      radius, source, rect, step,
      [fast](std::uint32_t* d, int ds, const std::uint32_t* s, int ss, const RECT& a, int r,
             int st) { BlurArea32(d, ds, s, ss, a, r, st, fast); });
}

int BlitSurface32::Sepia(const RECT* rect) {
  return AreaRows<std::uint32_t>(rect, [](std::uint32_t* row, int l, int r) {
    for (int x = l; x < r; ++x) {
      const std::uint32_t p = row[x];
      // Brightness is scaled to the range 0 to 1, then multiplied by a fixed tint of 240, 200 and
      // 145. A grey of 128 gives about 0.502 and so red 120, green 100, blue 72. The tint values
      // are also the upper limits, so each result fits its byte.
      const float luma =
          (0.3f * static_cast<float>(Ch(p, 2)) + 0.59f * static_cast<float>(Ch(p, 1)) +
           0.11f * static_cast<float>(Ch(p, 0))) /
          255.0f;
      const std::uint32_t red = static_cast<std::uint32_t>(240.0f * luma);
      const std::uint32_t green = static_cast<std::uint32_t>(200.0f * luma);
      const std::uint32_t blue = static_cast<std::uint32_t>(145.0f * luma);
      row[x] = (red << 16) | (green << 8) | blue | (p & 0xFF000000u);
    }
  });
}

int BlitSurface32::RotateInto(Surface* target, float angle, int /*ignored*/) {
  return RotateOf<std::uint32_t>(target, angle, RotateArea32);
}

int BlitSurface32::Blt(int x, int y, Surface* source, const RECT* rect) {
  return BltOf<std::uint32_t>(x, y, source, rect);
}

int BlitSurface32::BltKey(int x, int y, Surface* source, const RECT* rect, COLORREF key) {
  // The key is converted to the surface's pixel form once, so that the kernel can compare it with
  // raw source pixels. The null mask, zero offsets and false passed to CopyRows select a copy
  // without a mask; masked operations pass true.
  const std::uint32_t kc = ColorToXrgb32(key);
  const Kernels32& k = ActiveKernels32();
  return CopyRows<std::uint32_t>(x, y, source, rect, nullptr, 0, 0, false,
                                 [&](std::uint32_t* d, const std::uint32_t* s, const std::uint32_t*,
                                     int n, int) { k.copyKey(d, s, n, kc); });
}

int BlitSurface32::BltKeyChecker(int x, int y, Surface* source, const RECT* rect, COLORREF key) {
  const std::uint32_t kc = ColorToXrgb32(key);
  return CopyRows<std::uint32_t>(
      x, y, source, rect, nullptr, 0, 0, false,
      [&](std::uint32_t* d, const std::uint32_t* s, const std::uint32_t*, int n, int k) {
        // Even rows touch pixels 0, 2, 4 and odd rows 1, 3, 5, so half of the destination shows
        // through like a chessboard.
        for (int j = k & 1; j < n; j += 2) {
          // The whole 32-bit value is compared, fourth byte included.
          if (s[j] != kc) d[j] = s[j];
        }
      });
}

int BlitSurface32::BltKeyAlpha(int x, int y, Surface* source, const RECT* rect, COLORREF key,
                               COLORREF alpha) {
  const std::uint32_t kc = ColorToXrgb32(key);
  const std::uint32_t a = ColorToXrgb32(alpha);
  const Kernels32& k = ActiveKernels32();
  return CopyRows<std::uint32_t>(x, y, source, rect, nullptr, 0, 0, false,
                                 [&](std::uint32_t* d, const std::uint32_t* s, const std::uint32_t*,
                                     int n, int) { k.keyAlpha(d, s, n, kc, a); });
}

int BlitSurface32::BltChecker(int x, int y, Surface* source, const RECT* rect) {
  return CopyRows<std::uint32_t>(
      x, y, source, rect, nullptr, 0, 0, false,
      [&](std::uint32_t* d, const std::uint32_t* s, const std::uint32_t*, int n, int k) {
        for (int j = k & 1; j < n; j += 2) d[j] = s[j];
      });
}

int BlitSurface32::BltPattern(int x, int y, Surface* source, const RECT* rect, int pattern) {
  // The pattern number indexes both tables below, so it must be within 0 to 15 before they are
  // read.
  if (pattern < 0 || pattern > 15) return 2;
  const int row = kPatternRow[pattern];
  const int column = kPatternColumn[pattern];
  return CopyRows<std::uint32_t>(
      x, y, source, rect, nullptr, 0, 0, false,
      [&](std::uint32_t* d, const std::uint32_t* s, const std::uint32_t*, int n, int k) {
        // Only one row in four is touched, and in it one pixel in four, so a call writes one pixel
        // of each full 4 by 4 cell.
        if ((k & 3) != row) return;
        for (int j = column; j < n; j += 4) d[j] = s[j];
      });
}

// The kernel sees only destination, source and count, so this suits operations that need no key,
// mask or row number.
int BlitSurface32::SourceRows(int x, int y, Surface* source, const RECT* rect,
                              void (*kernel)(std::uint32_t*, const std::uint32_t*, int)) {
  return CopyRows<std::uint32_t>(x, y, source, rect, nullptr, 0, 0, false,
                                 [kernel](std::uint32_t* d, const std::uint32_t* s,
                                          const std::uint32_t*, int n, int) { kernel(d, s, n); });
}

int BlitSurface32::BltAdd(int x, int y, Surface* source, const RECT* rect) {
  return SourceRows(x, y, source, rect, ActiveKernels32().add);
}

int BlitSurface32::BltSubtract(int x, int y, Surface* source, const RECT* rect) {
  return SourceRows(x, y, source, rect, ActiveKernels32().subtract);
}

int BlitSurface32::BltMultiply(int x, int y, Surface* source, const RECT* rect) {
  return SourceRows(x, y, source, rect, ActiveKernels32().multiply);
}

int BlitSurface32::BltAlphaColor(int x, int y, Surface* source, const RECT* rect, COLORREF alpha) {
  const std::uint32_t a = ColorToXrgb32(alpha);
  const Kernels32& k = ActiveKernels32();
  return CopyRows<std::uint32_t>(x, y, source, rect, nullptr, 0, 0, false,
                                 [&](std::uint32_t* d, const std::uint32_t* s, const std::uint32_t*,
                                     int n, int) { k.alphaColor(d, s, n, a); });
}

int BlitSurface32::BltMask(int x, int y, Surface* source, const RECT* rect, Surface* mask,
                           int maskX, int maskY) {
  const Kernels32& k = ActiveKernels32();
  return CopyRows<std::uint32_t>(x, y, source, rect, mask, maskX, maskY, true,
                                 [&](std::uint32_t* d, const std::uint32_t* s,
                                     const std::uint32_t* m, int n, int) { k.mask(d, s, m, n); });
}

int BlitSurface32::BltMaskFade(int x, int y, Surface* source, const RECT* rect, Surface* mask,
                               int maskX, int maskY, float opacity) {
  // Callers pass level / 255; anything outside 0..1 (or NaN) would push the weights past 255.
  if (!(opacity >= 0.0f)) opacity = 0.0f;
  // NaN is already 0 here: it fails every comparison, so the negated test above catches it.
  if (opacity > 1.0f) opacity = 1.0f;
  const Kernels32& k = ActiveKernels32();
  // The weights depend on opacity alone, so they are worked out once and shared by all rows.
  const FadeWeights weights = MakeFadeWeights(opacity);
  return CopyRows<std::uint32_t>(
      x, y, source, rect, mask, maskX, maskY, true,
      [&](std::uint32_t* d, const std::uint32_t* s, const std::uint32_t* m, int n, int) {
        k.maskFade(d, s, m, n, weights);
      });
}

int BlitSurface32::BltMaskMultiply(int x, int y, Surface* source, const RECT* rect, Surface* mask,
                                   int maskX, int maskY) {
  return CopyRows<std::uint32_t>(
      x, y, source, rect, mask, maskX, maskY, true,
      [](std::uint32_t* d, const std::uint32_t* s, const std::uint32_t* m, int n, int) {
        for (int j = 0; j < n; ++j) {
          std::uint32_t r = 0;
          for (int c = 0; c < 4; ++c) {
            // Mask times source, then times destination, each divided by 256 with a shift and cut.
            // Three values of 255 therefore give 254 and then 253, not 255. The fourth byte is
            // multiplied like the colours.
            r |= ((((Ch(m[j], c) * Ch(s[j], c)) >> 8) * Ch(d[j], c)) >> 8) << (8 * c);
          }
          d[j] = r;
        }
      });
}

int BlitSurface32::BltMaskMultiplyBlend(int x, int y, Surface* source, const RECT* rect,
                                        Surface* mask, int maskX, int maskY) {
  return CopyRows<std::uint32_t>(
      x, y, source, rect, mask, maskX, maskY, true,
      [](std::uint32_t* d, const std::uint32_t* s, const std::uint32_t* m, int n, int) {
        for (int j = 0; j < n; ++j) {
          std::uint32_t r = 0;
          for (int c = 0; c < 4; ++c) {
            const std::uint32_t dc = Ch(d[j], c);
            const std::uint32_t sc = Ch(s[j], c);
            const std::uint32_t mc = Ch(m[j], c);
            // The mask blends between two results: 0 gives destination times source, 255 gives the
            // plain source. With d = 200, s = 100 and m = 51 the parts are 78 * 204 / 255 = 62 and
            // 51 * 100 / 255 = 20, together 82. The sum never exceeds the source channel, so it
            // cannot carry into the next one.
            r |= ((dc * sc / 255) * (255 - mc) / 255 + mc * sc / 255) << (8 * c);
          }
          d[j] = r;
        }
      });
}

int BlitSurface32::BltMaskLevel(int x, int y, Surface* source, const RECT* rect, Surface* mask,
                                int maskX, int maskY, int level) {
  const std::uint32_t wanted = static_cast<std::uint32_t>(level);
  return CopyRows<std::uint32_t>(
      x, y, source, rect, mask, maskX, maskY, true,
      [&](std::uint32_t* d, const std::uint32_t* s, const std::uint32_t* m, int n, int) {
        for (int j = 0; j < n; ++j) {
          // Only the mask's low byte is compared, so a level outside 0 to 255 matches nothing and
          // copies no pixel.
          if ((m[j] & 0xFF) == wanted) d[j] = s[j];
        }
      });
}

int BlitSurface32::BltDodge(int x, int y, Surface* source, const RECT* rect) {
  return CopyRows<std::uint32_t>(
      x, y, source, rect, nullptr, 0, 0, false,
      [](std::uint32_t* d, const std::uint32_t* s, const std::uint32_t*, int n, int) {
        for (int j = 0; j < n; ++j) d[j] = DodgePixel(d[j], s[j]);
      });
}

int BlitSurface32::BltDodgeKey(int x, int y, Surface* source, const RECT* rect, COLORREF key) {
  const std::uint32_t kc = ColorToXrgb32(key);
  return CopyRows<std::uint32_t>(
      x, y, source, rect, nullptr, 0, 0, false,
      [&](std::uint32_t* d, const std::uint32_t* s, const std::uint32_t*, int n, int) {
        for (int j = 0; j < n; ++j) {
          // Source pixels equal to the key leave the destination undodged.
          if (s[j] != kc) d[j] = DodgePixel(d[j], s[j]);
        }
      });
}

int BlitSurface32::DodgeColor(int x, int y, COLORREF color, const RECT* rect) {
  if (!PixelsReady()) return LastError();
  // Only the size of rect counts; x and y give the position. A rect of {10, 10, 30, 40} placed at
  // (5, 5) covers {5, 5, 25, 35}. The edges are added in 64 bits and capped, so a position near
  // the largest int does not wrap to a negative edge.
  const RECT size = rect ? *rect : RECT{0, 0, Width(), Height()};
  // The rectangle of rect's size at (x, y), kept inside the surface: the callers mean it to lie
  // inside, and a stray one must not write past the rows.
  const RECT placed{x, y,
                    static_cast<int>(std::min<std::int64_t>(
                        static_cast<std::int64_t>(x) + size.right - size.left, 0x7FFFFFFF)),
                    static_cast<int>(std::min<std::int64_t>(
                        static_cast<std::int64_t>(y) + size.bottom - size.top, 0x7FFFFFFF))};
  // Clipping comes before MarkDrawn and the loops, which both rely on an area inside the surface.
  // If nothing is left, the loops do not run.
  const RECT a = ClipRect(*this, &placed);
  const std::uint32_t c = ColorToXrgb32(color);
  MarkDrawn(a);
  for (int row = a.top; row < a.bottom; ++row) {
    std::uint32_t* d = RowUnmarked<std::uint32_t>(row);
    for (int j = a.left; j < a.right; ++j) d[j] = DodgePixel(d[j], c);
  }
  Unlock();
  return 0;
}

int BlitSurface32::BltDodgeMask(int x, int y, Surface* source, const RECT* rect, Surface* mask,
                                int maskX, int maskY) {
  return CopyRows<std::uint32_t>(
      x, y, source, rect, mask, maskX, maskY, true,
      [](std::uint32_t* d, const std::uint32_t* s, const std::uint32_t* m, int n, int) {
        for (int j = 0; j < n; ++j) {
          // A shortcut only: a zero mask would make the source 0, and dodging with 0 returns the
          // pixel unchanged.
          if (m[j] == 0) continue;
          std::uint32_t s2 = 0;
          // The mask dims the source before the dodge. Full mask and full source give 254, not
          // 255, so a black destination becomes 1 / 2 * 255 = 127 where BltDodge would give 255.
          for (int c = 0; c < 4; ++c) s2 |= ((Ch(s[j], c) * Ch(m[j], c)) >> 8) << (8 * c);
          d[j] = DodgePixel(d[j], s2);
        }
      });
}

int BlitSurface32::BltOverlayMask(int x, int y, Surface* source, const RECT* rect, Surface* mask,
                                  int maskX, int maskY) {
  return CopyRows<std::uint32_t>(
      x, y, source, rect, mask, maskX, maskY, true,
      [](std::uint32_t* d, const std::uint32_t* s, const std::uint32_t* m, int n, int) {
        for (int j = 0; j < n; ++j) {
          // This skip changes the result: with a mask of 0 the formula below would turn a
          // destination red of 100 into black.
          if (m[j] == 0) continue;
          const std::uint32_t dr = Ch(d[j], 2);
          const float a = static_cast<float>((Ch(m[j], 2) * Ch(s[j], 2)) >> 8) / 255.0f;
          const float b = static_cast<float>(dr) / 255.0f;
          std::uint32_t v;
          // Overlay computed from the red channels alone and written as grey. A dark destination
          // is multiplied, a light one is screened. With masked source 127, a destination of 100
          // gives 99 and one of 200 gives 255 - 55 = 200. As dr is at least 128 in the first
          // branch, the amount subtracted stays below 255 and v cannot wrap.
          if (dr >= 128) {
            v = 255u - static_cast<std::uint32_t>((1.0f - a) * (1.0f - b) * 2.0f * 255.0f);
          } else {
            v = static_cast<std::uint32_t>(a * b * 2.0f * 255.0f);
          }
          d[j] = Grey(v & 0xFF, d[j]);
        }
      });
}

}  // namespace kestra
