// Pixel type numbers, bytes per pixel and COLORREF conversions shared by surfaces, codecs and
// output.
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

namespace kestra {

// The numbers surfaces and codecs pass around. Types 3 and 6 are accepted as aliases of 2 and 5
// (3 additionally means RGB565 to the picture converters); 1 and 4 exist only for the stores.
constexpr int kPixel8 = 1;
constexpr int kPixelRgb555 = 2;
constexpr int kPixelRgb565 = 3;
constexpr int kPixel24 = 4;
constexpr int kPixelXrgb32 = 5;
constexpr int kPixelXrgb32Alt = 6;

// 0 for a type the stores do not know.
constexpr int BytesPerPixel(int pixelType) {
  switch (pixelType) {
    case 1:
      return 1;
    case 2:
    case 3:
      return 2;
    case 4:
      return 3;
    case 5:
    case 6:
      return 4;
    default:
      return 0;
  }
}

constexpr bool IsRgb555Type(int pixelType) { return pixelType == 2 || pixelType == 3; }
constexpr bool IsXrgb32Type(int pixelType) { return pixelType == 5 || pixelType == 6; }

// COLORREF is 0x00BBGGRR; the high byte is ignored.
constexpr std::uint32_t ColorToXrgb32(COLORREF c) {
  return (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
         (static_cast<std::uint32_t>(GetGValue(c)) << 8) | static_cast<std::uint32_t>(GetBValue(c));
}
constexpr std::uint16_t ColorToRgb555(COLORREF c) {
  return static_cast<std::uint16_t>(((GetRValue(c) >> 3) << 10) | ((GetGValue(c) >> 3) << 5) |
                                    (GetBValue(c) >> 3));
}

// Channel expansion used wherever 5-bit values become 8-bit ones: 31 -> 255, 1 -> 8.
constexpr std::uint32_t Expand5(std::uint32_t c) { return (c << 3) | (c >> 2); }
constexpr std::uint32_t Rgb555ToXrgb32(std::uint32_t v) {
  return (Expand5((v >> 10) & 31) << 16) | (Expand5((v >> 5) & 31) << 8) | Expand5(v & 31);
}

}  // namespace kestra
