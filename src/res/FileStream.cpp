// FileStream and SharedReadFile: opens, counted reads and writes, seeks.
#include "res/FileStream.h"

namespace kestra {

// Wraps one OS handle and keeps beside it a 32-bit position and an eof flag. The public opens all
// lead to OpenWith, which closes the old file before it installs the new handle; reads, writes and
// seeks return kNotOpen until that has succeeded. Because a short transfer still returns kOk,
// callers compare Tell before and after to learn how much moved.
FileStream::~FileStream() {
  // Not through the slot: a derived part is already gone when the base destructor runs.
  FileStream::Close();
}

FileResult FileStream::OpenWith(const char* name, OsOpenMode mode) {
  // Closing comes before the name check, so a failed open, even one with a null name, leaves the
  // stream closed rather than still on the previous file.
  Close();
  if (!name) return FileResult::kNullArgument;
  OsOpenError why = OsOpenError::kNone;
  OsFile file = OsOpen(name, mode, &why);
  if (file == kNoFile) {
    return why == OsOpenError::kNotRegular ? FileResult::kNotRegularFile : FileResult::kOpenFailed;
  }
  handle = file;
  position = 0;
  return FileResult::kOk;
}

FileResult FileStream::OpenNew(const char* name) {
  return OpenWith(name, OsOpenMode::kReadWriteTruncate);
}

FileResult FileStream::OpenAlways(const char* name) {
  return OpenWith(name, OsOpenMode::kReadWriteAlways);
}

FileResult FileStream::OpenRead(const char* name) { return OpenWith(name, OsOpenMode::kRead); }

FileResult FileStream::OpenWrite(const char* name) {
  return OpenWith(name, OsOpenMode::kWriteTruncate);
}

FileResult FileStream::Close() {
  // A second Close finds kNoFile and returns kOk, so the opens and destructors can call it without
  // asking first.
  if (handle != kNoFile) {
    OsClose(handle);
    handle = kNoFile;
    position = 0;
    eof = false;
  }
  return FileResult::kOk;
}

FileResult FileStream::Read(void* buffer, std::uint32_t count) {
  if (handle == kNoFile) return FileResult::kNotOpen;
  if (!buffer) return FileResult::kNullArgument;
  if (count == 0) return FileResult::kZeroLength;
  std::int64_t n = OsRead(handle, buffer, count);
  if (n < 0) return FileResult::kIoFailed;
  // Moving nothing raises eof but is still kOk. A read that gets 10 of 16 bytes adds 10 to
  // position and leaves eof alone.
  if (n == 0) {
    eof = true;
  } else {
    position += static_cast<std::uint32_t>(n);
  }
  return FileResult::kOk;
}

FileResult FileStream::Write(const void* buffer, std::uint32_t count) {
  if (handle == kNoFile) return FileResult::kNotOpen;
  if (!buffer) return FileResult::kNullArgument;
  if (count == 0) return FileResult::kZeroLength;
  std::int64_t n = OsWrite(handle, buffer, count);
  if (n < 0) return FileResult::kIoFailed;
  if (n == 0) {
    eof = true;
  } else {
    position += static_cast<std::uint32_t>(n);
  }
  return FileResult::kOk;
}

// Not virtual, so MemoryFile can still reach the stream although its Seek moves a memory cursor.
// position changes only once the OS seek has worked.
FileResult FileStream::StreamSeek(std::uint32_t offset) {
  if (handle == kNoFile) return FileResult::kNotOpen;
  eof = false;
  if (!OsSeek(handle, offset)) return FileResult::kSeekFailed;
  position = offset;
  return FileResult::kOk;
}

FileResult FileStream::Seek(std::uint32_t offset) { return StreamSeek(offset); }

FileResult FileStream::SeekEnd() {
  if (handle == kNoFile) return FileResult::kNotOpen;
  position = Size();
  if (!OsSeekEnd(handle)) return FileResult::kSeekFailed;
  return FileResult::kOk;
}

std::uint32_t FileStream::Size() {
  if (handle == kNoFile) return static_cast<std::uint32_t>(FileResult::kNotOpen);
  std::int64_t size = OsFileSize(handle);
  // An OS failure gives 0, the same answer as an empty file.
  if (size < 0) return 0;
  // Beyond 4 GiB the engine's 32-bit offsets cannot address the file anyway; saturate rather
  // than wrap so a huge file never looks small.
  if (size > 0xFFFFFFFFll) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(size);
}

FileResult SharedReadFile::OpenAlways(const char* name) {
  return OpenWith(name, OsOpenMode::kReadShared);
}

}  // namespace kestra
