// The RIFF WAVE chunk walker.
#include "audio/WavFile.h"

#include <cstring>

namespace kestra {
namespace {

// Finds the PCM format and the sample bytes of a RIFF WAVE file from its leading bytes, without
// reading the samples. Chunks are visited in file order, and each size is checked against the head
// or the whole file before the walk relies on it. The format chunk has to come before the data
// chunk, because the data size is rounded with the frame size it gives. The little-endian readers
// check no bounds; the walker does that before calling them.
std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

SoundFileResult ParseWav(const std::uint8_t* head, std::size_t headSize, std::uint64_t fileSize,
                         WavInfo& info) {
  info = WavInfo{};
  if (!head || headSize < 12 || fileSize < headSize) return SoundFileResult::kNotWave;
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
    return SoundFileResult::kNotWave;
  }
  bool haveFormat = false;
  std::size_t at = 12;
  while (at + 8 <= headSize) {
    const std::uint8_t* id = head + at;
    std::uint32_t size = Le32(head + at + 4);
    std::size_t body = at + 8;
    if (std::memcmp(id, "data", 4) == 0) {
      if (!haveFormat) return SoundFileResult::kNoFormat;
      std::uint64_t present = fileSize - body;
      std::uint64_t bytes = size;
      if (bytes > present) {
        bytes = present;
        info.truncated = true;
      }
      std::uint32_t align = static_cast<std::uint32_t>(info.format.BlockAlign());
      // A cut-off last frame is dropped: 1003 bytes of 16-bit stereo, at 4 bytes a frame, leave
      // 1000.
      bytes -= bytes % align;
      if (bytes == 0) return SoundFileResult::kNoData;
      info.dataOffset = body;
      info.dataSize = static_cast<std::uint32_t>(bytes);
      return SoundFileResult::kOk;
    }
    if (body + static_cast<std::uint64_t>(size) > fileSize) return SoundFileResult::kBadChunk;
    if (std::memcmp(id, "fmt ", 4) == 0) {
      if (size < 16 || body + 16 > headSize) return SoundFileResult::kNoFormat;
      const std::uint8_t* f = head + body;
      if (Le16(f) != 1) return SoundFileResult::kNotPcm;
      info.format.channels = Le16(f + 2);
      info.format.rate = static_cast<int>(Le32(f + 4));
      info.bytesPerSecond = Le32(f + 8);
      int blockAlign = Le16(f + 12);
      info.format.bits = Le16(f + 14);
      std::uint32_t rate = Le32(f + 4);
      // The raw unsigned rate is tested because a huge one may have turned negative in the int
      // field.
      if (rate > 1000000 || !info.format.IsPlayable() || blockAlign != info.format.BlockAlign()) {
        return SoundFileResult::kUnsupportedFormat;
      }
      haveFormat = true;
    }
    // Summed in 64 bits so that a huge size cannot wrap. A body at 20 with size 5 puts the next
    // chunk at 26.
    std::uint64_t next = body + static_cast<std::uint64_t>(size) + (size & 1u);
    if (next > headSize) break;
    at = static_cast<std::size_t>(next);
  }
  return haveFormat ? SoundFileResult::kNoData : SoundFileResult::kNoFormat;
}

}  // namespace kestra
