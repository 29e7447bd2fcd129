// "compile.log": the compilers' findings, appended line by line with CRLF, header before the first.
#pragma once

#include <string>

#include "res/ByteString.h"

namespace kestra {

class CompileLog {
 public:
  // An empty path keeps the log in memory only (tests and the fuzzer).
  explicit CompileLog(std::string path = {});

  // Deletes the file and forgets that the header was written.
  void Reset();
  // One diagnostic line; the header goes first when this is the first one.
  void Report(const ByteString& line);
  // Written at the end of a compilation that reached its end, only when something was reported.
  void WriteFooter();

  bool Opened() const { return opened; }
  int Lines() const { return lines; }
  const std::string& Path() const { return path; }
  // Everything written since Reset, as the file holds it.
  const std::string& Text() const { return text; }

 private:
  void Write(const ByteString& line, int newlines);

  std::string path;
  std::string text;
  bool opened = false;
  int lines = 0;
};

}  // namespace kestra
