// RIFF WAVE headers: finds the PCM format and the sample bytes, checking every size it reads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "audio/SoundData.h"
#include "platform/SoundService.h"

namespace kestra {

struct WavInfo {
  SoundFormat format;
  std::uint32_t bytesPerSecond = 0;  // as the file states it
  std::uint64_t dataOffset = 0;      // first sample byte, from the start of the file
  std::uint32_t dataSize = 0;        // sample bytes, whole frames, inside the file
  bool truncated = false;            // the "data" chunk claimed more bytes than the file holds
};

// Walks "RIFF" size "WAVE" and its chunks up to the first "data" chunk. `head` is the file's
// start (at least up to the "data" chunk's header); `fileSize` is the whole file's size, which
// bounds the sample bytes. Chunks are skipped by their sizes (padded to even), so a chunk whose
// body happens to hold the word "data" does not end the walk early. A "data" chunk longer than
// the file is cut to the bytes present (many writers leave a wrong size), rounded down to whole
// frames. Only 8- and 16-bit PCM, mono or stereo, 100..100000 Hz is accepted.
SoundFileResult ParseWav(const std::uint8_t* head, std::size_t headSize, std::uint64_t fileSize,
                         WavInfo& info);

}  // namespace kestra
