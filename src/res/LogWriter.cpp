// LogWriter: open, append and close for every line.
#include "res/LogWriter.h"

#include <cstring>
#include <new>

namespace kestra {

// Appends through one complete cycle per line: WriteLine opens the named file, seeks to its end,
// writes and closes, so SetName has to succeed first.
LogWriter::~LogWriter() { FileStream::Close(); }

FileResult LogWriter::SetName(const char* path) {
  name.reset();
  if (!path) return FileResult::kNullArgument;
  std::size_t length = std::strlen(path);
  name.reset(new (std::nothrow) char[length + 1]);
  if (!name) return FileResult::kOutOfMemory;
  std::memcpy(name.get(), path, length + 1);
  return FileResult::kOk;
}

FileResult LogWriter::WriteLine(const char* text, int newlines) {
  FileResult r = OpenAlways(name.get());
  if (Failed(r)) return r;
  r = SeekEnd();
  if (Ok(r) && text && *text) {
    std::size_t length = std::strlen(text);
    r = length > 0xFFFFFFFFu ? FileResult::kIoFailed
                             : Write(text, static_cast<std::uint32_t>(length));
  }
  // A count of 0 or less still gives one line end, 3 gives three, and the first failed write ends
  // the loop.
  for (int i = 0; Ok(r) && i < (newlines > 1 ? newlines : 1); ++i) r = Write("\r\n", 2);
  FileResult closed = Close();
  // Close runs even after a failed write, and the earlier error outranks its result.
  return Failed(r) ? r : closed;
}

FileResult LogWriter::WriteNewlines(int newlines) { return WriteLine(nullptr, newlines); }

}  // namespace kestra
