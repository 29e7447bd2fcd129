// Random-access bytes of one sound file: a block in memory, or a window of a file on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "res/FileStream.h"

namespace kestra {

// What the loaders know about a failure, so a refused file says why.
enum class SoundFileResult : std::int32_t {
  kOk = 0,
  kNotFound = 1,           // neither an archive member nor a loose file of that name
  kReadFailed = 2,         // the file could not be read whole
  kNotWave = 3,            // no "RIFF" ... "WAVE" header
  kBadChunk = 4,           // a chunk whose size runs past the end of the file
  kNoFormat = 5,           // "data" before any "fmt " chunk, or a "fmt " chunk too short
  kNotPcm = 6,             // format tag other than 1
  kUnsupportedFormat = 7,  // channels, bits, rate or block align the mixer cannot play
  kNoData = 8,             // no "data" chunk, or one without a whole frame
  kNotVorbis = 9,          // neither "OggS" nor the "CRM" prefix
  kBadVorbisHeader = 10,   // the Vorbis header packets are missing or damaged
  kTooLarge = 11,          // more PCM than a sound held whole may have
};

const char* SoundFileResultName(SoundFileResult result);

// Read-only random access with a known size. Reads past the end return fewer bytes.
class SoundData {
 public:
  virtual ~SoundData() = default;
  virtual std::uint64_t Size() const = 0;
  virtual std::size_t ReadAt(std::uint64_t offset, void* destination, std::size_t count) = 0;
};

// Bytes held by the caller (not copied): they must outlive the reader.
class MemorySoundData final : public SoundData {
 public:
  MemorySoundData(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
  std::uint64_t Size() const override { return size; }
  std::size_t ReadAt(std::uint64_t offset, void* destination, std::size_t count) override;

 private:
  const std::uint8_t* data;
  std::size_t size;
};

// `length` bytes of a file from `base`: a loose file (base 0, its whole length) or one member
// inside the sound archive. Reads never leave the window.
class FileSoundData final : public SoundData {
 public:
  // False when the file cannot be opened or the window does not lie inside it.
  bool Open(const char* path, std::uint64_t base, std::uint64_t length);
  // The whole file.
  bool Open(const char* path);
  std::uint64_t Size() const override { return length; }
  std::size_t ReadAt(std::uint64_t offset, void* destination, std::size_t count) override;

 private:
  SharedReadFile file;
  std::uint64_t base = 0;
  std::uint64_t length = 0;
};

}  // namespace kestra
