// Byte sources of the sound loaders: memory blocks and windows of files.
#include "audio/SoundData.h"

#include <algorithm>
#include <cstring>

namespace kestra {

// Supplies the sound loaders with bytes from a memory block or from a window of a file, addressed
// by offset within that block or window. Both readers cut a request to what remains and return the
// count delivered, so a caller must compare it with what it asked for to notice a short read. The
// file reader has to be opened first, and it adds the window's base to each offset.
const char* SoundFileResultName(SoundFileResult result) {
  switch (result) {
    case SoundFileResult::kOk:
      return "ok";
    case SoundFileResult::kNotFound:
      return "not found";
    case SoundFileResult::kReadFailed:
      return "read failed";
    case SoundFileResult::kNotWave:
      return "not RIFF WAVE";
    case SoundFileResult::kBadChunk:
      return "chunk past the end of the file";
    case SoundFileResult::kNoFormat:
      return "no usable fmt chunk";
    case SoundFileResult::kNotPcm:
      return "not PCM";
    case SoundFileResult::kUnsupportedFormat:
      return "unsupported PCM format";
    case SoundFileResult::kNoData:
      return "no sample data";
    case SoundFileResult::kNotVorbis:
      return "not Ogg Vorbis";
    case SoundFileResult::kBadVorbisHeader:
      return "damaged Vorbis headers";
    case SoundFileResult::kTooLarge:
      return "sound too large";
  }
  return "unknown";
}

std::size_t MemorySoundData::ReadAt(std::uint64_t offset, void* destination, std::size_t count) {
  // Checked first so that size - offset cannot wrap. With size 100 and offset 90, a request for 20
  // bytes copies 10.
  if (offset >= size) return 0;
  std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, size - offset));
  std::memcpy(destination, data + offset, n);
  return n;
}

bool FileSoundData::Open(const char* path) {
  file.Close();
  if (Failed(file.OpenAlways(path))) return false;
  base = 0;
  length = file.Size();
  return true;
}

bool FileSoundData::Open(const char* path, std::uint64_t windowBase, std::uint64_t windowLength) {
  file.Close();
  if (Failed(file.OpenAlways(path))) return false;
  std::uint64_t size = file.Size();
  // Compared by subtraction because base + length could overflow. In a file of 1000 bytes, base
  // 900 with length 200 is refused, as only 100 remain.
  if (windowBase > size || windowLength > size - windowBase) {
    file.Close();
    return false;
  }
  base = windowBase;
  length = windowLength;
  return true;
}

std::size_t FileSoundData::ReadAt(std::uint64_t offset, void* destination, std::size_t count) {
  if (!file.IsOpen() || offset >= length) return 0;
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, length - offset));
  std::uint64_t at = base + offset;
  // Seek takes a 32-bit position; a larger one would be cut to a wrong place, so it reads nothing.
  if (at > 0xFFFFFFFFu || Failed(file.Seek(static_cast<std::uint32_t>(at)))) return 0;
  auto* out = static_cast<std::uint8_t*>(destination);
  std::size_t done = 0;
  while (done < count) {
    std::uint32_t before = file.Tell();
    std::uint32_t want = static_cast<std::uint32_t>(std::min<std::size_t>(count - done, 1u << 30));
    if (Failed(file.Read(out + done, want))) break;
    // The byte count comes from how far the file position moved. No movement means the end was
    // reached, and without the break the loop would never finish.
    std::uint32_t got = file.Tell() - before;
    if (got == 0) break;
    done += got;
  }
  return done;
}

}  // namespace kestra
