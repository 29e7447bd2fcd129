// BMP pictures: 16- and 24-bit reading into surfaces or raw rows, 24-bit writing, size queries.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/ImageCodec.h"
#include "res/FileResult.h"
#include "res/MemoryFile.h"

namespace kestra {

class Surface;

// What a BMP header says, after its checks.
struct BmpLayout {
  int width = 0;
  int height = 0;        // rows, always positive
  bool topDown = false;  // a negative height in the header: rows stored from the top
  int bitsPerPixel = 0;
  std::uint32_t dataOffset = 0;
  std::uint32_t rowBytes = 0;  // with the standard padding to 4 bytes
};

// Reads the 14- and 40-byte headers from the block. 30 no "BM"; 31 bit depth other than 16 or
// 24, or compressed; 33 truncated, or sizes the pixel data cannot hold. Rows carry the standard
// 4-byte padding (a file whose rows are a multiple of 4 bytes long reads the same either way);
// the last row may lack its padding.
FileResult ParseBmp(const std::uint8_t* data, std::uint32_t size, BmpLayout& layout);

class BmpCodec : public ImageCodec {
 public:
  // Decodes a BMP into a raw block of `rows` rows of `rowLength` pixels of pixelType (1..6).
  FileResult DecodeToBuffer(void* buffer, int pixelType, int rowLength, int rows, MemoryFile* file);
  FileResult DecodeFileToBuffer(void* buffer, int pixelType, int rowLength, int rows,
                                const char* path);
  // Gives the surface the picture's size and pixels. The surface must belong to an output.
  virtual FileResult Decode(Surface* surface, MemoryFile* file);
  virtual FileResult LoadFile(Surface* surface, const char* path);
  // Writes the surface as a 24-bit bottom-up BMP into the file's block (cursor at its end).
  virtual FileResult Encode(MemoryFile* file, Surface* surface);
  // Encode, then write; a name without an extension gets ".bmp".
  virtual FileResult SaveFile(const char* path, Surface* surface);
  FileResult ReadBmpSize(int* width, int* height, MemoryFile* file);
  FileResult ReadBmpSizeFile(int* width, int* height, const char* path);
  // Writes min(dstRowLength, width) pixels of min(dstRows, height) rows of a parsed BMP into
  // rows of pixelType, taking rows from the bottom of a bottom-up file. 31 for a combination
  // without a converter.
  FileResult ConvertRows(int pixelType, void* dst, int dstRowLength, int dstRows,
                         const BmpLayout& layout, const std::uint8_t* file);

 protected:
  // Appends `extension` when the last path component has no '.'.
  static std::string WithExtension(const char* path, const char* extension);
  virtual const char* DefaultExtension() const { return ".bmp"; }
};

}  // namespace kestra
