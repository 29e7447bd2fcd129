// A file stream that remembers its path and reads or writes one block per call, opening and
// closing.
#pragma once

#include <memory>

#include "res/FileStream.h"

namespace kestra {

// No handle stays open between ReadAt/WriteAt calls, so an object can sit in its owner for the
// whole run (the pack archives do) without holding the file.
class NamedFile : public FileStream {
 public:
  NamedFile() = default;
  ~NamedFile() override;

  // Stores a copy of the path; 4 when the copy cannot be made (the name is then gone).
  FileResult SetName(const char* name);
  // The stored path, or null before SetName.
  const char* Name() const { return name.get(); }

  // Opens the named file for writing (created or truncated), writes count bytes at offset, closes.
  virtual FileResult WriteAt(const void* buffer, std::uint32_t offset, std::uint32_t count);
  // Opens the named file for reading, reads count bytes from offset, closes.
  virtual FileResult ReadAt(void* buffer, std::uint32_t offset, std::uint32_t count);

 private:
  std::unique_ptr<char[]> name;
};

}  // namespace kestra
