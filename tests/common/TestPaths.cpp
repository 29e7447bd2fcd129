// Test helpers for paths, scratch folders, whole-file I/O and running the built binaries.
#include "common/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace kestra::test {

std::string FixturePath(const std::string& relative) {
  return std::string(KESTRA_TEST_FIXTURES) + "/" + relative;
}

std::string GoldenPath(const std::string& relative) {
  return std::string(KESTRA_TEST_GOLDEN) + "/" + relative;
}

std::string BuildPath(const std::string& relative) {
  return std::string(KESTRA_BUILD_DIR) + "/" + relative;
}

// Inside a running test the folder is suite.test.name, so two tests can pass the same name without
// sharing files; outside one, current_test_info() is null and the bare name is used.
std::string ScratchDir(const std::string& name) {
  namespace fs = std::filesystem;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string unique = name;
  if (info) unique = std::string(info->test_suite_name()) + "." + info->name() + "." + name;
  for (char& c : unique) {
    // Parameterized tests have slashes in their names, which would otherwise nest folders:
    // "A/B.C/0.run" becomes "A_B.C_0.run".
    if (c == '/') c = '_';
  }
  fs::path dir = fs::path(KESTRA_BUILD_DIR) / "scratch" / unique;
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  return dir.string();
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open already sets the stream's fail state, so the write does nothing and this gives
  // false.
  return static_cast<bool>(out);
}

int RunCommand(const std::string& command, std::string* output) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  std::string text;
  char chunk[4096];
  // Reads to end of file before pclose, because a child still writing to a full pipe would block.
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, n);
  int status = pclose(pipe);
  if (output) *output = text;
  if (status == -1) return -1;
  // Exit 3 gives 3, and death by signal 9 gives 137, as in a shell; an unknown command gives the
  // shell's own 127, not -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace kestra::test
