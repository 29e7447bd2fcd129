// Helpers of the text tests: surfaces, pixel access, and golden PNG pictures of surfaces.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/TestPaths.h"
#include "gfx/BlitSurface.h"
#include "gfx/PixelType.h"
#include "gfx/ScreenOutput.h"

namespace kestra::test {

// Creates surfaces for the text tests and compares what was drawn on them with stored pictures.
// MatchesGolden turns a surface into RGB bytes through SurfaceRgb, writes them out as a PNG for
// inspection, then either replaces the stored picture or loads it with ReadPng and counts the
// differing pixels. WritePng and ReadPng share one buffer layout, three bytes a pixel, top row
// first and no padding between rows, so the two sides can be compared byte by byte.
inline BlitSurface* MakeTextSurface(SurfaceList& out, int w, int h, int kind = 1) {
  BlitSurface* s = out.CreateBlitSurface(kind);
  // Create reports success as 0; a surface that could not be sized comes back as null.
  if (s && s->Create(w, h) != 0) return nullptr;
  return s;
}

inline std::uint32_t Pixel32(Surface& s, int x, int y) {
  // The top byte of a 32-bit pixel is masked off, so expected values are written as 0x00RRGGBB.
  return s.Row<std::uint32_t>(y)[x] & 0x00FFFFFF;
}

// The visible pixels as 8-bit RGB rows (RGB555 widened by repeating the high bits).
inline std::vector<std::uint8_t> SurfaceRgb(Surface& s) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(s.Width()) * s.Height() * 3);
  const bool wide = BytesPerPixel(s.FormatType()) == 4;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) {
      if (wide) {
        std::uint32_t p = s.Row<std::uint32_t>(y)[x];
        rgb.push_back(static_cast<std::uint8_t>(p >> 16));
        rgb.push_back(static_cast<std::uint8_t>(p >> 8));
        rgb.push_back(static_cast<std::uint8_t>(p));
      } else {
        std::uint16_t p = s.Row<std::uint16_t>(y)[x];
        for (int shift : {10, 5, 0}) {
          int v = (p >> shift) & 31;
          // Five bits become eight with both ends kept: 31 gives 248 | 7 = 255, 16 gives 128 | 4 =
          // 132 and 0 stays 0.
          rgb.push_back(static_cast<std::uint8_t>((v << 3) | (v >> 2)));
        }
      }
    }
  return rgb;
}

inline bool WritePng(const std::string& path, int w, int h, const std::vector<std::uint8_t>& rgb) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here, so a failure in any later png call still frees
  // the structs and closes the file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y)
    png_write_row(png, const_cast<png_bytep>(rgb.data() + static_cast<size_t>(y) * w * 3));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return true;
}

inline bool ReadPng(const std::string& path, int* w, int* h, std::vector<std::uint8_t>* rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Asking for plain RGB makes libpng convert whatever the file stores into the layout SurfaceRgb
  // produces.
  image.format = PNG_FORMAT_RGB;
  rgb->assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr)) return false;
  *w = static_cast<int>(image.width);
  *h = static_cast<int>(image.height);
  return true;
}

// Compares a surface with tests/golden/<name>; KESTRA_UPDATE_GOLDEN=1 rewrites the picture
// instead (look at it before committing). The picture as drawn is always left in the build tree.
inline ::testing::AssertionResult MatchesGolden(Surface& s, const std::string& name) {
  std::vector<std::uint8_t> rgb = SurfaceRgb(s);
  // Only the part after the last slash is kept: "text/message_plain.png" is left as
  // "golden-actual-message_plain.png". Without a slash, rfind gives npos, npos + 1 wraps to 0 and
  // the whole name is used.
  std::string actual = BuildPath("golden-actual-" + name.substr(name.rfind('/') + 1));
  WritePng(actual, s.Width(), s.Height(), rgb);
  std::string golden = GoldenPath(name);
  const char* update = std::getenv("KESTRA_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    if (!WritePng(golden, s.Width(), s.Height(), rgb))
      return ::testing::AssertionFailure() << "cannot write " << golden;
    return ::testing::AssertionSuccess();
  }
  int w = 0, h = 0;
  std::vector<std::uint8_t> expected;
  if (!ReadPng(golden, &w, &h, &expected))
    return ::testing::AssertionFailure() << "no golden picture " << golden;
  // This must come before the pixel loop, which indexes expected by the size of rgb.
  if (w != s.Width() || h != s.Height())
    return ::testing::AssertionFailure() << "size " << s.Width() << "x" << s.Height()
                                         << " differs from the golden " << w << "x" << h;
  size_t differing = 0;
  // The match is exact, with no tolerance, and a pixel counts once however many of its channels
  // differ.
  for (size_t i = 0; i < rgb.size(); i += 3)
    if (rgb[i] != expected[i] || rgb[i + 1] != expected[i + 1] || rgb[i + 2] != expected[i + 2])
      ++differing;
  if (differing)
    return ::testing::AssertionFailure()
           << differing << " pixels differ from " << golden << " (drawn: " << actual << ")";
  return ::testing::AssertionSuccess();
}

}  // namespace kestra::test
