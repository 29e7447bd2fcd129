// libpng decoding and encoding over memory, with libpng's errors turned into result codes.
#include "res/PngStream.h"

#include <png.h>

#include <cstring>

namespace kestra {

namespace {

// All the state a decode touches lives here, outside the frame that calls setjmp, so nothing
// of it is lost or left half-built when libpng jumps back on an error.
struct ReadState {
  std::span<const ByteSpan> pieces;
  // The next unread byte is at offset in pieces[piece]. ReadPieces steps to the next piece as soon
  // as one is used up, so offset goes back to 0 with every step.
  std::size_t piece = 0;
  std::size_t offset = 0;
  PngRowSink* sink = nullptr;
  std::vector<std::uint8_t*> rows;
  FileResult sinkResult = FileResult::kOk;
  std::uint8_t filler = 0;
};

struct WriteState {
  std::vector<std::uint8_t>* out = nullptr;
};

void SilentWarning(png_structp, png_const_charp) {}
// libpng requires its error handler not to return. The jump lands at the setjmp in RunDecode or
// RunEncode, whichever is running.
[[noreturn]] void JumpOnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// libpng expects exactly length bytes or an error, so a request may run across pieces. With pieces
// of 5 and 10 bytes, a read of 8 copies 5, then 3, and leaves piece = 1 and offset = 3.
void ReadPieces(png_structp png, png_bytep dst, png_size_t length) {
  auto* st = static_cast<ReadState*>(png_get_io_ptr(png));
  while (length > 0) {
    if (st->piece >= st->pieces.size()) png_error(png, "truncated");
    const ByteSpan& p = st->pieces[st->piece];
    const std::size_t left = p.size - st->offset;
    const std::size_t n = left < length ? left : length;
    if (n > 0) std::memcpy(dst, p.data + st->offset, n);
    dst += n;
    length -= n;
    st->offset += n;
    // An empty piece copies nothing and is stepped over here as well; without that the loop would
    // not end.
    if (st->offset >= p.size) {
      ++st->piece;
      st->offset = 0;
    }
  }
}

void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* st = static_cast<WriteState*>(png_get_io_ptr(png));
  bool full = false;
  try {
    st->out->insert(st->out->end(), data, data + length);
  } catch (...) {
    full = true;
  }
  // Leave the handler before jumping: libpng's error path must not cross a C++ catch.
  if (full) png_error(png, "out of memory");
}
// The bytes go straight into a vector, so there is nothing to flush. A null pointer would make
// libpng fall back on its default flush, which expects a FILE.
void FlushNothing(png_structp) {}

// The part of a decode that may jump: only plain values live in this frame.
FileResult RunDecode(png_structp png, png_infop info, ReadState* st, bool headerOnly,
                     PngHeader* header) {
  if (setjmp(png_jmpbuf(png))) {
    return Failed(st->sinkResult) ? st->sinkResult : FileResult::kPictureDamaged;
  }
  // This must precede png_read_info, which checks the limits while it reads IHDR and reports a
  // longer side through the error jump.
  png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
  png_read_info(png, info);
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colorType = 0;
  int interlace = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
  if (header) {
    header->width = static_cast<int>(width);
    header->height = static_cast<int>(height);
    header->bitDepth = bitDepth;
    header->colorType = colorType;
    header->interlace = interlace;
  }
  // The side limit alone would let 16384 x 16384 = 2^28 pixels through. This one stops at 2^26, so
  // 8192 x 8192 is the largest square accepted. The header is filled in by now, so a caller still
  // sees the refused size.
  if (static_cast<std::int64_t>(width) * height > kMaxPicturePixels) {
    return FileResult::kPictureDamaged;
  }
  if (headerOnly) return FileResult::kOk;
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  // The transparency chunk becomes a real alpha channel. That is why the filler test below looks
  // for the chunk too: such a picture already has its fourth sample.
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (bitDepth == 16) png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_gray_to_rgb(png);
  }
  if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_set_filler(png, st->filler, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(png);
  // Brings info up to date with the transformations requested above. Before this call
  // png_get_rowbytes still describes the rows as stored in the file.
  png_read_update_info(png, info);
  // The sink's rows hold width * 4 bytes, so any other row length would make libpng write past
  // them or leave them part filled. A picture 100 wide must give 400.
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4) {
    return FileResult::kPictureDamaged;
  }
  st->sinkResult = st->sink->Start(static_cast<int>(width), static_cast<int>(height), st->rows);
  if (Failed(st->sinkResult)) return st->sinkResult;
  // png_read_image goes through height row pointers without knowing how many the vector holds.
  if (st->rows.size() != height) return FileResult::kPictureDamaged;
  png_read_image(png, st->rows.data());
  // Reads on to the end chunk, so a stream cut off after the last row is still reported as
  // damaged, although the rows are filled by then.
  png_read_end(png, nullptr);
  return FileResult::kOk;
}

// A null sink means that only the header is wanted. RunDecode comes back here whether it returns
// or jumps, so the libpng structures are released in one place.
FileResult Decode(std::span<const ByteSpan> pieces, PngRowSink* sink, std::uint8_t filler,
                  PngHeader* header) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpOnError, SilentWarning);
  if (!png) return FileResult::kPngSetupFailed;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return FileResult::kPngSetupFailed;
  }
  ReadState st;
  st.pieces = pieces;
  st.sink = sink;
  st.filler = filler;
  png_set_read_fn(png, &st, ReadPieces);
  const FileResult r = RunDecode(png, info, &st, sink == nullptr, header);
  png_destroy_read_struct(&png, &info, nullptr);
  return r;
}

FileResult RunEncode(png_structp png, png_infop info, const std::uint8_t* const* rows, int width,
                     int height) {
  if (setjmp(png_jmpbuf(png))) return FileResult::kPictureDamaged;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, rows[y]);
  png_write_end(png, nullptr);
  return FileResult::kOk;
}

}  // namespace

FileResult DecodePng(std::span<const ByteSpan> pieces, PngRowSink& sink, std::uint8_t filler) {
  return Decode(pieces, &sink, filler, nullptr);
}

FileResult ReadPngHeader(std::span<const ByteSpan> pieces, PngHeader& header) {
  // The filler of 0 has no effect, because a header-only decode returns before the transformations
  // are set up.
  return Decode(pieces, nullptr, 0, &header);
}

FileResult EncodePng(const std::uint8_t* const* rows, int width, int height,
                     std::vector<std::uint8_t>& out) {
  out.clear();
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
    return FileResult::kZeroLength;
  }
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpOnError, SilentWarning);
  if (!png) return FileResult::kPngSetupFailed;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return FileResult::kPngSetupFailed;
  }
  WriteState st{&out};
  png_set_write_fn(png, &st, WriteBytes, FlushNothing);
  const FileResult r = RunEncode(png, info, rows, width, height);
  png_destroy_write_struct(&png, &info);
  // Rows written before the error have already put bytes into out; they are dropped so that a
  // failure leaves it empty.
  if (Failed(r)) out.clear();
  return r;
}

}  // namespace kestra
