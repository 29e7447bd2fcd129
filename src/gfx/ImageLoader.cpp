// CWDP decoding and encoding on libpng, and the choice between CWDP and BMP by the first bytes.
#include "gfx/ImageLoader.h"

#include <cstring>
#include <new>

#include "gfx/Surface.h"
#include "res/PngStream.h"

namespace kestra {

namespace {

// PiecesOf puts these sixteen bytes in front of every CWDP, and PngToCwdp demands the same bytes
// before it strips them, so both directions rest on this one table.
constexpr std::uint8_t kPngStart[16] = {137, 'P', 'N', 'G', 13,  10,  26,  10,
                                        0,   0,   0,   13,  'I', 'H', 'D', 'R'};
constexpr std::uint8_t kIdat[4] = {'I', 'D', 'A', 'T'};
// An IEND chunk carries no data, so its length, type and CRC are the same in every PNG and need
// not be stored in the file.
constexpr std::uint8_t kIend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

// The PNG stream a CWDP stands for, as pieces over the file's own bytes: no copy of the data.
struct CwdpPieces {
  ByteSpan parts[6];
};
// The pieces only point into data, which must stay alive until decoding ends. The caller must have
// checked that size is at least 26, because the length of the fifth piece is unsigned and would
// wrap below that.
CwdpPieces PiecesOf(const std::uint8_t* data, std::uint32_t size) {
  CwdpPieces p;
  p.parts[0] = {kPngStart, sizeof kPngStart};
  // The 13 IHDR bytes and their 4-byte CRC come through as stored, and the next piece is the IDAT
  // length at offset 21. The IDAT type is not in the file, so it is slipped in between that length
  // and the data.
  p.parts[1] = {data + 4, 17};
  p.parts[2] = {data + 21, 4};
  p.parts[3] = {kIdat, sizeof kIdat};
  // The last byte of the file is the first byte of IEND. It is dropped here because kIend supplies
  // the whole chunk; a 26-byte file therefore gives an empty piece.
  p.parts[4] = {data + kCwdpHeaderBytes, size - kCwdpHeaderBytes - 1};
  p.parts[5] = {kIend, sizeof kIend};
  return p;
}

// Rows straight into a block of 32-bit pixels with the given stride.
class BlockSink : public PngRowSink {
 public:
  explicit BlockSink(Surface* surface) : surface(surface) {}
  // Chooses where the decoder writes. For XRGB32 surfaces the row pointers lead straight into the
  // surface and temp stays null; otherwise temp receives tightly packed rows, and w and h are set.
  // Callers tell the two cases apart by temp.
  FileResult Start(int width, int height, std::vector<std::uint8_t*>& rows) override {
    if (surface) {
      const int code = surface->Create(width, height);
      if (code != 0) return static_cast<FileResult>(code);
      if (!surface->Pixels()) return static_cast<FileResult>(surface->LastError());
      if (surface->PixelTypeOf() == kPixelXrgb32 || surface->PixelTypeOf() == kPixelXrgb32Alt) {
        rows.resize(height);
        // Stride counts pixels, not bytes, hence the factor 4. It may exceed the width, so rows
        // must be stepped by it.
        for (int y = 0; y < height; ++y)
          rows[y] = surface->Row<std::uint8_t>(0) + std::size_t(y) * surface->Stride() * 4;
        return FileResult::kOk;
      }
      if (!IsRgb555Type(surface->PixelTypeOf())) return FileResult::kUnsupportedPixelType;
    }
    // RGB555 surfaces (and plain decodes) take the rows through a temporary block.
    temp = std::unique_ptr<std::uint32_t[]>(new (std::nothrow)
                                                std::uint32_t[std::size_t(width) * height]);
    if (!temp) return FileResult::kOutOfMemory;
    rows.resize(height);
    for (int y = 0; y < height; ++y)
      rows[y] = reinterpret_cast<std::uint8_t*>(temp.get() + std::size_t(y) * width);
    w = width;
    h = height;
    return FileResult::kOk;
  }
  Surface* surface;
  std::unique_ptr<std::uint32_t[]> temp;
  int w = 0;
  int h = 0;
};

}  // namespace

bool IsCwdp(const std::uint8_t* data, std::uint32_t size) {
  // The order of the tests matters: null and short blocks are turned away before memcmp reads four
  // bytes.
  return data && size >= 4 && std::memcmp(data, "CWDP", 4) == 0;
}

FileResult ImageLoader::Decode(Surface* surface, MemoryFile* file) {
  if (!surface || !file) return FileResult::kNullArgument;
  const std::uint32_t size = file->Capacity();
  file->SetCursor(0);
  if (!IsCwdp(file->Data(), size)) return BmpCodec::Decode(surface, file);
  if (!surface->Owner()) return FileResult::kNullArgument;
  // The fixed framing plus the final ignored byte; anything shorter is cut off.
  if (size < kCwdpHeaderBytes + 1) return FileResult::kPictureDamaged;
  const CwdpPieces p = PiecesOf(file->Data(), size);
  BlockSink sink(surface);
  const FileResult r = DecodePng(p.parts, sink, 0);
  if (Failed(r)) {
    // A picture that broke off half-way is not shown: the surface is left empty.
    surface->Destroy();
    return r;
  }
  // A temporary block exists only if Start found a 16-bit surface. XRGB32 pixels are already in
  // place by now.
  if (sink.temp) {
    std::uint16_t* dst = surface->Row<std::uint16_t>(0);
    const auto* src = reinterpret_cast<const std::uint8_t*>(sink.temp.get());
    if (surface->PixelTypeOf() == kPixelRgb565) {
      RowsToRgb565(dst, surface->Stride(), src, sink.w, sink.h);
    } else {
      RowsToRgb555(dst, surface->Stride(), src, sink.w, sink.h);
    }
  }
  // The result of Unlock becomes the result of the whole decode, so a picture that decoded well
  // can still report an error here.
  return static_cast<FileResult>(surface->Unlock());
}

// Works without a surface: the null sink forces the temporary block, which is then copied out. On
// failure width, height and pixels keep their old values, since they are assigned only after
// DecodePng succeeds.
FileResult ImageLoader::DecodeCwdpPixels(const std::uint8_t* data, std::uint32_t size, int& width,
                                         int& height, std::vector<std::uint32_t>& pixels) {
  if (!IsCwdp(data, size)) return FileResult::kNotAPicture;
  if (size < kCwdpHeaderBytes + 1) return FileResult::kPictureDamaged;
  const CwdpPieces p = PiecesOf(data, size);
  BlockSink sink(nullptr);
  const FileResult r = DecodePng(p.parts, sink, 0);
  if (Failed(r)) return r;
  width = sink.w;
  height = sink.h;
  pixels.assign(sink.temp.get(), sink.temp.get() + std::size_t(sink.w) * sink.h);
  return FileResult::kOk;
}

FileResult ImageLoader::LoadFile(Surface* surface, const char* path) {
  if (!surface || !path) return FileResult::kNullArgument;
  MemoryFile file;
  const FileResult r = file.LoadFrom(path, 0);
  if (Failed(r)) return r;
  return Decode(surface, &file);
}

// The source is packed at width * 4 bytes a row while dstStride counts 16-bit pixels. Dithering
// depends on x and y, so y must be the row within the picture; converting a picture in bands that
// each restart at 0 could break the pattern.
void ImageLoader::RowsToRgb555(std::uint16_t* dst, int dstStride, const std::uint8_t* src,
                               int width, int height) {
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* s = src + std::size_t(y) * width * 4;
    std::uint16_t* d = dst + std::size_t(y) * dstStride;
    for (int x = 0; x < width; ++x, s += 4) {
      d[x] = static_cast<std::uint16_t>((Dither5(s[2], x, y) << 10) | (Dither5(s[1], x, y) << 5) |
                                        Dither5(s[0], x, y));
    }
  }
}

void ImageLoader::RowsToRgb565(std::uint16_t* dst, int dstStride, const std::uint8_t* src,
                               int width, int height) {
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* s = src + std::size_t(y) * width * 4;
    std::uint16_t* d = dst + std::size_t(y) * dstStride;
    for (int x = 0; x < width; ++x, s += 4) {
      // Green has six bits here and takes its own dither table, and red moves up to bit 11 to make
      // room for it.
      d[x] = static_cast<std::uint16_t>((Dither5(s[2], x, y) << 11) | (Dither6(s[1], x, y) << 5) |
                                        Dither5(s[0], x, y));
    }
  }
}

FileResult ImageLoader::Encode(MemoryFile* file, Surface* surface) {
  if (!file || !surface) return FileResult::kNullArgument;
  if (surface->StoreFlags() == 0 || !surface->HasPixels()) return FileResult::kSurfaceNotFound;
  const int w = surface->Width();
  const int h = surface->Height();
  // These pointers lead into the surface or into expanded, so both must stay put until EncodePng
  // returns. That is why expanded gets its full size before the first pointer is taken and Unlock
  // comes after the encoding.
  std::vector<const std::uint8_t*> rows(h);
  std::vector<std::uint32_t> expanded;
  if (IsXrgb32Type(surface->PixelTypeOf())) {
    for (int y = 0; y < h; ++y)
      rows[y] = surface->Row<std::uint8_t>(0) + std::size_t(y) * surface->Stride() * 4;
  } else if (IsRgb555Type(surface->PixelTypeOf())) {
    // 16-bit rows are not four-sample pixels: expand them so the stream holds real colours.
    expanded.resize(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
      // Converted one row at a time because ExpandRows expects packed source rows, while surface
      // rows are a stride apart.
      ExpandRows(expanded.data() + std::size_t(y) * w, surface->Row<std::uint16_t>(y), w, 1);
      rows[y] = reinterpret_cast<const std::uint8_t*>(expanded.data() + std::size_t(y) * w);
    }
  } else {
    return FileResult::kUnsupportedPixelType;
  }
  std::vector<std::uint8_t> png;
  const FileResult r = EncodePng(rows.data(), w, h, png);
  surface->Unlock();
  if (Failed(r)) return r;
  // The file's old contents are dropped only once the encoding has succeeded, so a failed encode
  // leaves them alone.
  file->Free();
  // Sized to the stream: noisy pictures can compress to more than their raw size.
  file->Allocate(static_cast<std::uint32_t>(png.size()));
  if (!file->Data()) return FileResult::kOutOfMemory;
  std::memcpy(file->Data(), png.data(), png.size());
  // The cursor is left at the end of the stream as its length; SaveFile reads it back to know how
  // many bytes to take.
  file->SetCursor(static_cast<std::uint32_t>(png.size()));
  return FileResult::kOk;
}

FileResult ImageLoader::PngToCwdp(const std::vector<std::uint8_t>& png,
                                  std::vector<std::uint8_t>& cwdp) {
  // Signature, IHDR chunk (25 bytes), first IDAT length and type, then at least IEND.
  if (png.size() < 41 + 12 || std::memcmp(png.data(), kPngStart, 16) != 0 ||
      std::memcmp(png.data() + 37, kIdat, 4) != 0) {
    return FileResult::kPictureDamaged;
  }
  cwdp.clear();
  // The result has 4 + 21 + (size - 52) bytes, which is size - 27. The smallest accepted PNG, 53
  // bytes, gives 26, just what the decoders require.
  cwdp.reserve(png.size() - 27);
  cwdp.insert(cwdp.end(), {'C', 'W', 'D', 'P'});
  // Offsets 16 to 36 hold the IHDR data, its CRC and the first IDAT length. The IDAT type at 37 to
  // 40 is left out, and ending 11 bytes early keeps one byte of the 12-byte IEND.
  cwdp.insert(cwdp.end(), png.begin() + 16, png.begin() + 37);
  cwdp.insert(cwdp.end(), png.begin() + 41, png.end() - 11);
  return FileResult::kOk;
}

// Goes through the PNG form in memory, then reframes it as CWDP. The path is not touched until
// both steps have succeeded.
FileResult ImageLoader::SaveFile(const char* path, Surface* surface) {
  if (!path || !surface) return FileResult::kNullArgument;
  MemoryFile encoded;
  FileResult r = Encode(&encoded, surface);
  if (Failed(r)) return r;
  const std::vector<std::uint8_t> png(encoded.Data(), encoded.Data() + encoded.Cursor());
  std::vector<std::uint8_t> cwdp;
  r = PngToCwdp(png, cwdp);
  if (Failed(r)) return r;
  MemoryFile out;
  r = out.LoadFromMemory(cwdp.data(), static_cast<std::uint32_t>(cwdp.size()));
  if (Failed(r)) return r;
  return out.SaveTo(WithExtension(path, DefaultExtension()).c_str(),
                    static_cast<std::uint32_t>(cwdp.size()));
}

}  // namespace kestra
