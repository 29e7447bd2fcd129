// Cost of one message through the window: push, layout and rasterizing (ComposeEntry), typing
// every cell into the back surface, and building the panel, on both glyph paths.
#include <benchmark/benchmark.h>

#include <string>

#include "gfx/BlitSurface.h"
#include "gfx/ScreenOutput.h"
#include "platform/Encoding.h"
#include "text/FontManager.h"
#include "text/MessageWindow.h"

namespace kestra {
namespace {

struct Rig {
  ScreenOutput32 out;
  MessageWindow window;
  ByteString name{Utf8ToSjis("楓")};
  ByteString text{Utf8ToSjis(
      "「今日はとても良い天気だね。@cc80C0FF散歩@ccFFFFFFに行こうか？　駅前の公園まで歩いて、"
      "それから新しい喫茶店でコーヒーを飲もう。@bABC書店@rにも寄りたいな。帰りは少し遠回りして"
      "川沿いの道を通ろう。」")};
  Rig() {
    ScreenConfig config;
    out.Init(&config);
    MessageWindowHooks hooks;
    hooks.surfaces = &out;
    window.SetHooks(hooks);
    window.Start();
  }
};

Rig& TheRig() {
  static Rig rig;
  return rig;
}

void BM_ComposeMessage(benchmark::State& state) {
  Rig& r = TheRig();
  SetAntiAlias(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    r.window.PushEntry(nullptr, &r.name, &r.text, nullptr);
    benchmark::DoNotOptimize(r.window.ComposeEntry(0));
  }
  SetAntiAlias(0);
}
BENCHMARK(BM_ComposeMessage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Typing a whole composed message, cell by cell, as a click does.
void BM_TypeWholeMessage(benchmark::State& state) {
  Rig& r = TheRig();
  SetAntiAlias(static_cast<int>(state.range(0)));
  r.window.PushEntry(nullptr, &r.name, &r.text, nullptr);
  r.window.ComposeEntry(0);
  int cells = 0;
  for (auto _ : state) {
    r.window.RestartTyping();
    cells = 0;
    while (r.window.TypeStep(nullptr, -1, 0)) ++cells;
  }
  state.counters["cells"] = cells + 1;
  SetAntiAlias(0);
}
BENCHMARK(BM_TypeWholeMessage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_BuildPanel(benchmark::State& state) {
  Rig& r = TheRig();
  for (auto _ : state) r.window.BuildPanel(r.out.BackSurface());
}
BENCHMARK(BM_BuildPanel)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestra
