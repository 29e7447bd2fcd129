// Timing and drawing of the loop, mouth and blink animations by recomposing their rectangles.
#include "screens/GameHudAnimations.h"

#include <algorithm>

#include "gfx/BlitSurface.h"
#include "gfx/SurfaceList.h"
#include "gfx/TransitionEngine.h"
#include "platform/Platform.h"
#include "script/DefineTable.h"
#include "vm/Stage.h"

namespace kestra {
namespace {

constexpr RECT kScreen{0, 0, 800, 600};
// StartLoop, StartMouth and ArmBlink place a layer's or loop's frames at spotY + 600 - sourceY, so
// frames that begin at row 600 of their sheet land exactly at spotY.
constexpr int kStageHeight = 600;
// Positions and sizes come from the define file; anything beyond this is refused before any
// arithmetic on it can overflow.
constexpr std::int64_t kCoordinateLimit = 1 << 24;

// The argument is 64 bits wide so that callers can pass sums and products of int values that would
// overflow before the test.
bool Reasonable(std::int64_t v) { return v > -kCoordinateLimit && v < kCoordinateLimit; }

// The signed difference keeps the test right when the 32-bit clock wraps: with `at` 0xFFFFFFF0 and
// `now` 0x10 it is 32, so the time is reached. It holds while the two times are less than 2^31 ms
// (about 24 days) apart.
bool TimeReached(std::uint32_t now, std::uint32_t at) {
  return static_cast<std::int32_t>(now - at) >= 0;
}

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  // Rectangles that do not meet collapse to zero size instead of turning inside out, so widths
  // taken from the result are not negative.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

bool Overlaps(const RECT& a, const RECT& b) { return !Empty(Intersect(a, b)); }

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The frames shown in one blink and one turn of speaking, by how many frames the picture holds
// (-1 is the figure underneath). Frame 0 is the resting state when there is more than one.
constexpr int kBlinkOne[] = {0};
constexpr int kBlinkTwo[] = {1};
constexpr int kBlinkThree[] = {1, 2, 1};
constexpr int kSpeakOne[] = {0, -1};
constexpr int kSpeakTwo[] = {1, -1};
// The closing -1 gives the figure's own mouth one phase before the turn starts again: 1, 2, 1,
// figure, 1, 2 and so on.
constexpr int kSpeakThree[] = {1, 2, 1, -1};

struct Sequence {
  const int* frames;
  int length;
};

template <std::size_t N>
constexpr Sequence Seq(const int (&a)[N]) {
  return Sequence{a, static_cast<int>(N)};
}

// A blink runs through its sequence once and UpdateBlink then goes back to waiting, so these lists
// need no closing -1.
Sequence BlinkSequence(int frames) {
  if (frames >= 3) return Seq(kBlinkThree);
  return frames == 2 ? Seq(kBlinkTwo) : Seq(kBlinkOne);
}

Sequence SpeakSequence(int frames) {
  if (frames >= 3) return Seq(kSpeakThree);
  return frames == 2 ? Seq(kSpeakTwo) : Seq(kSpeakOne);
}

// How many frames of a character entry the picture holds below its first frame, at most three.
int CharacterFrames(const BlitSurface* picture, const AnimationEntry& e) {
  if (!picture || e.frameHeight <= 0) return 0;
  // For a picture 1000 rows high with sourceY 600 and frameHeight 150, room is 400 and two whole
  // frames fit; the partial third is not counted. The callers drop the overlay when the result is
  // 0.
  const std::int64_t room = static_cast<std::int64_t>(picture->Height()) - e.sourceY;
  if (room < e.frameHeight) return 0;
  return static_cast<int>(
      std::min<std::int64_t>(room / e.frameHeight, CharacterAnimations::kMaxCharacterFrames));
}

}  // namespace

// The scratch surfaces belong to the surface list and are handed back by Release, not here.
CharacterAnimations::~CharacterAnimations() = default;

void CharacterAnimations::SetHooks(AnimationHooks h) {
  // Release must run before the hooks are replaced, because the scratch surfaces have to go back
  // to the list that created them.
  Release();
  hooks = std::move(h);
}

void CharacterAnimations::Release() {
  // Everything is made inactive before the scratch surfaces go. The blink timing and the blink
  // finder stay, and Place creates a new scratch surface when a slot is used again.
  StopAll();
  auto give = [this](BlitSurface*& s) {
    if (s && hooks.surfaces) hooks.surfaces->Remove(s);
    s = nullptr;
  };
  ForEachOverlay([&](Overlay& o) { give(o.scratch); });
}

template <typename F>
void CharacterAnimations::ForEachOverlay(F&& f) {
  for (Loop& l : loops) f(static_cast<Overlay&>(l));
  for (Mouth& m : mouths) f(static_cast<Overlay&>(m));
  for (Blink& b : blinks) f(static_cast<Overlay&>(b));
}

std::uint32_t CharacterAnimations::Now() const {
  return hooks.clock ? hooks.clock() : TimeGetTime();
}

int CharacterAnimations::Random() const {
  // The mask keeps the value within 0..32767 whatever the hook returns, so the remainder in
  // RandomBelow cannot be negative.
  return (hooks.random ? hooks.random() : TheEffectRandom().Next()) & 0x7FFF;
}

std::uint32_t CharacterAnimations::RandomBelow(std::int32_t bound) const {
  // A bound of zero or less gives 0, which also avoids dividing by zero. Above 32768 the bound no
  // longer matters, as Random yields at most 32767.
  return bound > 0 ? static_cast<std::uint32_t>(Random() % bound) : 0;
}

// Scene ------------------------------------------------------------------------------------------

void CharacterAnimations::SetBase(BlitSurface* picture, bool stage) {
  // For a stage the calls come in the order SetBase, LayerShown for its layers, StageShown; until
  // the last one Draw paints nothing, so no overlay appears over a stage that is not on the screen
  // yet.
  base = picture;
  baseIsStage = stage;
  // A stage is drawn by the stage's own showing; a picture of its own is on screen already.
  onScreen = !stage;
  // A picture of its own carries no figures and no colour mode, so what the stage left of them is
  // dropped.
  if (!stage) {
    for (LayerRecord& l : layers) l = LayerRecord{};
    for (Blink& b : blinks) Forget(b);
    tintMode = 0;
  }
  // Just the flag is cleared. Picture, name and position stay for LayerShown to compare, so a
  // figure that returns unchanged keeps its blink schedule, while one that does not return counts
  // as absent.
  for (LayerRecord& l : layers) l.present = false;
}

void CharacterAnimations::LayerShown(int i, const ByteString& name, BlitSurface* picture, int x,
                                     int y) {
  if (i < 0 || i >= kLayers) return;
  LayerRecord& l = layers[static_cast<std::size_t>(i)];
  // Any difference in picture, name or position arms the blink anew, because Place fixed its
  // rectangle and source from the old values.
  const bool same = l.picture == picture && l.name == name && l.x == x && l.y == y;
  l.present = picture && picture->HasPixels();
  l.picture = picture;
  l.name = name;
  l.x = x;
  l.y = y;
  // Drawn again where it stood: the blink goes on where it was.
  if (!same || !blinks[static_cast<std::size_t>(i)].active) ArmBlink(i);
}

void CharacterAnimations::LayerChanged(int i) {
  if (i < 0 || i >= kLayers) return;
  // The whole record goes, the picture pointer included, and the blink and mouths drawn from that
  // picture are made inactive with it. Mouths on the background have layer -1 and are not touched.
  layers[static_cast<std::size_t>(i)] = LayerRecord{};
  Forget(blinks[static_cast<std::size_t>(i)]);
  for (Mouth& m : mouths) {
    if (m.active && m.layer == i) Forget(m);
  }
}

void CharacterAnimations::StageShown(std::int32_t colourMode, COLORREF colour) {
  if (!baseIsStage && base) return;  // a picture of its own is not the stage
  onScreen = true;
  tintMode = colourMode;
  tintColour = colour;
}

// Starting ---------------------------------------------------------------------------------------

bool CharacterAnimations::Place(Overlay& o, BlitSurface* picture, const AnimationEntry& e,
                                int destX, int destY) {
  // This is the end of a column of 64 frames, worked out in 64 bits. With sourceY 600, a
  // frameHeight of 100 gives 7000 and passes, while 300000 gives 19200600, beyond the limit of
  // 16777216, and is refused.
  const std::int64_t lastRow =
      static_cast<std::int64_t>(e.sourceY) + static_cast<std::int64_t>(e.frameHeight) * 64;
  if (!picture || e.frameWidth <= 0 || e.frameHeight <= 0 || !Reasonable(e.sourceX) ||
      !Reasonable(e.sourceY) || !Reasonable(e.frameWidth) || !Reasonable(lastRow) ||
      !Reasonable(e.maskX) || !Reasonable(e.maskY) || !Reasonable(destX) || !Reasonable(destY) ||
      !Reasonable(static_cast<std::int64_t>(destX) + e.frameWidth) ||
      !Reasonable(static_cast<std::int64_t>(destY) + e.frameHeight)) {
    Forget(o);
    return false;
  }
  // The rectangle is clipped but destX and destY are kept as they are. A frame 100 wide at destX
  // -20 gets the rectangle 0..80, and DrawFrameInto then places it at x = -20 in the scratch
  // surface, which lines column 20 up with the left edge.
  const RECT rect =
      Intersect(RECT{destX, destY, destX + e.frameWidth, destY + e.frameHeight}, kScreen);
  if (Empty(rect)) {
    Forget(o);
    return false;
  }
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  // The scratch surface has exactly the size of the clipped rectangle and is reused while that
  // size stays the same. If it cannot be made, the overlay stays inactive.
  if (!o.scratch && hooks.surfaces) o.scratch = hooks.surfaces->CreateBlitSurface(0);
  if (!o.scratch ||
      ((o.scratch->Width() != w || o.scratch->Height() != h || !o.scratch->HasPixels()) &&
       o.scratch->Create(w, h) != 0)) {
    Forget(o);
    return false;
  }
  o.picture = picture;
  o.sourceX = e.sourceX;
  o.sourceY = e.sourceY;
  o.width = e.frameWidth;
  o.height = e.frameHeight;
  o.destX = destX;
  o.destY = destY;
  o.rect = rect;
  // Nothing of the new overlay is on the screen yet, so the first frame it wants differs from
  // `shown` and gets painted.
  o.want = -1;
  o.shown = -1;
  o.active = true;
  return true;
}

// This changes the record and paints nothing: Draw skips inactive overlays, so a frame already
// drawn stays visible until something else paints there. The scratch surface is kept for the next
// Place.
void CharacterAnimations::Forget(Overlay& o) {
  o.active = false;
  o.want = -1;
  o.shown = -1;
}

bool CharacterAnimations::StartLoop(int slot, const AnimationEntry& e, BlitSurface* picture) {
  if (slot < 0 || slot >= kLoopSlots) return false;
  Loop& l = loops[static_cast<std::size_t>(slot)];
  if (e.frameCount <= 0 || !Place(l, picture, e, e.spotX, e.spotY + kStageHeight - e.sourceY))
    return false;
  // A mask position of (0,0) means the entry has no mask and its frames are copied as full
  // rectangles.
  l.masked = e.maskX != 0 || e.maskY != 0;
  l.maskFollowsFrame = true;
  l.maskX = e.maskX;
  l.maskY = e.maskY;
  l.frames = e.frameCount;
  // Negative times become 0; cast to unsigned they would turn into waits of weeks.
  l.frameTime = std::max(e.frameTime, 0);
  l.cyclePause = std::max(e.cyclePause, 0);
  l.randomPause = std::max(e.randomPause, 0);
  l.frame = 0;
  // The first frame lasts its full time from the start of the first cycle, however late the
  // random part puts that start.
  l.cycleStart = Now() + RandomBelow(l.randomPause);
  l.nextFrameTime = l.cycleStart + static_cast<std::uint32_t>(l.frameTime);
  return true;
}

bool CharacterAnimations::StartMouth(int slot, const AnimationEntry& e, int layer) {
  if (slot < 0 || slot >= kMouthSlots || layer < -1 || layer >= kLayers) return false;
  Mouth& m = mouths[static_cast<std::size_t>(slot)];
  bool placed = false;
  if (layer < 0) {
    // On the background the spot is the screen position itself, without the shift by the stage
    // height, and the frame is copied unmasked.
    placed = Place(m, base, e, e.spotX, e.spotY);
    m.masked = false;
    m.layerX = 0;
  } else {
    const LayerRecord& l = layers[static_cast<std::size_t>(layer)];
    if (l.present) {
      const std::int64_t x = static_cast<std::int64_t>(l.x) + e.spotX;
      placed = Reasonable(x) &&
               Place(m, l.picture, e, static_cast<int>(x), e.spotY + kStageHeight - e.sourceY);
      // The figure's own mask where the mouth lies on it.
      m.masked = true;
      // A layer picture holds the figure in its left half and the mask in its right half. With a
      // picture 800 wide and spotX 150 the mask is read from x = 550; on a layer at x = 200 the
      // mouth is drawn at 350.
      m.maskX = e.spotX + (l.picture ? l.picture->Width() / 2 : 0);
      m.maskY = e.spotY;
      // MouthStandsOnItsLayer compares this with the layer's present x, so a mouth is not drawn
      // once its figure has moved away.
      m.layerX = l.x;
    } else {
      Forget(m);
    }
  }
  if (!placed) return false;
  m.maskFollowsFrame = false;
  m.layer = layer;
  m.frames = CharacterFrames(m.picture, e);
  // A step of -1 makes UpdateMouth start the sequence from its beginning at the first sound of the
  // voice.
  m.step = -1;
  m.voiceHeard = false;
  if (m.frames == 0) {
    Forget(m);
    return false;
  }
  return true;
}

void CharacterAnimations::SetBlinkTiming(std::int32_t baseDelay, std::int32_t range,
                                         std::int32_t frameMs) {
  blinkTiming[0] = baseDelay;
  blinkTiming[1] = range;
  blinkTiming[2] = frameMs;
}

std::uint32_t CharacterAnimations::NextBlinkDelay() const {
  std::int32_t delay = blinkTiming[0];
  std::int32_t range = blinkTiming[1];
  // The defaults apply when both values are unset. A delay of 2000 with a range of 3000 gives 2000
  // to 4999 ms; a delay of 0 with a range of 500 is accepted and gives 0 to 499.
  if (delay <= 0 && range <= 0) {
    delay = kDefaultBlinkDelay;
    range = kDefaultBlinkRange;
  }
  return static_cast<std::uint32_t>(std::max(delay, 0)) + RandomBelow(range);
}

std::uint32_t CharacterAnimations::BlinkFrameMs() const {
  return static_cast<std::uint32_t>(blinkTiming[2] > 0 ? blinkTiming[2] : kDefaultBlinkFrameMs);
}

void CharacterAnimations::ArmBlink(int i) {
  Blink& b = blinks[static_cast<std::size_t>(i)];
  const LayerRecord& l = layers[static_cast<std::size_t>(i)];
  // A layer that is absent or has no blink entry under its name loses any blink armed earlier.
  const AnimationEntry* e = findBlink && l.present ? findBlink(l.name) : nullptr;
  if (!e) {
    Forget(b);
    return;
  }
  const std::int64_t x = static_cast<std::int64_t>(l.x) + e->spotX;
  if (!Reasonable(x) ||
      !Place(b, l.picture, *e, static_cast<int>(x), e->spotY + kStageHeight - e->sourceY)) {
    return;
  }
  b.masked = true;
  b.maskFollowsFrame = false;
  b.maskX = e->spotX + l.picture->Width() / 2;
  b.maskY = e->spotY;
  b.frames = CharacterFrames(l.picture, *e);
  if (b.frames == 0) {
    Forget(b);
    return;
  }
  // -1 means the eyes are open and the blink waits for nextBlink.
  b.step = -1;
  b.nextBlink = Now() + NextBlinkDelay();
}

// Stopping ---------------------------------------------------------------------------------------

void CharacterAnimations::StopLoop(int slot) {
  if (slot >= 0 && slot < kLoopSlots) Forget(loops[static_cast<std::size_t>(slot)]);
}

void CharacterAnimations::StopLoops() {
  for (Loop& l : loops) Forget(l);
}

void CharacterAnimations::StopMouths() {
  for (Mouth& m : mouths) Forget(m);
}

void CharacterAnimations::StopAll() {
  ForEachOverlay([this](Overlay& o) { Forget(o); });
  for (LayerRecord& l : layers) l = LayerRecord{};
  base = nullptr;
  baseIsStage = false;
  // With this off Draw does nothing until SetBase gives a picture of its own or StageShown reports
  // the stage.
  onScreen = false;
  tintMode = 0;
}

// Timing -----------------------------------------------------------------------------------------

void CharacterAnimations::UpdateLoop(Loop& l, std::uint32_t now, bool moving) {
  // -1 stands for the picture underneath and holds for every early return below. While nothing
  // moves, the frame number and times are left alone, so the loop later goes on from where it
  // stopped.
  l.want = -1;
  if (!l.active || !moving || (hooks.loopsEnabled && !hooks.loopsEnabled())) return;
  // Between cycles the picture underneath shows.
  if (!TimeReached(now, l.cycleStart)) return;
  if (TimeReached(now, l.nextFrameTime)) {
    if (++l.frame >= l.frames) {
      l.frame = 0;
      // The pause counts from the moment the last frame ended. With 3 frames of 100 ms and a
      // cyclePause of 1000, frames 0, 1 and 2 show for 100 ms each, then the picture underneath
      // for 1000 ms plus the random part.
      l.cycleStart = now + static_cast<std::uint32_t>(l.cyclePause) + RandomBelow(l.randomPause);
      l.nextFrameTime = l.cycleStart + static_cast<std::uint32_t>(l.frameTime);
      return;
    }
    // Counting from now means a late draw stretches the cycle instead of skipping frames.
    l.nextFrameTime = now + static_cast<std::uint32_t>(l.frameTime);
  }
  l.want = l.frame;
}

void CharacterAnimations::UpdateMouth(Mouth& m, std::uint32_t now, bool moving) {
  m.want = -1;
  if (!m.active || !moving || (hooks.mouthsEnabled && !hooks.mouthsEnabled())) return;
  if (!MouthStandsOnItsLayer(m)) return;
  const bool speaking = hooks.voicePlaying && hooks.voicePlaying();
  if (!speaking) {
    // Before the voice is first heard the mouth rests on frame 0; once it has spoken and fallen
    // silent, the figure's own mouth shows.
    m.want = m.voiceHeard ? -1 : 0;
    return;
  }
  const Sequence s = SpeakSequence(m.frames);
  if (m.step < 0 || !m.voiceHeard) {
    m.voiceHeard = true;
    m.step = 0;
    // Each phase gets its own random extra length, so the mouth does not move in a fixed beat.
    m.phaseEnds = now + kMouthPhaseMs + RandomBelow(kMouthPhaseJitterMs);
  } else if (TimeReached(now, m.phaseEnds)) {
    m.step = (m.step + 1) % s.length;
    m.phaseEnds = now + kMouthPhaseMs + RandomBelow(kMouthPhaseJitterMs);
  }
  m.want = s.frames[m.step];
}

void CharacterAnimations::UpdateBlink(int i, std::uint32_t now, bool moving) {
  Blink& b = blinks[static_cast<std::size_t>(i)];
  b.want = -1;
  if (!b.active || !BlinkStandsOnItsLayer(i)) return;
  if (!moving || (hooks.blinksEnabled && !hooks.blinksEnabled())) return;
  const Sequence s = BlinkSequence(b.frames);
  const std::uint32_t frameMs = BlinkFrameMs();
  // Each change keeps to its schedule unless the frames came too late for it.
  auto next = [&](std::uint32_t scheduled) {
    // With frameMs 50 and a change scheduled at 1000, a draw at 1010 sets the next one to 1050; a
    // draw at 1100 has missed that and sets 1150.
    const std::uint32_t t = scheduled + frameMs;
    return TimeReached(now, t) ? now + frameMs : t;
  };
  if (b.step < 0) {
    if (!TimeReached(now, b.nextBlink)) return;
    b.step = 0;
    b.stepEnds = next(b.nextBlink);
  } else if (TimeReached(now, b.stepEnds)) {
    if (++b.step >= s.length) {
      b.step = -1;
      // The wait runs from the scheduled end of the blink. If that time has passed as well, it is
      // drawn again from now, so missed blinks are not made up one after another.
      b.nextBlink = b.stepEnds + NextBlinkDelay();
      if (TimeReached(now, b.nextBlink)) b.nextBlink = now + NextBlinkDelay();
      return;
    }
    b.stepEnds = next(b.stepEnds);
  }
  b.want = s.frames[b.step];
}

bool CharacterAnimations::MouthStandsOnItsLayer(const Mouth& m) const {
  if (m.layer < 0) return base == m.picture;
  const LayerRecord& l = layers[static_cast<std::size_t>(m.layer)];
  return l.present && l.picture == m.picture && l.x == m.layerX;
}

bool CharacterAnimations::BlinkStandsOnItsLayer(int i) const {
  const LayerRecord& l = layers[static_cast<std::size_t>(i)];
  // The position needs no test here, unlike for mouths, because LayerShown arms the blink again
  // when the figure moves.
  return l.present && l.picture == blinks[static_cast<std::size_t>(i)].picture;
}

std::optional<std::uint32_t> CharacterAnimations::NextChange(std::uint32_t now) const {
  std::optional<std::uint32_t> next;
  auto consider = [&](std::uint32_t at) {
    // Overdue times are raised to the present, so the result is not in the past. The function
    // changes no state; Draw does the advancing.
    if (TimeReached(now, at)) at = now;
    if (!next || static_cast<std::int32_t>(at - *next) < 0) next = at;
  };
  for (const Loop& l : loops) {
    // During a pause the next change is the start of the cycle; within a cycle it is the end of
    // the current frame.
    if (l.active) consider(TimeReached(now, l.cycleStart) ? l.nextFrameTime : l.cycleStart);
  }
  for (const Blink& b : blinks) {
    if (b.active) consider(b.step < 0 ? b.nextBlink : b.stepEnds);
  }
  // A voice ends on its own: a mouth that follows it looks again every display frame. A voice
  // starts only with its message (or the player's replay key), which steps the screen anyway;
  // a mouth not showing the frame it wants yet is due at once.
  constexpr std::uint32_t kVoiceLookMs = 16;
  const bool speaking = hooks.voicePlaying && hooks.voicePlaying();
  for (const Mouth& m : mouths) {
    if (!m.active) continue;
    if (speaking) {
      consider(now + kVoiceLookMs);
      if (m.step >= 0) consider(m.phaseEnds);
    } else if (m.want != m.shown) {
      consider(now);
    }
  }
  return next;
}

// Drawing ----------------------------------------------------------------------------------------

bool CharacterAnimations::AnyShown() const {
  // `shown` is what the last Draw left, not what is active: a loop between cycles or a waiting
  // blink does not count.
  for (const Loop& l : loops)
    if (l.shown >= 0) return true;
  for (const Mouth& m : mouths)
    if (m.shown >= 0) return true;
  for (const Blink& b : blinks)
    if (b.shown >= 0) return true;
  return false;
}

void CharacterAnimations::Draw(BlitSurface* target, const RECT& area, bool moving, Redraw redraw) {
  if (!target || !onScreen) return;
  if (!SameRect(area, lastArea)) {
    // Parts that were outside the area (under the message window) may be inside it now.
    if (redraw == Redraw::kChanged) redraw = Redraw::kShown;
    lastArea = area;
  }
  const std::uint32_t now = Now();
  // All wanted frames are settled before anything is painted, because Repaint composes every
  // overlay that overlaps the rectangle. The picture then does not depend on the order of
  // painting.
  for (Loop& l : loops) UpdateLoop(l, now, moving);
  for (Mouth& m : mouths) UpdateMouth(m, now, moving);
  for (int i = 0; i < kLayers; ++i) UpdateBlink(i, now, moving);
  ForEachOverlay([&](Overlay& o) {
    if (!o.active) return;
    const bool paint =
        o.want != o.shown || redraw == Redraw::kAll || (redraw == Redraw::kShown && o.want >= 0);
    if (paint) Repaint(o, target, area);
  });
  // Every rectangle now shows its wanted frame (those outside the area have nothing to show).
  ForEachOverlay([](Overlay& o) {
    // This waits for its own pass, so that `shown` is brought up to date for all active overlays
    // together, painted or not.
    if (o.active) o.shown = o.want;
  });
}

void CharacterAnimations::DrawFrameInto(BlitSurface* into, const Overlay& o,
                                        const RECT& origin) const {
  if (o.want < 0 || !o.picture || !Overlaps(o.rect, origin)) return;
  // Frames lie one below the other: with sourceY 600 and height 40, frame 2 starts at row 680.
  const int top = o.sourceY + o.height * o.want;
  const RECT frame{o.sourceX, top, o.sourceX + o.width, top + o.height};
  const int x = o.destX - origin.left, y = o.destY - origin.top;
  if (o.masked) {
    // A loop has a mask for each frame, stacked like the frames. Mouths and blinks use the
    // figure's single mask, which stays in place.
    const int maskY = o.maskY + (o.maskFollowsFrame ? o.height * o.want : 0);
    into->BltMask(x, y, o.picture, &frame, o.picture, o.maskX, maskY);
  } else {
    into->Blt(x, y, o.picture, &frame);
  }
}

void CharacterAnimations::Repaint(Overlay& o, BlitSurface* target, const RECT& area) {
  // The rectangle is composed in full off the screen, in the stage's own order, and reaches the
  // target in one copy, so no half-built state is visible.
  const RECT visible = Intersect(o.rect, area);
  if (Empty(visible) || !o.scratch) return;
  BlitSurface* s = o.scratch;
  const RECT& r = o.rect;
  // The background first; where it does not reach, the stage is black.
  if (!base || !base->HasPixels() || base->Width() < r.right || base->Height() < r.bottom)
    s->FillRect(0, nullptr);
  if (base && base->HasPixels()) s->Blt(0, 0, base, &r);
  for (const Loop& l : loops)
    if (l.active) DrawFrameInto(s, l, r);
  for (const Mouth& m : mouths)
    if (m.active && m.layer < 0) DrawFrameInto(s, m, r);
  // Figures and the colour mode belong to a stage; a picture of its own ends with its loops and
  // background mouths.
  if (baseIsStage) {
    for (int i = 0; i < kLayers; ++i) {
      const LayerRecord& l = layers[static_cast<std::size_t>(i)];
      if (!l.present || !l.picture->HasPixels()) continue;
      const int w = l.picture->Width() / 2, h = l.picture->Height();
      const RECT figure{0, 0, w, h};
      if (!Overlaps(RECT{l.x, l.y, l.x + w, l.y + h}, r)) continue;
      s->BltMask(l.x - r.left, l.y - r.top, l.picture, &figure, l.picture, w, 0);
      // Blink and mouths follow their own figure at once, so a figure on a later layer covers
      // them. An inactive blink needs no test, as Forget sets its wanted frame to -1.
      DrawFrameInto(s, blinks[static_cast<std::size_t>(i)], r);
      for (const Mouth& m : mouths)
        if (m.active && m.layer == i) DrawFrameInto(s, m, r);
    }
    // The colour mode comes last, over the composed pixels, so the rectangle matches the tinted
    // stage around it.
    if (tintMode != 0) ApplyColourModeTo(s, tintMode, tintColour);
  }
  // For a rectangle of rows 400 to 500 and an area ending at row 450, rows 0 to 50 of the scratch
  // surface are copied and the window below stays untouched.
  const RECT part{visible.left - r.left, visible.top - r.top, visible.right - r.left,
                  visible.bottom - r.top};
  target->Blt(visible.left, visible.top, s, &part);
}

POINT CharacterAnimations::MouthDestination(int slot) const {
  const Mouth& m = mouths[Index(slot, kMouthSlots)];
  return POINT{m.destX, m.destY};
}

POINT CharacterAnimations::MouthMask(int slot) const {
  const Mouth& m = mouths[Index(slot, kMouthSlots)];
  // (-1,-1) reports a mouth drawn without a mask, as on the background.
  return m.masked ? POINT{m.maskX, m.maskY} : POINT{-1, -1};
}

}  // namespace kestra
