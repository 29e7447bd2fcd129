// The demo's voice generator refuses a scenario it cannot speak, naming the line, before it
// touches the voices already made.
#include <gtest/gtest.h>

#include <string>

#include "common/TestPaths.h"
#include "platform/Encoding.h"

namespace kestra::test {
namespace {

TEST(DemoVoices, AScenarioThatCannotBeSpokenIsRefusedNamingItsLine) {
  struct Case {
    const char* what;
    const char* scenario;  // UTF-8; written as Shift-JIS
    const char* message;
  } cases[] = {
      {"no reading", "\"ナレーション\"\r\n\"wmina001ミナ「おはよう」\"\r\n",
       "line 2: voice wmina001 has no '// よみ:' reading"},
      {"two readings",
       "\"wmina001ミナ「おはよう」\" // よみ: おはよう\r\n"
       "\"wmina001ミナ「こんばんは」\" // よみ: こんばんは\r\n",
       "line 2: voice wmina001 is read differently from line 1"},
      {"unknown voice", "\"wxxxx001誰か「やあ」\" // よみ: やあ\r\n",
       "line 1: voice wxxxx001 names no known character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = ScratchDir("voices");
    ASSERT_TRUE(WriteFileBytes(dir + "/v2_sce.txt", Utf8ToSjis(c.scenario)));
    // A voice made by an earlier build stays: the run stops before it changes anything.
    RunCommand("mkdir -p " + dir + "/out");
    ASSERT_TRUE(WriteFileBytes(dir + "/out/wsora001.eog", "made before"));
    std::string output;
    const int code =
        RunCommand("env PYTHONDONTWRITEBYTECODE=1 python3 " + std::string(KESTRA_SOURCE_DIR) +
                       "/games/demo/sound/make_voices.py " + dir + "/v2_sce.txt " + dir + "/out " +
                       dir + "/cache",
                   &output);
    EXPECT_EQ(code, 1) << output;
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
    EXPECT_EQ(ReadFileBytes(dir + "/out/wsora001.eog"), "made before");
  }
}

}  // namespace
}  // namespace kestra::test
