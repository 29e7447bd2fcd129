// BMP reading and writing: header checks, padded rows, and the row converters per pixel type.
#include "gfx/BmpCodec.h"

#include <cstring>
#include <string>

#include "gfx/Surface.h"
#include "res/PngStream.h"

namespace kestra {

namespace {

// Reads and writes BMP pictures held in a memory block. Reading starts with ParseBmp, which checks
// the header and fills a BmpLayout; ConvertRows then trusts that layout to find each stored row
// and convert it to the destination's pixel type. Writing goes through Encode, which builds the
// complete file in memory before SaveFile stores it. The path versions load the file first and
// pass it to their in-memory counterparts. Numbers are put together byte by byte, lowest first, so
// neither alignment nor the machine's byte order matters.
std::uint32_t U32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
void Put32(std::uint8_t* p, std::uint32_t v) {
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
  p[2] = (v >> 16) & 0xFF;
  p[3] = (v >> 24) & 0xFF;
}
void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = v & 0xFF;
  p[1] = v >> 8;
}

// Encode places its pixels directly after these bytes, while ParseBmp uses them only as a minimum
// size and takes the pixel position from the file.
constexpr std::uint32_t kHeaderBytes = 54;

}  // namespace

FileResult ParseBmp(const std::uint8_t* data, std::uint32_t size, BmpLayout& layout) {
  // The size test comes before the two letters are read, so an empty or one-byte block is rejected
  // without reading past it.
  if (!data || size < 2 || data[0] != 'B' || data[1] != 'M') return FileResult::kNotAPicture;
  if (size < kHeaderBytes) return FileResult::kPictureDamaged;
  const std::int32_t width = static_cast<std::int32_t>(U32(data + 18));
  const std::int32_t height = static_cast<std::int32_t>(U32(data + 22));
  const int bits = U16(data + 28);
  const std::uint32_t compression = U32(data + 30);
  if (bits != 16 && bits != 24) return FileResult::kUnsupportedBmp;
  if (compression != 0) return FileResult::kUnsupportedBmp;
  // Height may be negative, which means rows stored from the top. The lower limit also rules out
  // -2147483648, which has no positive int counterpart when the sign is removed below.
  if (width <= 0 || height == 0 || width > kMaxPictureSide || height < -kMaxPictureSide ||
      height > kMaxPictureSide) {
    return FileResult::kPictureDamaged;
  }
  // The layout is filled before the length check, so its contents count only when the result is
  // kOk.
  layout.width = width;
  layout.topDown = height < 0;
  layout.height = height < 0 ? -height : height;
  layout.bitsPerPixel = bits;
  layout.dataOffset = U32(data + 10);
  const std::uint32_t packed = static_cast<std::uint32_t>(width) * (bits / 8);
  // Rounds up to a multiple of 4: 5 pixels of 24 bits are 15 bytes and take 16.
  layout.rowBytes = (packed + 3) & ~3u;
  // The last row is counted without padding. An offset of 54 with two rows of 5 pixels at 24 bits
  // needs 54 + 16 + 15 = 85 bytes. The sum is 64-bit so that a huge offset in the header cannot
  // wrap round and pass the test. ConvertRows depends on this check and makes none of its own on
  // the file's length.
  const std::uint64_t needed = std::uint64_t{layout.dataOffset} +
                               std::uint64_t{layout.rowBytes} * (layout.height - 1) + packed;
  if (needed > size) return FileResult::kPictureDamaged;
  return FileResult::kOk;
}

FileResult BmpCodec::ConvertRows(int pixelType, void* dst, int dstRowLength, int dstRows,
                                 const BmpLayout& layout, const std::uint8_t* file) {
  const int bits = layout.bitsPerPixel;
  // Types 2 and 3 are written as 16-bit pixels, 5 and 6 as 32-bit ones.
  if ((bits != 16 && bits != 24) ||
      !(pixelType == 2 || pixelType == 3 || pixelType == 5 || pixelType == 6)) {
    return FileResult::kUnsupportedBmp;
  }
  // Only the part common to picture and destination is converted; destination pixels beyond it
  // keep their old contents.
  const int cols = dstRowLength < layout.width ? dstRowLength : layout.width;
  const int rows = dstRows < layout.height ? dstRows : layout.height;
  // Stays null unless 16-bit pixels are widened, the one case that reads it.
  const std::uint32_t* expand = bits == 16 && pixelType >= 5 ? ExpansionTable() : nullptr;
  // Called for its side effect, building the quantization tables before the loop. The condition
  // matches the branch that dithers.
  if (bits == 24 && pixelType <= 3) Quant5();
  for (int y = 0; y < rows; ++y) {
    // Destination row y (from the top) is stored row height - 1 - y of a bottom-up file.
    const int stored = layout.topDown ? y : layout.height - 1 - y;
    const std::uint8_t* src = file + layout.dataOffset + std::size_t{layout.rowBytes} * stored;
    if (pixelType >= 5) {
      std::uint32_t* out = static_cast<std::uint32_t*>(dst) + std::size_t(y) * dstRowLength;
      if (bits == 16) {
        // The mask drops the top bit and keeps the index within the table's 32768 entries.
        for (int x = 0; x < cols; ++x) out[x] = expand[U16(src + 2 * x) & 0x7FFF];
      } else {
        for (int x = 0; x < cols; ++x) {
          const std::uint8_t* p = src + 3 * x;
          // The file stores blue, green, red. The fourth byte of the result is 0.
          out[x] = (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
        }
      }
    } else {
      std::uint16_t* out = static_cast<std::uint16_t*>(dst) + std::size_t(y) * dstRowLength;
      const bool is565 = pixelType == 3;
      for (int x = 0; x < cols; ++x) {
        if (bits == 16) {
          // The top bit is not a colour; it stays out of the RGB555 value.
          const std::uint16_t v = U16(src + 2 * x) & 0x7FFF;
          if (is565) {
            // Green grows from 5 to 6 bits by repeating its top bit at the bottom, so 0 stays 0,
            // 16 becomes 33 and 31 becomes the full 63.
            const int g = (v >> 5) & 31;
            out[x] = static_cast<std::uint16_t>(((v >> 10) << 11) | (((g << 1) | (g >> 4)) << 5) |
                                                (v & 31));
          } else {
            out[x] = v;
          }
        } else {
          const std::uint8_t* p = src + 3 * x;
          // The dither depends on the destination position as well as the value, so equal colours
          // can come out differently in neighbouring pixels.
          const int r = Dither5(p[2], x, y);
          const int b = Dither5(p[0], x, y);
          if (is565) {
            out[x] = static_cast<std::uint16_t>((r << 11) | (Dither6(p[1], x, y) << 5) | b);
          } else {
            out[x] = static_cast<std::uint16_t>((r << 10) | (Dither5(p[1], x, y) << 5) | b);
          }
        }
      }
    }
  }
  return FileResult::kOk;
}

FileResult BmpCodec::DecodeToBuffer(void* buffer, int pixelType, int rowLength, int rows,
                                    MemoryFile* file) {
  if (!buffer || !file) return FileResult::kNullArgument;
  BmpLayout layout;
  const FileResult r = ParseBmp(file->Data(), file->Capacity(), layout);
  if (Failed(r)) return r;
  return ConvertRows(pixelType, buffer, rowLength, rows, layout, file->Data());
}

FileResult BmpCodec::DecodeFileToBuffer(void* buffer, int pixelType, int rowLength, int rows,
                                        const char* path) {
  if (!path) return FileResult::kNullArgument;
  MemoryFile file;
  const FileResult r = file.LoadFrom(path, 0);
  if (Failed(r)) return r;
  return DecodeToBuffer(buffer, pixelType, rowLength, rows, &file);
}

FileResult BmpCodec::Decode(Surface* surface, MemoryFile* file) {
  if (!surface || !file || !surface->Owner()) return FileResult::kNullArgument;
  file->SetCursor(0);
  BmpLayout layout;
  FileResult r = ParseBmp(file->Data(), file->Capacity(), layout);
  if (Failed(r)) return r;
  // The header has been accepted by now, so a damaged file is refused before the surface's size is
  // changed.
  const int created = surface->Create(layout.width, layout.height);
  // Create and LastError report plain ints, which are passed on as FileResult values.
  if (created != 0) return static_cast<FileResult>(created);
  void* pixels = surface->Pixels();
  if (!pixels) return static_cast<FileResult>(surface->LastError());
  // Rows are converted for the surface's own format: that is the size its rows really have.
  r = ConvertRows(surface->PixelTypeOf(), pixels, surface->Stride(), surface->Height(), layout,
                  file->Data());
  // Runs whatever ConvertRows returned, because the pixels were obtained either way.
  surface->Unlock();
  return r;
}

FileResult BmpCodec::LoadFile(Surface* surface, const char* path) {
  if (!surface || !path) return FileResult::kNullArgument;
  MemoryFile file;
  const FileResult r = file.LoadFrom(path, 0);
  if (Failed(r)) return r;
  return Decode(surface, &file);
}

FileResult BmpCodec::Encode(MemoryFile* file, Surface* surface) {
  if (!file || !surface) return FileResult::kNullArgument;
  if (surface->StoreFlags() == 0 || !surface->HasPixels()) return FileResult::kSurfaceNotFound;
  const int type = surface->PixelTypeOf();
  if (type < 2 || type > 6) return FileResult::kUnsupportedPixelType;
  const int w = surface->Width();
  const int h = surface->Height();
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(w) * 3 + 3) & ~3u;
  const std::uint64_t total = kHeaderBytes + std::uint64_t{rowBytes} * h;
  // The total is computed in 64 bits and refused above the signed 32-bit range, so the casts below
  // lose nothing.
  if (total > 0x7FFFFFFF) return FileResult::kOutOfMemory;
  // All checks on the surface come first; if one fails, the file keeps its old block.
  file->Free();
  file->Allocate(static_cast<std::uint32_t>(total));
  std::uint8_t* out = file->Data();
  if (!out) return FileResult::kOutOfMemory;
  const std::uint8_t* pixels = static_cast<const std::uint8_t*>(surface->Pixels());
  out[0] = 'B';
  out[1] = 'M';
  Put32(out + 2, static_cast<std::uint32_t>(total));
  Put32(out + 10, kHeaderBytes);
  Put32(out + 14, 40);
  Put32(out + 18, static_cast<std::uint32_t>(w));
  // A positive height declares bottom-up rows, which the loop below must match.
  Put32(out + 22, static_cast<std::uint32_t>(h));
  Put16(out + 26, 1);
  Put16(out + 28, 24);
  Put32(out + 38, 2834);
  Put32(out + 42, 2834);
  const int bpp = BytesPerPixel(type);
  const std::size_t rowStride = static_cast<std::size_t>(surface->Stride()) * bpp;
  for (int y = 0; y < h; ++y) {
    // The first row in the file is the last row of the surface.
    const std::uint8_t* src = pixels + rowStride * (h - 1 - y);
    std::uint8_t* dst = out + kHeaderBytes + std::size_t{rowBytes} * y;
    for (int x = 0; x < w; ++x, dst += 3) {
      if (bpp == 4) {
        // Copies blue, green and red and leaves out the fourth byte.
        std::memcpy(dst, src + 4 * x, 3);
      } else if (bpp == 3) {
        std::memcpy(dst, src + 3 * x, 3);
      } else {
        const std::uint16_t v = U16(src + 2 * x);
        // Type 2 has 5 bits per channel. The other case has 6 green bits, so its red starts at bit
        // 11 instead of 10.
        if (type == 2) {
          dst[0] = static_cast<std::uint8_t>(Expand5(v & 31));
          dst[1] = static_cast<std::uint8_t>(((v >> 5) & 31) << 3);
          dst[2] = static_cast<std::uint8_t>(Expand5((v >> 10) & 31));
        } else {
          dst[0] = static_cast<std::uint8_t>(Expand5(v & 31));
          dst[1] = static_cast<std::uint8_t>(((v >> 5) & 63) << 2);
          dst[2] = static_cast<std::uint8_t>(Expand5((v >> 11) & 31));
        }
      }
    }
  }
  file->SetCursor(static_cast<std::uint32_t>(total));
  surface->Unlock();
  return FileResult::kOk;
}

std::string BmpCodec::WithExtension(const char* path, const char* extension) {
  // Only the file's own name counts: a dot in a folder name ("./save") is not an extension.
  std::string p(path);
  const std::size_t slash = p.find_last_of("/\\");
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  // The search starts after the last separator: "save.d/pic" gets the extension, "pic.old" does
  // not.
  if (p.find('.', base) == std::string::npos) p += extension;
  return p;
}

FileResult BmpCodec::SaveFile(const char* path, Surface* surface) {
  if (!path || !surface) return FileResult::kNullArgument;
  MemoryFile file;
  const FileResult r = Encode(&file, surface);
  if (Failed(r)) return r;
  // Encode and DefaultExtension are virtual, so a derived codec can reuse this with its own format
  // and ending. Nothing is written if encoding failed.
  return file.SaveTo(WithExtension(path, DefaultExtension()).c_str(), 0);
}

FileResult BmpCodec::ReadBmpSize(int* width, int* height, MemoryFile* file) {
  if (!width || !height || !file) return FileResult::kNullArgument;
  BmpLayout layout;
  const FileResult r = ParseBmp(file->Data(), file->Capacity(), layout);
  // Width and height are left untouched on failure.
  if (Failed(r)) return r;
  *width = layout.width;
  *height = layout.height;
  return FileResult::kOk;
}

FileResult BmpCodec::ReadBmpSizeFile(int* width, int* height, const char* path) {
  if (!path) return FileResult::kNullArgument;
  MemoryFile file;
  const FileResult r = file.LoadFrom(path, 0);
  if (Failed(r)) return r;
  return ReadBmpSize(width, height, &file);
}

}  // namespace kestra
