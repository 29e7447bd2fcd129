// NamedFile: the stored path and the open-transfer-close block operations.
#include "res/NamedFile.h"

#include <cstring>
#include <new>

namespace kestra {

// Keeps its own copy of a path and moves one block per call: ReadAt and WriteAt open that path,
// seek, transfer and close again, so no handle outlives the call.
NamedFile::~NamedFile() { FileStream::Close(); }

FileResult NamedFile::SetName(const char* newName) {
  // The old name goes first, so after a failure ReadAt and WriteAt answer kNoName instead of using
  // a stale path.
  name.reset();
  if (!newName) return FileResult::kNullArgument;
  std::size_t length = std::strlen(newName);
  name.reset(new (std::nothrow) char[length + 1]);
  if (!name) return FileResult::kOutOfMemory;
  std::memcpy(name.get(), newName, length + 1);
  return FileResult::kOk;
}

FileResult NamedFile::ReadAt(void* buffer, std::uint32_t offset, std::uint32_t count) {
  if (!name) return FileResult::kNoName;
  if (!buffer) return FileResult::kNullArgument;
  FileResult r = OpenRead(name.get());
  if (Failed(r)) return r;
  r = Seek(offset);
  if (Ok(r)) r = Read(buffer, count);
  // Closing also follows a failed seek or read, and the first error is the one returned.
  FileResult closed = Close();
  return Failed(r) ? r : closed;
}

FileResult NamedFile::WriteAt(const void* buffer, std::uint32_t offset, std::uint32_t count) {
  if (!name) return FileResult::kNoName;
  if (!buffer) return FileResult::kNullArgument;
  FileResult r = OpenWrite(name.get());
  if (Failed(r)) return r;
  r = Seek(offset);
  if (Ok(r)) r = Write(buffer, count);
  FileResult closed = Close();
  return Failed(r) ? r : closed;
}

}  // namespace kestra
