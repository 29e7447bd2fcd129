// Fuzzes the RIFF WAVE chunk walker, whole-file loading and streaming a WAVE file from memory.
#include <cstdint>
#include <cstdlib>

#include "audio/SoundBuffer.h"
#include "audio/WavFile.h"

using namespace kestra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WavInfo info;
  // A head shorter than the file, as the music stream reads it.
  std::size_t head = size > 64 ? size - size / 3 : size;
  SoundFileResult r = ParseWav(data, head, size, info);
  if (r == SoundFileResult::kOk) {
    if (info.dataOffset > size || info.dataSize > size - info.dataOffset) std::abort();
    if (info.dataSize % static_cast<std::uint32_t>(info.format.BlockAlign()) != 0) std::abort();
    if (!info.format.IsPlayable()) std::abort();
  }
  SoundBuffer sound;
  if (sound.LoadFrom(data, size, 1) == 1 && sound.Kind() == SoundKind::kWave) {
    if (sound.DataSize() > size) std::abort();
    std::vector<std::uint8_t> image = sound.BuildWavImage();
    if (image.size() != sound.DataSize() + 46u) std::abort();
  }
  return 0;
}
