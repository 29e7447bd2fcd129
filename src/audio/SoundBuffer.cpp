// Sound buffers held whole: loading, round-robin instances and the per-instance controls.
#include "audio/SoundBuffer.h"

#include <algorithm>
#include <cstring>

#include "platform/Encoding.h"
#include "platform/Platform.h"
#include "platform/WinTypes.h"

namespace kestra {

// Keeps a sound's PCM in memory and copies it into one mixer buffer per instance, so that the
// sound can overlap itself. Load or LoadFrom fetches the data and sets up empty instance slots;
// CreateInstance then makes and fills a buffer and returns the index that the controls take. The
// controls check that index with ValidInstance before they touch the mixer, and clamp what they
// set. All instances share one format, one duration and one last known position.
SoundBuffer::~SoundBuffer() { SoundBuffer::ReleaseAll(); }

void SoundBuffer::Attach(PackArchive* soundArchive, const ByteString& path) {
  SetArchive(soundArchive, path);
}

void SoundBuffer::ComputeDuration() {
  int bps = format.BytesPerSecond();
  durationMs = bps > 0 ? static_cast<int>(static_cast<std::uint64_t>(DataSize()) * 1000 /
                                          static_cast<std::uint64_t>(bps))
                       : 0;
}

int SoundBuffer::Load(const ByteString& name, int count) {
  if (count > kMaxInstances || count < 1) return 0;
  inUse = 1;
  instanceCount = count;
  int loaded = LoadWav(name);
  // A missing file is not worth a second look as Vorbis; a file that is not WAVE is.
  if (!loaded && lastResult != SoundFileResult::kNotFound) loaded = LoadVorbis(name) == 1;
  if (!loaded) return 0;
  // Old buffers were made for the previous sound's size and format, so they cannot be reused. A
  // zero in the new list means "not created yet", and CreateInstance makes the buffer when that
  // slot's turn comes. A failed load returns before this and keeps the old buffers.
  for (Mixer::BufferId id : instances) {
    if (id && mixer) mixer->ReleaseBuffer(id);
  }
  instances.assign(static_cast<std::size_t>(count), 0);
  nextInstance = 0;
  ComputeDuration();
  return 1;
}

int SoundBuffer::LoadFrom(const std::uint8_t* bytes, std::size_t size, int count) {
  if (count > kMaxInstances || count < 1) return 0;
  instanceCount = count;
  int loaded = LoadWavFrom(bytes, size);
  // Bytes in memory cannot be "not found", so any WAVE failure leads to a try as Vorbis.
  if (!loaded) loaded = LoadVorbisFrom(bytes, size) == 1;
  if (!loaded) return 0;
  for (Mixer::BufferId id : instances) {
    if (id && mixer) mixer->ReleaseBuffer(id);
  }
  instances.assign(static_cast<std::size_t>(count), 0);
  nextInstance = 0;
  ComputeDuration();
  return 1;
}

void SoundBuffer::CreateSilence(int channels, int rate, int bits) {
  ReleaseAll();
  format = SoundFormat{channels, rate, bits};
  kind = SoundKind::kWave;
  // Unsigned 8-bit samples rest at 0x80, wider ones at 0. The byte count is fixed, so the length
  // follows the format: half a second at 44100 Hz 16-bit stereo, four seconds at 22050 Hz 8-bit
  // mono.
  data.assign(88200, bits == 8 ? 0x80 : 0);
  inUse = 1;
  instanceCount = 1;
  instances.assign(1, 0);
  nextInstance = 0;
  ComputeDuration();
}

void SoundBuffer::ReportLockFailure(SoundResult result) {
  ShowMessageBox(ByteString(Utf8ToSjis("サウンドバッファのロックに失敗")), ByteString(), MB_OK);
  const char* name = nullptr;
  if (result == kSoundInvalidParam) name = "DSERR_INVALIDPARAM";
  if (result == kSoundInvalidCall) name = "DSERR_INVALIDCALL";
  if (result == kSoundPrioLevelNeeded) name = "DSERR_PRIOLEVELNEEDED";
  if (result == kSoundBufferLost) name = "DSERR_BUFFERLOST";
  if (name) ShowMessageBox(ByteString(name), ByteString(), MB_OK);
}

// Needs loaded data and an instance list, and keeps to the mixer of the first call. With two
// instances, successive calls return 0, 1, 0.
int SoundBuffer::CreateInstance(Mixer* device) {
  if (instances.empty() || !device || data.empty()) return -1;
  if (mixer && mixer != device) return -1;
  mixer = device;
  int index = nextInstance;
  Mixer::BufferId& id = instances[static_cast<std::size_t>(index)];
  if (!id) {
    if (mixer->CreateBuffer(format, DataSize(), &id) != kSoundOk) {
      id = 0;
      return -1;
    }
  }
  // The slot may still be playing from an earlier round, which is cut off here. Position and
  // volume are reset, but pan and frequency keep what was last set on that buffer.
  mixer->Stop(id);
  mixer->SetCurrentPosition(id, 0);
  mixer->SetVolume(id, 0);
  LockedRange range;
  SoundResult r = mixer->Lock(id, 0, 0, &range);
  if (r != kSoundOk) {
    ReportLockFailure(r);
    return -1;
  }
  std::memcpy(range.first, data.data(), range.firstBytes);
  mixer->Unlock(id, range);
  // Advances only on success, so a failed call tries the same slot next time.
  nextInstance = (index + 1) % static_cast<int>(instances.size());
  return index;
}

// Empties the instance list as well, so a new load must come before CreateInstance. The mixer
// pointer stays, and with it the tie to that mixer.
void SoundBuffer::ReleaseAll() {
  for (Mixer::BufferId id : instances) {
    if (id && mixer) {
      mixer->Stop(id);
      mixer->ReleaseBuffer(id);
    }
  }
  instances.clear();
  nextInstance = 0;
  ReleaseData();
}

// True only when a mixer is set, the index is in range and that slot's buffer has been created.
// Between Load and CreateInstance every index fails this test.
bool SoundBuffer::ValidInstance(int instance) const {
  return mixer && instance >= 0 && instance < static_cast<int>(instances.size()) &&
         instances[static_cast<std::size_t>(instance)] != 0;
}

Mixer::BufferId SoundBuffer::InstanceBuffer(int instance) const {
  if (instance < 0 || instance >= static_cast<int>(instances.size())) return 0;
  return instances[static_cast<std::size_t>(instance)];
}

void SoundBuffer::SetFrequency(int instance, int hz) {
  if (!ValidInstance(instance)) return;
  mixer->SetFrequency(InstanceBuffer(instance), std::clamp(hz, kFrequencyMin, kFrequencyMax));
}

// An index without a buffer reads as 0 Hz here, but SetFrequency then ignores the call.
void SoundBuffer::AdjustFrequency(int instance, int delta) {
  SetFrequency(instance, GetFrequency(instance) + delta);
}

int SoundBuffer::GetFrequency(int instance) {
  int hz = 0;
  if (ValidInstance(instance)) mixer->GetFrequency(InstanceBuffer(instance), &hz);
  return hz;
}

void SoundBuffer::SetPan(int instance, int pan) {
  if (!ValidInstance(instance)) return;
  mixer->SetPan(InstanceBuffer(instance), std::clamp(pan, kPanLeft, kPanRight));
}

void SoundBuffer::AdjustPan(int instance, int delta) { SetPan(instance, GetPan(instance) + delta); }

int SoundBuffer::GetPan(int instance) {
  int pan = 0;
  if (ValidInstance(instance)) mixer->GetPan(InstanceBuffer(instance), &pan);
  return pan;
}

void SoundBuffer::SetVolume(int instance, int volume) {
  if (!ValidInstance(instance)) return;
  mixer->SetVolume(InstanceBuffer(instance), std::clamp(volume, kVolumeMin, kVolumeMax));
}

void SoundBuffer::AdjustVolume(int instance, int delta) {
  SetVolume(instance, GetVolume(instance) + delta);
}

int SoundBuffer::GetVolume(int instance) {
  // An index without a buffer reads as silence, because 0 would look like an audible level.
  int volume = kVolumeMin;
  if (ValidInstance(instance)) mixer->GetVolume(InstanceBuffer(instance), &volume);
  return volume;
}

void SoundBuffer::Play(int instance) {
  if (instances.empty()) return;
  if (!inUse) {
    ShowMessageBox(ByteString(Utf8ToSjis("使用していない")), ByteString(), MB_OK);
    return;
  }
  if (!ValidInstance(instance)) return;
  // Playback goes on from the buffer's cursor without rewinding; CreateInstance is what sets it to
  // the start.
  UpdatePosition(instance);
  mixer->Play(InstanceBuffer(instance), false);
}

// The mixer repeats the whole buffer, so a loop start has no effect on a plain sound.
void SoundBuffer::PlayLoop(int instance, int /*loopStart*/) {
  if (!inUse || !ValidInstance(instance)) return;
  mixer->Play(InstanceBuffer(instance), true);
}

void SoundBuffer::Stop(int instance) {
  if (ValidInstance(instance)) mixer->Stop(InstanceBuffer(instance));
}

int SoundBuffer::IsPlaying(int instance) {
  if (!ValidInstance(instance)) return 0;
  std::uint32_t status = 0;
  mixer->GetStatus(InstanceBuffer(instance), &status);
  return (status & kStatusPlaying) ? 1 : 0;
}

int SoundBuffer::UpdatePosition(int instance) {
  if (!ValidInstance(instance)) return positionMs;
  std::uint32_t cursor = 0;
  mixer->GetCurrentPosition(InstanceBuffer(instance), &cursor);
  int bps = format.BytesPerSecond();
  if (bps > 0) {
    // In 32 bits the product would overflow beyond 4294967 bytes, about 24 seconds at 44100 Hz
    // 16-bit stereo. A cursor of 88200 in that format gives 500 ms.
    positionMs = static_cast<int>(static_cast<std::uint64_t>(cursor) * 1000 /
                                  static_cast<std::uint64_t>(bps));
  }
  return positionMs;
}

}  // namespace kestra
