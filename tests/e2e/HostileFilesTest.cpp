// Whole-engine runs over a game folder whose files are damaged or are not files at all: each run
// ends in time, names the file and what is wrong with it, and keeps playing where it can.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "common/TestPaths.h"
#include "e2e/E2eRun.h"
#include "platform/Encoding.h"

namespace kestra::test {
namespace {

namespace fs = std::filesystem;

// A private copy of the built demo game.
std::string DemoCopy(const std::string& name) {
  const std::string dir = ScratchDir(name);
  std::error_code ec;
  fs::copy(DemoGameDir(), dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
           ec);
  return ec ? std::string() : dir;
}

// Replaces a file of the game with a named pipe nobody writes to.
bool MakePipe(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
  return ::mkfifo(path.c_str(), 0600) == 0;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Logo, warning and the trial title with its music: every kind of game file the start opens.
constexpr const char* kStartOnly = "--headless --max-ms 8000 --game ";

TEST(HostileFiles, NamedPipesInPlaceOfGameFilesAreNamedAndNeverWaitedOn) {
  struct Case {
    const char* file;  // relative to the game folder
    int code;          // exit status
    const char* said;  // UTF-8, in the output beside the file's name
  };
  const Case cases[] = {
      // Without its story the game cannot start.
      {"v2_sce.dat", 1, "is not a regular file (a named pipe, device or socket)"},
      // The rest is told and the game plays on without it.
      {"v2_define.dat", 0, "通常のファイルではありません"},
      {"cg/v2_gra.pck", 0, "通常のファイルではない"},
      {"voice/v2_wave.pck", 0, "通常のファイルではない"},
      {"bgm/03.eog", 0, "通常のファイルではない"},
  };
  for (const Case& c : cases) {
    const std::string game = DemoCopy("pipes");
    ASSERT_FALSE(game.empty());
    ASSERT_TRUE(MakePipe(game + "/" + c.file)) << c.file;
    std::string out;
    const int code = RunKestra(kStartOnly + game, &out, 30);
    EXPECT_EQ(code, c.code) << c.file << "\n" << out;
    EXPECT_TRUE(Contains(out, c.file)) << c.file << "\n" << out;
    EXPECT_TRUE(Contains(out, c.said)) << c.file << "\n" << out;
  }
}

}  // namespace
}  // namespace kestra::test
