// Helpers of the audio tests: WAVE images made in memory, Ogg files made with oggenc, levels.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/TestPaths.h"

namespace kestra::test {

inline void PutLe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

// A RIFF WAVE image: optional extra chunks before "data", a chosen format tag.
struct WavLayout {
  int channels = 2;
  int rate = 44100;
  int bits = 16;
  int formatTag = 1;
  std::vector<std::uint8_t> before;  // raw chunks placed between "fmt " and "data"
};

inline std::vector<std::uint8_t> MakeWav(const WavLayout& layout,
                                         const std::vector<std::uint8_t>& pcm) {
  std::vector<std::uint8_t> out;
  PutTag(out, "RIFF");
  PutLe(out, static_cast<std::uint32_t>(36 + layout.before.size() + pcm.size()), 4);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutLe(out, 16, 4);
  PutLe(out, static_cast<std::uint32_t>(layout.formatTag), 2);
  PutLe(out, static_cast<std::uint32_t>(layout.channels), 2);
  PutLe(out, static_cast<std::uint32_t>(layout.rate), 4);
  int align = layout.channels * layout.bits / 8;
  PutLe(out, static_cast<std::uint32_t>(layout.rate * align), 4);
  PutLe(out, static_cast<std::uint32_t>(align), 2);
  PutLe(out, static_cast<std::uint32_t>(layout.bits), 2);
  for (std::uint8_t b : layout.before) out.push_back(b);
  PutTag(out, "data");
  PutLe(out, static_cast<std::uint32_t>(pcm.size()), 4);
  for (std::uint8_t b : pcm) out.push_back(b);
  return out;
}

inline std::vector<std::uint8_t> Pcm16(const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> out;
  for (std::int16_t s : samples) PutLe(out, static_cast<std::uint16_t>(s), 2);
  return out;
}

// Stereo frames whose left sample is a ramp that names the frame (frame % 20000 + 1000) and
// whose right sample is its negative: a stretch of output shows exactly which frames played.
inline std::vector<std::int16_t> RampFrames(int frames) {
  std::vector<std::int16_t> s;
  for (int i = 0; i < frames; ++i) {
    auto v = static_cast<std::int16_t>(i % 20000 + 1000);
    s.push_back(v);
    s.push_back(static_cast<std::int16_t>(-v));
  }
  return s;
}

// A sine of `hz` at `amplitude`, stereo, 16-bit.
inline std::vector<std::int16_t> SineFrames(int frames, int rate, double hz, double amplitude) {
  std::vector<std::int16_t> s;
  for (int i = 0; i < frames; ++i) {
    auto v = static_cast<std::int16_t>(amplitude * std::sin(2 * M_PI * hz * i / rate));
    s.push_back(v);
    s.push_back(v);
  }
  return s;
}

// Root mean square of interleaved stereo samples [from, to) frames, left channel.
inline double RmsLeft(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
  double sum = 0;
  std::size_t n = 0;
  for (std::size_t f = from; f < to && f * 2 < s.size(); ++f, ++n) {
    double v = s[f * 2];
    sum += v * v;
  }
  return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

// Encodes a WAVE file with oggenc (vorbis-tools) and returns the Ogg bytes; empty on failure.
inline std::string EncodeOgg(const std::string& dir, const std::vector<std::uint8_t>& wav,
                             const std::string& name = "tone") {
  std::string wavPath = dir + "/" + name + ".wav";
  std::string oggPath = dir + "/" + name + ".ogg";
  if (!WriteFileBytes(wavPath, std::string(wav.begin(), wav.end()))) return {};
  std::string output;
  if (RunCommand("oggenc -Q -q 4 -o '" + oggPath + "' '" + wavPath + "'", &output) != 0) return {};
  return ReadFileBytes(oggPath);
}

inline std::vector<std::uint8_t> Bytes(const std::string& s) {
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

}  // namespace kestra::test
