// The wait cursor's eight frames with their masks, and the volume gauge's two bars.
#include "screens/GameHud.h"

#include "gfx/BlitSurface.h"
#include "gfx/SurfaceList.h"
#include "platform/Platform.h"

namespace kestra {
namespace {

constexpr COLORREF kGaugeKey = 0x00FF00FF;  // magenta is left out of the gauge picture
constexpr int kLabelWidth = 112;
constexpr int kBarLeft = 112;
constexpr int kBarRight = 512;
constexpr int kRowHeight = 32;

}  // namespace

// The one instance outlives the screen output at exit; teardown's Release has given the
// surfaces back by then, so nothing is freed here.
GameHud::~GameHud() = default;

std::uint32_t GameHud::Now() const { return hooks.clock ? hooks.clock() : TimeGetTime(); }

BlitSurface* GameHud::MakeSurface(int width, int height) {
  if (!hooks.surfaces) return nullptr;
  BlitSurface* s = hooks.surfaces->CreateBlitSurface(0);
  if (s && width > 0 && s->Create(width, height) != 0) {
    hooks.surfaces->Remove(s);
    return nullptr;
  }
  return s;
}

void GameHud::Free(BlitSurface*& surface) {
  if (surface && hooks.surfaces) hooks.surfaces->Remove(surface);
  surface = nullptr;
}

void GameHud::Init(GameHudHooks h) {
  Release();
  hooks = std::move(h);
  auto load = [this](BlitSurface*& s, const char* name) {
    s = MakeSurface(0, 0);
    if (s && (!hooks.loadPicture || hooks.loadPicture(s, ByteString(name)) != 1)) Free(s);
  };
  load(cursorPicture, "anime_cursor");
  load(gaugePicture, "p_volume");
  cursorBackground = MakeSurface(kCursorSize, kCursorSize + 1);
  // Restored whole, so it is exactly the area it saves.
  gaugeBackground = MakeSurface(kGaugeWidth, kGaugeHeight);
}

void GameHud::Release() {
  Free(cursorPicture);
  Free(cursorBackground);
  Free(gaugePicture);
  Free(gaugeBackground);
  cursorVisible = 0;
  gaugeVisible = 0;
  cursorSaved = gaugeSaved = false;
}

void GameHud::ShowCursor(BlitSurface* target) {
  if (target && cursorBackground) {
    const RECT under{cursorX, cursorY, cursorX + kCursorSize, cursorY + kCursorSize + 1};
    cursorSaved = cursorBackground->Blt(0, 0, target, &under) == 0;
  }
  cursorFrame = 0;
  cursorNextFrame = Now() + kCursorFrameMs;
  cursorVisible = 1;
}

void GameHud::HideCursor(BlitSurface* target) {
  if (target && cursorVisible && cursorSaved)
    target->Blt(cursorX, cursorY, cursorBackground, nullptr);
  cursorVisible = 0;
  cursorSaved = false;
}

void GameHud::DrawCursor(BlitSurface* target, bool windowShown) {
  if (!target || !windowShown || !cursorVisible || !cursorPicture) return;
  if (cursorSaved) target->Blt(cursorX, cursorY, cursorBackground, nullptr);
  const std::uint32_t now = Now();
  if (static_cast<std::int32_t>(now - cursorNextFrame) >= 0) {
    cursorFrame = (cursorFrame + 1) % kCursorFrames;
    cursorNextFrame += kCursorFrameMs;
    // After a long frame the animation picks up from now rather than racing to catch up.
    if (static_cast<std::int32_t>(now - cursorNextFrame) >= 0)
      cursorNextFrame = now + kCursorFrameMs;
  }
  const int sx = kCursorSize * cursorFrame;
  const RECT frame{sx, 0, sx + kCursorSize, kCursorSize};
  target->BltMask(cursorX, cursorY, cursorPicture, &frame, cursorPicture,
                  sx + kCursorSize * kCursorFrames, 0);
}

void GameHud::ShowGauge(std::uint32_t milliseconds) {
  // A gauge already shown keeps the background it took before it was first drawn.
  if (!gaugeVisible) gaugeSaved = false;
  gaugeUntil = Now() + milliseconds;
  gaugeVisible = 1;
}

void GameHud::HideGauge(BlitSurface* target) {
  if (target && gaugeVisible && gaugeSaved) target->Blt(kGaugeX, kGaugeY, gaugeBackground, nullptr);
  gaugeVisible = 0;
  gaugeSaved = false;
}

void GameHud::CaptureBackgrounds(BlitSurface* target) {
  if (!target || !gaugeBackground) return;
  const RECT under{kGaugeX, kGaugeY, kGaugeX + kGaugeWidth, kGaugeY + kGaugeHeight};
  gaugeSaved = gaugeBackground->Blt(0, 0, target, &under) == 0;
}

void GameHud::DrawGauge(BlitSurface* target) {
  if (!target || !gaugeVisible || !gaugePicture) return;
  if (static_cast<std::int32_t>(Now() - gaugeUntil) >= 0) {
    if (gaugeSaved) target->Blt(kGaugeX, kGaugeY, gaugeBackground, nullptr);
    gaugeVisible = 0;
    return;
  }
  if (!gaugeSaved) CaptureBackgrounds(target);
  auto level = [](const std::function<int()>& f) {
    int v = f ? f() : 0;
    v = v < 0 ? 0 : (v > 100 ? 100 : v);
    return v * 4;
  };
  const RECT labels{0, 0, kLabelWidth, kGaugeHeight};
  target->BltKey(kGaugeX, kGaugeY, gaugePicture, &labels, kGaugeKey);
  auto bar = [&](int y, int filled) {
    const RECT full{kBarLeft, 0, kBarLeft + filled, kRowHeight};
    const RECT empty{kBarLeft + filled, kRowHeight, kBarRight, 2 * kRowHeight};
    if (filled > 0) target->BltKey(256, y, gaugePicture, &full, kGaugeKey);
    if (kBarLeft + filled < kBarRight)
      target->BltKey(256 + filled, y, gaugePicture, &empty, kGaugeKey);
  };
  bar(kGaugeY, level(hooks.voiceVolume));
  bar(kGaugeY + kRowHeight, level(hooks.musicVolume));
}

GameHud& TheGameHud() {
  static GameHud hud;
  return hud;
}

}  // namespace kestra
