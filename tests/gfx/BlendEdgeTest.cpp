// Exact results of the drawing operations at the values that pin their arithmetic down.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GfxTestUtil.h"

namespace kestra {
namespace {

using test::FillValue16;
using test::FillValue32;
using test::MakeSurface;
using test::Px16;
using test::Px32;

// One operation on 4 x 4 XRGB32 pictures: destination, source and mask each filled with one
// value; the pixel (1, 1) afterwards and the result code.
struct Case32 {
  std::string name;
  std::uint32_t dst;
  std::uint32_t src;
  std::uint32_t mask;
  std::function<int(BlitSurface&, BlitSurface&, BlitSurface&)> op;
  int result;
  std::uint32_t expected;
};

TEST(BlendEdgeTest, Xrgb32Table) {
  const std::vector<Case32> cases = {
      {"BltMask 255 gives 254", 0, 0xFFFFFF, 0xFFFFFF,
       [](auto& d, auto& s, auto& m) { return d.BltMask(0, 0, &s, nullptr, &m, 0, 0); }, 0,
       0xFEFEFE},
      {"BltMask 0 keeps d*255>>8", 0x808080, 0xFFFFFF, 0,
       [](auto& d, auto& s, auto& m) { return d.BltMask(0, 0, &s, nullptr, &m, 0, 0); }, 0,
       0x7F7F7F},
      {"BltHalf 200 over 100", 0x646464, 0xC8C8C8, 0,
       [](auto& d, auto& s, auto&) { return d.BltHalf(0, 0, &s, nullptr); }, 0, 0x959595},
      {"BltAlpha level 256 wraps to 0", 0x646464, 0xC8C8C8, 0,
       [](auto& d, auto& s, auto&) { return d.BltAlpha(0, 0, &s, nullptr, 256); }, 0, 0x636363},
      {"MultiplyColor 0x88888888", 0xFFFFFF, 0, 0,
       [](auto& d, auto&, auto&) { return d.MultiplyColor(0x88888888, nullptr); }, 0, 0x878787},
      {"AddColor 32 saturates", 0xFA0000, 0, 0,
       [](auto& d, auto&, auto&) { return d.AddColor(RGB(32, 32, 32), nullptr); }, 0, 0xFF2020},
      {"SubtractColor 32 floors", 0x0A0A0A, 0, 0,
       [](auto& d, auto&, auto&) { return d.SubtractColor(RGB(32, 32, 32), nullptr); }, 0, 0},
      {"ScreenColor", 0x000080, 0, 0,
       [](auto& d, auto&, auto&) { return d.ScreenColor(RGB(0, 0, 128), nullptr); }, 0,
       0x000080 + ((127 * 128) >> 8)},
      {"GreyWeighted white 253", 0xFFFFFF, 0, 0,
       [](auto& d, auto&, auto&) { return d.GreyWeighted(nullptr); }, 0, 0xFDFDFD},
      {"GreyAverage", 0x0A141E, 0, 0, [](auto& d, auto&, auto&) { return d.GreyAverage(nullptr); },
       0, 0x141414},
      // Luma 1 for white: 240, 200, 145.
      {"Sepia white", 0xFFFFFF, 0, 0, [](auto& d, auto&, auto&) { return d.Sepia(nullptr); }, 0,
       0xF0C891},
      {"BltDodge source 0 keeps", 0x64C832, 0, 0,
       [](auto& d, auto& s, auto&) { return d.BltDodge(0, 0, &s, nullptr); }, 0, 0x64C832},
      {"BltDodge source 255 gives 255", 0x64C832, 0xFFFFFF, 0,
       [](auto& d, auto& s, auto&) { return d.BltDodge(0, 0, &s, nullptr); }, 0, 0xFFFFFF},
      {"BltMaskMultiply mask 0 blackens", 0x808080, 0xFFFFFF, 0,
       [](auto& d, auto& s, auto& m) { return d.BltMaskMultiply(0, 0, &s, nullptr, &m, 0, 0); }, 0,
       0},
      {"BltMaskMultiplyBlend mask 255 is source", 0x808080, 0x406080, 0xFFFFFF,
       [](auto& d, auto& s, auto& m) {
         return d.BltMaskMultiplyBlend(0, 0, &s, nullptr, &m, 0, 0);
       },
       0, 0x406080},
      {"BltMaskMultiplyBlend mask 0 multiplies", 0x808080, 0x406080, 0,
       [](auto& d, auto& s, auto& m) {
         return d.BltMaskMultiplyBlend(0, 0, &s, nullptr, &m, 0, 0);
       },
       0, ((0x40 * 0x80 / 255) << 16) | ((0x60 * 0x80 / 255) << 8) | (0x80 * 0x80 / 255)},
      {"BltMaskFade full opacity is BltMask", 0, 0xFFFFFF, 0xFFFFFF,
       [](auto& d, auto& s, auto& m) { return d.BltMaskFade(0, 0, &s, nullptr, &m, 0, 0, 1.0f); },
       0, 0xFEFEFE},
      {"BltMaskFade half", 0, 0xFFFFFF, 0xFFFFFF,
       [](auto& d, auto& s, auto& m) {
         return d.BltMaskFade(0, 0, &s, nullptr, &m, 0, 0, 128.0f / 255.0f);
       },
       0, 0x7F7F7F},
      {"BltMaskLevel matches blue", 1, 0x123456, 0x000007,
       [](auto& d, auto& s, auto& m) { return d.BltMaskLevel(0, 0, &s, nullptr, &m, 0, 0, 7); }, 0,
       0x123456},
      {"BltMaskLevel other level", 1, 0x123456, 0x000007,
       [](auto& d, auto& s, auto& m) { return d.BltMaskLevel(0, 0, &s, nullptr, &m, 0, 0, 8); }, 0,
       1},
      {"BltKey skips the key", 5, 0x0000FF, 0,
       [](auto& d, auto& s, auto&) { return d.BltKey(0, 0, &s, nullptr, RGB(0, 0, 255)); }, 0, 5},
      {"BltKey copies others", 5, 0xFF0000, 0,
       [](auto& d, auto& s, auto&) { return d.BltKey(0, 0, &s, nullptr, RGB(0, 0, 255)); }, 0,
       0xFF0000},
      {"BltPattern 16 refused", 5, 6, 0,
       [](auto& d, auto& s, auto&) { return d.BltPattern(0, 0, &s, nullptr, 16); }, 2, 5},
      {"BltPatternRange last < first", 5, 6, 0,
       [](auto& d, auto& s, auto&) { return d.BltPatternRange(0, 0, &s, nullptr, 3, 2); }, 2, 5},
      {"FrameRect above the surface", 5, 0, 0,
       [](auto& d, auto&, auto&) {
         const RECT r{0, -20, 4, -2};
         return d.FrameRect(0xFFFFFF, &r);
       },
       28, 5},
      {"Mosaic size 0", 5, 0, 0,
       [](auto& d, auto&, auto&) { return d.Mosaic(0, nullptr, 1, 0, 0); }, 2, 5},
      {"Blur radius 0", 5, 0, 0, [](auto& d, auto& s, auto&) { return d.Blur(0, &s, nullptr, 1); },
       2, 5},
      {"Blur without source", 5, 0, 0,
       [](auto& d, auto&, auto&) { return d.Blur(1, nullptr, nullptr, 1); }, 3, 5},
      {"RotateInto without target", 5, 0, 0,
       [](auto& d, auto&, auto&) { return d.RotateInto(nullptr, 0.0f, 0); }, 3, 5},
      {"Copy with both dimensions inverted", 5, 6, 0,
       [](auto& d, auto& s, auto&) {
         const RECT r{3, 3, 1, 1};
         return d.Blt(0, 0, &s, &r);
       },
       29, 5},
      {"Copy with one empty dimension", 5, 6, 0,
       [](auto& d, auto& s, auto&) {
         const RECT r{0, 0, 0, 4};
         return d.Blt(0, 0, &s, &r);
       },
       0, 5},
      {"Copy without source", 5, 6, 0,
       [](auto& d, auto&, auto&) { return d.BltAdd(0, 0, nullptr, nullptr); }, 3, 5},
  };
  for (const Case32& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenOutput32 out;
    BlitSurface* d = MakeSurface(out, 4, 4);
    BlitSurface* s = MakeSurface(out, 4, 4);
    BlitSurface* m = MakeSurface(out, 4, 4);
    FillValue32(*d, c.dst);
    FillValue32(*s, c.src);
    FillValue32(*m, c.mask);
    EXPECT_EQ(c.op(*d, *s, *m), c.result);
    EXPECT_EQ(Px32(*d, 1, 1), c.expected);
  }
}

TEST(BlendEdgeTest, CheckerCopiesCountFromTheClippedCorner) {
  ScreenOutput32 out;
  BlitSurface* d = MakeSurface(out, 4, 2);
  BlitSurface* s = MakeSurface(out, 5, 2);
  FillValue32(*d, 0);
  FillValue32(*s, 9);
  s->Row<std::uint32_t>(0)[2] = 0x00FF00FF;  // the key, at source (2, 0)
  ASSERT_EQ(d->BltChecker(0, 0, s, nullptr), 0);
  EXPECT_EQ(Px32(*d, 0, 0), 9u);
  EXPECT_EQ(Px32(*d, 1, 0), 0u);
  EXPECT_EQ(Px32(*d, 0, 1), 0u);
  EXPECT_EQ(Px32(*d, 1, 1), 9u);
  // Clipped at x = -1: destination column 0 is the first drawn one, whatever source column.
  FillValue32(*d, 0);
  ASSERT_EQ(d->BltKeyChecker(-1, 0, s, nullptr, RGB(255, 0, 255)), 0);
  EXPECT_EQ(Px32(*d, 0, 0), 9u);
  EXPECT_EQ(Px32(*d, 1, 0), 0u);  // source (2, 0) is the key; and column 1 is off in row 0
  EXPECT_EQ(Px32(*d, 2, 0), 9u);
  EXPECT_EQ(Px32(*d, 1, 1), 9u);
}

// The floating-point and keyed forms at values worked out by hand.
TEST(BlendEdgeTest, DodgeOverlayAndKeyedAlpha) {
  ScreenOutput32 out;
  BlitSurface* d = MakeSurface(out, 2, 1);
  BlitSurface* s = MakeSurface(out, 2, 1);
  BlitSurface* m = MakeSurface(out, 2, 1);
  auto row = [](BlitSurface* x, std::uint32_t a, std::uint32_t b) {
    x->Row<std::uint32_t>(0)[0] = a;
    x->Row<std::uint32_t>(0)[1] = b;
  };
  // (100 + 1) / (256 - 128) * 255 = 201.2
  row(d, 0x646464, 0x646464);
  row(s, 0x808080, 0xFF0000);
  ASSERT_EQ(d->BltDodgeKey(0, 0, s, nullptr, RGB(255, 0, 0)), 0);
  EXPECT_EQ(Px32(*d, 0, 0), 0xC9C9C9u);
  EXPECT_EQ(Px32(*d, 1, 0), 0x646464u);  // the key: unchanged
  // DodgeColor at (1, 0) with the size of a 1 x 1 rect placed elsewhere.
  row(d, 0x646464, 0x646464);
  const RECT one{50, 50, 51, 51};
  ASSERT_EQ(d->DodgeColor(1, 0, RGB(128, 128, 128), &one), 0);
  EXPECT_EQ(Px32(*d, 0, 0), 0x646464u);
  EXPECT_EQ(Px32(*d, 1, 0), 0xC9C9C9u);
  // Through a mask: 255 * 128 >> 8 = 127, then (101 / 129) * 255 = 199.6; mask 0 keeps d.
  row(d, 0x646464, 0x646464);
  row(s, 0xFFFFFF, 0xFFFFFF);
  row(m, 0x808080, 0);
  ASSERT_EQ(d->BltDodgeMask(0, 0, s, nullptr, m, 0, 0), 0);
  EXPECT_EQ(Px32(*d, 0, 0), 0xC7C7C7u);
  EXPECT_EQ(Px32(*d, 1, 0), 0x646464u);
  // Overlay: a = 254 / 255; light destination 200 gives 255 - trunc(0.43) = 255, dark 100
  // gives trunc(199.2) = 199.
  row(d, 0xC80000, 0x640000);
  row(m, 0xFF0000, 0xFF0000);
  ASSERT_EQ(d->BltOverlayMask(0, 0, s, nullptr, m, 0, 0), 0);
  EXPECT_EQ(Px32(*d, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(Px32(*d, 1, 0), 0xC7C7C7u);
  // Keyed alpha: (200 * 96 + 100 * 159) >> 8 = 137 away from the key.
  row(d, 0x646464, 0x646464);
  row(s, 0xC8C8C8, 0xFF0000);
  ASSERT_EQ(d->BltKeyAlpha(0, 0, s, nullptr, RGB(255, 0, 0), 0x606060), 0);
  EXPECT_EQ(Px32(*d, 0, 0), 0x898989u);
  EXPECT_EQ(Px32(*d, 1, 0), 0x646464u);
}

TEST(BlendEdgeTest, OperationsOnAnEmptySurfaceReport26) {
  ScreenOutput32 out;
  BlitSurface* empty = out.CreateBlitSurface(0);
  BlitSurface* full = MakeSurface(out, 4, 4);
  EXPECT_EQ(empty->FillRect(0, nullptr), 26);
  // A copy from an empty source clips to nothing: its size is 0 x 0.
  EXPECT_EQ(full->Blt(0, 0, empty, nullptr), 0);
  const RECT r{0, 0, 2, 2};
  EXPECT_EQ(empty->Blt(0, 0, full, &r), 0);  // the empty destination clips it away too
}

TEST(BlendEdgeTest, MismatchedFormatsAreRefused) {
  ScreenOutput32 out32;
  ScreenOutput16 out16;
  BlitSurface* d = MakeSurface(out32, 4, 4);
  BlitSurface* s = MakeSurface(out16, 4, 4);
  EXPECT_EQ(d->Blt(0, 0, s, nullptr), 27);
  EXPECT_EQ(s->BltMask(0, 0, s, nullptr, d, 0, 0), 27);
}

TEST(BlendEdgeTest, BltClipsNegativePositions) {
  ScreenOutput32 out;
  BlitSurface* d = MakeSurface(out, 120, 120);
  BlitSurface* s = MakeSurface(out, 100, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) s->Row<std::uint32_t>(y)[x] = (y << 8) | x;
  FillValue32(*d, 0xFFFFFFFF);
  ASSERT_EQ(d->Blt(-10, -10, s, nullptr), 0);
  EXPECT_EQ(Px32(*d, 0, 0), (10u << 8) | 10u);
  EXPECT_EQ(Px32(*d, 89, 0), (10u << 8) | 99u);
  EXPECT_EQ(Px32(*d, 90, 0), 0xFFFFFFFFu);
  EXPECT_EQ(Px32(*d, 0, 89), (99u << 8) | 10u);
  EXPECT_EQ(Px32(*d, 0, 90), 0xFFFFFFFFu);
}

TEST(BlendEdgeTest, MaskedCopiesClipSourceAndMaskTogether) {
  // A character picture: colour on the left half, its mask on the right half.
  ScreenOutput32 out;
  BlitSurface* d = MakeSurface(out, 50, 50);
  BlitSurface* pic = MakeSurface(out, 40, 20);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      pic->Row<std::uint32_t>(y)[x] = 0x00FF00;
      // Opaque only where the source column is odd.
      pic->Row<std::uint32_t>(y)[20 + x] = (x & 1) ? 0xFFFFFF : 0;
    }
  }
  FillValue32(*d, 0);
  const RECT half{0, 0, 20, 20};
  ASSERT_EQ(d->BltMask(-5, -3, pic, &half, pic, 20, 0), 0);
  // Destination column 0 is source column 5 (odd: drawn), column 1 is column 6 (not drawn).
  EXPECT_EQ(Px32(*d, 0, 0), 0x00FE00u);
  EXPECT_EQ(Px32(*d, 1, 0), 0u);
  EXPECT_EQ(Px32(*d, 14, 16), 0x00FE00u);
  EXPECT_EQ(Px32(*d, 15, 0), 0u);  // past the 15 visible columns
  EXPECT_EQ(Px32(*d, 0, 17), 0u);  // past the 17 visible rows

  // A mask position above the mask skips the rows it lacks: the copy starts two rows lower.
  // With maskX 17 the first three mask columns are the colour half (green 255 as opacity).
  FillValue32(*d, 0);
  ASSERT_EQ(d->BltMask(10, 10, pic, &half, pic, 17, -2), 0);
  EXPECT_EQ(Px32(*d, 10, 11), 0u);
  EXPECT_EQ(Px32(*d, 10, 12), 0x00FE00u);
  EXPECT_EQ(Px32(*d, 13, 12), 0u);  // mask column 20: even, transparent
  EXPECT_EQ(Px32(*d, 14, 12), 0x00FE00u);
  EXPECT_EQ(Px32(*d, 28, 29), 0x00FE00u);  // last row of the 18 x 20 copy, mask column 35
  EXPECT_EQ(Px32(*d, 28, 30), 0u);
}

TEST(BlendEdgeTest, PatternsCoverEveryPixelOnce) {
  ScreenOutput32 out;
  BlitSurface* d = MakeSurface(out, 13, 11);
  BlitSurface* s = MakeSurface(out, 13, 11);
  std::mt19937 rng(5);
  test::FillRandom(*s, rng);
  for (int p = 0; p < 16; ++p) {
    FillValue32(*d, 0);
    // Each pattern alone adds its own pixels; adding them all counts each pixel's copies.
    BlitSurface* one = MakeSurface(out, 13, 11);
    FillValue32(*one, 0);
    ASSERT_EQ(one->BltPattern(0, 0, s, nullptr, p), 0);
  }
  std::vector<int> hits(13 * 11, 0);
  BlitSurface* marks = MakeSurface(out, 13, 11);
  FillValue32(*marks, 1);
  for (int p = 0; p < 16; ++p) {
    BlitSurface* layer = MakeSurface(out, 13, 11);
    FillValue32(*layer, 0);
    layer->BltPattern(0, 0, marks, nullptr, p);
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 13; ++x) hits[y * 13 + x] += static_cast<int>(Px32(*layer, x, y));
  }
  for (int h : hits) EXPECT_EQ(h, 1);
  FillValue32(*d, 0);
  ASSERT_EQ(d->BltPatternRange(0, 0, s, nullptr, 0, 16), 0);
  EXPECT_TRUE(test::SamePixels(*d, *s));
}

TEST(BlendEdgeTest, MosaicSamplesAndAligns) {
  ScreenOutput32 out;
  BlitSurface* d = MakeSurface(out, 128, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 128; ++x) d->Row<std::uint32_t>(y)[x] = static_cast<std::uint32_t>(x);
  // Size 64, step 2 adapts to step 8: samples x = 0, 8, ..., 56 average to 28.
  ASSERT_EQ(d->Mosaic(64, nullptr, 2, 0, 0), 0);
  EXPECT_EQ(Px32(*d, 0, 0), 28u);
  EXPECT_EQ(Px32(*d, 63, 63), 28u);
  EXPECT_EQ(Px32(*d, 64, 0), 92u);
  // The origin is moved by whole cells: origin 70 with size 10 puts grid lines at 0, 10, ...
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 128; ++x) d->Row<std::uint32_t>(y)[x] = static_cast<std::uint32_t>(x);
  const RECT area{5, 0, 25, 10};
  ASSERT_EQ(d->Mosaic(10, &area, 1, 70, 0), 0);
  EXPECT_EQ(Px32(*d, 5, 0), 7u);    // cell 5..9: (5+6+7+8+9)/5
  EXPECT_EQ(Px32(*d, 10, 3), 14u);  // cell 10..19
  EXPECT_EQ(Px32(*d, 24, 9), 22u);  // cell 20..24
  EXPECT_EQ(Px32(*d, 25, 0), 25u);  // outside the area
}

TEST(BlendEdgeTest, RotateByZeroCopiesAndRespectsTargetStride) {
  ScreenOutput32 out;
  BlitSurface* s = MakeSurface(out, 21, 9);
  BlitSurface* t = MakeSurface(out, 21, 9, 1);  // padded rows: stride 24
  std::mt19937 rng(9);
  test::FillRandom(*s, rng);
  ASSERT_EQ(s->RotateInto(t, 0.0f, 0), 0);
  EXPECT_TRUE(test::SamePixels(*s, *t));
  // A half turn maps (j, i) to (2cx - j, 2cy - i); pixels landing outside stay as they were.
  FillValue32(*t, 7);
  ASSERT_EQ(s->RotateInto(t, 3.14159265f, 0), 0);
  EXPECT_EQ(Px32(*t, 3, 2), Px32(*s, 17, 6));
}

TEST(BlendEdgeTest, BlurAveragesInsideTheArea) {
  ScreenOutput32 out;
  BlitSurface* s = MakeSurface(out, 5, 1);
  BlitSurface* d = MakeSurface(out, 5, 1);
  for (int x = 0; x < 5; ++x) s->Row<std::uint32_t>(0)[x] = static_cast<std::uint32_t>(x * 10);
  ASSERT_EQ(d->Blur(1, s, nullptr, 1), 0);
  EXPECT_EQ(Px32(*d, 0, 0), 5u);   // (0 + 10) / 2: the left neighbour is outside
  EXPECT_EQ(Px32(*d, 2, 0), 20u);  // (10 + 20 + 30) / 3
  // Radius 3 with step 2 becomes radius 2: samples at -2, 0, +2.
  ASSERT_EQ(d->Blur(3, s, nullptr, 2), 0);
  EXPECT_EQ(Px32(*d, 2, 0), 20u);  // (0 + 20 + 40) / 3
  EXPECT_EQ(Px32(*d, 1, 0), 20u);  // (10 + 30) / 2
}

// The RGB555 forms through their tables.
TEST(BlendEdgeTest, Rgb555Table) {
  ScreenOutput16 out;
  BlitSurface* d = MakeSurface(out, 4, 4);
  BlitSurface* s = MakeSurface(out, 4, 4);
  BlitSurface* m = MakeSurface(out, 4, 4);
  auto p555 = [](int r, int g, int b) {
    return static_cast<std::uint16_t>((r << 10) | (g << 5) | b);
  };

  FillValue16(*d, p555(0, 0, 0));
  FillValue16(*s, p555(31, 31, 31));
  FillValue16(*m, p555(31, 31, 31));
  EXPECT_EQ(d->BltMask(0, 0, s, nullptr, m, 0, 0), 0);
  EXPECT_EQ(Px16(*d, 2, 2), p555(31, 31, 31));

  FillValue16(*d, p555(31, 31, 31));
  EXPECT_EQ(d->MultiplyColor(0x88888888, nullptr), 0);  // 0x88 >> 3 = 17: 31 * 17 / 31
  EXPECT_EQ(Px16(*d, 0, 0), p555(17, 17, 17));

  FillValue16(*d, p555(31, 31, 31));
  EXPECT_EQ(d->GreyWeighted(nullptr), 0);  // 12 + 15 + 3
  EXPECT_EQ(Px16(*d, 0, 0), p555(30, 30, 30));

  FillValue16(*d, p555(31, 31, 31));
  EXPECT_EQ(d->Sepia(nullptr), 0);
  EXPECT_EQ(Px16(*d, 0, 0), p555(29, 24, 17));

  FillValue16(*d, p555(10, 10, 10));
  FillValue16(*s, p555(20, 20, 20));
  EXPECT_EQ(d->BltHalf(0, 0, s, nullptr), 0);  // weight 127 >> 3 = 15
  EXPECT_EQ(Px16(*d, 0, 0),
            p555((10 * 16 + 20 * 15) / 31, (10 * 16 + 20 * 15) / 31, (10 * 16 + 20 * 15) / 31));

  FillValue16(*d, p555(30, 1, 0));
  EXPECT_EQ(d->AddColor(RGB(32, 32, 32), nullptr), 0);
  EXPECT_EQ(Px16(*d, 0, 0), p555(31, 5, 4));
  EXPECT_EQ(d->FillRect(RGB(255, 8, 0), nullptr), 0);
  EXPECT_EQ(Px16(*d, 3, 3), p555(31, 1, 0));
}

TEST(BlendEdgeTest, Rgb555LeavesTheUnsupportedOperationsAlone) {
  ScreenOutput16 out;
  BlitSurface* d = MakeSurface(out, 4, 4);
  BlitSurface* s = MakeSurface(out, 4, 4);
  BlitSurface* m = MakeSurface(out, 4, 4);
  FillValue16(*d, 0x1234);
  FillValue16(*s, 0x7FFF);
  FillValue16(*m, 0x7FFF);
  EXPECT_EQ(d->BltMaskFade(0, 0, s, nullptr, m, 0, 0, 1.0f), 0);
  EXPECT_EQ(d->BltMaskMultiply(0, 0, s, nullptr, m, 0, 0), 0);
  EXPECT_EQ(d->BltDodge(0, 0, s, nullptr), 0);
  EXPECT_EQ(d->BltDodgeKey(0, 0, s, nullptr, 0), 0);
  EXPECT_EQ(d->DodgeColor(0, 0, 0xFFFFFF, nullptr), 0);
  EXPECT_EQ(d->BltOverlayMask(0, 0, s, nullptr, m, 0, 0), 0);
  EXPECT_EQ(Px16(*d, 1, 1), 0x1234);
  // The dodge through a mask acts as the plain masked copy.
  EXPECT_EQ(d->BltDodgeMask(0, 0, s, nullptr, m, 0, 0), 0);
  EXPECT_EQ(Px16(*d, 1, 1), 0x7FFF);
}

}  // namespace
}  // namespace kestra
