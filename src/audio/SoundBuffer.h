// A sound held whole in memory and played through up to ten mixer buffers ("instances").
#pragma once

#include <cstdint>
#include <vector>

#include "audio/SoundSource.h"
#include "platform/Mixer.h"

namespace kestra {

// Each instance holds its own copy of the PCM, so a sound can overlap itself; CreateInstance
// fills the instances round robin. Controls take an instance index; an index that names no
// instance does nothing (and queries answer 0).
//
// MusicStream derives from this and replaces the virtual operations.
class SoundBuffer : public SoundSource {
 public:
  static constexpr int kMaxInstances = 10;

  SoundBuffer() = default;
  ~SoundBuffer() override;

  void Attach(PackArchive* soundArchive, const ByteString& path);
  // Loads the sound whole and prepares `instances` empty instances. Refused above 10 instances.
  // 1 when a sound was loaded.
  virtual int Load(const ByteString& name, int instances);
  // The same from bytes in memory.
  int LoadFrom(const std::uint8_t* bytes, std::size_t size, int instances);
  // Half a second of silence (88200 bytes) in the given format, one instance.
  void CreateSilence(int channels, int rate, int bits);
  // Fills the next instance (creating its mixer buffer on first use) with the PCM; returns the
  // instance's index or -1.
  virtual int CreateInstance(Mixer* mixer);
  // Stops and frees every instance, then the data.
  virtual void ReleaseAll();

  void SetFrequency(int instance, int hz);
  void AdjustFrequency(int instance, int delta);
  int GetFrequency(int instance);
  void SetPan(int instance, int pan);
  void AdjustPan(int instance, int delta);
  void PanLeft(int instance) { SetPan(instance, kPanLeft); }
  void PanRight(int instance) { SetPan(instance, kPanRight); }
  int GetPan(int instance);
  virtual void SetVolume(int instance, int volume);
  void AdjustVolume(int instance, int delta);
  int GetVolume(int instance);

  virtual void Play(int instance);
  virtual void PlayLoop(int instance, int loopStart);
  virtual void PlayLoopFrom(int instance, int arg) { PlayLoop(instance, arg); }
  // A plain sound does not fade: it stops.
  virtual void FadeOut(int instance, int seconds) {
    (void)seconds;
    Stop(instance);
  }
  virtual void FadeIn(int /*instance*/, int /*seconds*/) {}
  virtual void Stop(int instance);
  // Stops without anything taking its place (a stream keeps its queued track for later).
  virtual void Halt(int instance) { Stop(instance); }
  virtual void Seek(int /*ms*/) {}
  virtual int IsPlaying(int instance);
  virtual int UpdatePosition(int instance);
  // Stream operations; a plain sound has none of them.
  virtual void QueueTrack(const ByteString& /*name*/, int /*volume*/, int /*loop*/) {}
  virtual void Service() {}
  virtual void StopStream() {}
  virtual void PlayStreamLoop() {}
  virtual bool IsStream() const { return false; }

  int DurationMs() const { return durationMs; }
  int LastPositionMs() const { return positionMs; }
  int InstanceCount() const { return instanceCount; }
  // The mixer buffer of an instance (0 when it has none).
  Mixer::BufferId InstanceBuffer(int instance) const;

 protected:
  bool ValidInstance(int instance) const;
  void ComputeDuration();
  // Shows the lock failure and, for the four errors the engine knows, its name.
  static void ReportLockFailure(SoundResult result);

  int instanceCount = -1;
  int nextInstance = 0;
  int durationMs = 0;
  int positionMs = 0;
  Mixer* mixer = nullptr;
  std::vector<Mixer::BufferId> instances;
};

}  // namespace kestra
