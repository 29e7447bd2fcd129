// Cost of the transitions' drawing per frame (headless, so sleeping costs nothing): the blur of
// the blurred mix, and whole effects divided by their frame count, in both pixel formats.
#include <benchmark/benchmark.h>

#include <memory>

#include "gfx/BlitSurface.h"
#include "gfx/PixelTransition.h"
#include "gfx/ScreenOutput.h"
#include "gfx/TransitionEngine.h"
#include "platform/headless/HeadlessPlatform.h"

namespace kestra {
namespace {

// Everything a transition needs without a real display: platform, screen output, engine and two
// plain pictures. The platform is the first member, so it is constructed before the others and
// destroyed after them.
struct Stage {
  explicit Stage(bool wide) : platform(Options(wide)) {
    // The platform is made active before the window and the output are created, and the destructor
    // clears it last.
    SetActivePlatform(&platform);
    platform.CreateMainWindow("bench", 800, 600);
    if (wide) {
      out = std::make_unique<ScreenOutput32>();
    } else {
      out = std::make_unique<ScreenOutput16>();
    }
    ScreenConfig c;
    // The wide format is described as 24 bits here and in the engine's Init, but as 32 in the
    // platform options. The narrow one is 16 in all three.
    c.depth = wide ? 24 : 16;
    c.window = &platform;
    out->Init(&c);
    TransitionHooks hooks;
    hooks.loadPicture = [](Surface* s, const ByteString&) {
      if (s->Create(800, 600) != 0) return 0;
      for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
          // Gives a blocky pattern of levels 0 to 31, so a level fits in five bits and can be
          // stored unchanged in either pixel format. At x = 100, y = 38 it is (4 + 2) % 32 = 6.
          const int level = (x / 25 + y / 19) % 32;
          if (s->FormatType() == kPixelXrgb32) {
            s->Row<std::uint32_t>(y)[x] = static_cast<std::uint32_t>(level);
          } else {
            s->Row<std::uint16_t>(y)[x] = static_cast<std::uint16_t>(level);
          }
        }
      return 1;
    };
    engine.Init(out.get(), wide ? 24 : 16, hooks);
    picture = out->CreateBlitSurface(0);
    picture->Create(800, 600);
    picture->FillRect(RGB(10, 200, 90), nullptr);
    other = out->CreateBlitSurface(0);
    other->Create(800, 600);
    other->FillRect(RGB(250, 20, 60), nullptr);
  }
  // Teardown runs against the order of setup: the engine lets go first, then the output it was
  // given shuts down, then the platform is deactivated.
  ~Stage() {
    engine.Release();
    out->Shutdown();
    SetActivePlatform(nullptr);
  }
  static PlatformOptions Options(bool wide) {
    PlatformOptions o;
    o.depth = wide ? 32 : 16;
    o.maxMs = 0xF0000000u;
    return o;
  }
  HeadlessPlatform platform;
  std::unique_ptr<ScreenOutput> out;
  TransitionEngine engine;
  BlitSurface* picture = nullptr;
  BlitSurface* other = nullptr;
};

void BM_Blur(benchmark::State& state) {
  Stage stage(state.range(0) == 32);
  for (auto _ : state) {
    PixelTransition::Blur(stage.picture, stage.other);
    // Makes the compiler treat the blurred pixels as observed, so the writes cannot be dropped.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 800 * 600);
}
BENCHMARK(BM_Blur)->Arg(32)->Arg(16)->Unit(benchmark::kMillisecond);

// One whole transition per iteration; the frame counter gives the cost of one frame.
void BM_Effect(benchmark::State& state) {
  Stage stage(state.range(1) == 32);
  const int effect = static_cast<int>(state.range(0));
  std::vector<std::uint8_t> block(40, 0);
  block[32] = 'p';
  std::int64_t frames = 0;
  bool flip = false;
  for (auto _ : state) {
    // Alternating between the two pictures means each transition after the first goes to a
    // different picture from the one before.
    stage.engine.Transition(flip ? stage.other : stage.picture, effect, TransitionParams(block));
    // An effect that reports no waited frames still counts as one, which keeps the divisor of the
    // per-frame figure above zero.
    frames += std::max(stage.engine.FramesWaited(), 1);
    flip = !flip;
  }
  // The average number of frames in one transition. The next counter inverts a rate, so it is time
  // divided by frames: 2 s over 400 frames shows as 5m.
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  // Seconds of drawing per frame (shown with an SI prefix: m = milliseconds).
  state.counters["s_per_frame"] = benchmark::Counter(
      static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Nine effects in two pixel formats make 18 runs. The first argument is the effect, the second the
// bits per pixel.
BENCHMARK(BM_Effect)
    ->ArgsProduct({{20, 22, 33, 30, 47, 48, 50, 60, 80}, {32, 16}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestra
