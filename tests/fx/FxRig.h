// The transition and screen-effect tests' rig: a headless window with a screen output in either
// pixel format, known old and new pictures, and a record of every frame an effect waits for.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/TestPaths.h"
#include "gfx/BlitSurface.h"
#include "gfx/ScreenOutput.h"
#include "gfx/TransitionEngine.h"
#include "platform/FrameStore.h"
#include "platform/headless/HeadlessPlatform.h"

namespace kestra::test {

// The two pictures every transition test moves between, as colours of (x, y).
inline COLORREF OldColour(int x, int y) { return RGB(x * 255 / 799, y * 255 / 599, 0x40); }
inline COLORREF NewColour(int x, int y) {
  return RGB(0x20, 255 - x * 255 / 799, (x * 3 + y) & 0xFF);
}

// (s * l + d * (255 - l)) >> 8 per channel of two XRGB32 values.
inline std::uint32_t Alpha32(std::uint32_t s, std::uint32_t d, int l) {
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const std::uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
    out |= ((sc * l + dc * (255 - l)) >> 8) << shift;
  }
  return out;
}

// A screen output that tells the test about every present (effects that present without waiting
// for frames are watched through it).
template <typename Base>
class WatchedOutput : public Base {
 public:
  int Present(const RECT* rect) override {
    const int result = Base::Present(rect);
    if (onPresent) onPresent();
    return result;
  }
  std::function<void()> onPresent;
};

struct Rig {
  explicit Rig(bool wide) : wide(wide), platform(Options(wide)) {
    SetActivePlatform(&platform);
    platform.CreateMainWindow("fx", 800, 600);
    if (wide) {
      auto watched = std::make_unique<WatchedOutput<ScreenOutput32>>();
      watched->onPresent = [this] {
        ++presentCalls;
        if (onPresent) onPresent();
      };
      out = std::move(watched);
    } else {
      auto watched = std::make_unique<WatchedOutput<ScreenOutput16>>();
      watched->onPresent = [this] {
        ++presentCalls;
        if (onPresent) onPresent();
      };
      out = std::move(watched);
    }
    ScreenConfig c;
    c.depth = wide ? 24 : 16;
    c.window = &platform;
    EXPECT_EQ(out->Init(&c), 0);
    TransitionHooks hooks;
    hooks.transitionMode = [this] { return mode; };
    hooks.serviceMusic = [this] { ++musicServices; };
    hooks.pumpMessage = [this] {
      WindowMessage m{};
      if (platform.PeekMessage(m)) dispatched.push_back(m);
      frameTimes.push_back(platform.TimeGetTime());
      if (onFrame) onFrame(static_cast<int>(frameTimes.size()) - 1);
    };
    hooks.loadPicture = [this](Surface* s, const ByteString& name) -> int {
      auto it = pictures.find(std::string(name.View()));
      if (it == pictures.end()) {
        s->Destroy();
        return 0;
      }
      if (s->Create(800, 600) != 0) return 0;
      it->second(s);
      return 1;
    };
    engine.Init(out.get(), wide ? 24 : 16, hooks);
    back = out->BackSurface();
    picture = out->CreateBlitSurface(0);
    picture->Create(800, 600);
    Fill(back, OldColour);
    Fill(picture, NewColour);
    old = out->CreateBlitSurface(0);
    old->Create(800, 600);
    old->Blt(0, 0, back, nullptr);
    out->PresentAll();  // the old picture is what the window shows when an effect starts
    presentsBefore = presentCalls;
  }
  ~Rig() {
    engine.Release();
    out->Shutdown();
    SetActivePlatform(nullptr);
  }
  static PlatformOptions Options(bool wide) {
    PlatformOptions o;
    o.depth = wide ? 32 : 16;
    // The headless run would post its closing message after a second; effects run far longer.
    o.maxMs = 100000000;
    return o;
  }

  std::uint32_t Value(COLORREF c) const { return wide ? ColorToXrgb32(c) : ColorToRgb555(c); }
  void Fill(Surface* s, const std::function<COLORREF(int, int)>& colour) const {
    for (int y = 0; y < s->Height(); ++y)
      for (int x = 0; x < s->Width(); ++x) Put(s, x, y, Value(colour(x, y)));
  }
  void Put(Surface* s, int x, int y, std::uint32_t v) const {
    if (wide) {
      s->Row<std::uint32_t>(y)[x] = v;
    } else {
      s->Row<std::uint16_t>(y)[x] = static_cast<std::uint16_t>(v);
    }
  }
  // The raw pixel (XRGB32 value or RGB555 value).
  std::uint32_t At(Surface* s, int x, int y) const {
    return wide ? s->Row<std::uint32_t>(y)[x] & 0xFFFFFF : s->Row<std::uint16_t>(y)[x];
  }
  // The pixel as the window shows it (XRGB32).
  std::uint32_t ShownValue(Surface* s, int x, int y) const {
    return wide ? At(s, x, y) : Rgb555ToXrgb32(At(s, x, y));
  }
  // Pixels of `s` that equal those of `t` (within rect).
  int Matching(Surface* s, Surface* t, RECT r = RECT{0, 0, 800, 600}) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += At(s, x, y) == At(t, x, y);
    return n;
  }
  bool Same(Surface* s, Surface* t) const { return Matching(s, t) == 800 * 600; }
  // The presented window frame now, as XRGB32.
  std::vector<std::uint32_t> Shown() const { return platform.Frame().Pixels(); }
  // The effect's presents, as the screen output was asked for them (the window gets only those
  // that changed something).
  int Presents() const { return presentCalls - presentsBefore; }
  int Frames() const { return static_cast<int>(frameTimes.size()); }

  int Run(int effect, TransitionParams params = {}) {
    frameTimes.clear();
    start = platform.TimeGetTime();
    presentsBefore = presentCalls;
    return engine.Transition(picture, effect, params);
  }

  bool wide;
  HeadlessPlatform platform;
  std::unique_ptr<ScreenOutput> out;
  int presentCalls = 0;
  TransitionEngine engine;
  BlitSurface* back = nullptr;
  BlitSurface* picture = nullptr;
  BlitSurface* old = nullptr;
  int mode = 0;
  int musicServices = 0;
  int presentsBefore = 0;
  std::uint32_t start = 0;
  std::vector<std::uint32_t> frameTimes;
  std::vector<WindowMessage> dispatched;
  std::function<void(int)> onFrame;
  std::function<void()> onPresent;
  std::map<std::string, std::function<void(Surface*)>> pictures;
};

// Compares a frame with its reviewed golden picture (rewritten with KESTRA_UPDATE_GOLDEN=1).
inline void ExpectGolden(const std::vector<std::uint32_t>& pixels, const std::string& name) {
  const std::string path = GoldenPath("fx/" + name);
  std::string error;
  if (const char* update = std::getenv("KESTRA_UPDATE_GOLDEN");
      update && std::string(update) == "1") {
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(EncodePng(pixels.data(), 800, 600, png, error)) << error;
    ASSERT_TRUE(WriteFileBytes(path, std::string(png.begin(), png.end())));
  }
  const std::string bytes = ReadFileBytes(path);
  ASSERT_FALSE(bytes.empty()) << "missing golden " << path;
  std::vector<std::uint32_t> golden;
  int w = 0, h = 0;
  ASSERT_TRUE(DecodePng(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), golden, w, h, error))
      << error;
  ASSERT_EQ(w, 800);
  ASSERT_EQ(h, 600);
  int differing = 0;
  for (std::size_t i = 0; i < golden.size(); ++i)
    differing += (golden[i] & 0xFFFFFF) != (pixels[i] & 0xFFFFFF);
  EXPECT_EQ(differing, 0) << name;
}

}  // namespace kestra::test
