// Where tests find fixtures, golden files, the built binaries, and a fresh scratch folder.
#pragma once

#include <string>

namespace kestra::test {

std::string FixturePath(const std::string& relative);
std::string GoldenPath(const std::string& relative);
std::string BuildPath(const std::string& relative);
// A new empty folder under the build tree, unique to this test; removed by nothing (left for
// inspection after a failure), recreated empty on the next run.
std::string ScratchDir(const std::string& name);
// Whole file as bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::string& bytes);
// Runs a shell command, returns its exit status (-1 if it could not run); output goes to `output`.
int RunCommand(const std::string& command, std::string* output = nullptr);

}  // namespace kestra::test
