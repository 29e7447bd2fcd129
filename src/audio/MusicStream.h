// Streamed music: a four-second looping ring refilled a quarter second at a time, with fades.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/SoundBuffer.h"
#include "audio/SoundData.h"
#include "audio/VorbisReader.h"

namespace kestra {

// The stream tick: while a stream plays, the platform posts WM_STREAM_TICK every 60 ms and the
// window procedure answers it with Service, so all decoding and fading runs on the main thread.
class StreamTimer {
 public:
  static constexpr std::uint32_t kPeriodMs = 60;
  ~StreamTimer() { Stop(); }
  void Start();
  void Stop();
  bool Active() const { return active; }

 private:
  bool active = false;
};

// One mixer buffer holds bufferSize bytes (four seconds) and plays looping; blockSize is a
// sixteenth of it. Each Service first steps a fade, then refills every block the play cursor
// has left behind with the next PCM: WAVE bytes straight from the file, or Vorbis decoded as
// far as needed. Looping (mode 2) goes on from loopStart when the data ends; played once
// (mode 1) the ring fills with silence and the stream stops after 16 more blocks, when the last
// sample has surely been heard.
class MusicStream final : public SoundBuffer {
 public:
  static constexpr int kRingBlocks = 16;

  MusicStream();
  ~MusicStream() override;

  // Opens the file (archive member or loose file) as WAVE or Ogg Vorbis in either form. 1 when
  // the stream has a format.
  int Open(const ByteString& name);
  int Load(const ByteString& name, int /*instances*/) override { return Open(name); }
  // Makes the ring buffer in the mixer; returns 0, or -1 without a format or a mixer.
  int CreateInstance(Mixer* device) override;
  void ReleaseAll() override;

  void Play(int instance) override;
  // loopStart in bytes of the sample data.
  void PlayLoop(int instance, int loopStart) override;
  // arg in milliseconds.
  void PlayLoopFrom(int instance, int ms) override;
  void FadeOut(int instance, int seconds) override;
  void FadeIn(int instance, int seconds) override;
  // Stops; a queued track starts in its place.
  void Stop(int /*instance*/) override { StopAndPlayQueued(); }
  void Halt(int instance) override;
  void Seek(int ms) override;
  int UpdatePosition(int instance) override;
  void QueueTrack(const ByteString& name, int volume, int loop) override;
  void Service() override;
  void StopStream() override;
  void PlayStreamLoop() override;
  bool IsStream() const override { return true; }

  void StopAndPlayQueued();
  void FadeStep();
  // Restores a buffer the platform lost and fills it again; true when it did.
  bool RestoreIfLost();
  int Prefill();
  int NeedsRefill();
  void Refill();
  std::uint32_t LoopStartFromMs(int ms) const;
  std::uint32_t LoopStartFromMsClamped(int ms) const { return LoopStartFromMs(ms < 0 ? 0 : ms); }
  void Rewind();

  // What tests look at.
  std::uint32_t BufferSize() const { return bufferSize; }
  std::uint32_t BlockSize() const { return blockSize; }
  std::uint32_t TailFill() const { return tailFill; }
  std::uint32_t LoopStart() const { return loopStart; }
  std::uint32_t StreamDataSize() const { return dataSize; }
  int Mode() const { return mode; }
  int FadeState() const { return fadeState; }
  int MsPerDegree() const { return msPerDegree; }
  int BlocksPlayed() const { return blocksPlayed; }
  bool AtEnd() const { return atEnd; }
  bool TimerActive() const { return timer.Active(); }

 private:
  void ResetStreamFields();
  void FillBlock(std::uint8_t* destination, std::uint32_t length);
  // Copies up to `length` bytes of sample data from the read position; the bytes copied.
  std::uint32_t ReadData(std::uint8_t* destination, std::uint32_t length);
  // Back to the first sample byte + offset (bytes).
  void SeekData(std::uint32_t offset);
  void EndOfOnce();
  void ComputeDurationFromStream();

  FileSoundData file;
  VorbisReader vorbis;
  std::uint64_t dataStart = 0;
  std::uint32_t dataSize = 0;      // sample bytes (WAVE), decoded bytes as far as known (Vorbis)
  std::uint32_t readPosition = 0;  // bytes of sample data consumed
  std::uint32_t prefillBase = 0;   // readPosition when the ring was last filled whole
  std::uint32_t bufferSize = 0;
  std::uint32_t blockSize = 0;
  std::uint32_t writeCursor = 0;
  std::uint32_t playMark = 0;
  std::uint32_t tailFill = 0;
  std::uint32_t loopStart = 0;
  int mode = 0;
  int fadeState = 0;
  int fadeSeconds = 0;
  int msPerDegree = 0;
  std::uint32_t fadeStart = 0;
  std::uint32_t fadeElapsed = 0;
  int fadeStartVolume = 0;
  int fadeTargetVolume = 0;
  bool atEnd = false;
  int blocksPlayed = 0;
  int blocksAfterEnd = 0;
  ByteString queuedName;
  int queuedVolume = 0;
  int queuedLoop = 0;
  Mixer* device = nullptr;
  StreamTimer timer;
  std::vector<std::int16_t> decodeScratch;
};

}  // namespace kestra
