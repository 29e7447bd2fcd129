// The sound device: start-up, slots and handles, and the forwarding of every request.
#include "audio/SoundDevice.h"

#include <algorithm>

#include "audio/MusicStream.h"
#include "platform/Mixer.h"

namespace kestra {

// Keeps the table of sound slots and turns each handle into a buffer and an instance, then passes
// the request on to that buffer. Init has to succeed before sounds can be loaded; a load fills a
// slot, and later calls reach it through a handle made from the slot number. Many requests first
// ask Refused, which blocks them while suspended or uninitialised, while others go straight to the
// buffer. A handle whose slot is empty or out of range is ignored or gets a default answer.
SoundDevice::SoundDevice() = default;

// Works on a device that was never started too, since the slot table is then empty.
SoundDevice::~SoundDevice() { Shutdown(); }

SoundResult SoundDevice::Init(Mixer* output, const ByteString& path, int count, int channels,
                              int rate, int bits) {
  if (initialised) return kSoundOk;
  if (!output) return kSoundFail;
  // The mixer always mixes 44.1 kHz stereo 16-bit; any other primary format is refused.
  if (channels != Mixer::kOutputChannels || rate != Mixer::kOutputRate || bits != 16) {
    return kSoundInvalidParam;
  }
  // The fixed channels need slots 0 to 4, so 5 is the least allowed, and it leaves none for
  // FindFreeSlot. The upper limit keeps slot numbers within the high 16 bits of a handle.
  if (count < kFirstFreeSlot || count > 0xFFFF) return kSoundInvalidParam;
  mixer = output;
  slots.clear();
  slots.resize(static_cast<std::size_t>(count));
  slotCount = count;
  if (!path.Empty()) {
    std::string p(path.View());
    // A missing archive is not fatal: sounds are then looked for as loose files.
    archive.Open(p.c_str());
    archivePath = path;
  }
  initialised = 1;
  return kSoundOk;
}

// Releases the buffers before the mixer pointer is dropped. With slotCount at 0 each old handle
// resolves to nothing, and the cleared flag lets Init run again.
void SoundDevice::Shutdown() {
  for (auto& slot : slots) {
    if (slot) slot->ReleaseAll();
    slot.reset();
  }
  slots.clear();
  slotCount = 0;
  initialised = 0;
  mixer = nullptr;
}

// 0x00050002 gives slot 5, instance 2. Either output may be null when the caller needs just one
// half.
void SoundDevice::SplitHandle(SoundHandle handle, int* slot, int* instance) {
  if (slot) *slot = static_cast<int>(handle >> 16);
  if (instance) *instance = static_cast<int>(handle & 0xFFFFu);
}

// Returns the lowest empty slot from 5 up, or -1 when the table is full. Numbers are reused after
// Release, so a handle kept beyond that can come to address a different sound.
int SoundDevice::FindFreeSlot() const {
  for (int i = kFirstFreeSlot; i < slotCount; ++i) {
    if (!slots[static_cast<std::size_t>(i)]) return i;
  }
  return -1;
}

// The one bounds check behind Resolve: a handle can carry any 16-bit slot number, so the table
// must not be indexed before it.
SoundBuffer* SoundDevice::SlotBuffer(int slot) const {
  if (slot < 0 || slot >= slotCount) return nullptr;
  return slots[static_cast<std::size_t>(slot)].get();
}

SoundBuffer* SoundDevice::Resolve(SoundHandle handle, int* instance) const {
  int slot = 0;
  SplitHandle(handle, &slot, instance);
  return SlotBuffer(slot);
}

// Has to come before Load or Open, so that the buffer knows the archive when it looks up a name.
void SoundDevice::AttachNew(SoundBuffer& buffer) { buffer.Attach(&archive, archivePath); }

SoundHandle SoundDevice::Instantiate(int slot) {
  if (Refused() || slot < 0) return 0;
  SoundBuffer* buffer = SlotBuffer(slot);
  if (!buffer) return 0;
  int instance = buffer->CreateInstance(mixer);
  return MakeSoundHandle(slot, instance);
}

// The returned number says that a slot was taken, not that the file loaded, because the result of
// Load is not passed on. The caller still needs a handle, which Instantiate makes from the slot.
int SoundDevice::LoadSound(const ByteString& name, int instances) {
  if (Refused() || instances > SoundBuffer::kMaxInstances) return -1;
  int slot = FindFreeSlot();
  if (slot < 0) return -1;
  auto buffer = std::make_unique<SoundBuffer>();
  AttachNew(*buffer);
  buffer->Load(name, instances);
  slots[static_cast<std::size_t>(slot)] = std::move(buffer);
  return slot;
}

int SoundDevice::LoadStream(const ByteString& name) {
  if (Refused()) return -1;
  int slot = FindFreeSlot();
  if (slot < 0) return -1;
  auto stream = std::make_unique<MusicStream>();
  AttachNew(*stream);
  stream->Open(name);
  slots[static_cast<std::size_t>(slot)] = std::move(stream);
  return slot;
}

int SoundDevice::CreateSilentSound(int channels, int rate, int bits) {
  if (Refused()) return -1;
  int slot = FindFreeSlot();
  if (slot < 0) return -1;
  auto buffer = std::make_unique<SoundBuffer>();
  AttachNew(*buffer);
  buffer->CreateSilence(channels, rate, bits);
  slots[static_cast<std::size_t>(slot)] = std::move(buffer);
  return slot;
}

// Reloads a fixed channel in place and gives it one instance, returning 1 when both steps succeed
// and 0 otherwise. It checks initialised rather than Refused, so loading also works while
// suspended. An existing sound buffer object is kept and refilled, so a pointer from SlotBuffer
// stays valid across the reload unless the slot held a stream.
int SoundDevice::LoadFixed(int slot, const ByteString& name) {
  if (!initialised || slot < 0 || slot >= slotCount) return 0;
  auto& entry = slots[static_cast<std::size_t>(slot)];
  // A stream left in a fixed slot is replaced: the fixed channels hold sounds held whole.
  if (entry && entry->IsStream()) entry.reset();
  if (!entry) {
    entry = std::make_unique<SoundBuffer>();
    AttachNew(*entry);
  }
  // The old sound is stopped and its instances released before new data is loaded into the same
  // buffer.
  entry->Stop(0);
  entry->ReleaseAll();
  if (!entry->Load(name, 1)) return 0;
  return entry->CreateInstance(mixer) >= 0 ? 1 : 0;
}

// Just the slot half of the handle counts here; the instance is dropped.
int SoundDevice::LoadInto(SoundHandle handle, const ByteString& name) {
  int slot = 0;
  SplitHandle(handle, &slot, nullptr);
  return LoadFixed(slot, name);
}

// Emptying the entry is what makes the slot free for FindFreeSlot again.
void SoundDevice::Release(int slot) {
  if (slot < 0 || slot >= slotCount) return;
  auto& entry = slots[static_cast<std::size_t>(slot)];
  if (entry) entry->ReleaseAll();
  entry.reset();
}

void SoundDevice::ReleaseAllSlots() {
  for (int i = 0; i < slotCount; ++i) Release(i);
}

void SoundDevice::Play(SoundHandle handle) {
  int instance = 0;
  if (Refused()) return;
  if (SoundBuffer* b = Resolve(handle, &instance)) b->Play(instance);
}

void SoundDevice::PlayLoop(SoundHandle handle, int arg) {
  int instance = 0;
  if (Refused()) return;
  if (SoundBuffer* b = Resolve(handle, &instance)) b->PlayLoop(instance, arg);
}

void SoundDevice::PlayLoopFrom(SoundHandle handle, int arg) {
  int instance = 0;
  if (Refused()) return;
  if (SoundBuffer* b = Resolve(handle, &instance)) b->PlayLoopFrom(instance, arg);
}

void SoundDevice::Stop(SoundHandle handle) {
  int instance = 0;
  if (Refused()) return;
  if (SoundBuffer* b = Resolve(handle, &instance)) b->Stop(instance);
}

// Calls the buffers directly, because the device's own Stop is refused while suspended and would
// leave the sounds running.
void SoundDevice::StopAllPlaying() {
  for (auto& slot : slots) {
    if (!slot) continue;
    // Instance 0 is asked about even when a buffer reports no instances.
    for (int i = 0; i < std::max(slot->InstanceCount(), 1); ++i) {
      if (!slot->IsPlaying(i)) continue;
      // While suspended a queued track must not start in the stopped one's place.
      if (suspended) {
        slot->Halt(i);
      } else {
        slot->Stop(i);
      }
    }
  }
}

// Answered while suspended as well; an empty slot counts as not playing.
int SoundDevice::IsPlaying(SoundHandle handle) {
  int instance = 0;
  SoundBuffer* b = Resolve(handle, &instance);
  return b ? b->IsPlaying(instance) : 0;
}

int SoundDevice::Duration(SoundHandle handle) {
  SoundBuffer* b = Resolve(handle, nullptr);
  return b ? b->DurationMs() : 0;
}

int SoundDevice::DataSize(SoundHandle handle) {
  SoundBuffer* b = Resolve(handle, nullptr);
  return b ? static_cast<int>(b->DataSize()) : 0;
}

int SoundDevice::LastPosition(SoundHandle handle) {
  SoundBuffer* b = Resolve(handle, nullptr);
  return b ? b->LastPositionMs() : 0;
}

void SoundDevice::SetSuspended(int flag) {
  // The flag must be set before the stop, since StopAllPlaying reads it to choose between Halt and
  // Stop. Clearing the flag also stops whatever is playing, and nothing is restarted here.
  suspended = flag;
  StopAllPlaying();
}

void SoundDevice::SetFrequency(SoundHandle handle, int hz) {
  int instance = 0;
  if (Refused()) return;
  if (SoundBuffer* b = Resolve(handle, &instance)) {
    // Absolute settings are clamped to the device's range here, as are pan and volume below. The
    // Adjust calls hand their delta to the buffer unchanged.
    b->SetFrequency(instance, std::clamp(hz, kFrequencyMin, kFrequencyMax));
  }
}

void SoundDevice::AdjustFrequency(SoundHandle handle, int delta) {
  int instance = 0;
  if (Refused()) return;
  if (SoundBuffer* b = Resolve(handle, &instance)) b->AdjustFrequency(instance, delta);
}

void SoundDevice::SetPan(SoundHandle handle, int pan) {
  int instance = 0;
  if (Refused()) return;
  if (SoundBuffer* b = Resolve(handle, &instance)) {
    b->SetPan(instance, std::clamp(pan, kPanLeft, kPanRight));
  }
}

void SoundDevice::AdjustPan(SoundHandle handle, int delta) {
  int instance = 0;
  if (Refused()) return;
  if (SoundBuffer* b = Resolve(handle, &instance)) b->AdjustPan(instance, delta);
}

void SoundDevice::SetVolume(SoundHandle handle, int volume) {
  int instance = 0;
  if (Refused()) return;
  if (SoundBuffer* b = Resolve(handle, &instance)) {
    b->SetVolume(instance, std::clamp(volume, kVolumeMin, kVolumeMax));
  }
}

void SoundDevice::AdjustVolume(SoundHandle handle, int delta) {
  int instance = 0;
  if (Refused()) return;
  if (SoundBuffer* b = Resolve(handle, &instance)) b->AdjustVolume(instance, delta);
}

int SoundDevice::GetVolume(SoundHandle handle) {
  int instance = 0;
  SoundBuffer* b = Resolve(handle, &instance);
  // An empty slot reports the lowest volume rather than 0, because 0 is a valid level on this
  // scale.
  return b ? b->GetVolume(instance) : kVolumeMin;
}

// Differs from FadeOut just in leaving out the Refused check.
void SoundDevice::FadeOutAt(SoundHandle handle, int seconds) {
  int instance = 0;
  if (SoundBuffer* b = Resolve(handle, &instance)) b->FadeOut(instance, seconds);
}

void SoundDevice::FadeOut(SoundHandle handle, int seconds) {
  int instance = 0;
  if (Refused()) return;
  if (SoundBuffer* b = Resolve(handle, &instance)) b->FadeOut(instance, seconds);
}

void SoundDevice::FadeIn(SoundHandle handle, int seconds) {
  int instance = 0;
  if (Refused()) return;
  if (SoundBuffer* b = Resolve(handle, &instance)) b->FadeIn(instance, seconds);
}

void SoundDevice::FadeInSlot(SoundHandle handle) {
  if (Refused()) return;
  // Uses instance 0 and three seconds, whatever instance the handle names.
  if (SoundBuffer* b = Resolve(handle, nullptr)) b->FadeIn(0, 3);
}

// The queue belongs to the buffer as a whole, so the handle's instance is not used.
void SoundDevice::QueueTrack(SoundHandle handle, const ByteString& name, int volume, int loop) {
  if (Refused()) return;
  if (SoundBuffer* b = Resolve(handle, nullptr)) b->QueueTrack(name, volume, loop);
}

// Not blocked by suspension; the same holds for StopStream and PlayStreamLoop.
void SoundDevice::SeekMs(SoundHandle handle, int ms) {
  if (SoundBuffer* b = Resolve(handle, nullptr)) b->Seek(ms);
}

void SoundDevice::Service(SoundHandle handle) {
  if (Refused()) return;
  if (SoundBuffer* b = Resolve(handle, nullptr)) b->Service();
}

void SoundDevice::StopStream(SoundHandle handle) {
  if (SoundBuffer* b = Resolve(handle, nullptr)) b->StopStream();
}

void SoundDevice::PlayStreamLoop(SoundHandle handle, int /*arg*/) {
  if (SoundBuffer* b = Resolve(handle, nullptr)) b->PlayStreamLoop();
}

}  // namespace kestra
