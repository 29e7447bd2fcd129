// Where saves live: --save-dir, a writable game folder, else the per-user data folder.
#include "save/SaveLocation.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "common/TestPaths.h"
#include "platform/Encoding.h"
#include "save/SaveStore.h"
#include "save/SystemData.h"

namespace kestra {
namespace {

// Each case compares the chosen folder and the reason given for it, with the title as the last
// part of the user folder. The environment variables that steer the choice belong to the whole
// process, so EnvOverride changes them for one block and puts them back. The read-only case may
// have to give up root for good, so it runs in a forked child that answers by exit code. The last
// test goes through OpenPlayerFiles and looks at the process-wide store and system data it fills.
const ByteString kTitle("VELKA2 Trial Edition");

// Sets an environment variable for one scope (nullptr unsets it).
class EnvOverride {
 public:
  EnvOverride(const char* name, const char* value) : name(name) {
    // The old value is copied before the change, because setenv and unsetenv may invalidate the
    // pointer that getenv returned.
    if (const char* old = std::getenv(name)) previous = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvOverride() {
    if (previous) {
      setenv(name, previous->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

 private:
  // Only the pointer is kept, and the destructor uses it again, so the name must outlive the
  // object, as a string literal does.
  const char* name;
  // Empty when the variable was not set at all, which the destructor must tell apart from one set
  // to an empty string.
  std::optional<std::string> previous;
};

TEST(SaveLocation, ExplicitFolderWinsThenTheWritableGameFolder) {
  const std::string game = test::ScratchDir("game");
  const SaveLocation chosen = ChooseSaveLocation(game, kTitle, "/somewhere/else");
  EXPECT_EQ(chosen.directory, "/somewhere/else");
  EXPECT_STREQ(chosen.reason, "--save-dir");
  const SaveLocation plain = ChooseSaveLocation(game, kTitle, "");
  EXPECT_EQ(plain.directory, game);
  EXPECT_STREQ(plain.reason, "game folder");
}

TEST(SaveLocation, UserFolderFollowsXdgDataHomeOrHome) {
  {
    EnvOverride xdg("XDG_DATA_HOME", "/data/home");
    EXPECT_EQ(UserSaveDirectory(kTitle), "/data/home/kestra/VELKA2 Trial Edition");
  }
  {
    // A relative XDG_DATA_HOME is ignored, as the XDG rules say.
    EnvOverride xdg("XDG_DATA_HOME", "relative/dir");
    // HOME is fixed as well, since it decides the result once XDG_DATA_HOME is passed over.
    EnvOverride home("HOME", "/home/player");
    EXPECT_EQ(UserSaveDirectory(kTitle), "/home/player/.local/share/kestra/VELKA2 Trial Edition");
  }
  {
    EnvOverride xdg("XDG_DATA_HOME", nullptr);
    EnvOverride home("HOME", "/home/player");
    // A slash in the title would split it into two folders, so it becomes an underscore.
    EXPECT_EQ(UserSaveDirectory(ByteString(Utf8ToSjis("体験版/外伝"))),
              "/home/player/.local/share/kestra/体験版_外伝");
    // As a folder name ".." would mean the parent of the kestra folder, so the fixed name "game"
    // is used.
    EXPECT_EQ(UserSaveDirectory(ByteString("..")), "/home/player/.local/share/kestra/game");
  }
}

TEST(SaveLocation, MissingGameFolderFallsBackToTheUserFolder) {
  const std::string base = test::ScratchDir("xdg");
  EnvOverride xdg("XDG_DATA_HOME", base.c_str());
  const SaveLocation where = ChooseSaveLocation(base + "/no/such/game", kTitle, "");
  EXPECT_EQ(where.directory, base + "/kestra/VELKA2 Trial Edition");
  EXPECT_STREQ(where.reason, "user data folder");
}

// A game installed read-only: the saves go to the user folder and work there. Root may write
// anywhere, so as root the check runs in a child that becomes "nobody".
TEST(SaveLocation, ReadOnlyGameFolderSavesIntoTheUserFolder) {
  char templ[] = "/tmp/kestra-ro-XXXXXX";
  // mkdtemp writes the final name into the array itself, so it cannot be a string literal, and
  // `root` is copied only afterwards.
  ASSERT_NE(mkdtemp(templ), nullptr);
  const std::string root = templ;
  const std::string game = root + "/game";
  const std::string data = root + "/data";
  ASSERT_TRUE(std::filesystem::create_directories(game));
  ASSERT_TRUE(std::filesystem::create_directories(data));
  // mkdtemp gives access to the owner alone, so the root folder is opened for "nobody" to pass
  // through. The game folder can then be read but not written, and the data folder can be written
  // by any user.
  chmod(root.c_str(), 0755);
  chmod(game.c_str(), 0555);
  chmod(data.c_str(), 0777);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first, because after setuid the process no longer has the right to change it.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    const SaveLocation where = ChooseSaveLocation(game, kTitle, "");
    // Codes 10, 11 and 12 tell the parent which step failed. The child leaves by _exit, so it
    // neither runs the parent's exit handlers nor carries on with the remaining tests.
    if (std::string(where.reason) != "user data folder") _exit(11);
    SaveStore store;
    store.SetDirectory(where.directory);
    store.File().SetNotifier([](const ByteString&, const ByteString&) {});
    store.ClearLive();
    SystemData system;
    system.SetDirectory(where.directory);
    // The two classes report success differently: SaveStore::Save returns 1 and SystemData::Save
    // returns 0.
    _exit(store.Save(0) == 1 && system.Save() == 0 ? 0 : 12);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // The exit code has a meaning only after a normal exit, so a child killed by a signal fails here
  // first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string saved = data + "/kestra/VELKA2 Trial Edition";
  EXPECT_EQ(std::filesystem::file_size(saved + "/v2_save.sav"), 3018420u);
  EXPECT_EQ(std::filesystem::file_size(saved + "/v2_system.dat"), 59192u);
  EXPECT_TRUE(std::filesystem::is_empty(game));
  chmod(game.c_str(), 0755);
  std::filesystem::remove_all(root);
}

TEST(SaveLocation, OpenPlayerFilesReadsBothFilesFromTheChosenFolder) {
  const std::string dir = test::ScratchDir("open");
  {
    // The writing objects live only in this block, so what is checked below comes from the files
    // and not from their memory.
    SaveStore store;
    store.SetDirectory(dir);
    store.ClearLive();
    ASSERT_EQ(store.Save(2), 1);
    SystemData system;
    system.SetDirectory(dir);
    system.SetMusicVolume(33);
    ASSERT_EQ(system.Save(), 0);
  }
  // The game folder does not exist, but the explicit folder takes precedence and it is not needed.
  const SaveLocation where = OpenPlayerFiles("/no/such/game", kTitle, dir);
  EXPECT_EQ(where.directory, dir);
  EXPECT_EQ(GlobalSaveStore().Directory(), dir);
  EXPECT_TRUE(GlobalSaveStore().Slot(2)->Used());
  EXPECT_EQ(GlobalSystemData().MusicVolume(), 33);
}

}  // namespace
}  // namespace kestra
