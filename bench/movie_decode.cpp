// Movie decoding speed: one 640x480 picture decoded and scaled to the 800x600 window per step.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/MovieDecoder.h"

namespace {

// A 640x480 MPEG-4 clip at 30 pictures a second, made once with the ffmpeg command line.
const std::string& ClipPath() {
  // Runs once, on the first call; later calls return the stored path. An empty path means that
  // ffmpeg failed, and DecodeToWindow then skips the benchmark. The clip has 4 * 30 = 120
  // pictures.
  static const std::string path = [] {
    std::string p = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                    "/kestra-bench-movie.avi";
    const std::string command =
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=640x480:rate=30 -f lavfi -i "
        "sine=frequency=440:sample_rate=44100 -t 4 -c:v mpeg4 -q:v 3 -c:a pcm_s16le '" +
        p + "'";
    if (std::system(command.c_str()) != 0) p.clear();
    return p;
  }();
  return path;
}

// Takes the decoded sound and throws it away, counting what was pushed, so sound can be decoded
// without a device.
class NullSink final : public kestra::MovieAudioSink {
 public:
  void Push(const std::int16_t*, std::size_t count) override { frames += count; }
  bool SetVolume(int) override { return true; }
  void SetPaused(bool) override {}
  void Flush() override {}
  std::size_t frames = 0;
};

// Steps through the clip, scaling to 800 x 600 in the given format. With sound false no sink is
// attached.
void DecodeToWindow(benchmark::State& state, kestra::PixelFormat format, bool sound) {
  if (ClipPath().empty()) {
    state.SkipWithError("ffmpeg could not make the clip");
    return;
  }
  kestra::MovieResult r = 0;
  auto decoder = kestra::MovieDecoder::OpenFile(ClipPath(), &r);
  if (!decoder) {
    state.SkipWithError("the clip does not open");
    return;
  }
  NullSink sink;
  if (sound) decoder->SetAudioSink(&sink);
  decoder->SetOutput(800, 600, format);
  std::int64_t t = 0;
  for (auto _ : state) {
    if (decoder->Finished()) {
      // Rewinding is kept out of the timing. The time must return to 0 together with the decoder.
      state.PauseTiming();
      decoder->Rewind();
      t = 0;
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(decoder->AdvanceTo(t));
    // A picture lasts 33.3 ms, so a step from 0 to 33 would still show the first one; 34 reaches
    // the second.
    t += 34;  // just over a 30 Hz picture: one new picture per step
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_MovieXrgb32(benchmark::State& s) { DecodeToWindow(s, kestra::PixelFormat::XRGB32, true); }
void BM_MovieRgb555(benchmark::State& s) { DecodeToWindow(s, kestra::PixelFormat::RGB555, true); }
// Differs from BM_MovieXrgb32 in the missing sink alone, so the gap between them is the cost of
// sound.
void BM_MovieXrgb32Silent(benchmark::State& s) {
  DecodeToWindow(s, kestra::PixelFormat::XRGB32, false);
}

BENCHMARK(BM_MovieXrgb32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovieRgb555)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovieXrgb32Silent)->Unit(benchmark::kMillisecond);

}  // namespace
