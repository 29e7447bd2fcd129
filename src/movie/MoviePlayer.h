// The movie player: ten playback slots shown over the main window, full window or in a rectangle.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/MovieDecoder.h"
#include "platform/Platform.h"
#include "platform/WinTypes.h"
#include "res/ByteString.h"

namespace kestra {

// The main window as the player sees it. A playing movie is a layer above the window's own
// picture, as a child window would be: the owner shows the layer's pixels in a rectangle, and
// shows its own picture there again when the movie goes away.
class MovieOwner {
 public:
  virtual ~MovieOwner() = default;
  virtual RECT ClientRect() const = 0;
  virtual PixelFormat Format() const = 0;
  // Shows `rect` of `layer` (a picture the size of the client area) in the window.
  virtual void ShowLayer(const PixelView& layer, const RECT& rect) = 0;
  // The movie over `rect` is gone: the window's own picture is shown there again.
  virtual void Uncover(const RECT& rect) = 0;
  virtual void SetFullScreen(bool /*on*/) {}
};

// Playback is driven from the main thread by the engine clock: every Update (and every Poll)
// decodes up to the present moment and shows the newest picture, so a movie plays at its own
// speed however often it is polled, and a headless run under the virtual clock shows exactly the
// same frames every time. Sound goes to one sink per slot, made by the audio output factory.
class MoviePlayer {
 public:
  static constexpr int kSlotCount = 10;
  static constexpr int kMinVolume = -10000;
  static constexpr int kMaxNameBytes = 259;
  using AudioOutput = std::function<std::unique_ptr<MovieAudioSink>()>;

  MoviePlayer() = default;
  ~MoviePlayer();
  MoviePlayer(const MoviePlayer&) = delete;
  MoviePlayer& operator=(const MoviePlayer&) = delete;

  // 0 when ready (also when it already was); kMovieInvalidArg without an owner.
  MovieResult Init(MovieOwner* owner);
  // Where movie sound goes; without it movies play silently. Applies to movies started later.
  void SetAudioOutput(AudioOutput output) { audioOutput = std::move(output); }

  // Slot 0 over the whole client area. A second request while a movie plays stops the first and
  // starts nothing (kMovieFail). Decoder errors are returned as they are.
  MovieResult PlayFullWindow(const ByteString& path, int fullScreen);
  // `slot` (0..9) in the rectangle x, y, width, height of the client area; a movie already in
  // the slot is replaced. `duration` becomes the movie's length in 100 ns units.
  MovieResult PlayInRect(const ByteString& path, int x, int y, int width, int height, int slot);
  // Hides and releases the slot's movie if it has one and clears `playing`; `loop` = 0 always.
  void Stop(int slot);
  void StopAll();
  // -10000..0 hundredths of a decibel, else 0. Slot -1: every active slot. 1 unless a sound
  // output refused.
  int SetVolume(int volume, int slot);
  // Playback speed of an active slot (1.0 normal); values outside (0, 16] are ignored.
  void SetRate(double rate, int slot);
  void Pause(int slot);
  void Resume(int slot);
  // Shows what is due, then handles each slot's end: rewinds when `loop` is set, else stops.
  // Returns `playing`.
  int Poll();
  // Shows what is due without handling ends (the window's own refresh between polls).
  void Update();
  // Shows the movies over `rect` again after the window drew its own picture there.
  void Repaint(const RECT& rect);
  // Releases every slot; with detach the owner is forgotten and not drawn to.
  void Shutdown(bool detach);

  bool IsActive(int slot) const { return InRange(slot) && slots[slot].active; }
  bool IsPaused(int slot) const { return InRange(slot) && slots[slot].paused; }
  int Volume(int slot) const { return InRange(slot) ? slots[slot].volume : 0; }
  double Rate(int slot) const { return InRange(slot) ? slots[slot].rate : 0.0; }
  RECT SlotRect(int slot) const { return InRange(slot) ? slots[slot].rect : RECT{}; }
  // Pictures shown by the slot's current movie since it started or last looped.
  int FramesShown(int slot) const;
  // How many times the slot's movie has been rewound at its end.
  int LoopCount(int slot) const { return InRange(slot) ? slots[slot].loops : 0; }

  int playing = 0;
  ByteString name;
  std::int64_t duration = 0;
  int initialised = 0;
  int loop = 0;

 private:
  struct Slot {
    std::unique_ptr<MovieDecoder> decoder;
    std::unique_ptr<MovieAudioSink> sink;
    bool active = false;
    bool paused = false;
    bool ended = false;        // reached its end; the completion is waiting for Poll
    bool endReported = false;  // the end of this pass has been seen
    RECT rect{};
    int volume = 0;
    double rate = 1.0;
    bool soundInStep = true;      // false while the sink cannot play at `rate`
    std::int64_t mediaBase = 0;   // media time at clockBase
    std::uint32_t clockBase = 0;  // engine clock when mediaBase was taken
    int loops = 0;
  };

  static bool InRange(int slot) { return slot >= 0 && slot < kSlotCount; }
  MovieResult Start(int slot, const ByteString& path, const RECT& rect);
  std::int64_t MediaTime(const Slot& s, std::uint32_t now) const;
  void Rebase(Slot& s, std::uint32_t now);
  void UpdateSlot(Slot& s, std::uint32_t now);
  void DrawIntoLayer(const Slot& s);
  void Release(Slot& s, bool uncover);

  MovieOwner* owner = nullptr;
  AudioOutput audioOutput;
  std::array<Slot, kSlotCount> slots;
  // The picture every movie draws into, the size of the client area, in the owner's format.
  std::vector<std::uint8_t> layer;
  PixelView layerView;
};

}  // namespace kestra
