// The sound device: the mixer, the sound archive and 100 slots of sounds addressed by handles.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/SoundBuffer.h"
#include "res/ByteString.h"
#include "res/PackArchive.h"

namespace kestra {

class Mixer;

// slot << 16 | instance. Handle 0x00030000 is slot 3, instance 0.
using SoundHandle = std::uint32_t;

inline constexpr SoundHandle MakeSoundHandle(int slot, int instance) {
  return (static_cast<std::uint32_t>(slot) << 16) |
         (static_cast<std::uint32_t>(instance) & 0xFFFFu);
}

// Slots 0..4 are the fixed channels; FindFreeSlot hands out 5 and up. Requests marked "R" in the
// comments are refused while suspended or before Init; a missing slot does nothing.
class SoundDevice {
 public:
  static constexpr int kFirstFreeSlot = 5;

  SoundDevice();
  ~SoundDevice();
  SoundDevice(const SoundDevice&) = delete;
  SoundDevice& operator=(const SoundDevice&) = delete;

  // Starts on `output` (the platform's mixer; nullptr: no device, the game runs silent, nothing
  // is shown). Opens the sound archive when a path is given. 0 on success, non-zero otherwise;
  // 0 without doing anything when already initialised. 3D sound is not offered.
  SoundResult Init(Mixer* output, const ByteString& archivePath, int slotCount, int channels,
                   int rate, int bits);
  void Shutdown();
  int IsInitialised() const { return initialised; }

  static void SplitHandle(SoundHandle handle, int* slot, int* instance);
  int FindFreeSlot() const;

  SoundHandle Instantiate(int slot);                        // R
  int LoadSound(const ByteString& name, int instances);     // R
  int LoadStream(const ByteString& name);                   // R
  int CreateSilentSound(int channels, int rate, int bits);  // R
  int LoadFixed(int slot, const ByteString& name);
  int LoadInto(SoundHandle handle, const ByteString& name);
  int LoadFixedSlot3(const ByteString& name) { return LoadFixed(3, name); }
  void Release(int slot);
  void ReleaseAllSlots();

  void Play(SoundHandle handle);                   // R
  void PlayLoop(SoundHandle handle, int arg);      // R
  void PlayLoopFrom(SoundHandle handle, int arg);  // R
  void Stop(SoundHandle handle);                   // R
  void StopAllPlaying();
  int IsPlaying(SoundHandle handle);
  int Duration(SoundHandle handle);
  int DataSize(SoundHandle handle);
  int LastPosition(SoundHandle handle);
  void SetSuspended(int flag);
  int Suspended() const { return suspended; }

  void SetFrequency(SoundHandle handle, int hz);
  void SetFrequencyH(SoundHandle handle, int hz) { SetFrequency(handle, hz); }
  void AdjustFrequency(SoundHandle handle, int delta);
  void SetPan(SoundHandle handle, int pan);
  void SetPanH(SoundHandle handle, int pan) { SetPan(handle, pan); }
  void AdjustPan(SoundHandle handle, int delta);
  void PanLeft(SoundHandle handle) { SetPan(handle, kPanLeft); }
  void PanRight(SoundHandle handle) { SetPan(handle, kPanRight); }
  void SetVolume(SoundHandle handle, int volume);
  void SetVolumeH(SoundHandle handle, int volume) { SetVolume(handle, volume); }
  void AdjustVolume(SoundHandle handle, int delta);
  int GetVolume(SoundHandle handle);

  void FadeOutAt(SoundHandle handle, int seconds);  // not refused while suspended
  void FadeOut(SoundHandle handle, int seconds);
  void FadeIn(SoundHandle handle, int seconds);  // R
  void FadeInSlot(SoundHandle handle);
  void QueueTrack(SoundHandle handle, const ByteString& name, int volume, int loop);  // R
  void SeekMs(SoundHandle handle, int ms);
  void Service(SoundHandle handle);  // R
  void StopStream(SoundHandle handle);
  void PlayStreamLoop(SoundHandle handle, int arg);

  // The buffer in a slot (nullptr when empty): tests and the movie player look at it.
  SoundBuffer* SlotBuffer(int slot) const;
  Mixer* Output() const { return mixer; }
  PackArchive& Archive() { return archive; }

 private:
  bool Refused() const { return suspended == 1 || !initialised; }
  SoundBuffer* Resolve(SoundHandle handle, int* instance) const;
  void AttachNew(SoundBuffer& buffer);

  PackArchive archive;
  ByteString archivePath;
  Mixer* mixer = nullptr;
  std::vector<std::unique_ptr<SoundBuffer>> slots;
  int slotCount = 0;
  int initialised = 0;
  int suspended = 0;
};

}  // namespace kestra
