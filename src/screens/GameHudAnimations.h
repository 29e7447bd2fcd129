// The overlay's living pictures: ten loop slots of full-picture animations, twenty mouth slots of
// the speaking characters and one blink per character layer, each drawn by recomposing the small
// area it covers.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/WinTypes.h"
#include "res/ByteString.h"

namespace kestra {

class BlitSurface;
class SurfaceList;
struct AnimationEntry;

// Where the animations get their clock, their random numbers and their switches. Empty members:
// the platform clock, the effects' generator, no voice, every switch on.
struct AnimationHooks {
  SurfaceList* surfaces = nullptr;  // the small composing pictures come from here
  std::function<std::uint32_t()> clock;
  std::function<int()> random;  // 0..32767
  std::function<bool()> voicePlaying;
  std::function<bool()> loopsEnabled;
  std::function<bool()> blinksEnabled;
  std::function<bool()> mouthsEnabled;
};

// How the animations are drawn.
//
// Nothing is drawn over the screen and left there to be erased: whenever what an animation shows
// changes, the rectangle it covers is composed again from its sources (the background picture,
// the loop frames on it, then every character layer in order with its blink and mouth frames,
// then the stage's colour mode) and copied onto the screen. A loop animation of the background
// is therefore seen behind the characters standing in front of it, and an animation at rest
// shows exactly the picture underneath.
//
// Loop slots run as the define file's full-picture entries say: frameCount frames of frameTime
// ms stacked downward from (sourceX, sourceY), their masks stacked the same way from
// (maskX, maskY) (none when both are 0), then the picture underneath for cyclePause ms plus a
// random part below randomPause.
//
// Blink and mouth entries carry no frame count. A character picture holds up to three frames of
// each, stacked downward from the entry's (sourceX, sourceY) in its left half: as many as fit in
// the picture below that point, at most three. With one frame, that frame is the moving state
// (eyes shut, mouth open) and the figure itself is the resting one. With two or three, frame 0 is
// the resting state (the figure's own eyes and mouth, so it is never drawn), the last frame the
// full one (shut, open) and the one between the half state. Both are drawn at
// (layer x + spotX, spotY + 600 - sourceY) through the figure's own mask at
// (spotX + picture width / 2, spotY).
//
// Blinks: a character layer whose picture has a blink entry blinks once it has been drawn on the
// stage: after base + (random below range) ms of the blink timing, it shows frame 0 alone (one
// frame) or the frames 1, 2, 1 (three) or 1 (two), each for the timing's third value in ms, then
// rests for the next delay. A timing of 0 and 0 (no "SetMepachiTime" anywhere) means
// kDefaultBlinkDelay plus a random part below kDefaultBlinkRange; a third value of 0 or less
// means kDefaultBlinkFrameMs.
//
// Mouths: a message with a speaker starts the mouths of the speaker's characters. Their first
// frame is the entry's frame 0, drawn once at the next frame. While the message's voice plays,
// the mouth moves through its frames (one frame: open, closed; three: half, open, half, closed),
// each phase kMouthPhaseMs plus a random part below kMouthPhaseJitterMs; once the voice has
// ended the mouth stays closed. A message without a voice leaves frame 0 in place.
//
// Loops, blinks and mouths each have their own switch; an animation whose switch is off, and
// every animation while the owner says the picture must stand still, shows the picture
// underneath without advancing.
class CharacterAnimations {
 public:
  static constexpr int kLoopSlots = 10;
  static constexpr int kMouthSlots = 20;
  static constexpr int kLayers = 20;
  static constexpr int kMaxCharacterFrames = 3;
  static constexpr std::int32_t kDefaultBlinkDelay = 3000;
  static constexpr std::int32_t kDefaultBlinkRange = 3000;
  static constexpr std::int32_t kDefaultBlinkFrameMs = 60;
  static constexpr std::uint32_t kMouthPhaseMs = 90;
  static constexpr std::uint32_t kMouthPhaseJitterMs = 60;

  CharacterAnimations() = default;
  ~CharacterAnimations();
  CharacterAnimations(const CharacterAnimations&) = delete;
  CharacterAnimations& operator=(const CharacterAnimations&) = delete;

  void SetHooks(AnimationHooks hooks);
  // Forgets every animation and picture and gives the composing pictures back.
  void Release();

  // The picture the animations stand on, shown at (0, 0). `stage`: the story's stage, whose
  // character layers are reported one by one and whose colour mode tints what is composed, and
  // which is drawn only once it has been shown; otherwise a picture of its own (a gallery CG),
  // on screen at once. The layers of the stage stay known but are left out until drawn again.
  void SetBase(BlitSurface* picture, bool stage);
  BlitSurface* Base() const { return base; }
  // Layer i now stands at (x, y) showing `name` from `picture` (its left half).
  void LayerShown(int i, const ByteString& name, BlitSurface* picture, int x, int y);
  // Layer i's picture is about to be replaced or emptied: its animations end until it is drawn
  // again.
  void LayerChanged(int i);
  // The layers as last drawn: whether layer i stands on the stage, and its picture's name.
  bool LayerPresent(int i) const { return layers[Index(i, kLayers)].present; }
  const ByteString& LayerName(int i) const { return layers[Index(i, kLayers)].name; }
  // The stage was brought onto the screen with this colour mode.
  void StageShown(std::int32_t colourMode, COLORREF colour);

  // Starts loop slot `slot` with a full-picture entry over `picture`. False when it cannot run.
  bool StartLoop(int slot, const AnimationEntry& entry, BlitSurface* picture);
  // Starts mouth slot `slot` with a mouth entry: over layer `layer`'s picture at its x, or
  // (layer -1) over the background picture, unmasked at (spotX, spotY).
  bool StartMouth(int slot, const AnimationEntry& entry, int layer);
  // Blink entries of the layers, found by picture name; null: no blinks.
  void SetBlinkFinder(std::function<const AnimationEntry*(const ByteString&)> find) {
    findBlink = std::move(find);
  }
  void SetBlinkTiming(std::int32_t base, std::int32_t range, std::int32_t frameMs);

  // Stopping forgets what is drawn without painting over it: the stage has either been rested
  // already or is about to be replaced on the screen.
  void StopLoop(int slot);
  void StopLoops();
  void StopMouths();
  // Everything, including the picture and the layers.
  void StopAll();

  // Which animations Draw paints besides those whose frame changed.
  enum class Redraw {
    kChanged,
    kShown,  // the area was painted back to rest: every frame not at rest again
    kAll,    // the area holds who knows what: every animation, at rest or not
  };
  // Advances (when `moving`) and draws onto `target` inside `area` only.
  void Draw(BlitSurface* target, const RECT& area, bool moving, Redraw redraw = Redraw::kChanged);
  // Brings every animation drawn onto `target` back to rest, without advancing any.
  void Rest(BlitSurface* target, const RECT& area) { Draw(target, area, false); }
  // True when some frame is drawn on the screen.
  bool AnyShown() const;
  // The earliest time at which an animation may change what it shows: its next frame, blink or
  // cycle, or, for a mouth that follows the voice, the next look at whether it is heard. Empty
  // when nothing is running.
  std::optional<std::uint32_t> NextChange(std::uint32_t now) const;

  // What is on the screen, for tests and the debug views: the frame drawn, or -1 at rest.
  int LoopFrame(int slot) const { return loops[Index(slot, kLoopSlots)].shown; }
  int MouthFrame(int slot) const { return mouths[Index(slot, kMouthSlots)].shown; }
  int BlinkFrame(int layer) const { return blinks[Index(layer, kLayers)].shown; }
  bool LoopActive(int slot) const { return loops[Index(slot, kLoopSlots)].active; }
  bool MouthActive(int slot) const { return mouths[Index(slot, kMouthSlots)].active; }
  bool BlinkActive(int layer) const { return blinks[Index(layer, kLayers)].active; }
  // The screen rectangle a slot covers (clipped to the screen) and its frame count.
  RECT LoopRect(int slot) const { return loops[Index(slot, kLoopSlots)].rect; }
  RECT MouthRect(int slot) const { return mouths[Index(slot, kMouthSlots)].rect; }
  RECT BlinkRect(int layer) const { return blinks[Index(layer, kLayers)].rect; }
  int MouthFrames(int slot) const { return mouths[Index(slot, kMouthSlots)].frames; }
  int BlinkFrames(int layer) const { return blinks[Index(layer, kLayers)].frames; }
  // Where a mouth slot draws and where its mask comes from (for the tests of its position).
  POINT MouthDestination(int slot) const;
  POINT MouthMask(int slot) const;
  BlitSurface* MouthPicture(int slot) const { return mouths[Index(slot, kMouthSlots)].picture; }

 private:
  // One animated rectangle: its frames in a picture and where they go on the screen.
  struct Overlay {
    bool active = false;
    BlitSurface* picture = nullptr;
    int sourceX = 0, sourceY = 0, width = 0, height = 0;  // frame 0
    bool masked = false;
    bool maskFollowsFrame = false;  // loop masks are stacked like their frames
    int maskX = 0, maskY = 0;
    int destX = 0, destY = 0;
    int frames = 0;
    RECT rect{0, 0, 0, 0};  // on the screen, clipped to it
    int want = -1;          // the frame to show now, -1 at rest
    int shown = -1;         // the frame on the screen
    BlitSurface* scratch = nullptr;
  };
  struct Loop : Overlay {
    std::int32_t frameTime = 0, cyclePause = 0, randomPause = 0;
    int frame = 0;
    std::uint32_t nextFrameTime = 0, cycleStart = 0;
  };
  struct Mouth : Overlay {
    int layer = -1;  // -1: on the background
    int layerX = 0;
    int step = -1;  // place in the speaking cycle, -1 before the voice was heard
    bool voiceHeard = false;
    std::uint32_t phaseEnds = 0;
  };
  struct Blink : Overlay {
    int step = -1;  // place in the blink, -1 at rest
    std::uint32_t nextBlink = 0, stepEnds = 0;
  };
  struct LayerRecord {
    bool present = false;
    BlitSurface* picture = nullptr;
    ByteString name;
    int x = 0, y = 0;
  };

  static std::size_t Index(int i, int count) {
    return static_cast<std::size_t>(i < 0 ? 0 : (i >= count ? count - 1 : i));
  }
  std::uint32_t Now() const;
  int Random() const;
  std::uint32_t RandomBelow(std::int32_t bound) const;
  std::uint32_t NextBlinkDelay() const;
  std::uint32_t BlinkFrameMs() const;
  // Fills in the geometry shared by every overlay; false when it can never be seen.
  bool Place(Overlay& o, BlitSurface* picture, const AnimationEntry& e, int destX, int destY);
  void ArmBlink(int layer);
  void Forget(Overlay& o);
  void UpdateLoop(Loop& l, std::uint32_t now, bool moving);
  void UpdateMouth(Mouth& m, std::uint32_t now, bool moving);
  void UpdateBlink(int layer, std::uint32_t now, bool moving);
  bool MouthStandsOnItsLayer(const Mouth& m) const;
  bool BlinkStandsOnItsLayer(int layer) const;
  // Composes the overlay's rectangle from the sources into its scratch picture and copies the
  // part inside `area` onto the target.
  void Repaint(Overlay& o, BlitSurface* target, const RECT& area);
  void DrawFrameInto(BlitSurface* into, const Overlay& o, const RECT& origin) const;
  template <typename F>
  void ForEachOverlay(F&& f);

  AnimationHooks hooks;
  std::function<const AnimationEntry*(const ByteString&)> findBlink;
  BlitSurface* base = nullptr;
  bool baseIsStage = false;
  bool onScreen = false;
  std::int32_t tintMode = 0;
  COLORREF tintColour = 0;
  std::array<LayerRecord, kLayers> layers{};
  std::array<Loop, kLoopSlots> loops{};
  std::array<Mouth, kMouthSlots> mouths{};
  std::array<Blink, kLayers> blinks{};
  std::int32_t blinkTiming[3] = {};
  RECT lastArea{0, 0, 0, 0};
};

}  // namespace kestra
