// The headless backend's WAV writer: RIFF header, little-endian samples, sizes patched at the end.
#include "platform/MixerWavFile.h"

#include <cstring>
#include <vector>

namespace kestra {
namespace {

// Streams 16-bit PCM into a WAV file whose length is unknown until the end. Open writes a 44-byte
// header with a data size of 0, Append adds samples behind it, and Finish seeks back to fill in
// the two size fields. A failed write sets a shared flag that makes later Append calls do nothing
// and is reported only by Finish, which the destructor calls if the file is still open.
void Put32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void Put16(std::uint8_t* at, std::uint16_t v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}

void Header(std::uint8_t* h, int rate, int channels, std::uint32_t dataBytes) {
  std::memcpy(h, "RIFF", 4);
  // The RIFF size counts what follows its own first 8 bytes: 36 header bytes plus the samples.
  Put32(h + 4, 36 + dataBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);
  Put16(h + 22, static_cast<std::uint16_t>(channels));
  Put32(h + 24, static_cast<std::uint32_t>(rate));
  // Bytes per second: 44100 Hz stereo gives 44100 * 2 * 2 = 176400.
  Put32(h + 28, static_cast<std::uint32_t>(rate * channels * 2));
  Put16(h + 32, static_cast<std::uint16_t>(channels * 2));
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, dataBytes);
}

}  // namespace

MixerWavFile::~MixerWavFile() {
  std::string ignored;
  if (file) Finish(ignored);
}

bool MixerWavFile::Open(const std::string& target, int rate, int channelCount, std::string& error) {
  path = target;
  channels = channelCount;
  file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = "cannot write the audio output " + path;
    return false;
  }
  std::uint8_t h[44];
  Header(h, rate, channels, 0);
  failed = std::fwrite(h, 1, sizeof h, file) != sizeof h;
  return true;
}

void MixerWavFile::Append(const std::int16_t* samples, std::size_t count) {
  if (!file || failed) return;
  std::size_t n = count * static_cast<std::size_t>(channels);
  std::vector<std::uint8_t> bytes(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    // Fixes the byte order whatever the host's: -2 becomes 0xFFFE, stored as FE FF.
    Put16(&bytes[i * 2], static_cast<std::uint16_t>(samples[i]));
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) failed = true;
  frames += count;
}

bool MixerWavFile::Finish(std::string& error) {
  if (!file) return !failed;
  std::uint64_t dataBytes = frames * static_cast<std::uint64_t>(channels) * 2;
  // A RIFF file cannot say more than 4 GiB; a longer run keeps its samples but not their count.
  std::uint32_t size =
      dataBytes > 0xFFFFFFD0u ? 0xFFFFFFD0u : static_cast<std::uint32_t>(dataBytes);
  std::uint8_t sizes[4];
  Put32(sizes, 36 + size);
  if (std::fseek(file, 4, SEEK_SET) != 0 || std::fwrite(sizes, 1, 4, file) != 4) failed = true;
  Put32(sizes, size);
  if (std::fseek(file, 40, SEEK_SET) != 0 || std::fwrite(sizes, 1, 4, file) != 4) failed = true;
  // Buffered data may reach the disk only here, so a full disk can first show up in fclose.
  if (std::fclose(file) != 0) failed = true;
  file = nullptr;
  if (failed) error = "writing the audio output " + path + " failed";
  return !failed;
}

}  // namespace kestra
