// Thin file object over an OS handle with a counted position; the base of every file the engine
// uses.
#pragma once

#include <cstdint>

#include "platform/FileSystem.h"
#include "res/FileResult.h"

namespace kestra {

// One OS call per Read or Write, no buffering. Every open first closes whatever is open (through
// Close, so a derived close runs too). The position counts what this object moved, so Tell is
// cheap; files of 4 GiB or more are not supported. Paths are resolved by the files layer: '\'
// separators and letter case that differs from the disk are accepted. Only regular files open: a
// named pipe, device or socket gives 34 at once instead of an open that could wait forever.
class FileStream {
 public:
  FileStream() = default;
  virtual ~FileStream();
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  // Read and write; truncated when it exists, created when missing.
  virtual FileResult OpenNew(const char* name);
  // Read and write; opened when it exists, created when missing.
  virtual FileResult OpenAlways(const char* name);
  // Read only; fails when missing.
  virtual FileResult OpenRead(const char* name);
  // Write only; truncated when it exists, created when missing.
  virtual FileResult OpenWrite(const char* name);
  virtual FileResult Close();

  // 12 when closed, 3 for a null buffer, 2 for a zero count, 14 when the OS call fails. A short
  // transfer is not an error: compare Tell before and after. Transferring nothing sets the eof
  // flag.
  virtual FileResult Read(void* buffer, std::uint32_t count);
  virtual FileResult Write(const void* buffer, std::uint32_t count);
  virtual bool IsEof() const { return eof; }
  virtual std::uint32_t Tell() const { return position; }
  virtual FileResult Seek(std::uint32_t offset);
  virtual FileResult SeekEnd();
  // The file's size; 12 (the not-open code) when no file is open, so callers open first.
  virtual std::uint32_t Size();

  bool IsOpen() const { return handle != kNoFile; }

 protected:
  FileResult OpenWith(const char* name, OsOpenMode mode);
  // The stream seek itself, for derived classes whose Seek means something else.
  FileResult StreamSeek(std::uint32_t offset);

 private:
  OsFile handle = kNoFile;
  std::uint32_t position = 0;
  bool eof = false;
};

// A read-only stream that other readers of the same file may share, for audio streamed out of an
// archive while the rest of the engine reads from it too.
class SharedReadFile : public FileStream {
 public:
  // Opens an existing file for reading; a missing file is an open failure (13). It is not created:
  // an empty stand-in would only hide the missing file from the next run.
  FileResult OpenAlways(const char* name) override;
};

}  // namespace kestra
