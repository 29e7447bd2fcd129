// The define file: CG names, animations, replay captions, system messages and shared aliases.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "res/ByteString.h"
#include "script/AliasTable.h"
#include "script/CompileLog.h"

namespace kestra {

// One blink, mouth or full-picture animation; stored whole (512 bytes) in the compiled file.
struct AnimationEntry {
  static constexpr int kNameSize = 260;
  static constexpr int kGroupSize = 200;
  static constexpr int kSize = 512;

  ByteString name;   // picture name (blink, mouth) or the full-picture group's name
  ByteString group;  // mouth: the mouth group's name
  std::int32_t sourceX = 0;
  std::int32_t sourceY = 0;
  std::int32_t frameWidth = 0;
  std::int32_t frameHeight = 0;
  std::int32_t maskX = 0;
  std::int32_t maskY = 0;
  std::int32_t spotX = 0;
  std::int32_t spotY = 0;
  std::int32_t frameCount = 0;
  std::int32_t frameTime = 0;
  std::int32_t cyclePause = 0;
  std::int32_t randomPause = 0;
  std::int32_t memberIndex = 0;

  void Serialize(std::uint8_t out[kSize]) const;
  static AnimationEntry Deserialize(const std::uint8_t in[kSize]);
};

struct AnimationGroup {
  ByteString name;
  std::vector<ByteString> members;  // at most 50
};

struct MemoryText {
  ByteString title;
  ByteString description;
};

struct FlowPoint {
  std::int32_t a = 0;
  std::int32_t b = 0;
  std::int32_t kind = 0;
  std::int32_t mode = 0;  // 5, 6, 7 for kinds 0, 1, 2
  bool used = false;
};

struct FlowText {
  ByteString texts[3];
};

class DefineTable {
 public:
  static constexpr int kCgNames = 600;
  static constexpr int kEntries = 300;
  static constexpr int kMouthGroups = 20;
  static constexpr int kFullGroups = 500;
  static constexpr int kGroupMembers = 50;
  static constexpr int kMemoryTexts = 100;
  static constexpr int kSystemMessages = 10;
  static constexpr int kSystemParts = 100;
  static constexpr int kFlowEntries = 500;

  DefineTable();

  // Run modes 2 and 3 compile the source first (0 when saving fails); 4 compiles and returns 0
  // (the program ends) when the source exists. Then "<base>.dat" is read; when it is missing the
  // tables stay empty. `compiledOut` tells whether a compile ran, `reason` why a 0 is a failure.
  int LoadDefine(const std::string& baseName, int runMode, const std::string& dataDir,
                 AliasTable& aliases, bool* compiledOut = nullptr, std::string* reason = nullptr,
                 bool writePlain = false);

  // Compiles a define source into the plain record stream (no file written); aliases are added
  // to `aliases` at once with their duplicate warnings in `log`.
  std::vector<std::uint8_t> CompileDefineSource(std::span<const std::uint8_t> source,
                                                AliasTable& aliases, CompileLog& log);
  // Compiles and saves "<base>.dat" (scrambled) in outputDir: 1 when saved, else 0.
  int CompileDefine(std::span<const std::uint8_t> source, const std::string& outputDir,
                    const std::string& baseName, AliasTable& aliases, CompileLog& log,
                    bool writePlain = false);

  // Reads a plain record stream into the tables. Records that do not fit the stream end the
  // reading (false: the stream is damaged, and what came before it is kept); indexes outside the
  // tables are skipped. Aliases go to `aliases` when not null.
  bool ReadRecords(std::span<const std::uint8_t> plain, AliasTable* aliases);
  void Clear();

  const AnimationEntry* FindBlink(const ByteString& name) const;
  const AnimationEntry* FindMouth(const ByteString& name) const;
  const AnimationEntry* FindMouthInGroup(const ByteString& name, const ByteString& group) const;
  const AnimationEntry* FindFullAnimation(int index, const ByteString& name) const;
  bool IsSystemPart(const ByteString& name) const;

  const ByteString& CgName(int n) const;
  int CgNameCount() const { return cgNameCount; }
  const MemoryText& GetMemoryText(int n) const;
  int MemoryTextCount() const { return memoryTextCount; }
  const ByteString& SystemMessage(int n) const;
  const std::array<std::int32_t, 3>& BlinkTiming() const { return blinkTiming; }
  int DebugCgList() const { return debugCgList; }
  int Language() const { return language; }

  const std::vector<AnimationEntry>& BlinkEntries() const { return blinkEntries; }
  const std::vector<AnimationEntry>& MouthEntries() const { return mouthEntries; }
  const std::vector<AnimationEntry>& FullEntries() const { return fullEntries; }
  const AnimationGroup& MouthGroup(int g) const { return mouthGroups[g]; }
  const AnimationGroup& FullGroup(int g) const { return fullGroups[g]; }
  const FlowPoint& Flow(int f) const { return flowPoints[f]; }
  const FlowText& GetFlowText(int n) const { return flowTexts[n]; }
  const std::vector<ByteString>& SystemParts() const { return systemParts; }

  // Message boxes for duplicated flow entries; empty: the platform's ShowMessageBox.
  std::function<void(const ByteString& text, const ByteString& caption)> messageBox;

 private:
  std::vector<ByteString> cgNames;
  int cgNameCount = 0;
  std::vector<AnimationEntry> blinkEntries;
  std::array<std::int32_t, 3> blinkTiming{};
  int debugCgList = 0;
  std::vector<AnimationEntry> mouthEntries;
  std::vector<AnimationGroup> mouthGroups;
  std::vector<AnimationEntry> fullEntries;
  std::vector<AnimationGroup> fullGroups;
  std::vector<MemoryText> memoryTexts;
  int memoryTextCount = 0;
  std::vector<ByteString> systemMessages;
  std::vector<ByteString> systemParts;
  int language = 0;
  std::vector<FlowPoint> flowPoints;
  std::vector<FlowText> flowTexts;
};

// Replaces every "@g" (outside double-byte characters) by CR LF.
ByteString ReplaceLineBreakMarks(const ByteString& text);

}  // namespace kestra

namespace kestra {

// A readable listing of a plain define record stream, one record per line (texts as UTF-8).
// False when the stream does not parse as define records.
bool ListDefineRecords(std::span<const std::uint8_t> plain, std::string& out);

}  // namespace kestra
