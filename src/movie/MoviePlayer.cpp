// The movie player: slots, the clock that drives their pictures, ends, loops, volume and rate.
#include "movie/MoviePlayer.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace kestra {
namespace {

// Plays movies in a fixed set of slots and gathers their pictures in one layer the size of the
// client area, which the owner window shows. Start opens a decoder, connects an optional sound
// sink and sets the slot's clock; after that UpdateSlot turns the engine clock into media time,
// advances the decoder and draws what is new. Update and Poll both drive this, but only Poll acts
// on an end, by rewinding or stopping. Init must come first, as playing, updating, repainting and
// polling do nothing without it. `playing`, `name`, `duration` and `loop` are shared by the slots.
constexpr double kMaxRate = 16.0;

// Right and bottom edges lie outside a rectangle. {0, 0, 100, 50} and {80, 10, 200, 90} give {80,
// 10, 100, 50}; rectangles that only touch give the all-zero RECT.
RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.right <= r.left || r.bottom <= r.top) return RECT{};
  return r;
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

MoviePlayer::~MoviePlayer() { Shutdown(true); }

MovieResult MoviePlayer::Init(MovieOwner* newOwner) {
  if (initialised) return kMovieOk;
  if (!newOwner) return kMovieInvalidArg;
  owner = newOwner;
  initialised = 1;
  return kMovieOk;
}

void MoviePlayer::Shutdown(bool detach) {
  for (Slot& s : slots) Release(s, !detach && owner);
  if (detach) owner = nullptr;
  layer.clear();
  layer.shrink_to_fit();
  // The view held a pointer into the storage just given up, so it has to go with it.
  layerView = PixelView{};
  playing = 0;
  initialised = 0;
}

MovieResult MoviePlayer::PlayFullWindow(const ByteString& path, int fullScreen) {
  if (!initialised) return kMovieFail;
  if (playing) {
    Stop(0);
    return kMovieFail;
  }
  const MovieResult r = Start(0, path, owner->ClientRect());
  if (r != kMovieOk) return r;
  if (fullScreen == 1) owner->SetFullScreen(true);
  return kMovieOk;
}

MovieResult MoviePlayer::PlayInRect(const ByteString& path, int x, int y, int width, int height,
                                    int slot) {
  if (!initialised) return kMovieFail;
  if (!InRange(slot) || width <= 0 || height <= 0) return kMovieInvalidArg;
  const MovieResult r = Start(slot, path, RECT{x, y, x + width, y + height});
  if (r != kMovieOk) return r;
  const std::int64_t ms = slots[slot].decoder->DurationMs();
  // One millisecond is 10000 units of 100 ns, so 1500 ms becomes 15,000,000. A length of zero or
  // less is stored as 0.
  duration = ms > 0 ? ms * 10000 : 0;
  return kMovieOk;
}

// The decoder is opened and configured in a local and moved into the slot only when both steps
// succeed, so a failure leaves the slot inactive. `slot` and `owner` are used unchecked: callers
// test the range and `initialised` first.
MovieResult MoviePlayer::Start(int slot, const ByteString& path, const RECT& rect) {
  Slot& s = slots[slot];
  if (s.active) {
    // The movie this one replaces is stopped whatever happens next, so a start that fails does
    // not leave `playing` reporting a movie that is gone.
    Release(s, true);
    playing = 0;
  }
  MovieResult result = kMovieOk;
  auto decoder = MovieDecoder::OpenFile(std::string(path.View()), &result);
  if (!decoder) return result;
  result = decoder->SetOutput(rect.right - rect.left, rect.bottom - rect.top, owner->Format());
  if (result != kMovieOk) return result;
  s.decoder = std::move(decoder);
  if (audioOutput && s.decoder->HasAudio()) {
    s.sink = audioOutput();
    if (s.sink) {
      s.sink->SetVolume(0);
      s.decoder->SetAudioSink(s.sink.get());
    }
  }
  s.active = true;
  s.paused = false;
  s.ended = s.endReported = false;
  s.rect = rect;
  // 0 means no attenuation and matches what the sink was just given, so a new movie does not
  // inherit the setting of the one before.
  s.volume = 0;
  s.rate = 1.0;
  s.soundInStep = true;
  s.loops = 0;
  s.mediaBase = 0;
  s.clockBase = TimeGetTime();
  playing = 1;
  std::string_view text = path.View().substr(0, kMaxNameBytes);
  name = ByteString(text);
  // The first picture is shown at once, as a graph shows its first frame when it is cued.
  UpdateSlot(s, s.clockBase);
  return kMovieOk;
}

void MoviePlayer::Release(Slot& s, bool uncover) {
  const bool was = s.active;
  const RECT rect = s.rect;
  // The decoder was given a raw pointer to the sink, so it is detached before the sink is
  // destroyed.
  if (s.decoder) s.decoder->SetAudioSink(nullptr);
  if (s.sink) s.sink->Flush();
  s.sink.reset();
  s.decoder.reset();
  s.active = false;
  s.paused = false;
  s.ended = s.endReported = false;
  // Uncover comes last, when the slot is already inactive, so a Repaint made from inside it passes
  // this movie over.
  if (was && uncover && owner) owner->Uncover(rect);
}

void MoviePlayer::Stop(int slot) {
  if (IsActive(slot)) {
    Release(slots[slot], true);
    playing = 0;
  }
  loop = 0;
}

void MoviePlayer::StopAll() {
  for (int i = 0; i < kSlotCount; ++i) Stop(i);
}

int MoviePlayer::SetVolume(int volume, int slot) {
  if (volume < kMinVolume || volume > 0) return 0;
  int result = 1;
  for (int i = 0; i < kSlotCount; ++i) {
    if ((slot != -1 && slot != i) || !slots[i].active) continue;
    // The wanted volume is stored even while the sound is held silent, so that SetRate can apply
    // it once the sink is back in step.
    slots[i].volume = volume;
    const int heard = slots[i].soundInStep ? volume : kMinVolume;
    if (slots[i].sink && !slots[i].sink->SetVolume(heard)) result = 0;
  }
  return result;
}

// The position at the last rebase plus the clock time since then, scaled by the rate: mediaBase
// 2000, 500 ms elapsed and rate 2.0 give 3000. A paused slot stays at mediaBase.
std::int64_t MoviePlayer::MediaTime(const Slot& s, std::uint32_t now) const {
  if (s.paused) return s.mediaBase;
  // The clock wraps after 49 days; unsigned subtraction keeps the step right across it.
  const std::uint32_t elapsed = now - s.clockBase;
  return s.mediaBase + static_cast<std::int64_t>(elapsed * s.rate);
}

// Folds the time played so far into mediaBase. It must run before `rate` or `paused` changes,
// because MediaTime reads both; otherwise 1000 ms played at normal speed would count as 2000 after
// a switch to 2.0.
void MoviePlayer::Rebase(Slot& s, std::uint32_t now) {
  s.mediaBase = MediaTime(s, now);
  s.clockBase = now;
}

void MoviePlayer::SetRate(double rate, int slot) {
  // Written as !(rate > 0.0) so that NaN is refused too; rate <= 0.0 would let it through.
  if (!IsActive(slot) || !(rate > 0.0) || rate > kMaxRate) return;
  Slot& s = slots[slot];
  Rebase(s, TimeGetTime());
  s.rate = rate;
  if (s.sink) {
    // A sink that cannot follow the speed is silenced rather than heard out of step.
    s.soundInStep = rate == 1.0 || s.sink->SetRate(rate);
    // At 1.0 the short circuit above skips the sink's SetRate, so the sink is told here; normal
    // speed counts as in step whatever it answers.
    if (rate == 1.0) s.sink->SetRate(1.0);
    s.sink->SetVolume(s.soundInStep ? s.volume : kMinVolume);
  }
}

void MoviePlayer::Pause(int slot) {
  if (!IsActive(slot) || slots[slot].paused) return;
  Slot& s = slots[slot];
  Rebase(s, TimeGetTime());
  s.paused = true;
  if (s.sink) s.sink->SetPaused(true);
}

void MoviePlayer::Resume(int slot) {
  if (!IsActive(slot) || !slots[slot].paused) return;
  Slot& s = slots[slot];
  s.paused = false;
  // Pause already fixed mediaBase, so a fresh clock base leaves the paused time out of the movie.
  s.clockBase = TimeGetTime();
  if (s.sink) s.sink->SetPaused(false);
}

int MoviePlayer::FramesShown(int slot) const {
  return IsActive(slot) ? slots[slot].decoder->FramesShown() : 0;
}

void MoviePlayer::DrawIntoLayer(const Slot& s) {
  const PixelView frame = s.decoder->Frame();
  if (!frame.pixels) return;
  const RECT client = owner->ClientRect();
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  if (width <= 0 || height <= 0) return;
  const PixelFormat format = owner->Format();
  const int bytes = format == PixelFormat::XRGB32 ? 4 : 2;
  // A new client size or format starts the layer again from zeros, so other movies are missing
  // from it until they draw their next picture.
  if (layerView.width != width || layerView.height != height || layerView.format != format) {
    layer.assign(static_cast<std::size_t>(width) * height * bytes, 0);
    layerView = PixelView{layer.data(), width, height, width * bytes, format};
  }
  if (frame.format != format) return;  // the output changed depth under a playing movie
  const RECT area = Intersect(s.rect, RECT{0, 0, width, height});
  if (IsEmpty(area)) return;
  // Columns hidden to the left are skipped in the source. With s.rect.left at -20 and a frame 100
  // pixels wide, area.left is 0 and at most 80 columns are copied, starting at source column 20.
  const int columns = std::min(area.right - area.left, frame.width - (area.left - s.rect.left));
  for (int y = area.top; y < area.bottom; ++y) {
    const int sourceRow = y - s.rect.top;
    if (sourceRow >= frame.height || columns <= 0) break;
    const auto* from = static_cast<const std::uint8_t*>(frame.pixels) +
                       static_cast<std::size_t>(sourceRow) * frame.pitch +
                       static_cast<std::size_t>(area.left - s.rect.left) * bytes;
    std::memcpy(layer.data() + static_cast<std::size_t>(y) * layerView.pitch +
                    static_cast<std::size_t>(area.left) * bytes,
                from, static_cast<std::size_t>(columns) * bytes);
  }
}

void MoviePlayer::UpdateSlot(Slot& s, std::uint32_t now) {
  if (!s.active || !s.decoder) return;
  const std::int64_t media = MediaTime(s, now);
  if (s.sink) s.sink->Service();
  if (s.decoder->AdvanceTo(media)) {
    DrawIntoLayer(s);
    const RECT area = Intersect(s.rect, owner->ClientRect());
    if (layerView.pixels && !IsEmpty(area)) owner->ShowLayer(layerView, area);
  }
  // The last picture being out is not enough: the clock must reach EndMs as well. `endReported`
  // then keeps later updates from raising `ended` again during the same pass.
  if (!s.endReported && s.decoder->Finished() && media >= s.decoder->EndMs()) {
    s.endReported = true;
    s.ended = true;
  }
}

void MoviePlayer::Update() {
  if (!initialised) return;
  // One reading serves every slot, so they all advance to the same moment.
  const std::uint32_t now = TimeGetTime();
  for (Slot& s : slots) UpdateSlot(s, now);
}

void MoviePlayer::Repaint(const RECT& rect) {
  if (!initialised || !layerView.pixels) return;
  for (const Slot& s : slots) {
    if (!s.active) continue;
    // The layer still holds the last pictures, so nothing is decoded here.
    const RECT area = Intersect(Intersect(s.rect, rect), owner->ClientRect());
    if (!IsEmpty(area)) owner->ShowLayer(layerView, area);
  }
}

int MoviePlayer::Poll() {
  if (!initialised) return 0;
  // Updating first lets an end reached just now be handled in this same call.
  Update();
  const std::uint32_t now = TimeGetTime();
  for (int i = 0; i < kSlotCount; ++i) {
    Slot& s = slots[i];
    if (!s.active || !s.ended) continue;
    s.ended = false;
    // A decoder that cannot rewind is stopped, just as when `loop` is clear. After a rewind the
    // clock starts from media time 0, while rate and volume carry over.
    if (loop && s.decoder->Rewind() == kMovieOk) {
      ++s.loops;
      s.endReported = false;
      s.mediaBase = 0;
      s.clockBase = now;
      UpdateSlot(s, now);
    } else {
      Stop(i);
    }
  }
  return playing;
}

}  // namespace kestra
