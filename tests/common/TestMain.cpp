// Test entry point: puts every test process in a safe headless environment before GoogleTest runs.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  // Environment defaults are set here, not through CTest: gtest_discover_tests splits a
  // multi-variable ENVIRONMENT property. No test may reach a real display or SDL's signal handler
  // unless it starts its own Xvfb and sets DISPLAY for its child.
  unsetenv("DISPLAY");
  setenv("SDL_NO_SIGNAL_HANDLERS", "1", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // The game allows one instance per title through a lock file in XDG_RUNTIME_DIR; CTest runs
  // many test processes at once, so each gets its own folder and they never see each other.
  std::string runtime =
      std::string(KESTRA_BUILD_DIR) + "/scratch/runtime/" + std::to_string(getpid());
  std::error_code ec;
  std::filesystem::create_directories(runtime, ec);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  std::filesystem::remove_all(runtime, ec);
  return result;
}
