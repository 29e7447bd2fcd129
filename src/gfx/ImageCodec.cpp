// The codecs' colour tables, built on first use, and the ordered dither to 5 and 6 bits.
#include "gfx/ImageCodec.h"

#include <cstddef>

#include "gfx/PixelType.h"

namespace kestra {

// Supplies colour tables that are built at the first request and then reused. One pair widens
// 15-bit colours to 32 bits; the quantization tables reduce 8-bit channels to 5 or 6 bits, and the
// dither tables are derived from them. Callers get plain pointers to tables that stay owned here.
ImageCodec::~ImageCodec() = default;

const std::uint32_t* ImageCodec::ExpansionTable() {
  if (!expand) {
    expand = std::make_unique<std::uint32_t[]>(32768);
    for (std::uint32_t v = 0; v < 32768; ++v) expand[v] = Rgb555ToXrgb32(v);
  }
  return expand.get();
}

const std::uint32_t* ImageCodec::OpaqueExpansionTable() {
  if (!expandOpaque) {
    expandOpaque = std::make_unique<std::uint32_t[]>(32768);
    for (std::uint32_t v = 0; v < 32768; ++v) expandOpaque[v] = Rgb555ToXrgb32(v) | 0xFF000000u;
  }
  return expandOpaque.get();
}

void ImageCodec::BuildQuantTables() {
  // quant5 stands for all four tables, which are always built together.
  if (quant5) return;
  quant5 = std::make_unique<std::uint16_t[]>(256);
  quant6 = std::make_unique<std::uint16_t[]>(256);
  frac5 = std::make_unique<std::uint16_t[]>(256);
  frac6 = std::make_unique<std::uint16_t[]>(256);
  for (int v = 0; v < 256; ++v) {
    // quant5 is the level rounded down, and frac5 the same value in eighths of a level: 200 gives
    // 24 and 194, which is 24 levels and 2 eighths.
    quant5[v] = static_cast<std::uint16_t>(31 * v / 255);
    quant6[v] = static_cast<std::uint16_t>(63 * v / 255);
    frac5[v] = static_cast<std::uint16_t>(248 * v / 255);
    frac6[v] = static_cast<std::uint16_t>(252 * v / 255);
  }
}

const std::uint16_t* ImageCodec::Quant5() {
  BuildQuantTables();
  return quant5.get();
}
const std::uint16_t* ImageCodec::Quant6() {
  BuildQuantTables();
  return quant6.get();
}
const std::uint16_t* ImageCodec::Frac5() {
  BuildQuantTables();
  return frac5.get();
}
const std::uint16_t* ImageCodec::Frac6() {
  BuildQuantTables();
  return frac6.get();
}

const std::uint8_t* ImageCodec::DitherTable5() {
  if (!dither5) {
    BuildQuantTables();
    dither5 = std::make_unique<std::uint8_t[]>(256 * 8);
    for (int v = 0; v < 256; ++v) {
      const int q = quant5[v];
      // The eighths left over, less one, give the number of cells raised to the next level, from
      // -1 to 6. For 200 this is 194 - 192 - 1 = 1, so only the first position in kDitherOrder5
      // gets 25 and the rest stay at 24.
      const int n = frac5[v] - 8 * q - 1;
      for (int px = 0; px < 2; ++px) {
        for (int py = 0; py < 4; ++py) {
          int level = q;
          for (int i = 0; i < n && i < 7; ++i) {
            if (kDitherOrder5[i].x == px && kDitherOrder5[i].y == py) level = q < 31 ? q + 1 : 31;
          }
          // Eight entries per value: value 200 at px 1, py 2 is entry 1606.
          dither5[(v << 3) | (px << 2) | py] = static_cast<std::uint8_t>(level);
        }
      }
    }
  }
  return dither5.get();
}

const std::uint8_t* ImageCodec::DitherTable6() {
  if (!dither6) {
    BuildQuantTables();
    dither6 = std::make_unique<std::uint8_t[]>(256 * 4);
    for (int v = 0; v < 256; ++v) {
      const int q = quant6[v];
      // The same in quarters over a 2 by 2 cell: 201 gives 198 - 196 - 1 = 1 raised position,
      // level 50 instead of 49.
      const int n = frac6[v] - 4 * q - 1;
      for (int px = 0; px < 2; ++px) {
        for (int py = 0; py < 2; ++py) {
          int level = q;
          for (int i = 0; i < n && i < 3; ++i) {
            if (kDitherOrder6[i].x == px && kDitherOrder6[i].y == py) level = q < 63 ? q + 1 : 63;
          }
          dither6[(v << 2) | (px << 1) | py] = static_cast<std::uint8_t>(level);
        }
      }
    }
  }
  return dither6.get();
}

void ImageCodec::ExpandRows(std::uint32_t* dst, const std::uint16_t* src, int width, int height) {
  const std::uint32_t* t = ExpansionTable();
  // Both blocks are treated as one run of pixels, so rows must have no padding between them.
  const std::size_t n = static_cast<std::size_t>(width) * height;
  for (std::size_t i = 0; i < n; ++i) dst[i] = t[src[i] & 0x7FFF];
}

void ImageCodec::ExpandRowsOpaque(std::uint32_t* dst, const std::uint16_t* src, int width,
                                  int height) {
  const std::uint32_t* t = OpaqueExpansionTable();
  const std::size_t n = static_cast<std::size_t>(width) * height;
  // The source's top bit is masked off; the result's fourth byte is always 255.
  for (std::size_t i = 0; i < n; ++i) dst[i] = t[src[i] & 0x7FFF];
}

}  // namespace kestra
