// Ogg Vorbis decoding through vorbisfile, reading from a SoundData window with our callbacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "audio/SoundData.h"

namespace kestra {

// Decodes to interleaved 16-bit PCM, each float sample converted as trunc(sample * 32767)
// clamped to -32768..32767. The stream starts at `start` inside the data (8 for the "CRM" form).
class VorbisReader {
 public:
  VorbisReader();
  ~VorbisReader();
  VorbisReader(const VorbisReader&) = delete;
  VorbisReader& operator=(const VorbisReader&) = delete;

  // kNotVorbis when the bytes are not an Ogg Vorbis stream, kBadVorbisHeader when its headers
  // are damaged, kUnsupportedFormat for more than two channels or a rate outside 100..100000.
  SoundFileResult Open(SoundData* data, std::uint64_t start);
  void Close();
  bool IsOpen() const;
  int Channels() const { return channels; }
  int Rate() const { return rate; }
  // Frames of the whole stream, or -1 when the stream cannot say.
  std::int64_t TotalFrames();

  // Decodes up to `frames` frames into `out`. Returns the frames written; 0 at the end of the
  // stream or when the rest of it is damaged beyond recovery (the frames before stay good).
  std::size_t Read(std::int16_t* out, std::size_t frames);
  // Moves to frame `frame` of the stream (0 restarts it).
  bool SeekFrame(std::uint64_t frame);

  // Offset just after the header pages, for restarting the decoder (as far as vorbisfile says).
  std::uint64_t HeaderEnd() const { return headerEnd; }

  // vorbisfile's handle and our read position; public only for the callbacks.
  struct State;

 private:
  bool OpenStream(bool seekable);

  std::unique_ptr<State> state;
  int channels = 0;
  int rate = 0;
  std::uint64_t headerEnd = 0;
};

}  // namespace kestra
