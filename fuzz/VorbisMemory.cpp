// Fuzzes the Ogg Vorbis reader over memory: whole-file decoding in both forms, reads and seeks.
// Run with -detect_leaks=0: Debian's libvorbisfile 1.3.7 loses 8 bytes inside ov_open_callbacks
// when a seekable open fails part way (seen with valgrind on a plain C caller too).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/SoundSource.h"
#include "audio/VorbisReader.h"

using namespace kestra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SoundSource whole;
  int loaded = whole.LoadVorbisFrom(data, size);
  if (loaded == 1) {
    if (whole.Format().channels < 1 || whole.Format().channels > 2) std::abort();
    if (whole.DataSize() > SoundSource::kMaxPcmBytes) std::abort();
    if (whole.DataSize() % static_cast<std::uint32_t>(whole.Format().BlockAlign()) != 0) {
      std::abort();
    }
  }
  // The prefixed form with a stated size taken from the input's first bytes.
  if (size > 8) {
    std::vector<std::uint8_t> crm = {'C', 'R', 'M', 0};
    crm.insert(crm.end(), data, data + 4);
    crm.insert(crm.end(), data, data + size);
    SoundSource prefixed;
    if (prefixed.LoadVorbisFrom(crm.data(), crm.size()) == 1) {
      std::uint32_t stated;
      std::memcpy(&stated, data, 4);
      if (prefixed.DataSize() > stated) std::abort();
    }
  }
  MemorySoundData source(data, size);
  VorbisReader reader;
  if (reader.Open(&source, 0) == SoundFileResult::kOk) {
    std::vector<std::int16_t> pcm(512 * 2);
    std::size_t total = 0;
    for (int i = 0; i < 64; ++i) {
      std::size_t got = reader.Read(pcm.data(), 512);
      if (got > 512) std::abort();
      if (got == 0) break;
      total += got;
    }
    reader.SeekFrame(total / 2);
    reader.Read(pcm.data(), 512);
    reader.SeekFrame(0);
    reader.Read(pcm.data(), 512);
  }
  return 0;
}
