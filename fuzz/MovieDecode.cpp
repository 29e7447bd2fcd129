// Fuzz target: damaged container bytes through the movie decoder (demuxing, pictures, sound).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/MovieDecoder.h"

namespace {

// Receives the decoded sound and keeps only a running sum, which gives the reads in Push a use.
// Count is in frames, so Push reads count times kChannels samples.
class DiscardSink final : public kestra::MovieAudioSink {
 public:
  void Push(const std::int16_t* frames, std::size_t count) override {
    // Touch every sample so a short buffer is caught by the sanitizer.
    for (std::size_t i = 0; i < count * kChannels; ++i) sum += frames[i];
  }
  bool SetVolume(int) override { return true; }
  void SetPaused(bool) override {}
  void Flush() override {}
  std::int64_t sum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kestra::MovieResult result = 0;
  auto decoder = kestra::MovieDecoder::Open(
      kestra::MemoryMovieSource(std::vector<std::uint8_t>(data, data + size)), &result);
  // Input that the decoder refuses to open ends the run here as a normal result.
  if (!decoder) return 0;
  DiscardSink sink;
  decoder->SetAudioSink(&sink);
  decoder->SetOutput(40, 30,
                     (size & 1) ? kestra::PixelFormat::RGB555 : kestra::PixelFormat::XRGB32);
  // At most 101 steps, from 0 to 4000 by 40, so a file claiming a huge length cannot hold up the
  // run.
  for (std::int64_t t = 0; t <= 4000 && !decoder->Finished(); t += 40) {
    if (decoder->AdvanceTo(t)) {
      const kestra::PixelView v = decoder->Frame();
      const auto* p = static_cast<const std::uint8_t*>(v.pixels);
      // Reads the final byte of the last row, so a picture buffer smaller than pitch times height
      // is touched past its end.
      volatile std::uint8_t last = p[static_cast<std::size_t>(v.pitch) * v.height - 1];
      (void)last;
    }
  }
  // Rewinding is tried both after a finished movie and after one cut off by the limit, followed by
  // a single jump instead of small steps.
  if (decoder->Rewind() == kestra::kMovieOk) decoder->AdvanceTo(200);
  return 0;
}
