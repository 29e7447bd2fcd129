// The software mixer: buffer table, in-place filling, play cursors, gains and resampling.
#include "platform/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kestra {

// Mixes PCM buffers into 16-bit stereo under one mutex, which Find and the functions ending in
// Locked expect to be held already. Sample bytes come in through Lock and Unlock, while the
// setters turn volume, pan and frequency into two gains and a step, the values MixLocked works
// with. Play, Stop, Unlock and the setters of a buffer run CatchUpLocked before changing anything,
// so output due before the call is rendered with the old state. Attenuations become linear factors
// here: -2000 gives 10^-1, or 0.1.
float GainFromAttenuation(int hundredthsOfDb) {
  if (hundredthsOfDb <= kVolumeMin) return 0.0f;
  if (hundredthsOfDb >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, hundredthsOfDb / 2000.0));
}

struct Mixer::Buffer {
  SoundFormat format;
  std::vector<std::uint8_t> data;
  // Its start address also identifies the lock, because Unlock compares the caller's pointer with
  // it.
  std::vector<std::uint8_t> staging;  // what Lock hands out
  std::uint32_t frames = 0;
  // Play position in frames, 32.32 fixed point, and the step per output frame.
  std::uint64_t position = 0;
  std::uint64_t step = 0;
  bool playing = false;
  bool looping = false;
  // While set, Lock and Play refuse the buffer.
  bool lost = false;
  bool locked = false;
  std::uint32_t lockOffset = 0;
  int volume = 0;
  int pan = 0;
  int frequency = 0;
  float gainLeft = 1.0f;
  float gainRight = 1.0f;

  // Adding attenuations multiplies gains: volume -500 with pan -1000 leaves the left at -500 and
  // puts the right at -1500. Must run after each change of volume or pan, since mixing reads only
  // the gains.
  void UpdateGains() {
    // Pan attenuates the far side only: left of centre lowers the right channel and back.
    int left = volume + (pan > 0 ? -pan : 0);
    int right = volume + (pan < 0 ? pan : 0);
    gainLeft = GainFromAttenuation(left);
    gainRight = GainFromAttenuation(right);
  }
  void UpdateStep() {
    // Widened before the shift, which would overflow an int. At 22050 Hz the step is 2^31, half a
    // source frame for each output frame.
    step = (static_cast<std::uint64_t>(frequency) << 32) / static_cast<std::uint64_t>(kOutputRate);
  }
  // One channel's sample of frame i as a float in the 16-bit range.
  float Sample(std::uint32_t frame, int channel) const {
    std::size_t at = static_cast<std::size_t>(frame) * format.BlockAlign();
    if (format.bits == 16) {
      at += static_cast<std::size_t>(channel) * 2;
      // Joins the low byte and the high byte, then restores the sign: 0x00, 0x80 becomes 0x8000,
      // which is -32768.
      return static_cast<float>(static_cast<std::int16_t>(data[at] | (data[at + 1] << 8)));
    }
    at += static_cast<std::size_t>(channel);
    // 8-bit samples are unsigned around 128, so 0 becomes -32768 and 255 becomes 32512.
    return static_cast<float>((static_cast<int>(data[at]) - 128) * 256);
  }
};

Mixer::Mixer() = default;
// Defined here because destroying the map's unique_ptrs needs the complete Buffer type.
Mixer::~Mixer() = default;

Mixer::Buffer* Mixer::Find(BufferId id) {
  auto it = buffers.find(id);
  return it == buffers.end() ? nullptr : it->second.get();
}

SoundResult Mixer::CreateBuffer(const SoundFormat& format, std::uint32_t bytes, BufferId* out) {
  if (!out) return kSoundInvalidParam;
  *out = 0;
  if (!format.IsPlayable() || bytes == 0 || bytes > kMaxBufferBytes ||
      bytes % static_cast<std::uint32_t>(format.BlockAlign()) != 0) {
    return kSoundInvalidParam;
  }
  std::lock_guard<std::mutex> hold(mutex);
  CatchUpLocked();
  auto buffer = std::make_unique<Buffer>();
  buffer->format = format;
  // Silence is the midpoint 0x80 in 8-bit data; a zero byte there would be the lowest sample
  // value.
  buffer->data.assign(bytes, format.bits == 8 ? 0x80 : 0x00);
  buffer->frames = bytes / static_cast<std::uint32_t>(format.BlockAlign());
  buffer->frequency = format.rate;
  buffer->UpdateStep();
  buffer->UpdateGains();
  BufferId id = nextId++;
  // Keeps 0 out of use when the counter wraps.
  if (nextId == 0) nextId = 1;
  buffers.emplace(id, std::move(buffer));
  *out = id;
  return kSoundOk;
}

void Mixer::ReleaseBuffer(BufferId id) {
  std::lock_guard<std::mutex> hold(mutex);
  // Renders what the buffer still had to play up to the clock's time before it disappears.
  CatchUpLocked();
  buffers.erase(id);
}

void Mixer::MarkLost(BufferId id) {
  std::lock_guard<std::mutex> hold(mutex);
  if (Buffer* b = Find(id)) {
    b->lost = true;
    b->playing = false;
  }
}

SoundResult Mixer::Restore(BufferId id) {
  std::lock_guard<std::mutex> hold(mutex);
  Buffer* b = Find(id);
  if (!b) return kSoundInvalidParam;
  // Only the flag is cleared. The bytes and position were kept, but MarkLost stopped playback, so
  // Play must be called again.
  b->lost = false;
  return kSoundOk;
}

SoundResult Mixer::Lock(BufferId id, std::uint32_t offset, std::uint32_t length, LockedRange* out) {
  if (!out) return kSoundInvalidParam;
  *out = LockedRange{};
  std::lock_guard<std::mutex> hold(mutex);
  CatchUpLocked();
  Buffer* b = Find(id);
  if (!b) return kSoundInvalidParam;
  if (b->lost) return kSoundBufferLost;
  // There is one staging area per buffer, so a second lock would overwrite the first.
  if (b->locked) return kSoundInvalidCall;
  std::uint32_t size = static_cast<std::uint32_t>(b->data.size());
  // Length 0 means the whole buffer only at offset 0; at another offset it is rejected below.
  if (offset == 0 && length == 0) length = size;
  if (offset >= size || length == 0 || length > size) return kSoundInvalidParam;
  b->staging.resize(length);
  // With size 1000, offset 900 and length 300, the first part is 100 bytes and the other 200 come
  // from the start of the buffer.
  std::uint32_t first = std::min(length, size - offset);
  std::memcpy(b->staging.data(), b->data.data() + offset, first);
  if (length > first) std::memcpy(b->staging.data() + first, b->data.data(), length - first);
  b->locked = true;
  out->first = b->staging.data();
  out->firstBytes = first;
  if (length > first) {
    out->second = b->staging.data() + first;
    out->secondBytes = length - first;
  }
  b->lockOffset = offset;
  return kSoundOk;
}

SoundResult Mixer::Unlock(BufferId id, const LockedRange& range) {
  std::lock_guard<std::mutex> hold(mutex);
  CatchUpLocked();
  Buffer* b = Find(id);
  if (!b || !b->locked) return kSoundInvalidCall;
  // A wrong pointer leaves the buffer locked, so the caller can still unlock it with the right
  // one.
  if (range.first != b->staging.data()) return kSoundInvalidParam;
  std::uint32_t size = static_cast<std::uint32_t>(b->data.size());
  std::uint32_t offset = b->lockOffset;
  std::uint32_t total = static_cast<std::uint32_t>(b->staging.size());
  // The split is worked out again from the stored offset and staging size. The byte counts in
  // `range` are ignored, and the whole locked range is written back.
  std::uint32_t first = std::min(total, size - offset);
  std::memcpy(b->data.data() + offset, b->staging.data(), first);
  if (total > first) std::memcpy(b->data.data(), b->staging.data() + first, total - first);
  b->locked = false;
  return kSoundOk;
}

SoundResult Mixer::Play(BufferId id, bool looping) {
  std::lock_guard<std::mutex> hold(mutex);
  CatchUpLocked();
  Buffer* b = Find(id);
  if (!b) return kSoundInvalidParam;
  if (b->lost) return kSoundBufferLost;
  // The position is left alone: a stopped buffer resumes where it was, and one already playing
  // only takes the new looping flag.
  b->playing = true;
  b->looping = looping;
  return kSoundOk;
}

SoundResult Mixer::Stop(BufferId id) {
  std::lock_guard<std::mutex> hold(mutex);
  CatchUpLocked();
  Buffer* b = Find(id);
  if (!b) return kSoundInvalidParam;
  b->playing = false;
  return kSoundOk;
}

SoundResult Mixer::SetCurrentPosition(BufferId id, std::uint32_t bytes) {
  std::lock_guard<std::mutex> hold(mutex);
  CatchUpLocked();
  Buffer* b = Find(id);
  if (!b) return kSoundInvalidParam;
  // Rounds down to a whole frame: byte 7 with 4-byte frames is frame 1. Refusing a frame at or
  // past the end keeps the position inside the data, as Sample requires.
  std::uint32_t frame = bytes / static_cast<std::uint32_t>(b->format.BlockAlign());
  if (frame >= b->frames) return kSoundInvalidParam;
  b->position = static_cast<std::uint64_t>(frame) << 32;
  return kSoundOk;
}

SoundResult Mixer::GetCurrentPosition(BufferId id, std::uint32_t* playCursor) {
  if (!playCursor) return kSoundInvalidParam;
  std::lock_guard<std::mutex> hold(mutex);
  CatchUpLocked();
  Buffer* b = Find(id);
  if (!b) return kSoundInvalidParam;
  *playCursor = static_cast<std::uint32_t>(b->position >> 32) *
                static_cast<std::uint32_t>(b->format.BlockAlign());
  return kSoundOk;
}

SoundResult Mixer::GetStatus(BufferId id, std::uint32_t* status) {
  if (!status) return kSoundInvalidParam;
  std::lock_guard<std::mutex> hold(mutex);
  // Needed so that a one-shot buffer that has run out by now is reported as stopped.
  CatchUpLocked();
  Buffer* b = Find(id);
  if (!b) return kSoundInvalidParam;
  *status = (b->playing ? kStatusPlaying : 0) | (b->playing && b->looping ? kStatusLooping : 0) |
            (b->lost ? kStatusLost : 0);
  return kSoundOk;
}

SoundResult Mixer::SetVolume(BufferId id, int hundredthsOfDb) {
  std::lock_guard<std::mutex> hold(mutex);
  CatchUpLocked();
  Buffer* b = Find(id);
  if (!b) return kSoundInvalidParam;
  if (hundredthsOfDb < kVolumeMin || hundredthsOfDb > kVolumeMax) return kSoundInvalidParam;
  b->volume = hundredthsOfDb;
  // Volume and pan are stored apart from the gains, so changing one keeps the other.
  b->UpdateGains();
  return kSoundOk;
}

SoundResult Mixer::GetVolume(BufferId id, int* out) {
  if (!out) return kSoundInvalidParam;
  std::lock_guard<std::mutex> hold(mutex);
  Buffer* b = Find(id);
  if (!b) return kSoundInvalidParam;
  *out = b->volume;
  return kSoundOk;
}

SoundResult Mixer::SetPan(BufferId id, int pan) {
  std::lock_guard<std::mutex> hold(mutex);
  CatchUpLocked();
  Buffer* b = Find(id);
  if (!b) return kSoundInvalidParam;
  if (pan < kPanLeft || pan > kPanRight) return kSoundInvalidParam;
  b->pan = pan;
  b->UpdateGains();
  return kSoundOk;
}

SoundResult Mixer::GetPan(BufferId id, int* out) {
  if (!out) return kSoundInvalidParam;
  std::lock_guard<std::mutex> hold(mutex);
  Buffer* b = Find(id);
  if (!b) return kSoundInvalidParam;
  *out = b->pan;
  return kSoundOk;
}

SoundResult Mixer::SetFrequency(BufferId id, int hz) {
  std::lock_guard<std::mutex> hold(mutex);
  CatchUpLocked();
  Buffer* b = Find(id);
  if (!b) return kSoundInvalidParam;
  if (hz < kFrequencyMin || hz > kFrequencyMax) return kSoundInvalidParam;
  b->frequency = hz;
  // The position stays, so a playing buffer continues from the same point at the new speed.
  b->UpdateStep();
  return kSoundOk;
}

SoundResult Mixer::GetFrequency(BufferId id, int* out) {
  if (!out) return kSoundInvalidParam;
  std::lock_guard<std::mutex> hold(mutex);
  Buffer* b = Find(id);
  if (!b) return kSoundInvalidParam;
  *out = b->frequency;
  return kSoundOk;
}

void Mixer::Mix(std::int16_t* out, std::size_t count) {
  std::lock_guard<std::mutex> hold(mutex);
  // The work is split off because CatchUpLocked already holds the mutex, which one thread may not
  // lock twice.
  MixLocked(out, count);
}

void Mixer::MixLocked(std::int16_t* out, std::size_t count) {
  accumulator.assign(count * kOutputChannels, 0.0f);
  for (auto& [id, ptr] : buffers) {
    Buffer& b = *ptr;
    if (!b.playing || b.frames == 0) continue;
    const bool stereo = b.format.channels == 2;
    const std::uint64_t end = static_cast<std::uint64_t>(b.frames) << 32;
    for (std::size_t i = 0; i < count; ++i) {
      std::uint32_t frame = static_cast<std::uint32_t>(b.position >> 32);
      // The low 32 bits as a fraction: position 2.5 is frame 2 with 0.5, and samples 100 and 200
      // then give 150.
      float frac = static_cast<float>(b.position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
      std::uint32_t next = frame + 1;
      // A looping buffer blends its last frame into frame 0 to avoid a jump at the seam; a
      // one-shot uses its last frame unblended.
      bool haveNext = next < b.frames || b.looping;
      if (next >= b.frames) next = 0;
      float left = b.Sample(frame, 0);
      float right = stereo ? b.Sample(frame, 1) : left;
      if (frac > 0.0f && haveNext) {
        float nextLeft = b.Sample(next, 0);
        float nextRight = stereo ? b.Sample(next, 1) : nextLeft;
        left += (nextLeft - left) * frac;
        right += (nextRight - right) * frac;
      }
      accumulator[i * 2] += left * b.gainLeft;
      accumulator[i * 2 + 1] += right * b.gainRight;
      b.position += b.step;
      if (b.position >= end) {
        if (b.looping) {
          // Keeps the overshoot: with 4 frames, 3.75 plus a step of 0.5 is 4.25 and wraps to 0.25.
          // The remainder also copes with a step longer than the buffer.
          b.position %= end;
        } else {
          // A one-shot buffer that ran out stops and rewinds, so the next Play starts it again.
          b.playing = false;
          b.position = 0;
          break;
        }
      }
    }
  }
  for (std::size_t i = 0; i < count * kOutputChannels; ++i) {
    float v = accumulator[i];
    // Clamped only after all buffers are summed, so 30000 plus 30000 ends at 32767. Converting an
    // out-of-range float to an integer would be undefined.
    v = std::clamp(v, -32768.0f, 32767.0f);
    out[i] = static_cast<std::int16_t>(v);
  }
}

void Mixer::SetClock(Clock newClock) {
  std::lock_guard<std::mutex> hold(mutex);
  clock = std::move(newClock);
  // Starts counting at the clock's present, so time before the installation is not rendered: 1000
  // ms gives 44100.
  framesRendered = clock ? static_cast<std::uint64_t>(clock()) * kOutputRate / 1000 : 0;
}

void Mixer::SetSink(Sink newSink) {
  std::lock_guard<std::mutex> hold(mutex);
  sink = std::move(newSink);
}

void Mixer::CatchUp() {
  std::lock_guard<std::mutex> hold(mutex);
  CatchUpLocked();
}

void Mixer::CatchUpLocked() {
  if (!clock) return;
  // Derived from absolute time, so the rounding of each call does not add up.
  std::uint64_t target = static_cast<std::uint64_t>(clock()) * kOutputRate / 1000;
  // A playing buffer is mixed even without a sink, because its cursor moves and its end is noticed
  // only in MixLocked.
  if (!sink && std::none_of(buffers.begin(), buffers.end(),
                            [](const auto& entry) { return entry.second->playing; })) {
    // Nobody listens and nothing moves: the silence need not be made.
    if (target > framesRendered) framesRendered = target;
    return;
  }
  // Bounds the scratch buffers however far the clock jumped: 44100 frames take ten full chunks and
  // one of 3140.
  constexpr std::size_t kChunk = 4096;
  while (framesRendered < target) {
    std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, target - framesRendered));
    renderScratch.resize(n * kOutputChannels);
    MixLocked(renderScratch.data(), n);
    // Runs with the mutex held, so a sink must not call back into the mixer.
    if (sink) sink(renderScratch.data(), n);
    framesRendered += n;
  }
}

std::uint64_t Mixer::FramesRendered() const {
  std::lock_guard<std::mutex> hold(mutex);
  return framesRendered;
}

int Mixer::BufferCount() const {
  std::lock_guard<std::mutex> hold(mutex);
  return static_cast<int>(buffers.size());
}

}  // namespace kestra
