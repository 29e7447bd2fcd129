// Appends lines to a named text file, opening and closing it on every write (compile and font
// logs).
#pragma once

#include <memory>

#include "res/FileStream.h"

namespace kestra {

// Holding no handle between writes means the log is complete on disk after every line, even if the
// program dies right after. Lines end with "\r\n" as the authors' editors expect.
class LogWriter : public FileStream {
 public:
  LogWriter() = default;
  ~LogWriter() override;

  // A flag kept for callers; nothing in the writer reads it.
  void ClearFlag() { flag = false; }
  void SetFlag() { flag = true; }
  bool Flag() const { return flag; }

  // 3 for null; 4 when the copy cannot be made.
  FileResult SetName(const char* path);
  const char* Name() const { return name.get(); }
  // Appends text and then max(newlines, 1) line ends; the file is created when missing and never
  // truncated. An empty text writes only the line ends.
  FileResult WriteLine(const char* text, int newlines = 1);
  FileResult WriteNewlines(int newlines);

 private:
  std::unique_ptr<char[]> name;
  bool flag = false;
};

}  // namespace kestra
