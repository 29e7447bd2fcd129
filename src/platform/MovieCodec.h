// The interface between MovieDecoder and the decoder module that does the work (kestra-movie.so,
// which links FFmpeg), with the names of the module's entry points.
#pragma once

#include <cstdint>

#include "platform/MovieDecoder.h"

namespace kestra {

// One opened movie inside the module; MovieDecoder's operations, one for one (see there).
class MovieCodec {
 public:
  virtual ~MovieCodec() = default;
  virtual int SourceWidth() const = 0;
  virtual int SourceHeight() const = 0;
  virtual bool HasAudio() const = 0;
  virtual std::int64_t DurationMs() const = 0;
  virtual MovieResult SetOutput(int width, int height, PixelFormat format) = 0;
  virtual void SetAudioSink(MovieAudioSink* sink) = 0;
  virtual bool Advance(std::int64_t ms) = 0;
  virtual PixelView Frame() const = 0;
  virtual bool Finished() const = 0;
  virtual std::int64_t EndMs() const = 0;
  virtual int FramesShown() const = 0;
  virtual MovieResult Restart() = 0;
};

// Changes whenever MovieCodec or the entry points change, so that a module left over from
// another build is refused rather than called wrongly.
inline constexpr int kMovieCodecVersion = 1;

// int KestraMovieCodecVersion();
inline constexpr const char* kMovieCodecVersionEntry = "KestraMovieCodecVersion";
// MovieCodec* KestraOpenMovieCodec(MovieByteSource* source, std::int32_t* result): takes the
// source (deleting it on failure); null with the result set when the movie cannot be opened.
inline constexpr const char* kMovieCodecOpenEntry = "KestraOpenMovieCodec";
inline constexpr const char* kMovieCodecModule = "kestra-movie.so";

}  // namespace kestra
