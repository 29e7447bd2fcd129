// Decoding an 800 x 600 picture: CWDP through the loader beside the same PNG through libpng alone.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <random>
#include <vector>

#include "gfx/BlitSurface.h"
#include "gfx/ImageLoader.h"
#include "gfx/ScreenOutput.h"

namespace kestra {
namespace {

// A picture with the structure of game art: smooth gradients, a few shapes, some grain.
struct Pictures {
  // Draws one picture and derives the three encodings from it, so the benchmarks decode the same
  // image: the loader writes the PNG, the CWDP is converted from that PNG, and the BMP comes
  // straight from the surface.
  Pictures() {
    std::mt19937 rng(7);
    BlitSurface* art = out32.CreateBlitSurface(0);
    art->Create(800, 600);
    for (int y = 0; y < 600; ++y) {
      for (int x = 0; x < 800; ++x) {
        const double d = std::hypot(x - 400.0, y - 300.0);
        int r = static_cast<int>(128 + 100 * std::sin(d / 40.0));
        int g = (x * 255) / 800;
        int b = (y * 255) / 600;
        const int grain = static_cast<int>(rng() % 5) - 2;
        r = std::clamp(r + grain, 0, 255);
        // Without the clamp, grain would spill into other channels: at x = 799 green is 254, and +
        // 2 gives 256, which would set the lowest bit of red.
        g = std::clamp(g + grain, 0, 255);
        art->Row<std::uint32_t>(y)[x] = (r << 16) | (g << 8) | b;
      }
    }
    MemoryFile encoded;
    ImageLoader loader;
    loader.Encode(&encoded, art);
    // After encoding, the cursor stands at the end of the written bytes and so gives the length.
    png.assign(encoded.Data(), encoded.Data() + encoded.Cursor());
    ImageLoader::PngToCwdp(png, cwdp);
    MemoryFile bmpFile;
    BmpCodec().Encode(&bmpFile, art);
    bmp.assign(bmpFile.Data(), bmpFile.Data() + bmpFile.Cursor());
  }
  ScreenOutput32 out32;
  std::vector<std::uint8_t> png;
  std::vector<std::uint8_t> cwdp;
  std::vector<std::uint8_t> bmp;
};

Pictures& Pics() {
  static Pictures p;
  return p;
}

void PngThroughLibpng(benchmark::State& state) {
  const std::vector<std::uint8_t>& png = Pics().png;
  std::vector<std::uint8_t> pixels(800 * 600 * 4);
  for (auto _ : state) {
    // The struct holds the state of one read, so each iteration needs a new, zeroed one with its
    // version set.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, png.data(), png.size());
    // Set after the begin call, which fills in the file's own format. The row stride of 0 below
    // means tightly packed rows, which the buffer's 800 * 600 * 4 bytes fit exactly.
    image.format = PNG_FORMAT_RGBA;
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["bytes"] = static_cast<double>(png.size());
}
BENCHMARK(PngThroughLibpng)->Unit(benchmark::kMicrosecond);

// Decodes the same bytes into one surface over and over. The surface comes from out, so the
// caller's choice of output decides the pixel format.
void DecodeInto(benchmark::State& state, SurfaceList& out, const std::vector<std::uint8_t>& bytes) {
  MemoryFile file;
  file.LoadFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  ImageLoader loader;
  BlitSurface* s = out.CreateBlitSurface(1);
  for (auto _ : state) {
    if (Failed(loader.Decode(s, &file))) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(s->Pixels());
  }
  // The surface goes back while the caller's output still exists.
  out.Remove(s);
}

void CwdpIntoXrgb32(benchmark::State& state) {
  ScreenOutput32 out;
  DecodeInto(state, out, Pics().cwdp);
}
BENCHMARK(CwdpIntoXrgb32)->Unit(benchmark::kMicrosecond);

void CwdpIntoRgb555Dithered(benchmark::State& state) {
  ScreenOutput16 out;
  DecodeInto(state, out, Pics().cwdp);
}
BENCHMARK(CwdpIntoRgb555Dithered)->Unit(benchmark::kMicrosecond);

void Bmp24IntoXrgb32(benchmark::State& state) {
  ScreenOutput32 out;
  DecodeInto(state, out, Pics().bmp);
}
BENCHMARK(Bmp24IntoXrgb32)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestra
