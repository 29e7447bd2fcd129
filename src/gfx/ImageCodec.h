// Base of the picture codecs: the lazily built colour tables and the row converters they share.
#pragma once

#include <cstdint>
#include <memory>

namespace kestra {

// Orders in which the ordered dither raises a channel to the next level: a position is raised
// when it is among the first n entries, n growing with the part of the value the lower level
// loses. RGB555 uses a 2 x 4 cell, the 6-bit green of RGB565 a 2 x 2 cell.
struct DitherCell {
  int x;
  int y;
};
inline constexpr DitherCell kDitherOrder5[7] = {{0, 0}, {0, 2}, {1, 1}, {1, 3},
                                                {0, 1}, {0, 3}, {1, 0}};
inline constexpr DitherCell kDitherOrder6[3] = {{0, 0}, {1, 1}, {0, 1}};

class ImageCodec {
 public:
  ImageCodec() = default;
  virtual ~ImageCodec();
  ImageCodec(const ImageCodec&) = delete;
  ImageCodec& operator=(const ImageCodec&) = delete;

  // RGB555 value (top bit ignored) to 0x00RRGGBB, or 0xFFRRGGBB for the opaque table.
  const std::uint32_t* ExpansionTable();
  const std::uint32_t* OpaqueExpansionTable();
  // 31v/255, 63v/255, 248v/255 and 252v/255 for 8-bit v.
  const std::uint16_t* Quant5();
  const std::uint16_t* Quant6();
  const std::uint16_t* Frac5();
  const std::uint16_t* Frac6();

  // Dithered 5-bit (and 6-bit) level of an 8-bit value at picture position (x, y), y from the top.
  int Dither5(int v, int x, int y) {
    return DitherTable5()[((v & 255) << 3) | ((x & 1) << 2) | (((x & 2) + y) & 3)];
  }
  int Dither6(int v, int x, int y) {
    return DitherTable6()[((v & 255) << 2) | ((x & 1) << 1) | (y & 1)];
  }
  // The dithered level for every value and cell position, from the order above.
  const std::uint8_t* DitherTable5();
  const std::uint8_t* DitherTable6();

  // Expands width x height RGB555 values (rows of width) into XRGB32 pixels.
  void ExpandRows(std::uint32_t* dst, const std::uint16_t* src, int width, int height);
  void ExpandRowsOpaque(std::uint32_t* dst, const std::uint16_t* src, int width, int height);

 private:
  void BuildQuantTables();

  std::unique_ptr<std::uint32_t[]> expand;
  std::unique_ptr<std::uint32_t[]> expandOpaque;
  std::unique_ptr<std::uint16_t[]> quant5;
  std::unique_ptr<std::uint16_t[]> quant6;
  std::unique_ptr<std::uint16_t[]> frac5;
  std::unique_ptr<std::uint16_t[]> frac6;
  std::unique_ptr<std::uint8_t[]> dither5;
  std::unique_ptr<std::uint8_t[]> dither6;
};

}  // namespace kestra
