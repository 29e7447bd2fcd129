// Small movies made with the ffmpeg command line, once per build tree, for the movie tests.
#pragma once

#include <string>

namespace kestra::test {

// The kinds of clip the tests use. Unless said otherwise they are 64x48 at 10 pictures a second,
// 2 s long: SMPTE colour bars (seven bars over the top two thirds) in MPEG-4 Visual at the
// highest quality.
enum class Clip {
  kBarsWithTone,  // AVI, with a 440 Hz tone, 22050 Hz mono PCM
  kBarsSilent,    // AVI, no sound stream
  kBarsMp4,       // MP4 with AAC sound
  kToneOnly,      // a WAVE file: sound and no picture
  kShortTone,     // AVI, 6 s of bars with only 0.5 s of tone at the start
  kBarsMpeg1,     // MPEG-1 program stream (video and MP2 sound) at 25 pictures a second
  kBarsWmv,       // ASF with WMV2 video and WMA2 sound at 25 pictures a second
};

// Path of the clip, made on first use (an empty string when ffmpeg failed; `error` says why).
std::string ClipPath(Clip clip, std::string* error = nullptr);

}  // namespace kestra::test
