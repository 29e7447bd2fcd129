// RGB555 drawing operations: the same frames as XRGB32, with 5-bit channels through lookup tables.
#include "gfx/BlitSurface16.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "gfx/AreaFilters.h"
#include "gfx/Rgb555Tables.h"

namespace kestra {

namespace {

using Pixel = std::uint16_t;

// Channel c of a pixel: 0 blue, 1 green, 2 red.
inline int Ch(std::uint32_t p, int c) { return (p >> (5 * c)) & 31; }
// Nothing is masked here, so each channel must already lie in 0 to 31. A blue of 32 would set the
// lowest green bit. Bit 15 stays clear for channels in range.
inline Pixel Make(int b, int g, int r) { return static_cast<Pixel>(b | (g << 5) | (r << 10)); }

// fn(destinationChannel, otherChannel, channelIndex) for the three channels.
template <typename Fn>
inline Pixel PerChannel(std::uint32_t d, std::uint32_t s, Fn fn) {
  // The channel index is passed along so that fn can also pick the matching channel of a third
  // input, such as an alpha colour or a mask pixel.
  return Make(fn(Ch(d, 0), Ch(s, 0), 0), fn(Ch(d, 1), Ch(s, 1), 1), fn(Ch(d, 2), Ch(s, 2), 2));
}

// The 5-bit table index of each channel of an 8-bit colour: blue, green, red.
struct Top5 {
  int c[3];
};
// Dropping the low three bits maps 0..255 to 0..31: 255 gives 31 and 7 gives 0. The order matches
// the channel numbers of Ch, so c[i] always pairs with Ch(p, i).
inline Top5 ColourTop5(COLORREF color) {
  return {{GetBValue(color) >> 3, GetGValue(color) >> 3, GetRValue(color) >> 3}};
}

inline Pixel Grey(int v) { return Make(v, v, v); }

}  // namespace

BlitSurface16::BlitSurface16(StoreKind kind) : BlitSurface(kind, kPixelRgb555) { Rgb555(); }

int BlitSurface16::FillRect(COLORREF color, const RECT* rect) {
  const Pixel c = ColorToRgb555(color);
  // The test looks at the converted pixel, so any colour that converts to 0 counts as black.
  // Returning here avoids taking the pixels and marking the area drawn.
  if (c == 0 && ClearsBlankSurface(rect)) return 0;
  return AreaRows<Pixel>(rect, [&](Pixel* row, int l, int r) { std::fill(row + l, row + r, c); });
}

int BlitSurface16::FrameRect(COLORREF color, const RECT* rect) {
  return FrameRectOf<Pixel>(ColorToRgb555(color), rect);
}

namespace {
// Applies table[d][colour] to every pixel of an area row.
template <typename Table>
void ColourTableRow(Pixel* row, int l, int r, const Table& table, const Top5& c) {
  // The destination channel is the first index and the colour the second. The order matters for a
  // table that is not symmetric, such as a subtraction. The pixel is read once into p, so all
  // three lookups see its old value.
  for (int x = l; x < r; ++x) {
    const Pixel p = row[x];
    row[x] = Make(table[Ch(p, 0)][c.c[0]], table[Ch(p, 1)][c.c[1]], table[Ch(p, 2)][c.c[2]]);
  }
}
}  // namespace

int BlitSurface16::AddColor(COLORREF color, const RECT* rect) {
  // The colour is reduced to table indices once, before the rows, and the row loop only does
  // lookups.
  const Top5 c = ColourTop5(color);
  return AreaRows<Pixel>(
      rect, [&](Pixel* row, int l, int r) { ColourTableRow(row, l, r, Rgb555().add, c); });
}

int BlitSurface16::SubtractColor(COLORREF color, const RECT* rect) {
  const Top5 c = ColourTop5(color);
  return AreaRows<Pixel>(
      rect, [&](Pixel* row, int l, int r) { ColourTableRow(row, l, r, Rgb555().sub, c); });
}

int BlitSurface16::ScreenColor(COLORREF color, const RECT* rect) {
  const Top5 c = ColourTop5(color);
  return AreaRows<Pixel>(
      rect, [&](Pixel* row, int l, int r) { ColourTableRow(row, l, r, Rgb555().screen, c); });
}

int BlitSurface16::MultiplyColor(COLORREF color, const RECT* rect) {
  const Top5 c = ColourTop5(color);
  return AreaRows<Pixel>(
      rect, [&](Pixel* row, int l, int r) { ColourTableRow(row, l, r, Rgb555().mul, c); });
}

int BlitSurface16::GreyAverage(const RECT* rect) {
  return AreaRows<Pixel>(rect, [](Pixel* row, int l, int r) {
    // The division rounds down: channels 31, 0 and 0 give 10. The largest sum is 93, which gives
    // 31, so the result fits a channel.
    for (int x = l; x < r; ++x) row[x] = Grey((Ch(row[x], 0) + Ch(row[x], 1) + Ch(row[x], 2)) / 3);
  });
}

int BlitSurface16::GreyWeighted(const RECT* rect) {
  return AreaRows<Pixel>(rect, [](Pixel* row, int l, int r) {
    for (int x = l; x < r; ++x) {
      const Pixel p = row[x];
      // Each term is rounded down on its own, with red weighing about 12/31, green a half and blue
      // an eighth. Full white gives 12 + 15 + 3 = 30, so the sum can't overflow a channel.
      row[x] = Grey(12 * Ch(p, 2) / 31 + (Ch(p, 1) >> 1) + (Ch(p, 0) >> 3));
    }
  });
}

int BlitSurface16::Mosaic(int size, const RECT* rect, int step, int originX, int originY) {
  // Checked before BeginArea, so a bad size or step returns with no pixels taken and nothing
  // marked drawn.
  if (size < 1 || step < 1) return 2;
  const AreaFrame f = BeginArea(rect);
  if (f.result != 0) return f.result;
  // The area is in surface coordinates, so the routine gets the start of row 0 and not the area's
  // corner.
  MosaicArea16(RowUnmarked<Pixel>(0), Stride(), f.area, size, step, originX, originY);
  Unlock();
  return 0;
}

int BlitSurface16::Blur(int radius, Surface* source, const RECT* rect, int step) {
  return BlurOf<Pixel>(radius, source, rect, step,
                       [](Pixel* d, int ds, const Pixel* s, int ss, const RECT& a, int r, int st) {
                         // BlurOf calls its routine without the `fast` argument, so this lambda
                         // supplies it and picks the running-sum form.
                         BlurArea16(d, ds, s, ss, a, r, st, true);
                       });
}

int BlitSurface16::Sepia(const RECT* rect) {
  return AreaRows<Pixel>(rect, [](Pixel* row, int l, int r) {
    for (int x = l; x < r; ++x) {
      const Pixel p = row[x];
      // The weights add up to 1 and the factor is 1/64, so luma runs from 0 to about 0.484. White
      // therefore ends as blue 17, green 24 and red 29 after truncation, and no channel can exceed
      // 31.
      const float luma =
          (0.3f * static_cast<float>(Ch(p, 2)) + 0.59f * static_cast<float>(Ch(p, 1)) +
           0.11f * static_cast<float>(Ch(p, 0))) *
          0.015625f;
      row[x] = Make(static_cast<int>(36.0f * luma), static_cast<int>(50.0f * luma),
                    static_cast<int>(60.0f * luma));
    }
  });
}

int BlitSurface16::RotateInto(Surface* target, float angle, int /*ignored*/) {
  return RotateOf<Pixel>(target, angle, RotateArea16);
}

int BlitSurface16::Blt(int x, int y, Surface* source, const RECT* rect) {
  return BltOf<Pixel>(x, y, source, rect);
}

int BlitSurface16::BltKey(int x, int y, Surface* source, const RECT* rect, COLORREF key) {
  // The key is converted to the surface format first, so it is compared as a whole pixel. Source
  // colours that differ only in bits lost by the conversion can't be told apart from the key.
  const Pixel kc = ColorToRgb555(key);
  return CopyRows<Pixel>(x, y, source, rect, nullptr, 0, 0, false,
                         [&](Pixel* d, const Pixel* s, const Pixel*, int n, int) {
                           for (int j = 0; j < n; ++j) {
                             if (s[j] != kc) d[j] = s[j];
                           }
                         });
}

int BlitSurface16::BltKeyChecker(int x, int y, Surface* source, const RECT* rect, COLORREF key) {
  const Pixel kc = ColorToRgb555(key);
  return CopyRows<Pixel>(x, y, source, rect, nullptr, 0, 0, false,
                         [&](Pixel* d, const Pixel* s, const Pixel*, int n, int k) {
                           // Even rows start at column 0 and odd rows at column 1. Both k and j
                           // count from the corner of the clipped copy, so clipping an odd number
                           // of pixels off the left or top shifts the checker relative to the
                           // picture.
                           for (int j = k & 1; j < n; j += 2) {
                             if (s[j] != kc) d[j] = s[j];
                           }
                         });
}

int BlitSurface16::BltKeyAlpha(int x, int y, Surface* source, const RECT* rect, COLORREF key,
                               COLORREF alpha) {
  const Pixel kc = ColorToRgb555(key);
  const Top5 a = ColourTop5(alpha);
  const auto& t = Rgb555().alpha;
  return CopyRows<Pixel>(
      x, y, source, rect, nullptr, 0, 0, false,
      [&](Pixel* d, const Pixel* s, const Pixel*, int n, int) {
        for (int j = 0; j < n; ++j) {
          // Key pixels are skipped before blending, so the destination keeps its exact value
          // there.
          if (s[j] == kc) continue;
          // The third index is the alpha of the same channel, so red, green and blue can blend by
          // different amounts.
          d[j] = PerChannel(d[j], s[j], [&](int dc, int sc, int c) { return t[dc][sc][a.c[c]]; });
        }
      });
}

int BlitSurface16::BltChecker(int x, int y, Surface* source, const RECT* rect) {
  return CopyRows<Pixel>(x, y, source, rect, nullptr, 0, 0, false,
                         [&](Pixel* d, const Pixel* s, const Pixel*, int n, int k) {
                           for (int j = k & 1; j < n; j += 2) d[j] = s[j];
                         });
}

int BlitSurface16::BltPattern(int x, int y, Surface* source, const RECT* rect, int pattern) {
  // This check also guards the two table lookups below, which have sixteen entries each.
  if (pattern < 0 || pattern > 15) return 2;
  const int row = kPatternRow[pattern];
  const int column = kPatternColumn[pattern];
  return CopyRows<Pixel>(x, y, source, rect, nullptr, 0, 0, false,
                         [&](Pixel* d, const Pixel* s, const Pixel*, int n, int k) {
                           // Only one row in four is touched, and in it one pixel in four. Pattern
                           // 0 has row 1 and column 1, so it copies columns 1, 5, 9 and so on of
                           // rows 1, 5, 9 and so on, counted from the clipped corner.
                           if ((k & 3) != row) return;
                           for (int j = column; j < n; j += 4) d[j] = s[j];
                         });
}

namespace {
// Like ColourTableRow, but the second index comes from the source pixel at the same position and
// not from one fixed colour.
template <typename Table>
void SourceTableRow(Pixel* d, const Pixel* s, int n, const Table& t) {
  for (int j = 0; j < n; ++j)
    d[j] = PerChannel(d[j], s[j], [&](int dc, int sc, int) { return t[dc][sc]; });
}
}  // namespace

int BlitSurface16::BltAdd(int x, int y, Surface* source, const RECT* rect) {
  return CopyRows<Pixel>(x, y, source, rect, nullptr, 0, 0, false,
                         [](Pixel* d, const Pixel* s, const Pixel*, int n, int) {
                           SourceTableRow(d, s, n, Rgb555().add);
                         });
}

int BlitSurface16::BltSubtract(int x, int y, Surface* source, const RECT* rect) {
  return CopyRows<Pixel>(x, y, source, rect, nullptr, 0, 0, false,
                         [](Pixel* d, const Pixel* s, const Pixel*, int n, int) {
                           SourceTableRow(d, s, n, Rgb555().sub);
                         });
}

int BlitSurface16::BltMultiply(int x, int y, Surface* source, const RECT* rect) {
  return CopyRows<Pixel>(x, y, source, rect, nullptr, 0, 0, false,
                         [](Pixel* d, const Pixel* s, const Pixel*, int n, int) {
                           SourceTableRow(d, s, n, Rgb555().mul);
                         });
}

// BltAlpha and BltHalf end up here too. An alpha channel keeps only its top five bits, so levels
// 128 to 135 all use index 16 and look the same; the 0x7F of BltHalf uses index 15.
int BlitSurface16::BltAlphaColor(int x, int y, Surface* source, const RECT* rect, COLORREF alpha) {
  const Top5 a = ColourTop5(alpha);
  const auto& t = Rgb555().alpha;
  return CopyRows<Pixel>(
      x, y, source, rect, nullptr, 0, 0, false,
      [&](Pixel* d, const Pixel* s, const Pixel*, int n, int) {
        for (int j = 0; j < n; ++j) {
          d[j] = PerChannel(d[j], s[j], [&](int dc, int sc, int c) { return t[dc][sc][a.c[c]]; });
        }
      });
}

namespace {
// table[d][s][m] per channel, m taken from the mask pixel.
template <typename Table>
void MaskTableRow(Pixel* d, const Pixel* s, const Pixel* m, int n, const Table& t) {
  // Each mask channel weighs its own colour channel, so a grey mask blends evenly while a coloured
  // one blends red, green and blue differently.
  for (int j = 0; j < n; ++j) {
    const Pixel mp = m[j];
    d[j] = PerChannel(d[j], s[j], [&](int dc, int sc, int c) { return t[dc][sc][Ch(mp, c)]; });
  }
}
}  // namespace

int BlitSurface16::BltMask(int x, int y, Surface* source, const RECT* rect, Surface* mask,
                           int maskX, int maskY) {
  // Passing true for withMask makes a null mask return 3 and also clips the copy against the mask.
  return CopyRows<Pixel>(x, y, source, rect, mask, maskX, maskY, true,
                         [](Pixel* d, const Pixel* s, const Pixel* m, int n, int) {
                           MaskTableRow(d, s, m, n, Rgb555().alpha);
                         });
}

// RGB555 has no fading, plain multiplying, dodging or overlay masks: the output is only ever
// used for the plainer look of a 16-bit desktop, and these leave the destination as it is.
int BlitSurface16::BltMaskFade(int, int, Surface*, const RECT*, Surface*, int, int, float) {
  // The arguments are not looked at, so even a null source or mask gives 0 here.
  return 0;
}

int BlitSurface16::BltMaskMultiply(int, int, Surface*, const RECT*, Surface*, int, int) {
  return 0;
}

int BlitSurface16::BltMaskMultiplyBlend(int x, int y, Surface* source, const RECT* rect,
                                        Surface* mask, int maskX, int maskY) {
  // The same frame and index order as BltMask; only the table differs, so the mask channel is
  // again the third index.
  return CopyRows<Pixel>(x, y, source, rect, mask, maskX, maskY, true,
                         [](Pixel* d, const Pixel* s, const Pixel* m, int n, int) {
                           MaskTableRow(d, s, m, n, Rgb555().mulAlpha);
                         });
}

int BlitSurface16::BltMaskLevel(int x, int y, Surface* source, const RECT* rect, Surface* mask,
                                int maskX, int maskY, int level) {
  return CopyRows<Pixel>(x, y, source, rect, mask, maskX, maskY, true,
                         [&](Pixel* d, const Pixel* s, const Pixel* m, int n, int) {
                           for (int j = 0; j < n; ++j) {
                             // Only the mask's blue channel is compared, and it must match
                             // exactly. It runs from 0 to 31, so a level outside that range copies
                             // nothing. Matching pixels are copied whole, without blending.
                             if (Ch(m[j], 0) == level) d[j] = s[j];
                           }
                         });
}

int BlitSurface16::BltDodge(int, int, Surface*, const RECT*) { return 0; }

int BlitSurface16::BltDodgeKey(int, int, Surface*, const RECT*, COLORREF) { return 0; }

int BlitSurface16::DodgeColor(int, int, COLORREF, const RECT*) { return 0; }

int BlitSurface16::BltDodgeMask(int x, int y, Surface* source, const RECT* rect, Surface* mask,
                                int maskX, int maskY) {
  // Unlike the other dodge operations of this class, this one does draw: it becomes a plain mask
  // blend and passes on the results of BltMask, errors included.
  return BltMask(x, y, source, rect, mask, maskX, maskY);
}

int BlitSurface16::BltOverlayMask(int, int, Surface*, const RECT*, Surface*, int, int) { return 0; }

}  // namespace kestra
