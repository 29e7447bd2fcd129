// The game screen's mode requests: pause marks, their end, and what is ignored.
#include <gtest/gtest.h>

#include <vector>

#include "screens/GameScreen.h"

namespace kestra::test {
namespace {

TEST(GameScreenMode, RequestsFollowThePauseRules) {
  struct Case {
    const char* what;
    std::vector<int> requests;
    // The mode expected after the last request; the modes passed through on the way are not
    // checked.
    int mode;
  };
  // In {11, 12, 13}, 12 pauses while 11 is remembered and 13 brings 11 back; in {12, 6}, the 6
  // only ends the pause, so the starting mode 1 returns.
  const Case cases[] = {
      {"nothing asked: normal reading", {}, 1},
      {"a pause mark pauses normal reading", {12}, 12},
      {"the message's end restores the mode before the pause", {11, 12, 13}, 11},
      {"a pause mark in auto mode is ignored", {3, 12}, 3},
      {"a pause mark in skip mode is ignored", {6, 12}, 6},
      {"the end of a message without a pause changes nothing", {3, 13}, 3},
      {"any request during a pause restores the saved mode instead", {12, 6}, 1},
      {"so does the ignored request", {12, 14}, 1},
      {"14 alone is ignored", {3, 14}, 3},
      {"other requests are taken as they are", {8, 11, 18}, 18},
  };
  for (const Case& c : cases) {
    // A new screen for each row, because rows such as {12} count on starting in mode 1 with no
    // pause pending.
    GameScreen screen;
    for (int m : c.requests) screen.SetMode(m);
    EXPECT_EQ(screen.GetMode(), c.mode) << c.what;
  }
}

TEST(GameScreenMode, ResetStartsFromThePreparingState) {
  GameScreen screen;
  EXPECT_EQ(screen.StateValue(), GameScreen::kPrepare);
  // After clearing, both the mouse and the key selection must read -1, not 0.
  screen.ClearSelection();
  EXPECT_EQ(screen.Hover(), -1);
  EXPECT_EQ(screen.KeySelection(), -1);
}

}  // namespace
}  // namespace kestra::test
