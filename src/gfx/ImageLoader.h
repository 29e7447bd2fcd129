// The picture loader: CWDP (the engine's PNG-based format) or BMP, told apart by content.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/BmpCodec.h"

namespace kestra {

// CWDP framing: "CWDP", the 13 IHDR bytes, the IHDR CRC, the first IDAT length, then the PNG
// stream from the first IDAT's data up to (and including) the first byte of IEND.
constexpr std::uint32_t kCwdpHeaderBytes = 25;

class ImageLoader : public BmpCodec {
 public:
  // CWDP when the data starts with "CWDP", BMP otherwise. The surface must belong to an output;
  // XRGB32 surfaces get the pixels as stored, RGB555 ones the dithered conversion.
  FileResult Decode(Surface* surface, MemoryFile* file) override;
  FileResult LoadFile(Surface* surface, const char* path) override;
  // Encodes the surface as a PNG stream (colour type 6 holding the XRGB32 bytes) into the file.
  FileResult Encode(MemoryFile* file, Surface* surface) override;
  // Writes the surface as a CWDP file; a name without an extension gets ".cwp".
  FileResult SaveFile(const char* path, Surface* surface) override;

  // Row converters of 32-bit (blue, green, red, fourth byte) rows into dithered 16-bit rows.
  void RowsToRgb555(std::uint16_t* dst, int dstStride, const std::uint8_t* src, int width,
                    int height);
  void RowsToRgb565(std::uint16_t* dst, int dstStride, const std::uint8_t* src, int width,
                    int height);

  // The CWDP bytes of a PNG stream as EncodePng writes it; 33 if it is not laid out that way.
  static FileResult PngToCwdp(const std::vector<std::uint8_t>& png,
                              std::vector<std::uint8_t>& cwdp);
  // Decodes a CWDP held in memory into 32-bit rows (blue, green, red, fourth byte).
  static FileResult DecodeCwdpPixels(const std::uint8_t* data, std::uint32_t size, int& width,
                                     int& height, std::vector<std::uint32_t>& pixels);

 protected:
  const char* DefaultExtension() const override { return ".cwp"; }
};

// True when the block holds a CWDP picture (by its first four bytes).
bool IsCwdp(const std::uint8_t* data, std::uint32_t size);

}  // namespace kestra
