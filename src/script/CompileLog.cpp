// The compile log: every write opens, appends and closes, so a crash loses no finding.
#include "script/CompileLog.h"

#include <cstdio>

#include "platform/FileSystem.h"
#include "res/LogWriter.h"

#include "script/CompileDiagnostics.h"

namespace kestra {

// Mirrors what it writes in memory and, when there is a path, in a file; Report adds the header on
// first use and WriteFooter relies on that same flag.
CompileLog::CompileLog(std::string logPath) : path(std::move(logPath)) {}

void CompileLog::Reset() {
  if (!path.empty()) RemoveFile(path);
  text.clear();
  opened = false;
  lines = 0;
}

void CompileLog::Write(const ByteString& line, int newlines) {
  if (!line.Empty()) text.append(line.View());
  // Counts below one still end the line once. The memory copy is made before the path check, so a
  // log without a file fills too.
  for (int i = 0; i < (newlines < 1 ? 1 : newlines); ++i) text.append("\r\n");
  if (path.empty()) return;
  LogWriter writer;
  if (Ok(writer.SetName(path.c_str()))) writer.WriteLine(line.CStr() ? line.CStr() : "", newlines);
}

void CompileLog::Report(const ByteString& line) {
  if (!opened) {
    opened = true;
    Write(ByteString(), 1);
    Write(diag::LogHeader(), 3);
  }
  Write(line, 1);
  ++lines;
}

void CompileLog::WriteFooter() {
  if (!opened) return;
  Write(ByteString(), 2);
  Write(diag::LogFooter(), 1);
}

}  // namespace kestra
