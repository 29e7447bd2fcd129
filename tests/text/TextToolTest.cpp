// kestra-tool text: pictures are written, and the Windows face names resolve under any locale.
#include <gtest/gtest.h>

#include <string>

#include "common/TestPaths.h"
#include "text/TextTestUtil.h"

namespace kestra {
namespace {

// Runs the kestra-tool binary as a child process and judges its text command by exit status,
// printed output and the PNG it writes. The drawing test reads the picture back with ReadPng and
// checks only its size and that enough of it is bright, so exact pixels do not matter here. The
// font tests leave the picture alone and look for the resolved family name in what the tool
// prints.
std::string Tool() { return KESTRA_TOOL_BIN; }

TEST(TextTool, DrawsBothPaths) {
  std::string dir = test::ScratchDir("text-tool");
  for (const char* extra : {"", "--aa"}) {
    // The run with --aa writes line-aa.png, so the pictures of the two glyph paths do not
    // overwrite each other.
    std::string out = dir + "/line" + (extra[0] ? "-aa" : "") + ".png";
    std::string output;
    int rc = test::RunCommand(Tool() + " text '\xE3\x80\x8C\xE3\x81\x82\xE3\x80\x8D@ABab' " + out +
                                  " --size 24 --width 200 " + extra,
                              &output);
    ASSERT_EQ(rc, 0) << output;
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgb;
    ASSERT_TRUE(test::ReadPng(out, &w, &h, &rgb)) << out;
    EXPECT_EQ(w, 200);
    // The width is fixed by --width, but the height only has to hold one line of the requested
    // size.
    EXPECT_GE(h, 24);
    int bright = 0;
    // A pixel counts as bright when red and green both exceed 200; blue is not looked at.
    for (size_t i = 0; i < rgb.size(); i += 3) bright += rgb[i] > 200 && rgb[i + 1] > 200;
    EXPECT_GT(bright, 30) << "white text on the dark background";
  }
  // Exit status 2 stands for bad arguments, such as a missing output name or a size of 0; status 1
  // is for a picture that cannot be written.
  EXPECT_EQ(test::RunCommand(Tool() + " text only-one-argument"), 2);
  EXPECT_EQ(test::RunCommand(Tool() + " text a b.png --size 0"), 2);
  EXPECT_EQ(test::RunCommand(Tool() + " text a " + dir + "/no/such/dir/x.png"), 1);
}

// fontconfig alone sends "MS Gothic" to a Latin font unless Japanese is asked for, and what the
// system prefers differs by locale; our pattern and alias file make the answer the same.
TEST(TextTool, WindowsFacesResolveUnderEveryLocale) {
  std::string dir = test::ScratchDir("text-locale");
  struct Face {
    const char* utf8;
    const char* family;
  } faces[] = {
      {"\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", "(IPAGothic)"},
      {"MS Gothic", "(IPAGothic)"},
      {"\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF",
       "(IPAPGothic)"},
      {"\xEF\xBC\xAD\xEF\xBC\xB3 \xE6\x98\x8E\xE6\x9C\x9D", "(IPAMincho)"},
      {"\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE6\x98\x8E\xE6\x9C\x9D", "(IPAPMincho)"},
  };
  for (const char* locale : {"C", "C.UTF-8", "en_US.UTF-8", "de_DE.UTF-8", "ja_JP.UTF-8",
                             "zh_CN.UTF-8", "ko_KR.UTF-8"}) {
    for (const Face& f : faces) {
      std::string output;
      // Both variables are set and LANGUAGE is emptied so the caller's own language settings do
      // not leak in. The quotes keep a face name with a space as one argument.
      int rc = test::RunCommand(std::string("env LC_ALL=") + locale + " LANG=" + locale +
                                    " LANGUAGE= " + Tool() + " text x " + dir + "/x.png --face '" +
                                    f.utf8 + "'",
                                &output);
      ASSERT_EQ(rc, 0) << output;
      // A wrong family is recorded and the loop goes on, so one run shows each locale and face
      // that fails.
      EXPECT_NE(output.find(f.family), std::string::npos)
          << locale << " " << f.utf8 << ": " << output;
    }
  }
}

// A kestra-tool copied where no alias file lies beside it still maps the Windows names.
TEST(TextTool, BuiltInAliasesWithoutTheFile) {
  std::string dir = test::ScratchDir("text-builtin");
  // The binary alone is copied, and KESTRA_FONT_CONF is unset below, so neither a neighbouring
  // file nor the environment supplies the aliases.
  ASSERT_EQ(test::RunCommand("cp " + Tool() + " " + dir + "/kestra-tool"), 0);
  std::string output;
  ASSERT_EQ(test::RunCommand("env -u KESTRA_FONT_CONF " + dir + "/kestra-tool text x " + dir +
                                 "/x.png --face '\xEF\xBC\xAD\xEF\xBC\xB3 "
                                 "\xEF\xBC\xB0\xE6\x98\x8E\xE6\x9C\x9D'",
                             &output),
            0)
      << output;
  EXPECT_NE(output.find("(IPAPMincho), aliases: (built in)"), std::string::npos) << output;
  // The tool run from its usual place must name the alias file, which shows that the built-in
  // table is only the fallback.
  ASSERT_EQ(test::RunCommand(Tool() + " text x " + dir + "/y.png", &output), 0);
  EXPECT_NE(output.find("fonts/kestra-fonts.conf"), std::string::npos) << output;
}

}  // namespace
}  // namespace kestra
