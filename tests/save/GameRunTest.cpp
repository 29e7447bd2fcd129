// The engine itself with --save-dir: the volume keys change the system data, which is written at
// exit and read back at the next start.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/TestPaths.h"
#include "save/SystemData.h"

namespace kestra {
namespace {

int RunDemo(const std::string& args, std::string* output) {
  const std::string command =
      "env -u DISPLAY -u WAYLAND_DISPLAY SDL_NO_SIGNAL_HANDLERS=1 "
      "timeout -k 5 60 " KESTRA_BIN " --headless --game " +
      test::BuildPath("games/demo/game") + " " + args;
  return test::RunCommand(command, output);
}

TEST(GameRun, VolumeKeysReachTheSystemDataFileInTheSaveFolder) {
  const std::string dir = test::ScratchDir("saves");
  ASSERT_TRUE(test::WriteFileBytes(dir + "/down.txt",
                                   "at 100 key F1\nat 150 key F1\nat 200 key F4\nat 300 quit\n"));
  std::string output;
  ASSERT_EQ(RunDemo("--save-dir " + dir + " --input " + dir + "/down.txt", &output), 0) << output;
  SystemData d;
  d.SetDirectory(dir);
  ASSERT_EQ(d.Peek(), 0) << output;
  EXPECT_EQ(d.MusicVolume(), 88);
  EXPECT_EQ(d.SoundVolume(), 100);  // F4 at the top stays at 100

  // The next start begins from the stored levels.
  ASSERT_TRUE(test::WriteFileBytes(dir + "/up.txt", "at 100 key F2\nat 300 quit\n"));
  ASSERT_EQ(RunDemo("--save-dir " + dir + " --input " + dir + "/up.txt", &output), 0) << output;
  ASSERT_EQ(d.Peek(), 0);
  EXPECT_EQ(d.MusicVolume(), 89);
  EXPECT_FALSE(
      std::filesystem::exists(test::BuildPath("games/demo/game/v2_system.dat.unreadable")));
}

}  // namespace
}  // namespace kestra
