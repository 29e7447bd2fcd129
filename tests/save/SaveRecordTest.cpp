// Field access on records: little-endian values, bounded texts, refused indexes, stored-name
// checks.
#include "save/SaveRecord.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kestra {
namespace {

TEST(SaveRecord, ValuesAreLittleEndianAtTheirOffsets) {
  SaveRecord r;
  FieldBlock f = r.Fields();
  f.SetU(save_record::kYear, 0, 2008);
  f.Set32(save_record::kResumePosition, 0, 0x01020304);
  r.SetNumericFlag(799, -2);
  const std::uint8_t* b = r.Data();
  EXPECT_EQ(b[2], 0xD8);
  EXPECT_EQ(b[3], 0x07);
  EXPECT_EQ(b[856], 0x04);
  EXPECT_EQ(b[859], 0x01);
  EXPECT_EQ(b[7496 + 4 * 799], 0xFE);
  EXPECT_EQ(b[7496 + 4 * 799 + 3], 0xFF);
  EXPECT_EQ(r.Year(), 2008);
  EXPECT_EQ(r.ResumePosition(), 0x01020304u);
  EXPECT_EQ(r.NumericFlag(799), -2);
}

TEST(SaveRecord, IndexesOutsideAFieldNeitherReadNorWrite) {
  SaveRecord r;
  r.SetNumericFlag(800, 7);  // would be the first string flag's bytes
  r.SetNumericFlag(-1, 7);
  r.Fields().SetText(save_record::kStringFlags, 121, "spill");  // would be the filler
  SaveRecord zero;
  EXPECT_TRUE(r == zero);
  r.Fields().Set32(save_record::kStringFlags, 0, 0x41414141);
  EXPECT_EQ(r.NumericFlag(800), 0);
}

TEST(SaveRecord, ClearZeroesAndSwitchesAnimationsOn) {
  SaveRecord r;
  std::memset(r.Data(), 0xAB, SaveRecord::Size());
  r.Clear();
  EXPECT_EQ(r.AnimationsOn(), 1);
  for (std::uint32_t i = 0; i < save_record::kAnimationsOn.offset; ++i) {
    ASSERT_EQ(r.Data()[i], 0) << i;
  }
}

TEST(SaveRecord, TextsAreCutAtCharacterBoundariesAndReadWithinTheirField) {
  SaveRecord r;
  FieldBlock f = r.Fields();
  // 18 ASCII bytes then a two-byte character: 20 bytes do not fit the 19 usable bytes of a
  // layer name, so the whole character goes, never half of it.
  f.SetText(save_record::kLayerNames, 3, "abcdefghijklmnopqr\x82\xA0");
  EXPECT_EQ(f.TextView(save_record::kLayerNames, 3), "abcdefghijklmnopqr");
  EXPECT_EQ(r.Data()[1348 + 3 * 20 + 18], 0);
  // A damaged name without a terminator reads as its whole field, not into the next one.
  std::memset(r.Data() + 1348, 'x', 20);
  std::memset(r.Data() + 1368, 'y', 20);
  EXPECT_EQ(f.TextView(save_record::kLayerNames, 0), std::string(20, 'x'));
  EXPECT_EQ(f.TextView(save_record::kLayerNames, 20), "");
}

TEST(SaveRecord, StoredNamesThatCouldLeaveTheGameFoldersAreRefused) {
  struct Case {
    const char* name;
    bool safe;
  };
  const Case cases[] = {
      {"", true},
      {"bg_school01", true},
      {"BGM.ogg", true},
      {"\x95\x5C\x8E\xA6", true},  // 表示: 0x5C is a trail byte here, not a backslash
      {"../v2_save", false},
      {"..", false},
      {"a..b", false},
      {"/etc/passwd", false},
      {"sub/pic", false},
      {"..\\..\\x", false},
      {"c:\\x", false},
      {"new\nline", false},
      {"half\x82", false},  // a lead byte with nothing after it
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSafeStoredName(c.name), c.safe) << c.name;
  }
}

}  // namespace
}  // namespace kestra
