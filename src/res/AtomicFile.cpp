// The platform's crash-safe write, with its outcome as the engine's file result codes.
#include "res/AtomicFile.h"

#include "platform/FileSystem.h"

namespace kestra {

FileResult AtomicWriteFile(std::string_view path, const void* data, std::size_t size) {
  switch (OsWriteFileAtomic(path, data, size)) {
    case OsWriteResult::kOk:
      return FileResult::kOk;
    case OsWriteResult::kNullData:
      return FileResult::kNullArgument;
    case OsWriteResult::kNoTemporary:
      return FileResult::kOpenFailed;
    case OsWriteResult::kWriteFailed:
      break;
  }
  return FileResult::kIoFailed;
}

}  // namespace kestra
