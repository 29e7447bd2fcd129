// libpng over memory: decoding a PNG stream given in pieces, and encoding rows into bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "res/FileResult.h"

namespace kestra {

// Pictures larger than this are refused as damaged before any pixel memory is taken: no picture
// of the engine comes near it, and a forged header must not make it reserve gigabytes.
constexpr int kMaxPictureSide = 16384;
constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 26;

struct ByteSpan {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};

// Receives the decoded picture: Start gets the size once the header is read and fills `rows`
// with height pointers to rows of width * 4 bytes, where the samples land in PNG order (red,
// green, blue, alpha). Returning an error stops the decode with that code.
class PngRowSink {
 public:
  virtual ~PngRowSink() = default;
  virtual FileResult Start(int width, int height, std::vector<std::uint8_t*>& rows) = 0;
};

// Decodes the stream formed by the pieces one after another. Any PNG is accepted: palettes,
// grey, 16-bit samples and interlacing become 8-bit four-sample rows; `filler` is the fourth
// sample of pictures without alpha. 32 when libpng cannot be set up, 33 for a damaged or
// truncated stream or a picture beyond the size limits; the sink's own code when it refuses.
FileResult DecodePng(std::span<const ByteSpan> pieces, PngRowSink& sink, std::uint8_t filler);

// Reads only the header: the size and libpng's colour type / bit depth / interlace of the stream.
struct PngHeader {
  int width = 0;
  int height = 0;
  int bitDepth = 0;
  int colorType = 0;
  int interlace = 0;
};
FileResult ReadPngHeader(std::span<const ByteSpan> pieces, PngHeader& header);

// Encodes height rows of width * 4 bytes as an 8-bit four-sample PNG (colour type 6), no
// interlace, default compression and filters, and no chunk between IHDR and the first IDAT.
FileResult EncodePng(const std::uint8_t* const* rows, int width, int height,
                     std::vector<std::uint8_t>& out);

}  // namespace kestra
