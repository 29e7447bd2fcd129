// The sound service the audio subsystem plays through: result codes, buffer formats and status.
#pragma once

#include <cstdint>

namespace kestra {

// Results are 32-bit codes as the audio code has always checked them: 0 is success, negative is
// failure. The four named errors are the ones the engine reports by name.
using SoundResult = std::int32_t;
inline constexpr SoundResult kSoundOk = 0;
inline constexpr SoundResult kSoundInvalidParam = static_cast<std::int32_t>(0x80070057u);
inline constexpr SoundResult kSoundInvalidCall = static_cast<std::int32_t>(0x88780032u);
inline constexpr SoundResult kSoundPrioLevelNeeded = static_cast<std::int32_t>(0x88780046u);
inline constexpr SoundResult kSoundBufferLost = static_cast<std::int32_t>(0x88780096u);
inline constexpr SoundResult kSoundOutOfMemory = static_cast<std::int32_t>(0x8007000Eu);
inline constexpr SoundResult kSoundFail = static_cast<std::int32_t>(0x80004005u);

// Units of the buffer controls.
inline constexpr int kVolumeMin = -10000;  // hundredths of a decibel; -10000 is silence
inline constexpr int kVolumeMax = 0;
inline constexpr int kPanLeft = -10000;
inline constexpr int kPanRight = 10000;
inline constexpr int kFrequencyMin = 100;
inline constexpr int kFrequencyMax = 100000;

// GetStatus bits.
inline constexpr std::uint32_t kStatusPlaying = 0x1;
inline constexpr std::uint32_t kStatusLost = 0x2;
inline constexpr std::uint32_t kStatusLooping = 0x4;

// PCM layout of a buffer: 1 or 2 channels of 8-bit unsigned or 16-bit signed samples.
struct SoundFormat {
  int channels = 2;
  int rate = 44100;
  int bits = 16;

  int BlockAlign() const { return channels * bits / 8; }
  int BytesPerSecond() const { return rate * BlockAlign(); }
  bool IsPlayable() const {
    return (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && rate >= kFrequencyMin &&
           rate <= kFrequencyMax;
  }
};

// The one or two ranges of a locked region: the second is used when the range wraps past the
// buffer's end.
struct LockedRange {
  std::uint8_t* first = nullptr;
  std::uint32_t firstBytes = 0;
  std::uint8_t* second = nullptr;
  std::uint32_t secondBytes = 0;
};

// Linear gain of an attenuation in hundredths of a decibel: 10^(att / 2000), 0 at -10000 and
// below, 1 at 0 and above.
float GainFromAttenuation(int hundredthsOfDb);

}  // namespace kestra
