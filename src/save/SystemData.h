// Settings, global flags, unlocks and read marks that outlive a game: the 59,172-byte system data.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "res/ByteString.h"
#include "save/Layout.h"
#include "save/SaveRecord.h"
#include "save/ScrambledFile.h"

namespace kestra {

// Every byte of the payload of "v2_system.dat", in order. The other subsystems read and write
// the block in place, so these offsets are the file format.
namespace system_data {
inline constexpr LayoutField kScreenMode{"screenMode", 0, 1, 1};
inline constexpr LayoutField kTransitionMode{"transitionMode", 1, 1, 1};
inline constexpr LayoutField kSkipUnread{"skipUnread", 2, 1, 1};
inline constexpr LayoutField kSkipAfterChoice{"skipAfterChoice", 3, 1, 1};
inline constexpr LayoutField kAutoAfterChoice{"autoAfterChoice", 4, 1, 1};
inline constexpr LayoutField kMusicVolume{"musicVolume", 5, 1, 1};
inline constexpr LayoutField kVoiceVolume{"voiceVolume", 6, 1, 1};
inline constexpr LayoutField kSoundVolume{"soundVolume", 7, 1, 1};
inline constexpr LayoutField kMusicOption{"musicOption", 8, 1, 1};
inline constexpr LayoutField kSettingsFiller{"(filler)", 9, 3, 3};
inline constexpr LayoutField kTextSpeed{"textSpeed", 12, 4, 4};
inline constexpr LayoutField kAutoPause{"autoPause", 16, 4, 4};
inline constexpr LayoutField kTextColours{"textColours", 20, 16, 1};
inline constexpr LayoutField kGlyphColours{"glyphColours", 36, 8, 1};
inline constexpr LayoutField kWindowStyle{"windowStyle", 44, 4, 4};
inline constexpr LayoutField kReplayStart{"replayStart", 48, 400, 4};
inline constexpr LayoutField kReplayLabel{"replayLabel", 448, 2000, 20};
inline constexpr LayoutField kReplayMusic{"replayMusic", 2448, 100, 1};
inline constexpr LayoutField kGlobalFlags{"globalFlags", 2548, 3200, 4};
inline constexpr LayoutField kCgFlags{"cgFlags", 5748, 2400, 4};
inline constexpr LayoutField kSceneFlags{"sceneFlags", 8148, 400, 4};
inline constexpr LayoutField kReadFlags{"readFlags", 8548, 50000, 1};
inline constexpr LayoutField kAnimationOption{"animationOption", 58548, 4, 4};
inline constexpr LayoutField kBlinkOption{"blinkOption", 58552, 4, 4};
inline constexpr LayoutField kMouthOption{"mouthOption", 58556, 4, 4};
inline constexpr LayoutField kOption4{"option4", 58560, 4, 4};
inline constexpr LayoutField kFontName{"fontName", 58564, 608, 608};
}  // namespace system_data

inline constexpr std::uint32_t kSystemDataSize = 59172;
inline constexpr const char* kSystemFileName = "v2_system.dat";

inline constexpr std::array kSystemDataFields = {
    system_data::kScreenMode,      system_data::kTransitionMode,  system_data::kSkipUnread,
    system_data::kSkipAfterChoice, system_data::kAutoAfterChoice, system_data::kMusicVolume,
    system_data::kVoiceVolume,     system_data::kSoundVolume,     system_data::kMusicOption,
    system_data::kSettingsFiller,  system_data::kTextSpeed,       system_data::kAutoPause,
    system_data::kTextColours,     system_data::kGlyphColours,    system_data::kWindowStyle,
    system_data::kReplayStart,     system_data::kReplayLabel,     system_data::kReplayMusic,
    system_data::kGlobalFlags,     system_data::kCgFlags,         system_data::kSceneFlags,
    system_data::kReadFlags,       system_data::kAnimationOption, system_data::kBlinkOption,
    system_data::kMouthOption,     system_data::kOption4,         system_data::kFontName,
};
static_assert(TilesExactly(kSystemDataFields, kSystemDataSize));

// Number of entries of the flag tables, for callers that range-check before they index.
inline constexpr int kGlobalFlagCount = 800;
inline constexpr int kCgFlagCount = 600;
inline constexpr int kReplaySceneCount = 100;
inline constexpr int kReadFlagCount = 50000;

class SystemData {
 public:
  // The whole payload zeroed, then the default settings.
  SystemData();

  // Defaults of the settings (offsets 0..47 and 58548..59171); flags, unlocks and read marks
  // are left as they are.
  void ResetSettings();

  // Where "v2_system.dat" lives and the caption of the message boxes about it.
  void SetDirectory(const std::string& dir) { file.SetDirectory(dir); }
  void SetCaption(const ByteString& title) { file.SetCaption(title); }
  ScrambledFile& File() { return file; }

  // Reads the file into the payload. A missing file keeps what is in memory (the defaults at
  // start-up); a damaged one is set aside and reported once (see ScrambledFile).
  ScrambledFile::ReadResult Load();
  // Load for tools that only look: nothing on disk changes and nothing is shown. 0 on success,
  // 13 without a file, 10 for a file that is not system data.
  int Peek() { return Code(file.ReadQuietly(bytes.data())); }
  // Writes the payload crash-safe. 0 on success, else the file layer's code; the payload in
  // memory is kept either way and the player is told of the first failure of the session.
  int Save();
  // For tools that play a story through without a game (the route explorer): from now on the
  // payload lives in memory only and Save writes nothing (and reports success), so a replay scene
  // reached on a route never rewrites anybody's v2_system.dat.
  void KeepInMemory() { memoryOnly = true; }

  // Registers replay scene n (0..99) the first time it is reached: unlocks it, records the music
  // playing, the scenario position and the first 20 bytes of the live background name, and saves
  // at once. Returns 1 when it was registered now, 0 when it was already (or n is out of range).
  int RegisterReplayScene(int n, std::uint32_t position, const SaveRecord& live);

  // The read mark of message m as the interpreter applies it: returns the new skip-stop value
  // (1 = an unread message while skip mode must stop at unread ones, else 0), or -1 for a message
  // number outside the table, which leaves the caller's flag as it was.
  int MarkRead(int m);

  std::uint8_t* Data() { return bytes.data(); }
  const std::uint8_t* Data() const { return bytes.data(); }
  FieldBlock Fields() { return FieldBlock(bytes.data(), kSystemDataSize); }
  const FieldBlock Fields() const {
    return FieldBlock(const_cast<std::uint8_t*>(bytes.data()), kSystemDataSize);
  }

  // Settings.
  int ScreenMode() const { return bytes[system_data::kScreenMode.offset]; }
  void SetScreenMode(int v) { SetByte(system_data::kScreenMode, v); }
  int TransitionMode() const { return bytes[system_data::kTransitionMode.offset]; }
  int SkipUnread() const { return bytes[system_data::kSkipUnread.offset]; }
  void SetSkipUnread(int v) { SetByte(system_data::kSkipUnread, v); }
  int MusicVolume() const { return bytes[system_data::kMusicVolume.offset]; }
  void SetMusicVolume(int v) { SetByte(system_data::kMusicVolume, v); }
  int VoiceVolume() const { return bytes[system_data::kVoiceVolume.offset]; }
  void SetVoiceVolume(int v) { SetByte(system_data::kVoiceVolume, v); }
  int SoundVolume() const { return bytes[system_data::kSoundVolume.offset]; }
  void SetSoundVolume(int v) { SetByte(system_data::kSoundVolume, v); }
  std::int32_t TextSpeed() const { return Fields().Get32(system_data::kTextSpeed); }
  std::int32_t AutoPause() const { return Fields().Get32(system_data::kAutoPause); }
  std::int32_t WindowStyle() const { return Fields().Get32(system_data::kWindowStyle); }
  ByteString FontName() const { return Fields().Text(system_data::kFontName); }

  // Flags and unlocks; numbers outside a table read 0 and are not written.
  std::int32_t GlobalFlag(int n) const { return Entry(system_data::kGlobalFlags, n); }
  void SetGlobalFlag(int n, std::int32_t v) { SetEntry(system_data::kGlobalFlags, n, v); }
  std::int32_t CgFlag(int n) const { return Entry(system_data::kCgFlags, n); }
  void SetCgFlag(int n, std::int32_t v) { SetEntry(system_data::kCgFlags, n, v); }
  std::int32_t SceneFlag(int n) const { return Entry(system_data::kSceneFlags, n); }
  bool IsRead(int m) const { return (Entry(system_data::kReadFlags, m) & 1) != 0; }

 private:
  bool memoryOnly = false;
  void SetByte(const LayoutField& f, int v) { bytes[f.offset] = static_cast<std::uint8_t>(v); }
  std::int32_t Entry(const LayoutField& f, int n) const {
    return n < 0 ? 0 : Fields().Get32(f, static_cast<std::uint32_t>(n));
  }
  void SetEntry(const LayoutField& f, int n, std::int32_t v) {
    if (n >= 0) Fields().Set32(f, static_cast<std::uint32_t>(n), v);
  }

  std::array<std::uint8_t, kSystemDataSize> bytes;
  ScrambledFile file;
};

// The one system data of the running program.
SystemData& GlobalSystemData();

}  // namespace kestra
