// The save record and system data tables against the documented file layout, field by field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "save/SaveRecord.h"
#include "save/SaveStore.h"
#include "save/SystemData.h"

namespace kestra {
namespace {

// Compares the program's own field tables with a second copy typed in by hand, then checks the
// counts, strides and total sizes that go with them. ExpectTable walks both lists in step, so
// their order matters, and filler bytes have rows like real fields. The last test feeds small
// invented tables to TilesExactly, the check for gaps and overlaps. A failure means that files
// written with the old layout would be read at the wrong offsets.
struct Expected {
  std::string name;
  std::uint32_t offset;
  // Bytes of the whole field with all its elements: stringFlags is 121 strings of 161 bytes, 19481
  // in all. Each offset is the previous offset plus its size, as in 10696 + 19481 = 30177, where 3
  // filler bytes bring the next field to a multiple of 4.
  std::uint32_t size;
};

// Written out from the format description, not from the code: a slip in either shows here.
const std::vector<Expected> kRecordExpected = {
    {"used", 0, 1},
    {"(zero)", 1, 1},
    {"year", 2, 2},
    {"month", 4, 1},
    {"day", 5, 1},
    {"hour", 6, 1},
    {"minute", 7, 1},
    {"title", 8, 141},
    {"subtitle", 149, 101},
    {"lastMessage", 250, 602},
    {"blockPosition", 852, 4},
    {"resumePosition", 856, 4},
    {"musicNumber", 860, 1},
    {"gosubDepth", 861, 1},
    {"(filler)", 862, 2},
    {"gosubStack", 864, 40},
    {"backgroundName", 904, 260},
    {"colourFilled", 1164, 1},
    {"layerKinds", 1165, 20},
    {"(filler)", 1185, 3},
    {"layerX", 1188, 80},
    {"layerY", 1268, 80},
    {"layerNames", 1348, 400},
    {"environment", 1748, 4},
    {"loopSound", 1752, 260},
    {"cgSlotNames", 2012, 5200},
    {"movieName", 7212, 260},
    {"movieRect", 7472, 16},
    {"colourMode", 7488, 4},
    {"colourModeRGB", 7492, 3},
    {"(filler)", 7495, 1},
    {"numericFlags", 7496, 3200},
    {"stringFlags", 10696, 19481},
    {"(filler)", 30177, 3},
    {"animationsOn", 30180, 4},
};

// The rows again follow one another without a hole, and the last one ends at 58564 + 608 = 59172,
// the full size of the data.
const std::vector<Expected> kSystemExpected = {
    {"screenMode", 0, 1},        {"transitionMode", 1, 1},      {"skipUnread", 2, 1},
    {"skipAfterChoice", 3, 1},   {"autoAfterChoice", 4, 1},     {"musicVolume", 5, 1},
    {"voiceVolume", 6, 1},       {"soundVolume", 7, 1},         {"musicOption", 8, 1},
    {"(filler)", 9, 3},          {"textSpeed", 12, 4},          {"autoPause", 16, 4},
    {"textColours", 20, 16},     {"glyphColours", 36, 8},       {"windowStyle", 44, 4},
    {"replayStart", 48, 400},    {"replayLabel", 448, 2000},    {"replayMusic", 2448, 100},
    {"globalFlags", 2548, 3200}, {"cgFlags", 5748, 2400},       {"sceneFlags", 8148, 400},
    {"readFlags", 8548, 50000},  {"animationOption", 58548, 4}, {"blinkOption", 58552, 4},
    {"mouthOption", 58556, 4},   {"option4", 58560, 4},         {"fontName", 58564, 608},
};

template <typename Table>
void ExpectTable(const Table& table, const std::vector<Expected>& expected) {
  // A different length ends this function before the loop could index past the shorter list. The
  // caller still goes on to its own checks.
  ASSERT_EQ(table.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(table[i].name, expected[i].name);
    EXPECT_EQ(table[i].offset, expected[i].offset);
    EXPECT_EQ(table[i].size, expected[i].size);
  }
}

TEST(SaveLayout, RecordFieldsSitAtTheirOffsets) {
  ExpectTable(kSaveRecordFields, kRecordExpected);
  EXPECT_EQ(kSaveRecordSize, 30184u);
  EXPECT_EQ(SaveRecord::Size(), 30184u);
  // The flag tables as the interpreter indexes them.
  EXPECT_EQ(save_record::kNumericFlags.Count(), 800u);
  EXPECT_EQ(save_record::kStringFlags.Count(), 121u);
  // The stride includes the whole room of one string, so flag n starts n * 161 bytes into the
  // field.
  EXPECT_EQ(save_record::kStringFlags.stride, 161u);
  EXPECT_EQ(save_record::kLayerNames.Count(), 20u);
  EXPECT_EQ(save_record::kCgSlotNames.Count(), 20u);
  EXPECT_EQ(save_record::kGosubStack.Count(), 10u);
}

TEST(SaveLayout, SystemDataFieldsSitAtTheirOffsets) {
  ExpectTable(kSystemDataFields, kSystemExpected);
  EXPECT_EQ(kSystemDataSize, 59172u);
  // Count is the field's size over its element size: 3200 bytes give 800 global flags of 4 bytes,
  // while each read flag takes a single byte.
  EXPECT_EQ(system_data::kGlobalFlags.Count(), 800u);
  EXPECT_EQ(system_data::kCgFlags.Count(), 600u);
  EXPECT_EQ(system_data::kSceneFlags.Count(), 100u);
  EXPECT_EQ(system_data::kReplayLabel.Count(), 100u);
  EXPECT_EQ(system_data::kReadFlags.Count(), 50000u);
}

// The payload is 100 records of 30184 bytes, and both files add the same 20 bytes of header to
// theirs.
TEST(SaveLayout, FileSizesAreThePayloadPlusTheScramblerHeader) {
  SaveStore store;
  SystemData system;
  EXPECT_EQ(kSaveFilePayloadSize, 3018400u);
  EXPECT_EQ(store.File().FileSize(), 3018420u);
  EXPECT_EQ(system.File().FileSize(), 59192u);
}

// In `gap` byte 4 belongs to no field, and in `overlap` byte 3 belongs to two, though both tables
// end correctly at 8. `ragged` covers its 6 bytes but cannot be split into elements of 4. `good`
// passes for 8 and fails for 9, where the last byte would be left over.
TEST(SaveLayout, TilingCheckCatchesGapsAndOverlaps) {
  const LayoutField gap[] = {{"a", 0, 4, 4}, {"b", 5, 3, 1}};
  const LayoutField overlap[] = {{"a", 0, 4, 4}, {"b", 3, 5, 1}};
  const LayoutField ragged[] = {{"a", 0, 6, 4}};
  const LayoutField good[] = {{"a", 0, 4, 4}, {"b", 4, 4, 1}};
  EXPECT_FALSE(TilesExactly(gap, 8));
  EXPECT_FALSE(TilesExactly(overlap, 8));
  EXPECT_FALSE(TilesExactly(ragged, 6));
  EXPECT_FALSE(TilesExactly(good, 9));
  EXPECT_TRUE(TilesExactly(good, 8));
}

}  // namespace
}  // namespace kestra
