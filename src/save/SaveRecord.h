// The 30,184-byte record of a running story: its field table and typed access to its bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "res/ByteString.h"
#include "save/Layout.h"

namespace kestra {

// Every byte of the record, in order. The live record is written in place by the interpreter,
// the message window and the sound and movie code; a slot is a byte copy of it, so these offsets
// are the save file format.
namespace save_record {
inline constexpr LayoutField kUsed{"used", 0, 1, 1};
inline constexpr LayoutField kZero{"(zero)", 1, 1, 1};
inline constexpr LayoutField kYear{"year", 2, 2, 2};
inline constexpr LayoutField kMonth{"month", 4, 1, 1};
inline constexpr LayoutField kDay{"day", 5, 1, 1};
inline constexpr LayoutField kHour{"hour", 6, 1, 1};
inline constexpr LayoutField kMinute{"minute", 7, 1, 1};
inline constexpr LayoutField kTitle{"title", 8, 141, 141};
inline constexpr LayoutField kSubtitle{"subtitle", 149, 101, 101};
inline constexpr LayoutField kLastMessage{"lastMessage", 250, 602, 602};
inline constexpr LayoutField kBlockPosition{"blockPosition", 852, 4, 4};
inline constexpr LayoutField kResumePosition{"resumePosition", 856, 4, 4};
inline constexpr LayoutField kMusicNumber{"musicNumber", 860, 1, 1};
inline constexpr LayoutField kGosubDepth{"gosubDepth", 861, 1, 1};
inline constexpr LayoutField kGosubFiller{"(filler)", 862, 2, 2};
inline constexpr LayoutField kGosubStack{"gosubStack", 864, 40, 4};
inline constexpr LayoutField kBackgroundName{"backgroundName", 904, 260, 260};
inline constexpr LayoutField kColourFilled{"colourFilled", 1164, 1, 1};
inline constexpr LayoutField kLayerKinds{"layerKinds", 1165, 20, 1};
inline constexpr LayoutField kLayerFiller{"(filler)", 1185, 3, 3};
inline constexpr LayoutField kLayerX{"layerX", 1188, 80, 4};
inline constexpr LayoutField kLayerY{"layerY", 1268, 80, 4};
inline constexpr LayoutField kLayerNames{"layerNames", 1348, 400, 20};
inline constexpr LayoutField kEnvironment{"environment", 1748, 4, 4};
inline constexpr LayoutField kLoopSound{"loopSound", 1752, 260, 260};
inline constexpr LayoutField kCgSlotNames{"cgSlotNames", 2012, 5200, 260};
inline constexpr LayoutField kMovieName{"movieName", 7212, 260, 260};
inline constexpr LayoutField kMovieRect{"movieRect", 7472, 16, 4};
inline constexpr LayoutField kColourMode{"colourMode", 7488, 4, 4};
inline constexpr LayoutField kColourModeRgb{"colourModeRGB", 7492, 3, 1};
inline constexpr LayoutField kColourFiller{"(filler)", 7495, 1, 1};
inline constexpr LayoutField kNumericFlags{"numericFlags", 7496, 3200, 4};
inline constexpr LayoutField kStringFlags{"stringFlags", 10696, 19481, 161};
inline constexpr LayoutField kStringFiller{"(filler)", 30177, 3, 3};
inline constexpr LayoutField kAnimationsOn{"animationsOn", 30180, 4, 4};
}  // namespace save_record

inline constexpr std::uint32_t kSaveRecordSize = 30184;

inline constexpr std::array kSaveRecordFields = {
    save_record::kUsed,
    save_record::kZero,
    save_record::kYear,
    save_record::kMonth,
    save_record::kDay,
    save_record::kHour,
    save_record::kMinute,
    save_record::kTitle,
    save_record::kSubtitle,
    save_record::kLastMessage,
    save_record::kBlockPosition,
    save_record::kResumePosition,
    save_record::kMusicNumber,
    save_record::kGosubDepth,
    save_record::kGosubFiller,
    save_record::kGosubStack,
    save_record::kBackgroundName,
    save_record::kColourFilled,
    save_record::kLayerKinds,
    save_record::kLayerFiller,
    save_record::kLayerX,
    save_record::kLayerY,
    save_record::kLayerNames,
    save_record::kEnvironment,
    save_record::kLoopSound,
    save_record::kCgSlotNames,
    save_record::kMovieName,
    save_record::kMovieRect,
    save_record::kColourMode,
    save_record::kColourModeRgb,
    save_record::kColourFiller,
    save_record::kNumericFlags,
    save_record::kStringFlags,
    save_record::kStringFiller,
    save_record::kAnimationsOn,
};
static_assert(TilesExactly(kSaveRecordFields, kSaveRecordSize));

// Little-endian, unaligned access to a fixed block of bytes through its field table. Element
// indexes outside a field read as 0 and are not written, so a bad number from a script or a
// damaged file can never reach a neighbouring field.
class FieldBlock {
 public:
  FieldBlock(std::uint8_t* bytes, std::uint32_t size) : bytes(bytes), size(size) {}

  std::uint32_t GetU(const LayoutField& f, std::uint32_t index = 0) const;
  std::int32_t Get32(const LayoutField& f, std::uint32_t index = 0) const {
    return static_cast<std::int32_t>(GetU(f, index));
  }
  void SetU(const LayoutField& f, std::uint32_t index, std::uint32_t value);
  void Set32(const LayoutField& f, std::uint32_t index, std::int32_t value) {
    SetU(f, index, static_cast<std::uint32_t>(value));
  }
  // A NUL-terminated text element; a damaged field without a NUL yields its whole width.
  ByteString Text(const LayoutField& f, std::uint32_t index = 0) const;
  std::string_view TextView(const LayoutField& f, std::uint32_t index = 0) const;
  // Stores the text cut to the element width less the terminator (never splitting a double-byte
  // character) and zeroes the rest of the element.
  void SetText(const LayoutField& f, std::uint32_t index, std::string_view text);

 private:
  std::uint8_t* Element(const LayoutField& f, std::uint32_t index) const;

  std::uint8_t* bytes;
  std::uint32_t size;
};

class SaveRecord {
 public:
  SaveRecord() { bytes.fill(0); }
  SaveRecord(const SaveRecord& other) = default;
  SaveRecord& operator=(const SaveRecord& other) = default;

  std::uint8_t* Data() { return bytes.data(); }
  const std::uint8_t* Data() const { return bytes.data(); }
  static constexpr std::uint32_t Size() { return kSaveRecordSize; }
  bool operator==(const SaveRecord& other) const { return bytes == other.bytes; }

  // Zeroes every byte and switches the character animations on: the state a new game starts from.
  void Clear();

  FieldBlock Fields() { return FieldBlock(bytes.data(), kSaveRecordSize); }
  const FieldBlock Fields() const {
    return FieldBlock(const_cast<std::uint8_t*>(bytes.data()), kSaveRecordSize);
  }

  // The fields the save store and its tools use directly.
  bool Used() const { return bytes[save_record::kUsed.offset] == 1; }
  int Year() const { return static_cast<int>(Fields().GetU(save_record::kYear)); }
  int Month() const { return bytes[save_record::kMonth.offset]; }
  int Day() const { return bytes[save_record::kDay.offset]; }
  int Hour() const { return bytes[save_record::kHour.offset]; }
  int Minute() const { return bytes[save_record::kMinute.offset]; }
  std::uint32_t BlockPosition() const { return Fields().GetU(save_record::kBlockPosition); }
  std::uint32_t ResumePosition() const { return Fields().GetU(save_record::kResumePosition); }
  int MusicNumber() const { return bytes[save_record::kMusicNumber.offset]; }
  std::int32_t AnimationsOn() const { return Fields().Get32(save_record::kAnimationsOn); }
  std::int32_t NumericFlag(int n) const;
  void SetNumericFlag(int n, std::int32_t value);

 private:
  std::array<std::uint8_t, kSaveRecordSize> bytes;
};

// A name kept in a record that later becomes part of a file path (background, layers, loop
// sound, movie, CG slots). A hand-edited save must not reach outside the game's folders, so a
// name with a path separator, a ".." component or a control character is refused. Shift-JIS
// trail bytes may be 0x5C, which is not a backslash there, so the scan walks characters.
bool IsSafeStoredName(std::string_view name);

}  // namespace kestra
