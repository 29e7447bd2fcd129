// Streamed music: opening, the ring and its refills, loops, play-once endings and cosine fades.
#include "audio/MusicStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/WavFile.h"
#include "platform/Platform.h"

namespace kestra {
namespace {

// Streams one sound file through a single looping mixer buffer that is rewritten behind the play
// cursor. Open settles the format, CreateInstance sizes the ring, and Play or PlayLoop fills it
// whole and starts the timer; from then on Service steps the fade and refills. ReadData and
// SeekData hide WAVE and Vorbis behind byte offsets into the PCM, so the rest of the code counts
// in bytes. The state shared by the refills is readPosition for the source, writeCursor for the
// next block to rewrite, and playMark with blocksPlayed for what has been heard. FillBlock alone
// decides, from mode, whether the end of the data loops or winds down.
std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// How much of a WAVE file is read to find its "data" chunk: 64 KiB, and more (up to 16 MiB) for
// files whose metadata chunks (cover pictures, long tags) come before the samples.
constexpr std::size_t kWavHeadBytes = 64 * 1024;
constexpr std::size_t kWavHeadLimit = 16 * 1024 * 1024;

}  // namespace

// Stopping first clears a running timer before it is set again. Refill also reads Active as its
// permission to go on, so the flag matters beyond the platform timer.
void StreamTimer::Start() {
  Stop();
  if (Platform* p = ActivePlatform()) p->SetStreamTimer(kPeriodMs);
  active = true;
}

void StreamTimer::Stop() {
  if (!active) return;
  if (Platform* p = ActivePlatform()) p->SetStreamTimer(0);
  active = false;
}

MusicStream::MusicStream() { instanceCount = 1; }

MusicStream::~MusicStream() { MusicStream::ReleaseAll(); }

// Leaves the queue fields and device alone: a track queued earlier survives Open, and Rewind still
// reads queuedVolume afterwards.
void MusicStream::ResetStreamFields() {
  dataStart = 0;
  dataSize = 0;
  readPosition = 0;
  bufferSize = 0;
  blockSize = 0;
  writeCursor = 0;
  playMark = 0;
  tailFill = 0;
  loopStart = 0;
  mode = 0;
  fadeState = 0;
  fadeSeconds = 0;
  msPerDegree = 0;
  fadeStart = 0;
  fadeElapsed = 0;
  fadeStartVolume = 0;
  fadeTargetVolume = 0;
  atEnd = false;
  blocksPlayed = 0;
  blocksAfterEnd = 0;
}

int MusicStream::Open(const ByteString& name) {
  vorbis.Close();
  ResetStreamFields();
  // Stays kNone until a format is recognised, so CreateInstance refuses a stream whose Open
  // failed.
  kind = SoundKind::kNone;
  instanceCount = 1;
  if (!OpenData(name, file)) {
    lastResult = SoundFileResult::kNotFound;
    return 0;
  }
  std::vector<std::uint8_t> head;
  WavInfo info;
  // Each pass rereads the head from offset 0 at four times the size: 64 KiB, 256 KiB, 1 MiB, 4 MiB
  // and at last 16 MiB.
  for (std::size_t want = kWavHeadBytes;; want *= 4) {
    head.resize(static_cast<std::size_t>(std::min<std::uint64_t>(file.Size(), want)));
    if (!head.empty() && file.ReadAt(0, head.data(), head.size()) != head.size()) {
      lastResult = SoundFileResult::kReadFailed;
      return 0;
    }
    lastResult = ParseWav(head.data(), head.size(), file.Size(), info);
    // "No data" in a head shorter than the file may only mean the chunk lies further on.
    if (lastResult != SoundFileResult::kNoData || head.size() == file.Size() ||
        want >= kWavHeadLimit) {
      break;
    }
  }
  if (lastResult == SoundFileResult::kOk) {
    format = info.format;
    dataStart = info.dataOffset;
    dataSize = info.dataSize;
    kind = SoundKind::kWave;
  } else {
    std::uint64_t start = 0;
    // A file starting with "CRM" has eight bytes before the Vorbis data; bytes 4 to 7 give the PCM
    // size, low byte first. Any other file is tried as Vorbis from offset 0.
    if (head.size() >= 8 && std::memcmp(head.data(), "CRM", 3) == 0) {
      start = 8;
      dataSize = Le32(head.data() + 4);
    }
    lastResult = vorbis.Open(&file, start);
    if (lastResult != SoundFileResult::kOk) return 0;
    format = SoundFormat{vorbis.Channels(), vorbis.Rate(), 16};
    if (start == 0) {
      std::int64_t frames = vorbis.TotalFrames();
      // Frames become PCM bytes: 441000 frames of 16-bit stereo, at 4 bytes each, make 1764000. A
      // count of zero or less leaves dataSize 0, which the loop and position code takes as "length
      // not known yet"; ReadData then raises it.
      std::uint64_t bytes =
          frames > 0 ? static_cast<std::uint64_t>(frames) * format.BlockAlign() : 0;
      dataSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, 0xFFFFFFFFu));
    }
    dataStart = vorbis.HeaderEnd();
    kind = SoundKind::kVorbis;
  }
  ComputeDurationFromStream();
  return 1;
}

// The product is taken in 64 bits because dataSize * 1000 soon exceeds 32. For 1764000 bytes at
// 176400 bytes a second the result is 10000 ms.
void MusicStream::ComputeDurationFromStream() {
  int bps = format.BytesPerSecond();
  durationMs = bps > 0 ? static_cast<int>(static_cast<std::uint64_t>(dataSize) * 1000 /
                                          static_cast<std::uint64_t>(bps))
                       : 0;
}

int MusicStream::CreateInstance(Mixer* target) {
  if (kind == SoundKind::kNone || !target) return -1;
  // A stream stays bound to its first mixer. StopAndPlayQueued clears the pointer before it
  // creates the next buffer.
  if (mixer && mixer != target) return -1;
  std::uint32_t align = static_cast<std::uint32_t>(format.BlockAlign());
  // A quarter second in whole frames (for some formats a sixteenth of four seconds is not).
  blockSize = static_cast<std::uint32_t>(format.BytesPerSecond()) / 4;
  // At 11025 Hz, 16-bit stereo, a quarter second is 11025 bytes; dropping the odd byte gives
  // 11024, or 2756 whole frames, and a ring of 176384.
  blockSize -= blockSize % align;
  bufferSize = blockSize * kRingBlocks;
  // Distance from the end of the data to the next block boundary: 100000 bytes in blocks of 44100
  // leave 11800 in the last one, so 32300. Data ending exactly on a boundary gives a whole block,
  // not 0.
  tailFill = dataSize ? blockSize - dataSize % blockSize : blockSize;
  if (!instances.empty() && instances[0] && mixer) mixer->ReleaseBuffer(instances[0]);
  instances.assign(1, 0);
  mixer = target;
  device = target;
  if (mixer->CreateBuffer(format, bufferSize, &instances[0]) != kSoundOk) {
    // With the list empty ValidInstance fails, so later calls on the stream do nothing to the
    // mixer.
    instances.clear();
    return -1;
  }
  mixer->SetCurrentPosition(instances[0], 0);
  return 0;
}

void MusicStream::ReleaseAll() {
  // The timer goes first, so no further refill is asked for once the buffer and the decoder are
  // gone.
  timer.Stop();
  if (ValidInstance(0)) mixer->Stop(instances[0]);
  decodeScratch.clear();
  SoundBuffer::ReleaseAll();
  vorbis.Close();
}

// Returns whole frames only, and 0 once the source is exhausted. A short count tells FillBlock
// that the data ended.
std::uint32_t MusicStream::ReadData(std::uint8_t* destination, std::uint32_t length) {
  std::uint32_t align = static_cast<std::uint32_t>(format.BlockAlign());
  if (kind == SoundKind::kWave) {
    std::uint32_t left = dataSize > readPosition ? dataSize - readPosition : 0;
    std::uint32_t n = std::min(left, length);
    n = static_cast<std::uint32_t>(file.ReadAt(dataStart + readPosition, destination, n));
    // Keeps readPosition on a frame boundary. With 4-byte frames and 10 bytes left this delivers
    // 8, and the next call, with 2 left, delivers 0.
    n -= n % align;
    readPosition += n;
    return n;
  }
  if (kind != SoundKind::kVorbis) return 0;
  std::size_t frames = length / align;
  decodeScratch.resize(frames * static_cast<std::size_t>(format.channels));
  std::size_t got = vorbis.Read(decodeScratch.data(), frames);
  std::size_t samples = got * static_cast<std::size_t>(format.channels);
  for (std::size_t i = 0; i < samples; ++i) {
    // Going through an unsigned value writes the low byte first on any host: -2 is 0xFFFE and
    // becomes FE, FF.
    auto v = static_cast<std::uint16_t>(decodeScratch[i]);
    destination[i * 2] = static_cast<std::uint8_t>(v);
    destination[i * 2 + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  std::uint32_t bytes = static_cast<std::uint32_t>(got) * align;
  readPosition += bytes;
  // A Vorbis stream shows its true length only as it decodes.
  if (readPosition > dataSize) dataSize = readPosition;
  return bytes;
}

// Rounds down to a whole frame, and an offset the source cannot reach falls back to the start.
// readPosition records the offset actually used, not the one asked for.
void MusicStream::SeekData(std::uint32_t offset) {
  std::uint32_t align = static_cast<std::uint32_t>(format.BlockAlign());
  offset -= offset % align;
  if (kind == SoundKind::kVorbis) {
    if (!vorbis.SeekFrame(offset / align)) {
      vorbis.SeekFrame(0);
      offset = 0;
    }
  } else if (offset >= dataSize) {
    offset = 0;
  }
  readPosition = offset;
}

// Reached from FillBlock while Refill is still in its loop and holds the lock. Stopping the timer
// is what ends that loop, and the buffer itself must survive because Refill unlocks it afterwards.
void MusicStream::EndOfOnce() {
  timer.Stop();
  if (ValidInstance(0)) mixer->Stop(instances[0]);
  Rewind();
}

void MusicStream::FillBlock(std::uint8_t* destination, std::uint32_t length) {
  std::memset(destination, 0, length);
  if (atEnd) {
    // The slot holding the last samples comes up for rewriting again at the 16th block after the
    // end, when it has just been heard. The 17th block stops the stream.
    if (++blocksAfterEnd > kRingBlocks) EndOfOnce();
    return;
  }
  std::uint32_t filled = 0;
  bool emptyPass = false;
  while (filled < length) {
    std::uint32_t n = ReadData(destination + filled, length - filled);
    filled += n;
    if (filled >= length) break;
    // The data ended inside this block.
    if (mode == 2) {
      // Go on from the loop start in the same block; data that yields nothing twice in a row
      // (an empty loop) leaves the rest silent instead of spinning.
      if (n == 0 && emptyPass) break;
      // One empty read is normal when the data ended exactly where the previous block did. Only a
      // second in a row, right after the seek, shows that the loop holds nothing.
      emptyPass = n == 0;
      SeekData(loopStart);
      continue;
    }
    atEnd = true;
    break;
  }
}

// Fills the whole ring from the current read position, wherever Open, Seek or Rewind left it, and
// starts the cursor bookkeeping afresh.
int MusicStream::Prefill() {
  if (!ValidInstance(0)) return 0;
  Mixer::BufferId id = instances[0];
  mixer->SetCurrentPosition(id, 0);
  LockedRange range;
  SoundResult r = mixer->Lock(id, 0, 0, &range);
  if (r != kSoundOk) {
    ReportLockFailure(r);
    return 0;
  }
  // Must be taken before FillBlock moves readPosition: UpdatePosition counts the heard bytes from
  // here.
  prefillBase = readPosition;
  FillBlock(range.first, range.firstBytes);
  mixer->Unlock(id, range);
  writeCursor = 0;
  playMark = 0;
  blocksPlayed = 0;
  return 1;
}

bool MusicStream::RestoreIfLost() {
  if (!ValidInstance(0)) return false;
  std::uint32_t status = 0;
  mixer->GetStatus(instances[0], &status);
  if (!(status & kStatusLost)) return false;
  // Waits 10 ms between tries, so at most about a second, and blocks the caller meanwhile.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (mixer->Restore(instances[0]) != kSoundBufferLost) break;
    if (Platform* p = ActivePlatform()) p->Sleep(10);
  }
  Prefill();
  return true;
}

void MusicStream::Play(int instance) {
  if (instance != 0 || !ValidInstance(0)) return;
  // Set before the ring is filled, because FillBlock looks at mode when the data is shorter than
  // the ring.
  mode = 1;
  // A restored buffer has just been filled; filling it again would skip four seconds.
  if (!RestoreIfLost()) Prefill();
  // The buffer loops even for a track played once, since the ring has to go round; EndOfOnce does
  // the stopping.
  mixer->Play(instances[0], true);
  timer.Start();
}

void MusicStream::PlayLoop(int instance, int start) {
  if (instance != 0 || !ValidInstance(0)) return;
  fadeStartVolume = 0;
  std::uint32_t align = static_cast<std::uint32_t>(format.BlockAlign());
  // Only where a wrap lands. The first pass begins at the current read position, and a start
  // beyond the known data becomes 0.
  loopStart = start > 0 ? static_cast<std::uint32_t>(start) : 0;
  loopStart -= loopStart % align;
  if (dataSize && loopStart >= dataSize) loopStart = 0;
  mode = 2;
  if (!RestoreIfLost()) Prefill();
  mixer->Play(instances[0], true);
  timer.Start();
}

void MusicStream::PlayLoopFrom(int instance, int ms) {
  PlayLoop(instance, static_cast<int>(LoopStartFromMs(ms)));
}

// Uses 44.1 frames per millisecond as 441/10, with 441/20 and 441/40 for the halved rates; other
// rates loop from the start. At 44100 Hz, 16-bit stereo, 1500 ms gives 264600 bytes. The result
// can fall inside a frame, as 3 ms gives 529, and PlayLoop rounds that down to 528.
std::uint32_t MusicStream::LoopStartFromMs(int ms) const {
  int divisor = 0;
  if (format.rate == 44100) divisor = 10;
  if (format.rate == 22050) divisor = 20;
  if (format.rate == 11025) divisor = 40;
  if (divisor == 0 || ms < 0) return 0;
  std::uint64_t bytes = static_cast<std::uint64_t>(format.bits / 8) *
                        static_cast<std::uint64_t>(format.channels) *
                        static_cast<std::uint64_t>(ms) * 441 / static_cast<std::uint64_t>(divisor);
  if (bytes >= dataSize) return 0;
  return static_cast<std::uint32_t>(bytes);
}

void MusicStream::FadeOut(int instance, int seconds) {
  if (instance != 0 || !IsPlaying(0) || fadeState == 2) return;
  fadeState = 2;
  fadeSeconds = seconds;
  // A fade runs through 90 degrees. Two seconds give 22 ms a degree after truncation, so it ends
  // after 1980 ms.
  msPerDegree = seconds > 0 ? seconds * 1000 / 90 : 0;
  fadeStart = TimeGetTime();
  if (fadeStart == 0) fadeStart = 1;  // 0 means "no fade running"
  fadeElapsed = 0;
  fadeStartVolume = GetVolume(0);
}

// Not used by the scripts; made the mirror of FadeOut: from silence up to the volume the stream
// has now, along a sine, over `seconds`.
void MusicStream::FadeIn(int instance, int seconds) {
  if (instance != 0 || !ValidInstance(0)) return;
  // During a running fade-in the present volume is only partway up, so the earlier target is kept.
  fadeTargetVolume = fadeState == 1 ? fadeTargetVolume : GetVolume(0);
  fadeState = 1;
  fadeSeconds = seconds;
  msPerDegree = seconds > 0 ? seconds * 1000 / 90 : 0;
  fadeStart = TimeGetTime();
  if (fadeStart == 0) fadeStart = 1;
  fadeElapsed = 0;
  // -9999, not -10000: silence is how a finished fade-out is recognised.
  SetVolume(0, kVolumeMin + 1);
}

void MusicStream::FadeStep() {
  if (fadeStart == 0 || fadeState == 0) return;
  std::uint32_t now = TimeGetTime();
  // fadeStart holds the time of the previous step, so only the time since then is added. Unsigned
  // subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
  fadeElapsed += now - fadeStart;
  fadeStart = now ? now : 1;
  // A fade of under a second's ninetieth has no degree to wait for: it is over at once.
  std::uint32_t degrees =
      msPerDegree > 0 ? fadeElapsed / static_cast<std::uint32_t>(msPerDegree) : 90;
  if (fadeState == 2) {
    // Scales the height above -10000 by the cosine: from volume 0, 60 degrees gives -4998. At 90
    // the formula would stop near -9997, which Refill does not take as silence, so kVolumeMin is
    // set outright.
    double v = std::cos(degrees * 0.01745) * (fadeStartVolume + 10000) - 10000;
    SetVolume(0, degrees >= 90 ? kVolumeMin : static_cast<int>(std::trunc(v)));
  } else {
    if (degrees >= 90) {
      SetVolume(0, fadeTargetVolume);
      fadeState = 0;
      fadeStart = 0;
      return;
    }
    double v = std::sin(degrees * 0.01745) * (fadeTargetVolume + 10000) - 10000;
    SetVolume(0, std::max(kVolumeMin + 1, static_cast<int>(std::trunc(v))));
  }
}

// Not a plain query: a true answer counts one block as played and moves playMark. With a ring of
// 705600, a mark of 661500 and the cursor at 22050, the distance wraps to 66150, over one block of
// 44100; the mark becomes 0 and the next call answers 0.
int MusicStream::NeedsRefill() {
  if (!ValidInstance(0) || blockSize == 0) return 0;
  std::uint32_t play = 0;
  mixer->GetCurrentPosition(instances[0], &play);
  std::int64_t distance = static_cast<std::int64_t>(play) - playMark;
  if (distance < 0) distance += bufferSize;
  if (distance < static_cast<std::int64_t>(blockSize)) return 0;
  ++blocksPlayed;
  playMark = (playMark + blockSize) % bufferSize;
  return 1;
}

void MusicStream::Refill() {
  if (!ValidInstance(0)) return;
  if (fadeState == 2 && GetVolume(0) < kVolumeMin + 1) {
    // The fade-out reached silence.
    timer.Stop();
    mixer->Stop(instances[0]);
    int wasMode = mode;
    fadeState = 0;
    fadeStart = 0;
    fadeElapsed = 0;
    // With an empty queue StopAndPlayQueued merely leaves a play-once track stopped. A looping
    // track with nothing queued is rewound instead, ready to be played again.
    if (!queuedName.Empty() || wasMode == 1) {
      StopAndPlayQueued();
    } else {
      Rewind();
    }
    return;
  }
  UpdatePosition(0);
  // Every block the cursor has left behind, not just one: after a long stall (or ticks that
  // the platform folded into one) the ring is brought up to date before it comes round again.
  for (int i = 0; i < kRingBlocks && timer.Active() && NeedsRefill(); ++i) {
    LockedRange range;
    SoundResult r = mixer->Lock(instances[0], writeCursor, blockSize, &range);
    if (r != kSoundOk) return;
    // The block never wraps: the ring is a whole number of blocks.
    FillBlock(range.first, range.firstBytes);
    if (!ValidInstance(0)) return;
    mixer->Unlock(instances[0], range);
    // Prefill puts writeCursor and playMark both at 0, and a refilled block moves each by
    // blockSize, so the block rewritten is the one just heard.
    writeCursor = (writeCursor + blockSize) % bufferSize;
  }
}

void MusicStream::Service() {
  // The fade goes first so that Refill acts on reached silence in the same tick.
  FadeStep();
  Refill();
}

int MusicStream::UpdatePosition(int instance) {
  if (instance != 0 || !ValidInstance(0) || bufferSize == 0) return positionMs;
  std::uint32_t play = 0;
  mixer->GetCurrentPosition(instances[0], &play);
  std::int64_t distance = static_cast<std::int64_t>(play) - playMark;
  if (distance < 0) distance += bufferSize;
  // Heard bytes are those before the last whole fill, the blocks counted since, and the way into
  // the current block.
  std::uint64_t bytes = prefillBase + static_cast<std::uint64_t>(blocksPlayed) * blockSize +
                        static_cast<std::uint64_t>(distance);
  if (dataSize && bytes >= dataSize) {
    if (mode == 2 && dataSize > loopStart) {
      // Folds repeated passes back into the loop. With 1000000 bytes of data and a loop start of
      // 200000, 1900000 heard bytes become 300000.
      bytes = loopStart + (bytes - dataSize) % (dataSize - loopStart);
    } else {
      bytes = dataSize;
    }
  }
  int bps = format.BytesPerSecond();
  if (bps > 0) positionMs = static_cast<int>(bytes * 1000 / static_cast<std::uint64_t>(bps));
  return positionMs;
}

void MusicStream::QueueTrack(const ByteString& name, int volume, int loop) {
  queuedName = name;
  queuedVolume = volume;
  queuedLoop = loop;
}

void MusicStream::StopAndPlayQueued() {
  timer.Stop();
  if (ValidInstance(0)) mixer->Stop(instances[0]);
  if (queuedName.Empty()) return;
  // The queue is copied and emptied before opening, so a track that fails to open is not tried
  // again at the next stop.
  ByteString name = queuedName;
  int volume = queuedVolume;
  int loop = queuedLoop;
  queuedName = ByteString();
  Mixer* target = device;
  MusicStream::ReleaseAll();
  // Only after ReleaseAll, which needs the mixer to free the old buffer.
  mixer = nullptr;
  if (!Open(name) || CreateInstance(target) != 0) return;
  if (loop == 1) {
    PlayLoop(0, 0);
  } else {
    Play(0);
  }
  SetVolume(0, volume);
}

void MusicStream::Seek(int ms) {
  if (!ValidInstance(0) || ms < 0) return;
  // WAVE seeks go to whole seconds, Vorbis to the frame. At 44100 Hz, 16-bit stereo, 2700 ms
  // becomes 352800 bytes for WAVE and 476280 for Vorbis.
  std::uint64_t bytes = static_cast<std::uint64_t>(ms / 1000) * format.BytesPerSecond();
  if (kind == SoundKind::kVorbis) {
    bytes = static_cast<std::uint64_t>(ms) * format.rate / 1000 * format.BlockAlign();
  }
  SeekData(static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, 0xFFFFFFFFu)));
  // Must be cleared before Prefill, or FillBlock would read nothing from the new position.
  atEnd = false;
  blocksAfterEnd = 0;
  Prefill();
}

void MusicStream::Halt(int /*instance*/) {
  timer.Stop();
  if (ValidInstance(0)) mixer->Stop(instances[0]);
}

// Stops the buffer only. The timer and the ring bookkeeping stay as they are, so PlayStreamLoop
// can go on without a new fill.
void MusicStream::StopStream() {
  if (ValidInstance(0)) mixer->Stop(instances[0]);
}

void MusicStream::PlayStreamLoop() {
  if (ValidInstance(0)) mixer->Play(instances[0], true);
}

void MusicStream::Rewind() {
  if (ValidInstance(0)) mixer->Stop(instances[0]);
  blocksPlayed = 0;
  blocksAfterEnd = 0;
  atEnd = false;
  writeCursor = 0;
  playMark = 0;
  prefillBase = 0;
  positionMs = 0;
  tailFill = blockSize && dataSize ? blockSize - dataSize % blockSize : blockSize;
  // A finished fade-out leaves the buffer at kVolumeMin. This puts back the volume last given to
  // QueueTrack, or 0 if there was none.
  SetVolume(0, queuedVolume);
  // Moves the source only; the ring keeps its old contents until the next Prefill.
  SeekData(kind == SoundKind::kWave ? loopStart : 0);
  if (ValidInstance(0)) mixer->SetCurrentPosition(instances[0], 0);
}

}  // namespace kestra
