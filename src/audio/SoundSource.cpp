// Finding and decoding sound files held whole.
#include "audio/SoundSource.h"

#include <algorithm>
#include <cstring>

#include "audio/VorbisReader.h"
#include "audio/WavFile.h"
#include "res/PackArchive.h"

namespace kestra {
namespace {

// Finds a sound by name, in the archive first and then as a loose file, and decodes it into
// samples held whole in memory. LoadWav and LoadVorbis read all the bytes through ReadWhole and
// pass them to their From variants, which also accept bytes the caller already has. Data, format
// and kind are replaced together once decoding has succeeded, while lastResult records how the
// latest load ended. OpenData serves callers that want to read a file piece by piece instead.
void Put32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

SoundSource::~SoundSource() = default;

// The archive is pointed to, not owned, so it must outlive its use by this source.
void SoundSource::SetArchive(PackArchive* soundArchive, const ByteString& path) {
  archive = soundArchive;
  archivePath = path;
}

// Returns false for a missing archive, an unknown name, an oversized member and a short read
// alike; ReadWhole then tries a loose file of that name.
bool SoundSource::ReadArchiveMember(const ByteString& name, std::vector<std::uint8_t>& out) const {
  if (!archive || archive->Count() == 0) return false;
  std::string key(name.View());
  PackEntry entry;
  if (Failed(archive->EntryByName(key.c_str(), &entry))) return false;
  if (entry.size > kMaxFileBytes) return false;
  FileSoundData file;
  if (!file.Open(archive->Name(), entry.offset, entry.size)) return false;
  out.resize(entry.size);
  // An empty member succeeds without a read, as there is nothing to fetch.
  return entry.size == 0 || file.ReadAt(0, out.data(), out.size()) == out.size();
}

bool SoundSource::OpenData(const ByteString& name, FileSoundData& out) const {
  std::string key(name.View());
  if (archive && archive->Count() > 0) {
    PackEntry entry;
    if (Ok(archive->EntryByName(key.c_str(), &entry))) {
      // A name found in the archive is final here: if its window cannot be opened, no loose file
      // is tried, unlike in ReadWhole.
      return out.Open(archive->Name(), entry.offset, entry.size);
    }
  }
  return out.Open(key.c_str());
}

SoundFileResult SoundSource::ReadWhole(const ByteString& name,
                                       std::vector<std::uint8_t>& out) const {
  out.clear();
  if (ReadArchiveMember(name, out)) return SoundFileResult::kOk;
  FileSoundData file;
  std::string path(name.View());
  if (!file.Open(path.c_str())) return SoundFileResult::kNotFound;
  if (file.Size() > kMaxFileBytes) return SoundFileResult::kTooLarge;
  out.resize(static_cast<std::size_t>(file.Size()));
  // A short read counts as failure, and the partial bytes are dropped so they cannot be parsed as
  // a sound.
  if (!out.empty() && file.ReadAt(0, out.data(), out.size()) != out.size()) {
    out.clear();
    return SoundFileResult::kReadFailed;
  }
  return SoundFileResult::kOk;
}

void SoundSource::ClearState() {
  kind = SoundKind::kNone;
  format = SoundFormat{};
  data.clear();
  lastResult = SoundFileResult::kOk;
  inUse = 1;
}

void SoundSource::ReleaseData() {
  data.clear();
  // Clearing alone keeps the capacity; this asks for the memory itself to be given back.
  data.shrink_to_fit();
}

std::vector<std::uint8_t> SoundSource::BuildWavImage() const {
  std::uint32_t size = DataSize();
  // Filled with zeros because the 16-bit header fields below get just their low byte written. The
  // samples start at byte 44.
  std::vector<std::uint8_t> image(static_cast<std::size_t>(size) + 46, 0);
  std::uint8_t* h = image.data();
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, size + 46);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  h[20] = 1;
  h[22] = static_cast<std::uint8_t>(format.channels);
  Put32(h + 24, static_cast<std::uint32_t>(format.rate));
  Put32(h + 28, static_cast<std::uint32_t>(format.BytesPerSecond()));
  h[32] = static_cast<std::uint8_t>(format.BlockAlign());
  h[34] = static_cast<std::uint8_t>(format.bits);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, size);
  if (size) std::memcpy(h + 44, data.data(), size);
  return image;
}

int SoundSource::LoadWav(const ByteString& name) {
  std::vector<std::uint8_t> bytes;
  lastResult = ReadWhole(name, bytes);
  if (lastResult != SoundFileResult::kOk) return 0;
  return LoadWavFrom(bytes.data(), bytes.size());
}

int SoundSource::LoadWavFrom(const std::uint8_t* bytes, std::size_t size) {
  WavInfo info;
  lastResult = ParseWav(bytes, size, size, info);
  if (lastResult != SoundFileResult::kOk) return 0;
  // The samples are copied, so the caller's bytes may go away afterwards. A failed parse returns
  // earlier and leaves the previous sound in place.
  data.assign(bytes + info.dataOffset, bytes + info.dataOffset + info.dataSize);
  format = info.format;
  kind = SoundKind::kWave;
  return 1;
}

int SoundSource::LoadVorbis(const ByteString& name) {
  std::vector<std::uint8_t> bytes;
  lastResult = ReadWhole(name, bytes);
  if (lastResult != SoundFileResult::kOk) return 0;
  return LoadVorbisFrom(bytes.data(), bytes.size());
}

// Returns 1 when decoded, 0 when the data is not Vorbis, too large or without samples, and -1 when
// the reader reports another failure on opening.
int SoundSource::LoadVorbisFrom(const std::uint8_t* bytes, std::size_t size) {
  std::uint64_t start = 0;
  // The "CRM" form states its decoded size; it bounds what is kept.
  std::uint64_t limit = kMaxPcmBytes;
  if (size >= 8 && std::memcmp(bytes, "CRM", 3) == 0) {
    // The stream follows an 8-byte prefix whose last four bytes hold the size. A non-zero start
    // also marks this form in the loop below.
    start = 8;
    limit = std::min<std::uint64_t>(Le32(bytes + 4), kMaxPcmBytes);
  } else if (size < 4 || std::memcmp(bytes, "OggS", 4) != 0) {
    lastResult = SoundFileResult::kNotVorbis;
    return 0;
  }
  MemorySoundData source(bytes, size);
  VorbisReader reader;
  lastResult = reader.Open(&source, start);
  if (lastResult == SoundFileResult::kNotVorbis) return 0;
  if (lastResult != SoundFileResult::kOk) return -1;
  SoundFormat decoded{reader.Channels(), reader.Rate(), 16};
  std::vector<std::uint8_t> pcm;
  std::vector<std::int16_t> slice(4096 * 2);
  std::size_t frameBytes = static_cast<std::size_t>(decoded.BlockAlign());
  for (;;) {
    std::size_t frames = reader.Read(slice.data(), 4096);
    if (frames == 0) break;
    std::size_t bytesNow = frames * frameBytes;
    // Plain Ogg data over the limit is refused outright, while the prefixed form is cut to fit.
    if (pcm.size() + bytesNow > limit) {
      if (start == 0) {
        lastResult = SoundFileResult::kTooLarge;
        return 0;
      }
      // Decoding more than the stated size: keep what the header promised and stop.
      bytesNow = static_cast<std::size_t>(limit - pcm.size());
      // Keeps whole frames only. With a limit of 20002, 16384 bytes stored and 4-byte frames, 3618
      // bytes remain and 3616 are kept.
      bytesNow -= bytesNow % frameBytes;
    }
    for (std::size_t i = 0; i < bytesNow / 2; ++i) {
      // Little-endian samples whatever the machine.
      std::uint16_t v = static_cast<std::uint16_t>(slice[i]);
      pcm.push_back(static_cast<std::uint8_t>(v));
      pcm.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    // Once the limit is reached the rest of the stream need not be decoded.
    if (pcm.size() >= limit) break;
  }
  // Reached with nothing stored when the stream yields no frames or the prefix states a size of 0.
  if (pcm.empty()) {
    lastResult = SoundFileResult::kNoData;
    return 0;
  }
  data = std::move(pcm);
  format = decoded;
  kind = SoundKind::kVorbis;
  lastResult = SoundFileResult::kOk;
  return 1;
}

}  // namespace kestra
