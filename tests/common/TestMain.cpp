// Test entry point: puts every test process in a safe headless environment before GoogleTest runs.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  // Environment defaults are set here, not through CTest: gtest_discover_tests splits a
  // multi-variable ENVIRONMENT property. No test may reach a real display or SDL's signal handler
  // unless it starts its own Xvfb and sets DISPLAY for its child.
  unsetenv("DISPLAY");
  setenv("SDL_NO_SIGNAL_HANDLERS", "1", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
