// Sound files held whole: finding them (sound archive or loose file) and decoding WAVE or Vorbis.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/SoundData.h"
#include "platform/SoundService.h"
#include "res/ByteString.h"

namespace kestra {

class PackArchive;

enum class SoundKind : int { kNone = 0, kWave = 1, kVorbis = 2 };

// The base of every sound buffer: where its file comes from and the PCM it decoded to.
class SoundSource {
 public:
  // A sound decoded whole may hold at most this much PCM (about ten minutes of 44.1 kHz stereo);
  // a file claiming more is refused rather than allowed to take the machine's memory.
  static constexpr std::uint32_t kMaxPcmBytes = 100u << 20;
  // Largest sound file read whole into memory.
  static constexpr std::uint32_t kMaxFileBytes = 256u << 20;

  SoundSource() = default;
  virtual ~SoundSource();
  SoundSource(const SoundSource&) = delete;
  SoundSource& operator=(const SoundSource&) = delete;

  void SetArchive(PackArchive* soundArchive, const ByteString& path);
  // The member of the sound archive with that name, read whole; false when there is none.
  bool ReadArchiveMember(const ByteString& name, std::vector<std::uint8_t>& out) const;
  // The archive member, else the loose file of that name, read whole.
  SoundFileResult ReadWhole(const ByteString& name, std::vector<std::uint8_t>& out) const;
  // Opens the archive member (a window of the archive file), else the loose file.
  bool OpenData(const ByteString& name, FileSoundData& out) const;

  virtual void ClearState();
  virtual void ReleaseData();
  std::uint32_t DataSize() const { return static_cast<std::uint32_t>(data.size()); }
  // A complete WAVE file of the data (46 bytes longer than the data, as the engine always made it).
  std::vector<std::uint8_t> BuildWavImage() const;

  // 1 when loaded, 0 when the file is missing or not PCM WAVE (lastResult says why).
  int LoadWav(const ByteString& name);
  // 1 when loaded, 0 when the file is not Ogg Vorbis in either form, -1 for damaged headers.
  int LoadVorbis(const ByteString& name);
  // The same from bytes in memory (the file loaders end here; tests and fuzzers start here).
  int LoadWavFrom(const std::uint8_t* bytes, std::size_t size);
  int LoadVorbisFrom(const std::uint8_t* bytes, std::size_t size);

  SoundKind Kind() const { return kind; }
  const SoundFormat& Format() const { return format; }
  const std::vector<std::uint8_t>& Data() const { return data; }
  SoundFileResult LastResult() const { return lastResult; }

 protected:
  PackArchive* archive = nullptr;
  ByteString archivePath;
  SoundKind kind = SoundKind::kNone;
  SoundFormat format;
  std::vector<std::uint8_t> data;
  SoundFileResult lastResult = SoundFileResult::kOk;
  int inUse = 1;
};

}  // namespace kestra
