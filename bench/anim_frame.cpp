// Cost of one game-screen frame of the overlay with a full stage: twenty character layers, ten
// loop animations on the background, four speaking mouths, every character blinking and snow
// falling, next to the same frame with nothing animated; both pixel formats. Each frame moves
// the virtual clock on by 16 ms, as a 60 Hz display would.
#include <benchmark/benchmark.h>

#include <memory>
#include <span>
#include <string>

#include "gfx/BlitSurface.h"
#include "gfx/ScreenEffects.h"
#include "gfx/ScreenOutput.h"
#include "gfx/TransitionEngine.h"
#include "platform/headless/HeadlessPlatform.h"
#include "screens/GameHud.h"
#include "script/AliasTable.h"
#include "script/CompileLog.h"
#include "script/DefineTable.h"

namespace kestra {
namespace {

constexpr int kLayers = 20;
constexpr int kTalking = 4;

// Characters 300 x 500 standing at y 100 with blink and mouth frames below them; the speaker's
// group names the "talk" picture only, worn by the first four layers.
std::string DefineSource() {
  std::string s =
      "SetMepachi chara 0 500 60 30 100 80\n"
      "SetMepachi talk 0 500 60 30 100 80\n"
      "SetKutiGroup 0 Speaker\n"
      "SetKutiAnime talk 200 500 40 20 110 130\n"
      "SetFullGroup 0 bg\n";
  for (int i = 0; i < 10; ++i) {
    s += "SetFullAnime " + std::to_string(80 * i) + " 600 80 40 " + std::to_string(80 * i) + " " +
         std::to_string(20 + 30 * i) + " 100 200 100 4\n";
  }
  return s;
}

struct FrameRig {
  FrameRig(bool wide, bool animated) : platform(Options(wide)) {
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
    back = out->BackSurface();

    const std::string source = DefineSource();
    AliasTable aliases;
    CompileLog log;
    define.ReadRecords(define.CompileDefineSource(
                           std::span<const std::uint8_t>(
                               reinterpret_cast<const std::uint8_t*>(source.data()), source.size()),
                           aliases, log),
                       nullptr);

    // The pictures: a background with its loop frames below row 600, a character with a mask.
    background = Picture(800, 760, RGB(40, 70, 120));
    const RECT frames{0, 600, 800, 760};
    background->FillRect(RGB(250, 230, 120), &frames);
    character = Picture(600, 590, RGB(220, 150, 110));
    const RECT mask{300, 0, 600, 590};
    character->FillRect(RGB(255, 255, 255), &mask);

    ScreenEffectHooks fxHooks;
    fxHooks.loadPicture = [](Surface* s, const ByteString& name) {
      const bool snow = name.View() == "ef_snow";
      if (s->Create(snow ? 32 : 336, snow ? 32 : 48) != 0) return 0;
      static_cast<BlitSurface*>(s)->FillRect(RGB(255, 255, 255), nullptr);
      return 1;
    };
    effects.Init(out.get(), fxHooks);

    GameHudHooks h;
    h.surfaces = out.get();
    h.define = &define;
    h.effects = &effects;
    h.voicePlaying = [] { return true; };
    hud.Init(h);

    // The stage as shown: the background, then the layers over it.
    back->Blt(0, 0, background, nullptr);
    const RECT figure{0, 0, 300, 590};
    for (int i = 0; i < kLayers; ++i)
      back->BltMask(LayerX(i), 100, character, &figure, character, 300, 0);
    if (animated) {
      hud.BackgroundComposed(ByteString("bg"), background);
      for (int i = 0; i < kLayers; ++i)
        hud.LayerShown(i, ByteString(i < kTalking ? "talk" : "chara"), character, LayerX(i), 100);
      hud.StageShown(0, 0, RECT{0, 0, 800, 600});
      hud.StartMouthAnimations(ByteString("Speaker"));
      TheEffectRandom().Seed(1);
      effects.Start(4);
      // Until the snow is as thick as it gets.
      for (int i = 0; i < 1500; ++i) Frame();
    }
  }
  ~FrameRig() {
    hud.Release();
    effects.Release();
    out->Remove(background);
    out->Remove(character);
    out->Shutdown();
    SetActivePlatform(nullptr);
  }
  static PlatformOptions Options(bool wide) {
    PlatformOptions o;
    o.depth = wide ? 32 : 16;
    o.maxMs = 0xF0000000u;
    return o;
  }
  static int LayerX(int i) { return 35 * i - 150; }
  BlitSurface* Picture(int w, int h, COLORREF colour) {
    BlitSurface* s = out->CreateBlitSurface(0);
    s->Create(w, h);
    s->FillRect(colour, nullptr);
    return s;
  }
  void Frame() {
    platform.Sleep(16);
    hud.DrawFrame(back, HudFrame{});
    out->PresentAll();
  }

  HeadlessPlatform platform;
  std::unique_ptr<ScreenOutput> out;
  BlitSurface* back = nullptr;
  BlitSurface* background = nullptr;
  BlitSurface* character = nullptr;
  DefineTable define;
  ScreenEffects effects;
  GameHud hud;
};

// Arguments: pixel format (32 or 16), animations and snow (1) or none (0).
void BM_GameFrame(benchmark::State& state) {
  const bool wide = state.range(0) == 32;
  FrameRig rig(wide, state.range(1) == 1);
  for (auto _ : state) rig.Frame();
  state.SetLabel(std::string(wide ? "XRGB32" : "RGB555") +
                 (state.range(1) ? ", 10 loops, 4 mouths, 20 blinks, snow" : ", nothing animated"));
}
BENCHMARK(BM_GameFrame)
    ->Args({32, 0})
    ->Args({32, 1})
    ->Args({16, 0})
    ->Args({16, 1})
    ->Unit(benchmark::kMicrosecond);

// The worst frame: every animation composed again (as after the screen was rebuilt).
void BM_GameFrameEverythingRepainted(benchmark::State& state) {
  const bool wide = state.range(0) == 32;
  FrameRig rig(wide, true);
  for (auto _ : state) {
    rig.hud.CaptureBackgrounds(nullptr);
    rig.Frame();
  }
  state.SetLabel(wide ? "XRGB32" : "RGB555");
}
BENCHMARK(BM_GameFrameEverythingRepainted)->Arg(32)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestra
