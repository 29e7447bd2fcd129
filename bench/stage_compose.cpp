// Cost of composing the stage: the background and a full house of twenty masked character layers,
// then a colour mode, in both pixel formats (the work of every Effect and CgDrawInit).
#include <benchmark/benchmark.h>

#include <memory>

#include "gfx/BlitSurface.h"
#include "gfx/ScreenOutput.h"
#include "platform/headless/HeadlessPlatform.h"
#include "save/SaveStore.h"
#include "vm/Stage.h"

namespace kestra {
namespace {

struct ComposeRig {
  explicit ComposeRig(bool wide) : platform(Options(wide)) {
    SetActivePlatform(&platform);
    platform.CreateMainWindow("bench", 800, 600);
    if (wide) {
      out = std::make_unique<ScreenOutput32>();
    } else {
      out = std::make_unique<ScreenOutput16>();
    }
    ScreenConfig c;
    c.depth = wide ? 24 : 16;
    c.window = &platform;
    out->Init(&c);
    StageHooks hooks;
    // Backgrounds fill the screen; characters are 300 x 500 with a soft mask in the right half.
    hooks.loadPicture = [](Surface* s, const ByteString& name) {
      const bool character = name.View() != "bg";
      const int w = character ? 600 : 800, h = character ? 500 : 600;
      if (s->Create(w, h) != 0) return 0;
      auto* b = static_cast<BlitSurface*>(s);
      b->FillRect(character ? RGB(200, 90, 40) : RGB(30, 60, 120), nullptr);
      if (character) {
        for (int band = 0; band < 10; ++band) {
          const RECT r{300 + band * 30, 0, 330 + band * 30, h};
          const int m = band * 28;
          b->FillRect(RGB(m, m, m), &r);
        }
      }
      return 1;
    };
    stage = std::make_unique<Stage>(out.get(), store, nullptr, nullptr, hooks);
    stage->SetBackground(ByteString("bg"));
    for (int i = 0; i < Stage::kLayerCount; ++i)
      stage->PlaceLayer(i, 40 * i + 50, ByteString("chara"));
    stage->SetColourMode(1, 200, 180, 160);
  }
  ~ComposeRig() {
    stage.reset();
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
  SaveStore store;
  std::unique_ptr<Stage> stage;
};

void BM_RecomposeTwentyLayers(benchmark::State& state) {
  ComposeRig rig(state.range(0) == 32);
  for (auto _ : state) {
    rig.stage->Recompose();
    rig.stage->ApplyColourMode(rig.stage->StageSurface());
    benchmark::DoNotOptimize(rig.stage->StageSurface()->Pixels());
  }
  state.SetLabel(state.range(0) == 32 ? "XRGB32" : "RGB555");
}
BENCHMARK(BM_RecomposeTwentyLayers)->Arg(32)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestra
