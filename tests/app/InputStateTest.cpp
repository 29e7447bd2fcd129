// InputState: the auto-repeat rule on the virtual clock, the window test, and hit areas.
#include "app/InputState.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/WindowProc.h"
#include "platform/headless/HeadlessPlatform.h"

namespace kestra {
namespace {

class InputStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetActivePlatform(&platform);
    platform.CreateMainWindow("test", 800, 600);
    TheInputState().ResetAll();
  }
  void TearDown() override {
    TheInputState().ResetAll();
    SetActivePlatform(nullptr);
  }

  // Polls every `step` ms from now until `until`; `press` runs before each poll (a key-down
  // message arriving, for instance). Returns the times at which GetInput was non-zero.
  template <typename Press>
  std::vector<std::uint32_t> ReportedTimes(std::uint32_t until, std::uint32_t step, Press press) {
    std::vector<std::uint32_t> times;
    InputState& input = TheInputState();
    for (std::uint32_t t = platform.TimeGetTime(); t <= until; t += step) {
      platform.SetNow(t);
      press();
      input.Poll();
      if (input.GetInput() != 0) times.push_back(t);
    }
    return times;
  }

  HeadlessPlatform platform;
};

TEST_F(InputStateTest, HeldKeyIsReportedOnceThenAfter400ThenEvery150) {
  // The system repeats the key-down message while the key is held; here on every 10 ms poll.
  auto times = ReportedTimes(1000, 10, [] { WindowProc({WM_KEYDOWN, VK_SPACE, 0}); });
  EXPECT_EQ(times, (std::vector<std::uint32_t>{0, 400, 550, 700, 850, 1000}));
}

TEST_F(InputStateTest, HeldCtrlIsReportedOnEveryPoll) {
  auto times = ReportedTimes(200, 20, [] { WindowProc({WM_KEYDOWN, VK_CONTROL, 0}); });
  EXPECT_EQ(times.size(), 11u);
}

TEST_F(InputStateTest, KeyStartingAtClockZeroStillRepeats) {
  platform.SetNow(0);
  auto times = ReportedTimes(450, 50, [] { WindowProc({WM_KEYDOWN, 'A', 0}); });
  EXPECT_EQ(times, (std::vector<std::uint32_t>{0, 400}));
}

TEST_F(InputStateTest, ClickIsReportedOncePerPressHoweverOftenPolled) {
  platform.SetNow(1000);
  WindowProc({WM_LBUTTONDOWN, MK_LBUTTON, MakeMouseLParam(10, 10)});
  auto times = ReportedTimes(1300, 5, [] {});
  EXPECT_EQ(times, (std::vector<std::uint32_t>{1000}));
  // Up and a second press 350 ms after the first: reported at once, not held back by the
  // 400 ms repeat delay of the first press.
  WindowProc({WM_LBUTTONUP, 0, MakeMouseLParam(10, 10)});
  platform.SetNow(1350);
  WindowProc({WM_LBUTTONDOWN, MK_LBUTTON, MakeMouseLParam(10, 10)});
  TheInputState().Poll();
  EXPECT_EQ(TheInputState().GetInput(), 1);
  TheInputState().Poll();
  EXPECT_EQ(TheInputState().GetInput(), 0);
}

TEST_F(InputStateTest, MouseMoveWithoutButtonClearsPendingCode) {
  WindowProc({WM_RBUTTONDOWN, MK_RBUTTON, 0});
  EXPECT_EQ(TheInputState().RawInput(), 2);
  WindowProc({WM_MOUSEMOVE, 0, MakeMouseLParam(5, 5)});
  EXPECT_EQ(TheInputState().RawInput(), 0);
  WindowProc({WM_MOUSEMOVE, MK_LBUTTON, MakeMouseLParam(6, 5)});
  EXPECT_EQ(TheInputState().RawInput(), 277);
}

TEST_F(InputStateTest, GetInputIsZeroWhileWindowInactive) {
  InputState& input = TheInputState();
  input.SetInput(VK_RETURN);
  platform.SetActive(false);
  EXPECT_EQ(input.GetInput(), 0);
  EXPECT_EQ(input.IsInputActive(), 0);
  EXPECT_EQ(input.Is(VK_RETURN), 1);  // Is does not look at the window
  platform.SetActive(true);
  EXPECT_EQ(input.GetInput(), VK_RETURN);
  EXPECT_EQ(input.IsInputActive(), 1);
  input.SetInput(0);
  EXPECT_EQ(input.IsInputActive(), 0);
}

TEST_F(InputStateTest, ClearInputAndReleaseStopTheirOwnTimerOnly) {
  InputState& input = TheInputState();
  platform.SetNow(100);
  input.SetInput('A');
  input.Poll();
  EXPECT_TRUE(input.Repeat().running);
  input.Release('B');  // another key: the timer for A keeps running, the code goes
  EXPECT_TRUE(input.Repeat().running);
  EXPECT_EQ(input.RawInput(), 0);
  input.SetInput('A');
  input.ClearInput();
  EXPECT_FALSE(input.Repeat().running);
}

TEST_F(InputStateTest, HitTestGivesLowestIndexAndRightBottomEdgesAreOutside) {
  InputState& input = TheInputState();
  input.ClearAreas();
  input.SetArea(7, 100, 100, 50, 20);  // x 100..149, y 100..119
  input.SetArea(3, 140, 110, 50, 50);  // overlaps 7 at (140..149, 110..119)
  struct Case {
    int x, y, expected;
  };
  const Case cases[] = {
      {100, 100, 7}, {149, 119, 3}, {145, 105, 7},  {150, 105, -1}, {120, 120, -1},
      {99, 100, -1}, {189, 159, 3}, {190, 159, -1}, {189, 160, -1}, {145, 115, 3},
  };
  for (const Case& c : cases) {
    platform.SetCursor(POINT{c.x, c.y});
    EXPECT_EQ(input.HitTest(), c.expected) << c.x << "," << c.y;
    EXPECT_EQ(input.LastMouseX(), c.x);
    EXPECT_EQ(input.LastMouseY(), c.y);
  }
  input.ClearAreas();
  platform.SetCursor(POINT{100, 100});
  EXPECT_EQ(input.HitTest(), -1);
}

TEST_F(InputStateTest, NthEnabledCountsOnlyEnabledAreas) {
  InputState& input = TheInputState();
  input.ClearAreas();
  input.SetArea(5, 0, 0, 1, 1);
  input.SetArea(9, 0, 0, 1, 1);
  input.SetArea(549, 0, 0, 1, 1);
  input.SetArea(550, 0, 0, 1, 1);  // out of range: ignored
  EXPECT_EQ(input.NthEnabled(0), 5);
  EXPECT_EQ(input.NthEnabled(1), 9);
  EXPECT_EQ(input.NthEnabled(2), 549);
  EXPECT_EQ(input.NthEnabled(3), -1);
  EXPECT_EQ(input.NthEnabled(-1), -1);
}

TEST_F(InputStateTest, MouseMovedComparesWithLastHitTestWithoutStoring) {
  InputState& input = TheInputState();
  platform.SetCursor(POINT{10, 20});
  input.HitTest();
  EXPECT_EQ(input.MouseMoved(), 0);
  platform.SetCursor(POINT{11, 20});
  EXPECT_EQ(input.MouseMoved(), 1);
  EXPECT_EQ(input.MouseMoved(), 1);
}

}  // namespace
}  // namespace kestra
