// The wait cursor's eight frames with their masks, the volume gauge's two bars, and the order
// of one game-screen frame's overlays with the weather.
#include "screens/GameHud.h"

#include "gfx/BlitSurface.h"
#include "gfx/ScreenEffects.h"
#include "gfx/SurfaceList.h"
#include "platform/Platform.h"
#include "script/DefineTable.h"

namespace kestra {
namespace {

constexpr COLORREF kGaugeKey = 0x00FF00FF;  // magenta is left out of the gauge picture
constexpr int kLabelWidth = 112;
constexpr int kBarLeft = 112;
constexpr int kBarRight = 512;
constexpr int kRowHeight = 32;
constexpr RECT kScreen{0, 0, 800, 600};
// Above the message window: where the stage is seen while the window is shown.
constexpr RECT kAboveWindow{0, 0, 800, ScreenEffects::kWindowRect.top};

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
  AnimationHooks a;
  a.surfaces = hooks.surfaces;
  a.clock = hooks.clock;
  a.random = hooks.random;
  a.voicePlaying = hooks.voicePlaying;
  a.loopsEnabled = hooks.loopsEnabled;
  a.blinksEnabled = hooks.blinksEnabled;
  a.mouthsEnabled = hooks.mouthsEnabled;
  animations.SetHooks(std::move(a));
  const DefineTable* define = hooks.define;
  animations.SetBlinkFinder(
      [define](const ByteString& name) { return define ? define->FindBlink(name) : nullptr; });
  // The define file's timing until the story gives its own.
  if (define) {
    const auto& t = define->BlinkTiming();
    SetBlinkTiming(t[0], t[1], t[2]);
  }
}

void GameHud::Release() {
  animations.Release();
  backgroundName = ByteString();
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
  redrawAnimations = true;
  if (!target || !gaugeBackground) return;
  const RECT under{kGaugeX, kGaugeY, kGaugeX + kGaugeWidth, kGaugeY + kGaugeHeight};
  gaugeSaved = gaugeBackground->Blt(0, 0, target, &under) == 0;
}

void GameHud::DrawGauge(BlitSurface* target) {
  if (!target || !gaugeVisible || !gaugePicture) return;
  if (static_cast<std::int32_t>(Now() - gaugeUntil) >= 0) {
    if (gaugeSaved) target->Blt(kGaugeX, kGaugeY, gaugeBackground, nullptr);
    gaugeVisible = 0;
    // The background was taken when the gauge came up; what moved under it since is drawn
    // again.
    redrawAnimations = true;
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

// Animations and weather ------------------------------------------------------------------------

BlitSurface* GameHud::Back() const {
  return hooks.surfaces ? hooks.surfaces->BackSurface() : nullptr;
}

RECT GameHud::StageArea() const {
  const bool shown = !hooks.windowShown || hooks.windowShown();
  return shown ? kAboveWindow : kScreen;
}

void GameHud::SetBlinkTiming(std::int32_t a, std::int32_t b, std::int32_t c) {
  blinkTiming[0] = a;
  blinkTiming[1] = b;
  blinkTiming[2] = c;
  animations.SetBlinkTiming(a, b, c);
}

void GameHud::BeginCommand() {
  // Whatever the command does (a transition, a choice's backdrop, text drawn on the screen, a
  // changed layer) it finds the stage at rest, as it was composed, without particles over it.
  if (animations.AnyShown()) animations.Rest(Back(), StageArea());
  if (weatherDrawn) EraseWeather();
}

void GameHud::StartLoops(const ByteString& name, BlitSurface* picture) {
  animations.StopLoops();
  const DefineTable* define = hooks.define;
  if (!define || name.Empty() || !picture) return;
  // Every member of a full-picture group carries the group's name and the entries are numbered
  // within it, so entry i of the picture's group lands in slot i.
  int slot = 0;
  for (int g = 0; g < DefineTable::kFullGroups; ++g) {
    const AnimationGroup& group = define->FullGroup(g);
    if (group.members.empty() || group.name.CompareNoCase(name) != 0) continue;
    for (const ByteString& member : group.members) {
      if (member.CompareNoCase(name) != 0) continue;
      for (const AnimationEntry& e : define->FullEntries()) {
        if (e.name != member) continue;
        // Ten slots: further entries of a picture are not drawn.
        if (slot >= CharacterAnimations::kLoopSlots) return;
        if (const AnimationEntry* found = define->FindFullAnimation(slot, member))
          animations.StartLoop(slot, *found, picture);
        ++slot;
      }
    }
  }
}

void GameHud::StartFullAnimations(const ByteString& name, BlitSurface* picture) {
  animations.StopAll();
  backgroundName = ByteString();
  animations.SetBase(picture, false);
  StartLoops(name, picture);
}

void GameHud::BackgroundComposed(const ByteString& name, BlitSurface* picture) {
  backgroundName = name;
  animations.SetBase(picture, true);
  StartLoops(name, picture);
}

void GameHud::StartMouthAnimations(const ByteString& speaker) {
  animations.StopMouths();
  const DefineTable* define = hooks.define;
  if (!define || speaker.Empty()) return;
  int backgroundSlot = 0;
  for (int g = 0; g < DefineTable::kMouthGroups; ++g) {
    const AnimationGroup& group = define->MouthGroup(g);
    if (group.name.CompareNoCase(speaker) != 0) continue;
    for (int a = 0; a < CharacterAnimations::kLayers; ++a) {
      if (!animations.LayerPresent(a)) continue;
      const ByteString& layerName = animations.LayerName(a);
      for (const ByteString& member : group.members) {
        if (member.CompareNoCase(layerName) != 0) continue;
        if (const AnimationEntry* e = define->FindMouth(member)) animations.StartMouth(a, *e, a);
        break;  // the first member naming the picture
      }
    }
    if (backgroundName.Empty()) continue;
    for (const ByteString& member : group.members) {
      if (member.CompareNoCase(backgroundName) != 0 || !define->FindMouth(member)) continue;
      // Counted from slot 0 the background's mouths would take the slots of the characters on
      // the first layers, whose mouths would then never move: they take the free ones.
      while (backgroundSlot < CharacterAnimations::kMouthSlots &&
             animations.MouthActive(backgroundSlot))
        ++backgroundSlot;
      // The entry of this very group: the background may hold several speakers' mouths.
      if (const AnimationEntry* e = define->FindMouthInGroup(member, group.name))
        animations.StartMouth(backgroundSlot, *e, -1);
      ++backgroundSlot;
    }
  }
}

void GameHud::StopAnimations(int slot) {
  if (slot < 0) {
    animations.StopAll();
    backgroundName = ByteString();
  } else {
    animations.StopLoop(slot);
  }
}

void GameHud::DrawAnimations(BlitSurface* target) {
  const auto redraw =
      redrawAnimations ? CharacterAnimations::Redraw::kAll : CharacterAnimations::Redraw::kChanged;
  redrawAnimations = false;
  animations.Draw(target, kScreen, true, redraw);
}

void GameHud::StageShown(std::int32_t colourMode, COLORREF colour, const RECT& rect) {
  animations.StageShown(colourMode, colour);
  // The weather's clean picture is the stage as now shown: stopping the effect must bring back
  // this picture, not the one that was up when the effect began.
  ScreenEffects* fx = hooks.effects;
  BlitSurface* back = Back();
  if (fx && fx->Type() != 0 && fx->Clean() && back)
    fx->Clean()->Blt(rect.left, rect.top, back, &rect);
}

void GameHud::EraseWeather() {
  weatherDrawn = false;
  ScreenEffects* fx = hooks.effects;
  BlitSurface* back = Back();
  if (!fx || fx->Type() == 0 || !fx->Clean() || !back) return;
  const RECT area = StageArea();
  back->Blt(area.left, area.top, fx->Clean(), &area);
  redrawAnimations = true;
}

// The new effect's snapshot must not keep the old one's particles.
void GameHud::ClearEnvironment() {
  if (weatherDrawn) EraseWeather();
}

void GameHud::ScreenDrawn(const RECT& rect) {
  ScreenEffects* fx = hooks.effects;
  BlitSurface* back = Back();
  if (fx && fx->Type() != 0 && fx->Clean() && back)
    fx->Clean()->Blt(rect.left, rect.top, back, &rect);
}

void GameHud::DrawFrame(BlitSurface* target, const HudFrame& f) {
  if (!target) return;
  const RECT area = f.windowShown ? kAboveWindow : kScreen;
  ScreenEffects* fx = hooks.effects;
  // The weather moves when its next step is due (the effect's own clock, as Step keeps it).
  const bool running =
      fx && !f.choiceActive && fx->Type() != 0 && fx->Clean() && ScreenEffectDelay(fx->Type()) > 0;
  const bool weather = running && static_cast<std::int32_t>(TimeGetTime() - fx->NextStep()) > 0;
  auto redraw =
      redrawAnimations ? CharacterAnimations::Redraw::kAll : CharacterAnimations::Redraw::kChanged;
  const bool moving = !f.skipping && !f.choiceActive;
  if (weather) {
    // Last step's particles and streaks go: the clean picture is the stage at rest.
    target->Blt(area.left, area.top, fx->Clean(), &area);
    if (redraw == CharacterAnimations::Redraw::kChanged)
      redraw = CharacterAnimations::Redraw::kShown;
  }
  // While the weather runs, the animations change with its steps (every 10 to 20 ms), so that a
  // frame repainted between two steps does not wipe the particles over it.
  if (!running || weather || !moving || redraw == CharacterAnimations::Redraw::kAll) {
    redrawAnimations = false;
    animations.Draw(target, area, moving, redraw);
  }
  if (weather) {
    fx->Step();
    fx->Draw();
    weatherDrawn = fx->Type() != 0;
    if (fx->Type() == 0) {
      // The last particle fell out: Stop painted the clean picture over everything.
      animations.Draw(target, area, moving, CharacterAnimations::Redraw::kShown);
    } else if (f.windowShown) {
      // Nothing of the weather covers the window (Step took its current content).
      const RECT& w = ScreenEffects::kWindowRect;
      target->Blt(w.left, w.top, fx->Clean(), &w);
    }
  }
  DrawCursor(target, f.windowShown);
  DrawGauge(target);
}

std::optional<std::uint32_t> GameHud::NextChange(const HudFrame& f) const {
  const std::uint32_t now = Now();
  if (redrawAnimations) return now;
  std::optional<std::uint32_t> next = animations.NextChange(now);
  auto consider = [&](std::uint32_t at) {
    if (static_cast<std::int32_t>(now - at) >= 0) at = now;
    if (!next || static_cast<std::int32_t>(at - *next) < 0) next = at;
  };
  if (ScreenEffects* fx = hooks.effects; fx && fx->Type() != 0) {
    // DrawFrame steps the weather once the clock is past its next step.
    consider(ScreenEffectDelay(fx->Type()) > 0 ? fx->NextStep() + 1 : now);
  }
  if (cursorVisible && cursorPicture && f.windowShown) consider(cursorNextFrame);
  if (gaugeVisible && gaugePicture) consider(gaugeUntil);
  return next;
}

GameHud& TheGameHud() {
  static GameHud hud;
  return hud;
}

}  // namespace kestra
