// What reaches the window while the game waits: a run of the real binary, headless, with the
// engine's trace of every rectangle it sends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <vector>

#include "common/TestPaths.h"
#include "e2e/E2eRun.h"

namespace kestra::test {
namespace {

struct SentRect {
  int at = 0;  // engine clock, ms
  int x = 0, y = 0, width = 0, height = 0;
};

std::vector<SentRect> SentRects(const std::string& trace) {
  std::vector<SentRect> out;
  std::istringstream in(trace);
  std::string wall, cpu, event;
  while (in >> wall >> cpu >> event) {
    if (event == "present") {
      SentRect r;
      in >> r.at >> r.x >> r.y >> r.width >> r.height;
      out.push_back(r);
    }
    std::getline(in, event);
  }
  return out;
}

TEST(PresentCount, AWaitingMessageSendsOnlyItsCursorAndAHiddenWindowNothing) {
  const std::string game = DemoGameWithScenario("present-count",
                                                "KestraScript\n"
                                                "Label start\n"
                                                "CB bg_station_d\n"
                                                "Effect 0\n"
                                                "\"待っている。\"\n"
                                                "\"次の行。\"\n");
  ASSERT_FALSE(game.empty());
  const std::string dir = ScratchDir("present-count-run");
  // The message is typed and waits; a right click at 6 s hides the window (and with it the wait
  // cursor), leaving a still picture.
  WriteScript(dir, "in.txt", "at 6000 rclick 400 300\nat 12000 quit\n");
  const std::string trace = dir + "/trace.txt";
  setenv("KESTRA_TRACE", trace.c_str(), 1);
  std::string output;
  const int code = RunKestra("--headless --game " + game + " --save-dir " + dir +
                                 " --warp start --input " + dir + "/in.txt",
                             &output);
  unsetenv("KESTRA_TRACE");
  ASSERT_EQ(code, 0) << output;
  const std::vector<SentRect> sent = SentRects(ReadFileBytes(trace));
  ASSERT_FALSE(sent.empty());

  int cursorFrames = 0;
  for (const SentRect& r : sent) {
    if (r.at >= 2000 && r.at < 6000) {
      // Only the wait cursor changes, one small rectangle at a time in the message window.
      EXPECT_LE(r.width, 24) << r.at;
      EXPECT_LE(r.height, 24) << r.at;
      EXPECT_GE(r.y, 440) << r.at;
      ++cursorFrames;
    }
    // Once the window is hidden nothing changes, and nothing is sent.
    EXPECT_FALSE(r.at > 6100) << "a still picture was sent again at " << r.at << " ms";
  }
  // A frame every 160 ms: 25 in four seconds.
  EXPECT_GE(cursorFrames, 24);
  EXPECT_LE(cursorFrames, 26);
}

}  // namespace
}  // namespace kestra::test
