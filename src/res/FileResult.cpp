// Readable phrases for FileResult codes, for logs and tool messages.
#include "res/FileResult.h"

namespace kestra {

// Maps a result code to a fixed English phrase through one switch. The phrases are string
// literals, so the pointer is never null, stays valid for the whole run and must not be freed.
const char* FileResultText(FileResult r) {
  // Switches on the number because several enumerators share one value, and two cases with the
  // same value would not compile. A code with two meanings therefore has one phrase naming both,
  // such as 1 for kSeekFailed and kDestinationTooSmallByName.
  switch (Code(r)) {
    case 0:
      return "success";
    case 1:
      return "seek failed, or destination smaller than the member";
    case 2:
      return "zero length or zero count, or a bad drawing size, step or pattern";
    case 3:
      return "missing buffer or name";
    case 4:
      // Callers can't tell the two apart from the phrase; FileScrambler also returns 4 when no
      // random key can be drawn.
      return "out of memory, or archive index incomplete";
    case 5:
      return "archive has no entries";
    case 6:
      return "destination smaller than the member";
    case 7:
      return "archive too large for 32-bit offsets";
    case 8:
      return "member name too long";
    case 9:
      return "archive index not loaded";
    case 10:
      return "not a scrambled file (bad tag)";
    case 11:
      return "target too small";
    case 12:
      return "no file is open";
    case 13:
      return "cannot open the file, or member not found";
    case 14:
      return "read or write failed";
    case 15:
      return "no buffer";
    case 16:
      // DataBuffer reports this for an access that doesn't fit its block.
      return "cursor clamped, or end of text";
    case 17:
      return "archive builder in the wrong state";
    case 18:
      return "all members already written";
    case 19:
      return "making the back surface failed";
    case 20:
      return "surface not registered, or record of the wrong size";
    case 21:
      return "no window device context";
    case 23:
      return "no device context";
    case 24:
      return "making the pixel section failed";
    case 25:
      return "surface not found";
    case 26:
      return "surface without pixels";
    case 28:
      return "outline of an empty rectangle";
    case 27:
      return "unsupported pixel type, or surfaces of different formats";
    case 29:
      return "nothing left to draw after clipping";
    case 30:
      return "not a BMP or CWDP picture";
    case 31:
      return "unsupported BMP (bit depth or compression)";
    case 32:
      return "the PNG library could not be set up";
    case 33:
      return "picture data damaged or truncated";
    case 34:
      return "not a regular file (a named pipe, device or socket)";
    case 35:
      return "larger than any file of its kind can be";
    // Numbers without a case, such as 22, land here, and so does a new code until it gets a case
    // above.
    default:
      return "unknown result";
  }
}

}  // namespace kestra
