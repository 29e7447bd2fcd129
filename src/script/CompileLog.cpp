// The compile log: every write opens, appends and closes, so a crash loses no finding.
#include "script/CompileLog.h"

#include <cstdio>

#include "script/CompileDiagnostics.h"

namespace kestra {

bool AppendToFile(const std::string& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "ab");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

CompileLog::CompileLog(std::string logPath) : path(std::move(logPath)) {}

void CompileLog::Reset() {
  if (!path.empty()) std::remove(path.c_str());
  text.clear();
  opened = false;
  lines = 0;
}

void CompileLog::Append(std::string_view bytes) {
  text.append(bytes);
  if (!path.empty()) AppendToFile(path, bytes);
}

void CompileLog::Report(const ByteString& line) {
  if (!opened) {
    opened = true;
    std::string header = "\r\n";
    header += diag::LogHeader().View();
    header += "\r\n\r\n\r\n";
    Append(header);
  }
  std::string s(line.View());
  s += "\r\n";
  Append(s);
  ++lines;
}

void CompileLog::WriteFooter() {
  if (!opened) return;
  std::string footer = "\r\n\r\n";
  footer += diag::LogFooter().View();
  footer += "\r\n";
  Append(footer);
}

}  // namespace kestra
