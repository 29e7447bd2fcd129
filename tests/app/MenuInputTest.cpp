// The start of a menu frame: a press that arrives together with the pointer's move is not lost.
#include <gtest/gtest.h>

#include "app/InputState.h"
#include "app/WindowProc.h"
#include "platform/headless/HeadlessPlatform.h"
#include "screens/TitleDialog.h"

namespace kestra {
namespace {

class MenuInputTest : public ::testing::Test {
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
  HeadlessPlatform platform;
};

// A quick click at a new spot (and every scripted click) brings the move and the press before
// the next frame; the frame that follows the pointer must also take the press, because a held
// button is not reported again before its repeat delay and its release clears it.
TEST_F(MenuInputTest, APressThatCameWithAMoveActsOnTheAreaItLandedOn) {
  struct Case {
    const char* name;
    WindowMessage down;
    int code;  // what the frame yields
  };
  const Case cases[] = {
      {"left click", {WM_LBUTTONDOWN, MK_LBUTTON, 0}, 1},
      {"right click", {WM_RBUTTONDOWN, MK_RBUTTON, 0}, 2},
      {"a key is not taken with a move", {WM_KEYDOWN, VK_RETURN, 0}, 0},
  };
  InputState& input = TheInputState();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    input.ResetAll();
    input.SetArea(3, 100, 100, 50, 20);
    platform.SetNow(1000);
    platform.SetCursor(POINT{0, 0});
    input.HitTest();
    platform.SetCursor(POINT{120, 110});
    WindowProc({WM_MOUSEMOVE, 0, 0});
    WindowProc(c.down);
    int selected = -1;
    EXPECT_EQ(PollMenuInput([&](int area) { selected = area; }), c.code);
    EXPECT_EQ(selected, 3);
  }
}

TEST_F(MenuInputTest, AMoveAloneOnlySelects) {
  InputState& input = TheInputState();
  input.SetArea(5, 10, 10, 20, 20);
  platform.SetCursor(POINT{0, 0});
  input.HitTest();
  platform.SetCursor(POINT{15, 15});
  WindowProc({WM_MOUSEMOVE, 0, 0});
  int selected = -1;
  EXPECT_EQ(PollMenuInput([&](int area) { selected = area; }), 0);
  EXPECT_EQ(selected, 5);
  // Still there: the next frame sees no move and reads the (empty) input.
  EXPECT_EQ(PollMenuInput([&](int area) { selected = area; }), 0);
}

}  // namespace
}  // namespace kestra
