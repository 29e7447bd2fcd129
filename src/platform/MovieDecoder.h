// Video file decoding for the movie player: frames scaled to a target size, sound as 44.1 kHz PCM.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace kestra {

// Results are 32-bit codes in the style the movie player has always returned: 0 is success,
// negative is failure, so a caller can hand them on unchanged.
using MovieResult = std::int32_t;
inline constexpr MovieResult kMovieOk = 0;
inline constexpr MovieResult kMovieFail = static_cast<std::int32_t>(0x80004005u);
inline constexpr MovieResult kMovieFileNotFound = static_cast<std::int32_t>(0x80070002u);
inline constexpr MovieResult kMovieOutOfMemory = static_cast<std::int32_t>(0x8007000Eu);
inline constexpr MovieResult kMovieInvalidArg = static_cast<std::int32_t>(0x80070057u);
// The bytes are not a container the decoder knows, or it is damaged beyond reading.
inline constexpr MovieResult kMovieUnknownFormat = static_cast<std::int32_t>(0x80040241u);
// The container holds no video stream that can be decoded.
inline constexpr MovieResult kMovieNoVideo = static_cast<std::int32_t>(0x80040265u);

// Where decoded movie sound goes: interleaved 16-bit stereo frames at kRate, pushed in the order
// they play. The movie player owns one sink per playing slot; the sound mixer provides the real
// one, tests record what arrives.
class MovieAudioSink {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kChannels = 2;

  virtual ~MovieAudioSink() = default;
  virtual void Push(const std::int16_t* frames, std::size_t count) = 0;
  // Hundredths of a decibel, -10000..0. False when the sink cannot apply it.
  virtual bool SetVolume(int hundredthsOfDb) = 0;
  virtual void SetPaused(bool paused) = 0;
  // Playback speed (1.0 normal): sound played faster or slower, its pitch with it, as a sound
  // card clocked differently would. False when the sink cannot follow that speed.
  virtual bool SetRate(double /*rate*/) { return false; }
  // Drops everything queued and not yet heard (stop, rewind).
  virtual void Flush() = 0;
  // Called on every update of the movie, pushed sound or not, so a sink can follow its output.
  virtual void Service() {}
};

// A seekable stream of container bytes. Reading through this instead of a path lets the same
// decoder run over a file, a memory buffer or damaged bytes from a fuzzer.
class MovieByteSource {
 public:
  virtual ~MovieByteSource() = default;
  // Up to `size` bytes into `out`; the count read, 0 at the end, negative on a read error.
  virtual int Read(std::uint8_t* out, int size) = 0;
  // Absolute position; false when it lies outside the stream.
  virtual bool SeekTo(std::int64_t position) = 0;
  virtual std::int64_t Position() const = 0;
  virtual std::int64_t Size() const = 0;  // -1 when unknown
};

std::unique_ptr<MovieByteSource> MemoryMovieSource(std::vector<std::uint8_t> bytes);
// nullptr with `result` = kMovieFileNotFound when the file cannot be opened.
std::unique_ptr<MovieByteSource> FileMovieSource(const std::string& path, MovieResult* result);

// One opened movie. Decoding is driven by the caller's clock: AdvanceTo(t) decodes every frame
// whose time has come and keeps the latest, so a slow caller drops frames and a run under a
// virtual clock is exactly repeatable. Sound met on the way is resampled and pushed to the sink.
// Nothing here blocks or starts a thread.
class MovieDecoder {
 public:
  ~MovieDecoder();
  MovieDecoder(const MovieDecoder&) = delete;
  MovieDecoder& operator=(const MovieDecoder&) = delete;

  // Reads the container's header and opens its first video stream (and first audio stream, if
  // any). nullptr with `result` set on failure; never throws.
  static std::unique_ptr<MovieDecoder> Open(std::unique_ptr<MovieByteSource> source,
                                            MovieResult* result);
  static std::unique_ptr<MovieDecoder> OpenFile(const std::string& path, MovieResult* result);

  int SourceWidth() const;
  int SourceHeight() const;
  bool HasAudio() const;
  // The container's length in milliseconds, or -1 when it does not say.
  std::int64_t DurationMs() const;

  // Frames come out scaled to width x height in `format` (defaults: source size, XRGB32).
  // kMovieInvalidArg for a size outside 1..8192.
  MovieResult SetOutput(int width, int height, PixelFormat format);
  // Sound is decoded only while a sink is set. Not owned.
  void SetAudioSink(MovieAudioSink* sink);

  // Decodes up to media time `ms`. True when a new picture became current.
  bool AdvanceTo(std::int64_t ms);
  // The current picture (empty before the first one).
  PixelView Frame() const;
  // True once every packet has been read and every frame given out.
  bool Finished() const;
  // Media time at which the movie's last frame (or last sound) ends; valid once Finished.
  std::int64_t EndMs() const;
  // Pictures made current since Open or the last Rewind.
  int FramesShown() const;
  // Back to the start, as if just opened (the current picture stays until the next one).
  MovieResult Rewind();

 private:
  struct Impl;
  explicit MovieDecoder(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl;
};

}  // namespace kestra
