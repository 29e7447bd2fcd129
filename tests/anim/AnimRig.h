// The animation tests' rig: a headless screen output in either pixel format, a define file
// compiled from text, pictures drawn by the test, and the game overlay on the virtual clock with
// scripted random numbers, voice, message window and switches.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "fx/FxRig.h"
#include "gfx/ScreenEffects.h"
#include "platform/Encoding.h"
#include "screens/GameHud.h"
#include "script/AliasTable.h"
#include "script/CompileLog.h"
#include "script/DefineTable.h"

namespace kestra::test {

// A picture's pixel that tells where it came from: red = x, green = y (both mod 256), blue = tag.
inline COLORREF Where(int x, int y, int tag) { return RGB(x & 0xFF, y & 0xFF, tag); }

struct AnimRig : Rig {
  explicit AnimRig(bool wide) : Rig(wide) {
    GameHudHooks h;
    h.surfaces = out.get();
    h.clock = [this] { return platform.TimeGetTime(); };
    h.random = [this] {
      if (randoms.empty()) return 0;
      const int r = randoms.front();
      randoms.pop_front();
      return r;
    };
    h.voicePlaying = [this] { return voice; };
    h.windowShown = [this] { return window; };
    h.loopsEnabled = [this] { return loopsOn; };
    h.blinksEnabled = [this] { return blinksOn; };
    h.mouthsEnabled = [this] { return mouthsOn; };
    h.define = &define;
    h.effects = &effects;
    hooks = h;
    hud.Init(hooks);
  }
  ~AnimRig() {
    hud.Release();
    effects.Release();
    for (BlitSurface* s : made) out->Remove(s);
  }

  // Compiles a define source (UTF-8, converted to Shift-JIS) into the table and gives the
  // overlay its blink timing, as start-up does.
  void Define(const std::string& utf8) {
    const std::string sjis = Utf8ToSjis(utf8);
    AliasTable aliases;
    CompileLog log;
    const auto plain = define.CompileDefineSource(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(sjis.data()),
                                      sjis.size()),
        aliases, log);
    define.ReadRecords(plain, nullptr);
    hud.Init(hooks);
  }

  // A w x h picture owned by the rig.
  BlitSurface* Make(int w, int h, const std::function<COLORREF(int, int)>& colour) {
    BlitSurface* s = out->CreateBlitSurface(0);
    s->Create(w, h);
    Fill(s, colour);
    made.push_back(s);
    return s;
  }
  // A character picture: a figure of w x h whose every pixel tells its place (tag 1), the rows
  // below it holding its frames (tag 2), all opaque in the right half.
  BlitSurface* Character(int w, int h, int total) {
    return Make(2 * w, total, [w, h](int x, int y) {
      if (x >= w) return RGB(255, 255, 255);
      return Where(x, y, y < h ? 1 : 2);
    });
  }

  // The stage as the game shows it: the background composed, the layers drawn, then shown.
  void ShowStage(BlitSurface* background, const ByteString& name = ByteString("bg")) {
    hud.BackgroundComposed(name, background);
    for (const auto& l : layers) hud.LayerShown(l.index, l.name, l.picture, l.x, l.y);
    back->Blt(0, 0, background, nullptr);
    for (const auto& l : layers) {
      const int w = l.picture->Width() / 2;
      const RECT figure{0, 0, w, l.picture->Height()};
      back->BltMask(l.x, l.y, l.picture, &figure, l.picture, w, 0);
    }
    hud.StageShown(0, 0, RECT{0, 0, 800, 600});
  }
  struct StageLayer {
    int index;
    ByteString name;
    BlitSurface* picture;
    int x, y;
  };

  void Advance(std::uint32_t ms) { platform.Sleep(ms); }
  std::uint32_t Now() { return platform.TimeGetTime(); }
  HudFrame Frame() const {
    HudFrame f;
    f.windowShown = window;
    f.skipping = skipping;
    f.choiceActive = choice;
    return f;
  }
  void DrawFrame() { hud.DrawFrame(back, Frame()); }
  // The back surface's pixel as the window shows it (XRGB32).
  std::uint32_t Pixel(int x, int y) { return ShownValue(back, x, y); }
  std::uint32_t Expect(COLORREF c) const {
    return wide ? ColorToXrgb32(c) & 0xFFFFFF : Rgb555ToXrgb32(ColorToRgb555(c));
  }

  // A masked copy of `over` onto `under` with mask level m, by the blend's arithmetic
  // ((under * (255 - m) + over * m) >> 8 per channel), as the window shows it (XRGB32 only).
  static std::uint32_t Mix(COLORREF under, COLORREF over, int m) {
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const std::uint32_t u = (under >> shift) & 0xFF, o = (over >> shift) & 0xFF;
      out |= (((u * (255 - m) + o * m) >> 8) << shift);
    }
    return ColorToXrgb32(out) & 0xFFFFFF;
  }

  DefineTable define;
  GameHudHooks hooks;
  GameHud hud;
  ScreenEffects effects;
  std::deque<int> randoms;
  bool voice = false;
  bool window = false;
  bool skipping = false;
  bool choice = false;
  bool loopsOn = true;
  bool blinksOn = true;
  bool mouthsOn = true;
  std::vector<StageLayer> layers;
  std::vector<BlitSurface*> made;
};

// Compares a whole frame with its reviewed golden picture under golden/anim/ (rewritten with
// KESTRA_UPDATE_GOLDEN=1).
inline void ExpectAnimGolden(const std::vector<std::uint32_t>& pixels, const std::string& name) {
  const std::string path = GoldenPath("anim/" + name);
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
  ASSERT_EQ(w * h, 800 * 600);
  int differing = 0;
  for (std::size_t i = 0; i < golden.size(); ++i)
    differing += (golden[i] & 0xFFFFFF) != (pixels[i] & 0xFFFFFF);
  EXPECT_EQ(differing, 0) << name;
}

}  // namespace kestra::test
