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
  unsetenv("WAYLAND_DISPLAY");
  setenv("SDL_NO_SIGNAL_HANDLERS", "1", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // Nothing a test sees may come from the machine it runs on: the same fonts (only the IPA fonts
  // setup installs, with the engine's own alias file), the same locale and time zone, and a home
  // folder of its own, so a result never depends on who runs the suite where.
  setenv("FONTCONFIG_FILE", KESTRA_TEST_FONT_CONF, 1);
  unsetenv("FONTCONFIG_PATH");
  unsetenv("FONTCONFIG_SYSROOT");
  unsetenv("KESTRA_FONT_CONF");
  setenv("LC_ALL", "C.UTF-8", 1);
  unsetenv("LANG");
  unsetenv("LANGUAGE");
  setenv("TZ", "UTC", 1);
  for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_DIRS"}) {
    unsetenv(name);
  }
  // The game allows one instance per title through a lock file in XDG_RUNTIME_DIR; CTest runs
  // many test processes at once, so each gets its own folder and they never see each other.
  const std::string scratch =
      std::string(KESTRA_BUILD_DIR) + "/scratch/process/" + std::to_string(getpid());
  const std::string runtime = scratch + "/runtime";
  const std::string home = scratch + "/home";
  std::error_code ec;
  std::filesystem::create_directories(runtime, ec);
  std::filesystem::create_directories(home, ec);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("HOME", home.c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  std::filesystem::remove_all(scratch, ec);
  return result;
}
