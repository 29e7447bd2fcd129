// The software mixer behind the sound service: fixed-size PCM buffers mixed to 44.1 kHz stereo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/SoundService.h"

namespace kestra {

// Buffers are fixed-size blocks of PCM in their own format, filled in place through Lock and
// Unlock, played once or looping from a play cursor, with volume, pan (both in hundredths of a
// decibel) and playback frequency. Every buffer that plays is resampled (linear interpolation)
// to the output rate and summed with saturation into 16-bit stereo.
//
// Two ways of driving it:
//  - pulled: the SDL audio thread calls Mix for each device period; every public call takes the
//    mixer's lock, so the main thread and the audio thread never see half an update;
//  - clocked: with a clock installed (the headless backend's virtual clock), each call first
//    renders the output up to the clock's time and hands it to the sink. A run is deterministic:
//    the sound heard at time t depends only on the calls made before t.
//
// Lock hands out a staging copy of the range and Unlock writes it back under the lock, so the
// audio thread never reads bytes that are being written.
class Mixer {
 public:
  static constexpr int kOutputRate = 44100;
  static constexpr int kOutputChannels = 2;
  using BufferId = std::uint32_t;  // 0 is never a buffer
  using Clock = std::function<std::uint32_t()>;
  using Sink = std::function<void(const std::int16_t* frames, std::size_t count)>;

  Mixer();
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // A silent, stopped buffer of `bytes` bytes (a whole number of frames) in `format`, at its
  // format's rate, full volume, centre pan. kSoundInvalidParam for a format the mixer cannot play
  // or a size that is 0, not whole frames or over kMaxBufferBytes.
  SoundResult CreateBuffer(const SoundFormat& format, std::uint32_t bytes, BufferId* out);
  void ReleaseBuffer(BufferId id);
  // Makes a buffer report itself lost (tests of the restore path); Restore clears it.
  void MarkLost(BufferId id);
  SoundResult Restore(BufferId id);

  // Lock `length` bytes from `offset` (0 for both: the whole buffer). The range wraps at the end.
  SoundResult Lock(BufferId id, std::uint32_t offset, std::uint32_t length, LockedRange* out);
  SoundResult Unlock(BufferId id, const LockedRange& range);

  SoundResult Play(BufferId id, bool looping);
  SoundResult Stop(BufferId id);
  SoundResult SetCurrentPosition(BufferId id, std::uint32_t bytes);
  // Play cursor in bytes, frame aligned.
  SoundResult GetCurrentPosition(BufferId id, std::uint32_t* playCursor);
  SoundResult GetStatus(BufferId id, std::uint32_t* status);
  SoundResult SetVolume(BufferId id, int hundredthsOfDb);
  SoundResult GetVolume(BufferId id, int* out);
  SoundResult SetPan(BufferId id, int pan);
  SoundResult GetPan(BufferId id, int* out);
  SoundResult SetFrequency(BufferId id, int hz);
  SoundResult GetFrequency(BufferId id, int* out);

  // Mixes `count` output frames (interleaved stereo) and advances every playing buffer.
  void Mix(std::int16_t* out, std::size_t count);

  // Clocked mode (see above). The clock's millisecond t corresponds to output frame t * 44.1.
  void SetClock(Clock clock);
  void SetSink(Sink sink);
  // Renders up to the clock's present time (nothing without a clock).
  void CatchUp();
  // Output frames rendered in clocked mode so far.
  std::uint64_t FramesRendered() const;
  int BufferCount() const;

  static constexpr std::uint32_t kMaxBufferBytes = 64u << 20;

 private:
  struct Buffer;
  Buffer* Find(BufferId id);
  void MixLocked(std::int16_t* out, std::size_t count);
  void CatchUpLocked();

  mutable std::mutex mutex;
  std::map<BufferId, std::unique_ptr<Buffer>> buffers;
  BufferId nextId = 1;
  Clock clock;
  Sink sink;
  std::uint64_t framesRendered = 0;
  std::vector<float> accumulator;
  std::vector<std::int16_t> renderScratch;
};

}  // namespace kestra
