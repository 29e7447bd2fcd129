// The mixer-backed movie sound sink: ring geometry, silence ahead of the writer, underruns.
#include "platform/MovieDecoderMixerSink.h"

#include <algorithm>
#include <cstring>

#include "platform/Mixer.h"

namespace kestra {
namespace {

// Plays pushed movie sound through a looping mixer buffer of 176400 stereo frames (705600 bytes, 4
// seconds at normal speed). Two running frame counts do the bookkeeping: written minus played is
// the sound not yet heard, and written modulo the ring size is the place to write next. Push and
// SetPaused first call Service, which brings played up to date from the mixer's cursor and stops
// the buffer on an underrun; the next Push that adds sound starts it again unless paused.
constexpr std::uint32_t kFrameBytes = MovieAudioSink::kChannels * 2;
constexpr std::uint32_t kRingFrames = MovieAudioSink::kRate * 4;
constexpr std::uint32_t kRingBytes = kRingFrames * kFrameBytes;

class MixerMovieSink final : public MovieAudioSink {
 public:
  MixerMovieSink(Mixer* m, Mixer::BufferId id) : mixer(m), buffer(id) {}
  ~MixerMovieSink() override {
    mixer->Stop(buffer);
    mixer->ReleaseBuffer(buffer);
  }

  void Push(const std::int16_t* frames, std::size_t count) override {
    Service();
    const std::uint64_t unheard = written - played;
    const std::uint64_t room = kRingFrames - std::min<std::uint64_t>(unheard, kRingFrames);
    // Keep a quarter of the ring silent behind the sound, so the cursor never reaches old data.
    const std::uint64_t usable = room > kRingFrames / 4 ? room - kRingFrames / 4 : 0;
    // With 100000 frames unheard, room is 76400 and usable 32300; whatever count holds beyond that
    // is dropped.
    const std::uint32_t take = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, usable));
    if (take > 0) {
      Write(written, frames, take);
      written += take;
      // Overwrites what an earlier lap left there. It fits in the quarter held back above, so it
      // cannot erase unheard sound.
      Silence(written, kRingFrames / 4);
    }
    if (!running && !paused && written > played) {
      running = mixer->Play(buffer, true) == kSoundOk;
    }
  }

  bool SetVolume(int hundredthsOfDb) override {
    return mixer->SetVolume(buffer, hundredthsOfDb) == kSoundOk;
  }

  void SetPaused(bool on) override {
    Service();
    paused = on;
    if (on && running) {
      mixer->Stop(buffer);
      running = false;
    } else if (!on && written > played) {
      running = mixer->Play(buffer, true) == kSoundOk;
    }
  }

  bool SetRate(double rate) override {
    const double hz = kRate * rate;
    // Written as a negated test so that a NaN rate is refused too.
    if (!(hz >= kFrequencyMin && hz <= kFrequencyMax)) return false;
    return mixer->SetFrequency(buffer, static_cast<int>(hz + 0.5)) == kSoundOk;
  }

  void Flush() override {
    mixer->Stop(buffer);
    running = false;
    mixer->SetCurrentPosition(buffer, 0);
    // The cursor must match the new position, or the next Service would count the jump as played
    // frames.
    cursor = 0;
    written = played = 0;
    Silence(0, kRingFrames);
  }

 private:
  // Follows the play cursor; stops the buffer once everything written has been heard.
  void Service() override {
    if (!running) return;
    std::uint32_t now = 0;
    if (mixer->GetCurrentPosition(buffer, &now) != kSoundOk) return;
    // Adding the ring size handles the wrap: from 705000 to 400 is 1000 bytes, 250 frames. Whole
    // laps vanish in the remainder, so Service has to run more often than once per lap.
    const std::uint32_t step = (now + kRingBytes - cursor) % kRingBytes;
    cursor = now;
    played += step / kFrameBytes;
    if (played >= written) {
      // Underrun: the rest was silence. Start again where the next sound will be written.
      played = written;
      mixer->Stop(buffer);
      mixer->SetCurrentPosition(buffer,
                                static_cast<std::uint32_t>((written % kRingFrames) * kFrameBytes));
      cursor = static_cast<std::uint32_t>((written % kRingFrames) * kFrameBytes);
      running = false;
    }
  }

  void Write(std::uint64_t at, const std::int16_t* frames, std::uint32_t count) {
    LockedRange range;
    const auto offset = static_cast<std::uint32_t>((at % kRingFrames) * kFrameBytes);
    if (mixer->Lock(buffer, offset, count * kFrameBytes, &range) != kSoundOk) return;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(frames);
    // A range crossing the ring's end comes in two parts: 1000 frames at frame 176000 fill the
    // last 1600 bytes and then 2400 at the start.
    if (range.first) std::memcpy(range.first, bytes, range.firstBytes);
    if (range.second) std::memcpy(range.second, bytes + range.firstBytes, range.secondBytes);
    mixer->Unlock(buffer, range);
  }

  void Silence(std::uint64_t at, std::uint32_t count) {
    LockedRange range;
    const auto offset = static_cast<std::uint32_t>((at % kRingFrames) * kFrameBytes);
    if (mixer->Lock(buffer, offset, count * kFrameBytes, &range) != kSoundOk) return;
    if (range.first) std::memset(range.first, 0, range.firstBytes);
    if (range.second) std::memset(range.second, 0, range.secondBytes);
    mixer->Unlock(buffer, range);
  }

  // Not owned; it must outlive the sink, whose destructor still calls it.
  Mixer* mixer;
  Mixer::BufferId buffer;
  std::uint64_t written = 0;  // frames written since the start or the last flush
  std::uint64_t played = 0;   // frames the cursor has passed
  std::uint32_t cursor = 0;   // last play cursor seen, in bytes
  bool running = false;
  bool paused = false;
};

}  // namespace

std::unique_ptr<MovieAudioSink> MakeMixerMovieSink(Mixer* mixer) {
  if (!mixer) return nullptr;
  SoundFormat format;
  format.channels = MovieAudioSink::kChannels;
  format.rate = MovieAudioSink::kRate;
  format.bits = 16;
  Mixer::BufferId id = 0;
  if (mixer->CreateBuffer(format, kRingBytes, &id) != kSoundOk) return nullptr;
  return std::make_unique<MixerMovieSink>(mixer, id);
}

}  // namespace kestra
