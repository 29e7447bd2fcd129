// ByteString: growth policy, searching and the cuts that must never split a double-byte character.
#include "res/ByteString.h"

#include <gtest/gtest.h>

namespace kestra {
namespace {

TEST(ByteString, NewStringHasDefaultCapacityAndGrowsInSteps) {
  ByteString s;
  EXPECT_EQ(s.Capacity(), 16);
  EXPECT_EQ(s.Length(), 0);
  ASSERT_NE(s.CStr(), nullptr);
  EXPECT_STREQ(s.CStr(), "");
  s.Append("0123456789abcde");  // 15 bytes + NUL fits
  EXPECT_EQ(s.Capacity(), 16);
  s.Append("f");  // length 16 reaches the capacity: Reserve(17) = 16 + 16 * 1
  EXPECT_EQ(s.Capacity(), 32);
  EXPECT_STREQ(s.CStr(), "0123456789abcdef");
  s.Append("0123456789abcdef");  // length 32: Reserve(33) = 16 + 16 * 2
  EXPECT_EQ(s.Capacity(), 48);
  EXPECT_EQ(s.Length(), 32);
}

TEST(ByteString, ReserveAndResizeRules) {
  ByteString s;
  s.Reserve(0);  // trunc(-16/16) + 1 = 0 steps
  EXPECT_EQ(s.Capacity(), 16);
  s.Reserve(40);
  EXPECT_EQ(s.Capacity(), 48);
  s.Assign("hello");
  s.Resize(3);  // never below length + 1
  EXPECT_EQ(s.Capacity(), 6);
  EXPECT_STREQ(s.CStr(), "hello");
}

TEST(ByteString, TruncateAndKeepRightRespectDoubleByteCharacters) {
  // "ab" then the two-byte character 0x82 0xA0, then "c".
  const char text[] =
      "ab\x82\xA0"
      "c";
  ByteString s(text);
  s.Truncate(3);  // 3 is the second byte of the character: cut one earlier
  EXPECT_EQ(s.Length(), 2);
  EXPECT_STREQ(s.CStr(), "ab");

  ByteString t(text);
  t.Truncate(4);
  EXPECT_EQ(t.Length(), 4);

  ByteString r(text);
  r.KeepRight(2);  // would start on the trail byte 0xA0: keep one fewer
  EXPECT_STREQ(r.CStr(), "c");
  ByteString r2(text);
  r2.KeepRight(3);
  EXPECT_STREQ(r2.CStr(),
               "\x82\xA0"
               "c");

  // A lead-byte value that is really a trail byte of the previous character is not a lead.
  const char tricky[] =
      "\x81\x81\x81"
      "A";  // two characters: 0x81 0x81, then 0x81 'A'
  ByteString u(tricky);
  u.Truncate(2);
  EXPECT_EQ(u.Length(), 2);
  ByteString v(tricky);
  v.Truncate(3);
  EXPECT_EQ(v.Length(), 2);
}

TEST(ByteString, FindAndFindCharBounds) {
  ByteString path("cg\\p_title\\a.cwp");
  EXPECT_EQ(path.FindChar('\\', 0), 2);
  EXPECT_EQ(path.FindChar('\\', 3), 10);
  EXPECT_EQ(path.FindChar('\\', -1), -1);
  EXPECT_EQ(path.Find("title", 0), 5);
  EXPECT_EQ(path.Find("title", 6), -1);
  EXPECT_EQ(path.Find("cwp", path.Length()), -1);  // start at the length
  EXPECT_EQ(path.Find("cwp", 1000), -1);
  EXPECT_EQ(path.CharAt(path.Length()), 0);
  EXPECT_EQ(path.CharAt(-1), 0);
  EXPECT_EQ(path.CharAt(0), 'c');
}

TEST(ByteString, MidTable) {
  struct Case {
    int start, count;
    const char* expected;
  } cases[] = {{0, 3, "abc"}, {2, 2, "cd"}, {-1, 3, "ab"}, {4, 10, "ef"}, {6, 1, ""}, {-5, 2, ""}};
  for (const auto& c : cases) {
    ByteString s("abcdef");
    s.Mid(c.start, c.count);
    EXPECT_STREQ(s.CStr(), c.expected) << c.start << "," << c.count;
  }
}

TEST(ByteString, CompareNoCaseAndFill) {
  ByteString a("V2_GRA.pck");
  EXPECT_EQ(a.CompareNoCase("v2_gra.PCK"), 0);
  EXPECT_NE(a.CompareNoCase("v2_gra.pc"), 0);
  EXPECT_LT(ByteString("abc").CompareNoCase("ABD"), 0);

  ByteString f(8);
  f.Fill('x');
  EXPECT_STREQ(f.CStr(), "xxxxxxx");
  EXPECT_EQ(f.Length(), 7);
}

TEST(ByteString, SelfAppendAndCopies) {
  ByteString s("abcdefghij");
  s.Append(s);
  EXPECT_STREQ(s.CStr(), "abcdefghijabcdefghij");
  ByteString copy = s;
  copy.Truncate(3);
  EXPECT_STREQ(s.CStr(), "abcdefghijabcdefghij");
  EXPECT_STREQ(copy.CStr(), "abc");
  ByteString moved = std::move(copy);
  EXPECT_STREQ(moved.CStr(), "abc");
  EXPECT_EQ(copy.CStr(), nullptr);
  copy.Append("x");  // no buffer: nothing happens, nothing crashes
  EXPECT_EQ(copy.Length(), 0);
}

}  // namespace
}  // namespace kestra
