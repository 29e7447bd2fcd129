// Writes the mixer's output to a 16-bit stereo WAV file as it is rendered (headless runs).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace kestra {

// The header is written first with sizes of 0 and completed by Finish, so a run that dies half
// way still leaves a file whose samples can be recovered; Finish reports any write failure.
class MixerWavFile {
 public:
  MixerWavFile() = default;
  ~MixerWavFile();
  MixerWavFile(const MixerWavFile&) = delete;
  MixerWavFile& operator=(const MixerWavFile&) = delete;

  bool Open(const std::string& path, int rate, int channels, std::string& error);
  void Append(const std::int16_t* samples, std::size_t frames);
  // Writes the final sizes and closes; false with `error` when any write failed.
  bool Finish(std::string& error);
  bool IsOpen() const { return file != nullptr; }
  std::uint64_t FramesWritten() const { return frames; }

 private:
  std::FILE* file = nullptr;
  std::string path;
  int channels = 2;
  std::uint64_t frames = 0;
  bool failed = false;
};

}  // namespace kestra
