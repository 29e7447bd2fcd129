// DataBuffer: little-endian layout of every accessor and the bounds checks on outside data.
#include "res/DataBuffer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/TestPaths.h"

namespace kestra {
namespace {

std::string Bytes(const DataBuffer& d, std::uint32_t n) {
  // Reads from the start of the buffer whatever the cursor is. The explicit length keeps zero
  // bytes in the string, and n must not exceed the buffer's size.
  return std::string(reinterpret_cast<const char*>(d.Data()), n);
}

TEST(DataBuffer, PutsAreLittleEndianAndGetsReadThemBack) {
  DataBuffer d;
  d.Allocate(64);
  d.Put32(-2);
  d.PutU32(0x11223344u);
  d.Put16(-3);
  d.PutU16(0xBEEF);
  d.Put8(-1);
  d.PutU8(0x7F);
  // The integers before take 4 + 4 + 2 + 2 + 1 + 1 = 14 bytes. PutFloat and PutDouble return the
  // cursor after the write, 18 and 26, whereas PutString returns its byte count with the NUL, 4.
  EXPECT_EQ(d.PutFloat(1.5f), 18u);
  EXPECT_EQ(d.PutDouble(-0.25), 26u);
  EXPECT_EQ(d.PutString("abc"), 4u);
  d.PutBytes("\x01\x02", 2);
  EXPECT_EQ(d.Cursor(), 32u);
  EXPECT_EQ(Bytes(d, 14),
            std::string("\xFE\xFF\xFF\xFF\x44\x33\x22\x11\xFD\xFF\xEF\xBE\xFF\x7F", 14));
  EXPECT_EQ(Bytes(d, 32).substr(26, 6), std::string("abc\0\x01\x02", 6));

  // Puts and gets share one cursor, so it must be rewound before reading back.
  d.SetCursor(0);
  EXPECT_EQ(d.Get32(), -2);
  EXPECT_EQ(d.GetU32(), 0x11223344u);
  EXPECT_EQ(d.Get16(), -3);
  EXPECT_EQ(d.GetU16(), 0xBEEF);
  EXPECT_EQ(d.Get8(), -1);
  EXPECT_EQ(d.GetU8(), 0x7F);
  EXPECT_EQ(d.GetFloat(), 1.5f);
  EXPECT_EQ(d.GetDouble(), -0.25);
  char s[8];
  // The limit leaves out the NUL, so a buffer of 8 takes at most 7.
  EXPECT_EQ(d.GetString(s, 7), FileResult::kOk);
  EXPECT_STREQ(s, "abc");
  char b[2];
  EXPECT_EQ(d.GetBytes(b, 2), FileResult::kOk);
  EXPECT_EQ(std::string(b, 2), "\x01\x02");
  EXPECT_EQ(d.Status(), FileResult::kOk);
}

TEST(DataBuffer, LongStringYieldsMaxBytesAndLeavesCursorInsideIt) {
  DataBuffer d;
  d.Allocate(16);
  d.PutString("abcdefgh");
  d.PutU8(0x55);
  d.SetCursor(0);
  char s[4];
  EXPECT_EQ(d.GetString(s, 3), FileResult::kOk);
  EXPECT_STREQ(s, "abc");
  // The read also consumes the byte after the limit: 'd' is lost, and the next read starts at 'e'.
  EXPECT_EQ(d.Cursor(), 4u);  // max + 1, inside the stored string
  ByteString rest;
  EXPECT_EQ(d.GetString(rest, 100), FileResult::kOk);
  EXPECT_EQ(rest, "efgh");
  EXPECT_EQ(d.GetU8(), 0x55);
}

TEST(DataBuffer, GetsPastTheEndYieldZeroAndReport16) {
  DataBuffer d;
  d.Allocate(3);
  d.Fill(0xFF);
  EXPECT_EQ(d.GetU32(), 0u);  // only 3 bytes: nothing is read
  EXPECT_EQ(d.Cursor(), 0u);
  EXPECT_EQ(d.Status(), FileResult::kClamped);
  d.ClearStatus();
  EXPECT_EQ(d.GetU16(), 0xFFFF);
  // One byte is left. Neither this read nor the double moves the cursor, so the GetU8 after them
  // still gets it.
  EXPECT_EQ(d.GetU16(), 0u);
  EXPECT_EQ(d.GetDouble(), 0.0);
  EXPECT_EQ(d.GetU8(), 0xFF);
  EXPECT_EQ(d.GetU8(), 0u);
  EXPECT_EQ(d.Status(), FileResult::kClamped);
  char b[4] = {1, 2, 3, 4};
  d.SetCursor(1);
  EXPECT_EQ(d.GetBytes(b, 4), FileResult::kClamped);
  // Two bytes were available, but nothing is copied in part: the whole destination is zeroed.
  EXPECT_EQ(std::string(b, 4), std::string(4, '\0'));
}

TEST(DataBuffer, UnterminatedStringStopsAtTheEnd) {
  DataBuffer d;
  d.LoadFromMemory("abc", 3);
  char s[10];
  EXPECT_EQ(d.GetString(s, 9), FileResult::kClamped);
  EXPECT_STREQ(s, "abc");
  EXPECT_EQ(d.Cursor(), 3u);
  EXPECT_EQ(d.GetString(s, 9), FileResult::kClamped);
  EXPECT_STREQ(s, "");
}

TEST(DataBuffer, PutsThatDoNotFitWriteNothing) {
  DataBuffer d;
  d.Allocate(5);
  d.Fill(0xAA);
  EXPECT_EQ(d.PutU32(1), FileResult::kOk);
  EXPECT_EQ(d.PutU32(2), FileResult::kClamped);
  // One byte is free, but "x" needs two with its NUL.
  EXPECT_EQ(d.PutString("x"), 0u);
  EXPECT_EQ(d.Data()[4], 0xAA);
  EXPECT_EQ(d.Cursor(), 4u);
  EXPECT_EQ(d.Status(), FileResult::kClamped);

  DataBuffer none;
  EXPECT_EQ(none.PutU8(1), FileResult::kNoBuffer);
  EXPECT_EQ(none.GetU8(), 0u);
  EXPECT_EQ(none.Status(), FileResult::kNoBuffer);
}

TEST(DataBuffer, SaveAfterThreePut32WritesTwelveBytes) {
  std::string path = test::ScratchDir("save") + "/rec.bin";
  DataBuffer w;
  w.Allocate(100);
  w.Put32(1);
  w.Put32(2);
  w.Put32(3);
  // Saving stops at the cursor, not at the 100 allocated bytes: 3 * 4 = 12.
  ASSERT_EQ(w.SaveTo(path.c_str(), 0), FileResult::kOk);
  EXPECT_EQ(test::ReadFileBytes(path).size(), 12u);
  DataBuffer r;
  ASSERT_EQ(r.LoadFrom(path.c_str(), 0), FileResult::kOk);
  EXPECT_EQ(r.Get32(), 1);
  EXPECT_EQ(r.Get32(), 2);
  EXPECT_EQ(r.Get32(), 3);
  EXPECT_EQ(r.Status(), FileResult::kOk);
  r.Get32();
  EXPECT_EQ(r.Status(), FileResult::kClamped);
}

}  // namespace
}  // namespace kestra
