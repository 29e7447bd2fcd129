// Crash safety for real: a process saving in a loop is SIGKILLed at random moments, and the files
// must read back whole after every kill.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "KillPattern.h"
#include "common/TestPaths.h"
#include "save/SaveStore.h"
#include "save/SystemData.h"

extern char** environ;

namespace kestra {
namespace {

struct Helper {
  pid_t pid = -1;
  int out = -1;
};

Helper StartHelper(const std::string& dir) {
  Helper h;
  int fds[2];
  if (pipe(fds) != 0) return h;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  std::string path = KESTRA_SAVE_LOOP_HELPER;
  char* argv[] = {path.data(), const_cast<char*>(dir.c_str()), nullptr};
  if (posix_spawn(&h.pid, path.c_str(), &actions, nullptr, argv, environ) != 0) h.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  h.out = fds[0];
  return h;
}

// True once the helper has written its first generation (it prints "ready").
bool WaitReady(const Helper& h) {
  pollfd p{h.out, POLLIN, 0};
  if (poll(&p, 1, 10000) != 1) return false;
  char buf[16];
  return read(h.out, buf, sizeof buf) > 0;
}

std::size_t CountEntries(const std::string& dir, const std::string& prefix) {
  std::size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    n += e.path().filename().string().rfind(prefix, 0) == 0;
  }
  return n;
}

TEST(CrashSafety, KilledWhileSavingLeavesWholeFiles) {
  const std::string dir = test::ScratchDir("kill");
  std::mt19937 random(20080103);
  // Up to about two helper iterations after it is ready: most kills land inside a write.
  std::uniform_int_distribution<int> delayUs(0, 40000);
  const int kKills = 220;
  std::uint32_t lastSave = 0;
  std::uint32_t lastSystem = 0;
  int midWrite = 0;
  int advanced = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    Helper h = StartHelper(dir);
    ASSERT_GT(h.pid, 0);
    const bool ready = WaitReady(h);
    if (ready) std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ::kill(h.pid, SIGKILL);
    int status = 0;
    waitpid(h.pid, &status, 0);
    close(h.out);
    ASSERT_TRUE(ready) << "the helper never finished a first write";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "helper ended by itself";

    // A temporary left behind means the kill hit between creating and renaming it.
    midWrite += CountEntries(dir, ".v2_save.sav.") + CountEntries(dir, ".v2_system.dat.") > 0;

    SaveStore store;
    store.SetDirectory(dir);
    ASSERT_TRUE(store.ReadFile()) << "save file torn or missing";
    std::vector<std::uint8_t> block(kSaveFilePayloadSize);
    for (int s = 0; s < kSaveSlotCount; ++s) {
      std::memcpy(block.data() + s * kSaveRecordSize, store.Slot(s)->Data(), kSaveRecordSize);
    }
    const std::uint32_t saveGen = test::GenerationOf(block.data());
    ASSERT_TRUE(test::MatchesGeneration(block.data(), kSaveFilePayloadSize, saveGen))
        << "save file mixes writes (generation " << saveGen << ")";
    ASSERT_GT(saveGen, lastSave) << "the file went back to older contents";

    SystemData system;
    system.SetDirectory(dir);
    ASSERT_EQ(system.Load(), ScrambledFile::ReadResult::kOk) << "system data torn or missing";
    const std::uint32_t systemGen = test::GenerationOf(system.Data());
    ASSERT_TRUE(test::MatchesGeneration(system.Data(), kSystemDataSize, systemGen));
    ASSERT_GE(systemGen, lastSystem);
    // The helper writes the save file before the system data of the same generation.
    ASSERT_TRUE(systemGen == saveGen || systemGen + 1 == saveGen);

    advanced += saveGen > lastSave + 1;
    lastSave = saveGen;
    lastSystem = systemGen;
    ASSERT_EQ(CountEntries(dir, "v2_save.sav.unreadable"), 0u);
  }
  // Without kills inside writes the test would prove nothing.
  EXPECT_GT(midWrite, 0);
  RecordProperty("killsInsideAWrite", midWrite);
  RecordProperty("killsAfterFurtherWrites", advanced);
  std::printf("%d kills, %d inside a write, %d after more than one new generation, %u written\n",
              kKills, midWrite, advanced, lastSave);
}

}  // namespace
}  // namespace kestra
