// System data: defaults, the file round trip, replay-scene registration and the read marks.
#include "save/SystemData.h"

#include <cstring>

namespace kestra {
namespace {

// "ＭＳ ゴシック" in Shift-JIS: the message font until the player picks another.
constexpr char kDefaultFontName[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";

}  // namespace

SystemData::SystemData() : file(kSystemFileName, kSystemDataSize) {
  bytes.fill(0);
  ResetSettings();
}

void SystemData::ResetSettings() {
  using namespace system_data;
  // The settings live in two ranges; everything between them is game progress.
  std::memset(bytes.data(), 0, kWindowStyle.End());
  std::memset(bytes.data() + kAnimationOption.offset, 0, kSystemDataSize - kAnimationOption.offset);

  FieldBlock f = Fields();
  SetByte(kMusicVolume, 90);
  SetByte(kVoiceVolume, 100);
  SetByte(kSoundVolume, 100);
  f.Set32(kTextSpeed, 0, 20);
  f.Set32(kAutoPause, 0, 50);
  // Per group (message window, message log): text opacity and RGB, shadow opacity and RGB.
  static constexpr std::uint8_t kTextColourDefaults[16] = {255, 255, 255, 255, 255, 0, 0, 0,
                                                           255, 255, 255, 255, 255, 0, 0, 0};
  std::memcpy(bytes.data() + kTextColours.offset, kTextColourDefaults, sizeof kTextColourDefaults);
  // Panel tint opacity and RGB, then panel opacity and RGB.
  static constexpr std::uint8_t kGlyphColourDefaults[8] = {255, 255, 255, 255, 100, 0, 0, 0};
  std::memcpy(bytes.data() + kGlyphColours.offset, kGlyphColourDefaults,
              sizeof kGlyphColourDefaults);
  f.Set32(kAnimationOption, 0, 1);
  f.Set32(kBlinkOption, 0, 1);
  f.Set32(kMouthOption, 0, 1);
  f.Set32(kOption4, 0, 1);
  f.SetText(kFontName, 0, kDefaultFontName);
}

ScrambledFile::ReadResult SystemData::Load() { return file.Read(bytes.data()); }

int SystemData::Save() { return memoryOnly ? 0 : Code(file.Write(bytes.data())); }

int SystemData::RegisterReplayScene(int n, std::uint32_t position, const SaveRecord& live) {
  using namespace system_data;
  if (n < 0 || n >= kReplaySceneCount) return 0;
  if (SceneFlag(n) == 1) return 0;
  const auto index = static_cast<std::uint32_t>(n);
  FieldBlock f = Fields();
  f.Set32(kSceneFlags, index, 1);
  f.SetU(kReplayMusic, index, static_cast<std::uint32_t>(live.MusicNumber()));
  f.SetU(kReplayStart, index, position);
  // A raw copy of 20 bytes of the background name, as stored: the replay screen reads it back
  // into the same 20-byte field, so no terminator is added or required.
  std::memcpy(bytes.data() + kReplayLabel.offset + index * kReplayLabel.stride,
              live.Data() + save_record::kBackgroundName.offset, kReplayLabel.stride);
  Save();
  return 1;
}

int SystemData::MarkRead(int m) {
  if (m < 0 || m >= kReadFlagCount) return -1;
  std::uint8_t& mark = bytes[system_data::kReadFlags.offset + static_cast<std::uint32_t>(m)];
  if (mark & 1) return 0;
  mark |= 1;
  return SkipUnread() == 0 ? 1 : 0;
}

SystemData& GlobalSystemData() {
  static SystemData data;
  return data;
}

}  // namespace kestra
