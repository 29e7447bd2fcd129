// Copying presented rectangles into the kept frame, and PNG encoding and decoding with libpng.
#include "platform/FrameStore.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace kestra {

// Keeps a copy of the presented picture as 0x00RRGGBB pixels, row after row, in a block that the
// constructor sizes and fills with zero. Update and UpdateRects lead to CopyRect, which clips each
// rectangle and converts its pixels. WritePng encodes the block with EncodePng and puts the bytes
// on disk; DecodePng goes the other way and needs no store. Both PNG functions use the libpng
// callbacks in the unnamed namespace, and a libpng error jumps back to the setjmp of the function
// that was running.
FrameStore::FrameStore(int width, int height)
    : width(width), height(height), pixels(static_cast<size_t>(width) * height, 0) {}

void FrameStore::Update(const PixelView& frame, const RECT& rect) { UpdateRects(frame, &rect, 1); }

// A frame without pixels changes no counter. Otherwise the call is one present, and each rectangle
// is counted even if clipping leaves nothing of it.
void FrameStore::UpdateRects(const PixelView& frame, const RECT* list, int count) {
  if (!frame.pixels) return;
  ++presents;
  for (int i = 0; i < count; ++i) {
    ++rects;
    CopyRect(frame, list[i]);
  }
}

void FrameStore::CopyRect(const PixelView& frame, const RECT& rect) {
  int left = std::max({rect.left, 0});
  int top = std::max({rect.top, 0});
  // Clips to store and frame alike: with both 800 wide, 790..820 becomes 790..800. If nothing is
  // left, the loops do not run.
  int right = std::min({rect.right, width, frame.width});
  int bottom = std::min({rect.bottom, height, frame.height});
  for (int y = top; y < bottom; ++y) {
    const auto* row =
        static_cast<const std::uint8_t*>(frame.pixels) + static_cast<size_t>(y) * frame.pitch;
    std::uint32_t* out = pixels.data() + static_cast<size_t>(y) * width;
    if (frame.format == PixelFormat::XRGB32) {
      const auto* in = reinterpret_cast<const std::uint32_t*>(row);
      for (int x = left; x < right; ++x) out[x] = in[x] & 0x00FFFFFF;
    } else {
      const auto* in = reinterpret_cast<const std::uint16_t*>(row);
      for (int x = left; x < right; ++x) {
        std::uint32_t p = in[x];
        // 5-bit channels widened so that 31 becomes 255.
        std::uint32_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
        // Copying the top bits into the low ones spreads 0..31 evenly over 0..255: 16 gives 128 |
        // 4 = 132. A plain shift would stop at 248.
        r = (r << 3) | (r >> 2);
        g = (g << 3) | (g >> 2);
        b = (b << 3) | (b >> 2);
        out[x] = (r << 16) | (g << 8) | b;
      }
    }
  }
}

bool FrameStore::WritePng(const std::string& path, std::string& error) const {
  std::vector<std::uint8_t> png;
  if (!EncodePng(pixels.data(), width, height, png, error)) return false;
  namespace fs = std::filesystem;
  fs::path target(path);
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  fs::path temp = target;
  temp += ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Closing flushes the buffer, so the one test below covers opening, writing and flushing.
    // Leaving the close to the destructor would hide a late write error.
    out.close();
    if (!out) {
      error = "cannot write " + temp.string();
      fs::remove(temp, ec);
      return false;
    }
  }
  // The temporary file sits beside the target, and the rename replaces an older picture only once
  // the new one is complete.
  fs::rename(temp, target, ec);
  if (ec) {
    // The message is built first because remove overwrites ec.
    error = "cannot write " + path + ": " + ec.message();
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

namespace {

void PngWriteToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void PngFlush(png_structp) {}

// libpng's own handlers print to stderr; a damaged picture is reported through our result.
void PngQuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void PngQuietWarning(png_structp, png_const_charp) {}

// Read position for PngReadFromVector, which libpng calls repeatedly for one picture. It borrows
// the vector, so both must live until decoding ends.
struct PngReadCursor {
  const std::vector<std::uint8_t>* data;
  size_t offset;
};

void PngReadFromVector(png_structp png, png_bytep out, png_size_t length) {
  auto* cursor = static_cast<PngReadCursor*>(png_get_io_ptr(png));
  // png_error does not return: it jumps to DecodePng's setjmp, so the copy below is not reached
  // when too few bytes remain.
  if (cursor->offset + length > cursor->data->size()) png_error(png, "PNG data ends early");
  std::memcpy(out, cursor->data->data() + cursor->offset, length);
  cursor->offset += length;
}

}  // namespace

bool EncodePng(const std::uint32_t* pixels, int width, int height, std::vector<std::uint8_t>& out,
               std::string& error) {
  out.clear();
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngQuietError, PngQuietWarning);
  if (!png) {
    error = "libpng: out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  std::vector<std::uint8_t> row(static_cast<size_t>(width) * 3);
  // An error in a libpng call below comes back here with a non-zero value, so this branch also
  // cleans up after later failures. By then out may hold part of a picture.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = "libpng: cannot encode";
    return false;
  }
  png_set_write_fn(png, &out, PngWriteToVector, PngFlush);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* in = pixels + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      row[x * 3] = static_cast<std::uint8_t>(in[x] >> 16);
      row[x * 3 + 1] = static_cast<std::uint8_t>(in[x] >> 8);
      row[x * 3 + 2] = static_cast<std::uint8_t>(in[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool DecodePng(const std::vector<std::uint8_t>& data, std::vector<std::uint32_t>& pixels,
               int& width, int& height, std::string& error) {
  if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0) {
    error = "not a PNG";
    return false;
  }
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngQuietError, PngQuietWarning);
  if (!png) {
    error = "libpng: out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  PngReadCursor cursor{&data, 0};
  std::vector<std::uint8_t> image;
  std::vector<png_bytep> rows;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    error = "damaged PNG";
    return false;
  }
  png_set_read_fn(png, &cursor, PngReadFromVector);
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info);
  png_uint_32 h = png_get_image_height(png, info);
  // The limit keeps the RGBA buffer at 4096 * 4096 * 4 bytes, or 64 MiB. PngQuietError drops the
  // message, so the caller sees "damaged PNG".
  if (w == 0 || h == 0 || w > 4096 || h > 4096) png_error(png, "unreasonable PNG size");
  // Everything becomes 8-bit RGBA so one loop reads it.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  size_t rowBytes = png_get_rowbytes(png, info);
  if (rowBytes < static_cast<size_t>(w) * 4) png_error(png, "unexpected PNG layout");
  image.assign(rowBytes * h, 0);
  rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = image.data() + rowBytes * y;
  png_read_image(png, rows.data());
  // The outputs are touched only after the last read that can fail, so a damaged PNG leaves
  // pixels, width and height as they were. Alpha is ignored, not blended.
  pixels.assign(static_cast<size_t>(w) * h, 0);
  for (png_uint_32 y = 0; y < h; ++y) {
    const std::uint8_t* row = rows[y];
    for (png_uint_32 x = 0; x < w; ++x) {
      pixels[static_cast<size_t>(y) * w + x] =
          (std::uint32_t{row[x * 4]} << 16) | (std::uint32_t{row[x * 4 + 1]} << 8) | row[x * 4 + 2];
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

}  // namespace kestra
