// Benchmarks of the sound path: mixing many buffers, decoding Vorbis whole, refilling a stream.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "audio/MusicStream.h"
#include "audio/SoundSource.h"
#include "platform/Mixer.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessPlatform.h"

using namespace kestra;

namespace {

// Interleaved 16-bit stereo with the same value on both sides, so the result has 2 * frames
// entries. The peak of 12000 stays well inside the 16-bit range.
std::vector<std::int16_t> Sine(int frames, double hz) {
  std::vector<std::int16_t> s;
  for (int i = 0; i < frames; ++i) {
    auto v = static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * hz * i / 44100));
    s.push_back(v);
    s.push_back(v);
  }
  return s;
}

// Puts a 44-byte PCM header for 44.1 kHz 16-bit stereo before the samples. The format is fixed, so
// it fits what Sine returns and nothing else.
std::vector<std::uint8_t> Wav(const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> out;
  // Writes the low n bytes of v, lowest first, as RIFF wants: put(44100, 4) gives 44 AC 00 00.
  auto put = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  std::uint32_t bytes = static_cast<std::uint32_t>(samples.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own 8-byte head: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data head make 36.
  put(36 + bytes, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4);
  put(1, 2);
  put(2, 2);
  put(44100, 4);
  // Bytes per second: 44100 frames of 4 bytes each.
  put(176400, 4);
  put(4, 2);
  put(16, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put(bytes, 4);
  const auto* raw = reinterpret_cast<const std::uint8_t*>(samples.data());
  out.insert(out.end(), raw, raw + bytes);
  return out;
}

// Ten seconds of a tone through oggenc, made once.
const std::vector<std::uint8_t>& OggTone() {
  // Stays empty when oggenc fails, which callers must check for. A later call then tries again.
  static std::vector<std::uint8_t> ogg;
  if (!ogg.empty()) return ogg;
  std::string wav = "/tmp/kestra_bench_tone.wav", path = "/tmp/kestra_bench_tone.ogg";
  auto bytes = Wav(Sine(441000, 440));
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // oggenc reads it.
  std::ofstream(wav, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  std::string command = "oggenc -Q -q 4 -o " + path + " " + wav;
  if (std::system(command.c_str()) != 0) return ogg;
  std::ifstream in(path, std::ios::binary);
  ogg.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return ogg;
}

// One device period (1024 frames, 23 ms) with N buffers playing at differing rates and pans.
void BM_MixPeriod(benchmark::State& state) {
  Mixer mixer;
  auto tone = Sine(44100, 440);
  for (int i = 0; i < state.range(0); ++i) {
    Mixer::BufferId id = 0;
    mixer.CreateBuffer(SoundFormat{2, 44100, 16}, static_cast<std::uint32_t>(tone.size() * 2), &id);
    LockedRange range;
    mixer.Lock(id, 0, 0, &range);
    // The tone has exactly the size the buffer was created with, and the copy is limited to the
    // bytes that Lock reports.
    std::memcpy(range.first, tone.data(), range.firstBytes);
    mixer.Unlock(id, range);
    // Rates run from 22050 in steps of 3000, up to 67050 for the sixteenth buffer, and never hit
    // the tone's own 44100. Pans cycle through -2000 to 2000, and volume falls by 100 a buffer.
    mixer.SetFrequency(id, 22050 + i * 3000);
    mixer.SetPan(id, (i % 5 - 2) * 1000);
    mixer.SetVolume(id, -i * 100);
    mixer.Play(id, true);
  }
  std::vector<std::int16_t> out(1024 * 2);
  for (auto _ : state) {
    mixer.Mix(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
  // Items are frames, so the report shows frames mixed per second.
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_MixPeriod)->Arg(1)->Arg(4)->Arg(16);

void BM_DecodeVorbisWhole(benchmark::State& state) {
  const auto& ogg = OggTone();
  if (ogg.empty()) {
    state.SkipWithError("oggenc is not installed");
    return;
  }
  for (auto _ : state) {
    // A new object each time, so every iteration decodes from the start; its destruction is timed
    // as well.
    SoundSource sound;
    benchmark::DoNotOptimize(sound.LoadVorbisFrom(ogg.data(), ogg.size()));
  }
  state.SetLabel("10 s of 44.1 kHz stereo per iteration");
}
BENCHMARK(BM_DecodeVorbisWhole)->Unit(benchmark::kMillisecond);

// One quarter-second refill of a Vorbis music stream (what one stream tick may have to do).
void BM_StreamRefillVorbis(benchmark::State& state) {
  const auto& ogg = OggTone();
  if (ogg.empty()) {
    state.SkipWithError("oggenc is not installed");
    return;
  }
  std::string path = "/tmp/kestra_bench_music.eog";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(ogg.data()), static_cast<std::streamsize>(ogg.size()));
  HeadlessPlatform platform;
  // The platform has to be active before the stream is used, since its clock, moved by SetNow
  // below, is what makes a refill due.
  SetActivePlatform(&platform);
  MusicStream stream;
  stream.Open(ByteString(path));
  stream.CreateInstance(platform.SoundOutput());
  stream.PlayLoop(0, 0);
  std::uint32_t now = 0;
  for (auto _ : state) {
    now += 250;  // a block has played: the next Service refills it
    platform.SetNow(now);
    stream.Service();
  }
  // The stream gives up its buffers while the platform that supplied the sound output is still
  // active.
  stream.ReleaseAll();
  SetActivePlatform(nullptr);
  state.SetLabel("250 ms of audio mixed and refilled per iteration");
}
BENCHMARK(BM_StreamRefillVorbis)->Unit(benchmark::kMicrosecond);

}  // namespace
