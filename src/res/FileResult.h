// The engine-wide result codes of file, archive, picture, surface and text operations (0 =
// success).
#pragma once

#include <cstdint>

namespace kestra {

// One numbering for every layer: the file objects, the pack archive, the scrambler, the picture
// decoders and the surfaces all report through it, so a code can travel up unchanged. Some numbers
// carry two meanings that never meet in one operation (1 is a failed seek for a stream and a
// too-small destination for an archive read by name). Layers that need a new failure add it here
// with the next free number; a number, once used, keeps its meaning.
enum class FileResult : std::int32_t {
  kOk = 0,
  kSeekFailed = 1,
  kDestinationTooSmallByName = 1,
  kZeroLength = 2,
  kNullArgument = 3,
  kOutOfMemory = 4,
  kIndexIncomplete = 4,
  kNoEntries = 5,
  kDestinationTooSmallByKey = 6,
  // The archive builder refuses to write offsets that do not fit in 32 bits.
  kArchiveTooLarge = 7,
  // The archive builder refuses member names of more than kMaxMemberName bytes.
  kNameTooLong = 8,
  kIndexNotLoaded = 9,
  kBadTag = 10,
  kTargetTooSmall = 11,
  kNotOpen = 12,
  kOpenFailed = 13,
  kNoName = 13,
  kNotFound = 13,
  kIoFailed = 14,
  kNoBuffer = 15,
  kClamped = 16,
  kEndOfText = 16,
  kWrongState = 17,
  kAllWritten = 18,
  kBackSurfaceFailed = 19,
  kNotRegistered = 20,
  kBadConfigSize = 20,
  kNoWindowDc = 21,
  kNoDc = 23,
  kDibFailed = 24,
  kSurfaceNotFound = 25,
  kNoPixels = 26,
  // Pictures and drawing: a drawing operation's bad size, step or pattern index is 2.
  kBadDrawParameter = 2,
  kUnsupportedPixelType = 27,
  kEmptyOutline = 28,
  kNothingToDraw = 29,
  kNotAPicture = 30,
  kUnsupportedBmp = 31,
  kPngSetupFailed = 32,
  // A picture whose header and data disagree (truncated, sizes past the data, a PNG error).
  kPictureDamaged = 33,
  // A pipe, device or socket where a file was expected.
  kNotRegularFile = 34,
  // A file larger than any file of its kind can be; refused before it is read.
  kFileTooLarge = 35,
};

constexpr std::int32_t Code(FileResult r) { return static_cast<std::int32_t>(r); }
constexpr bool Ok(FileResult r) { return r == FileResult::kOk; }
constexpr bool Failed(FileResult r) { return r != FileResult::kOk; }

// A short English phrase for logs and tool messages ("member not found", ...). Codes with two
// meanings get both.
const char* FileResultText(FileResult r);

}  // namespace kestra
