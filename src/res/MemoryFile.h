// A file object with an owned memory block: loads or saves a whole file at once, with a cursor.
#pragma once

#include <cstdint>
#include <memory>

#include "res/FileStream.h"

namespace kestra {

// The picture decoders, the text readers and DataBuffer work on the block; the stream part is only
// used inside LoadFrom and SaveTo. The cursor always stays within 0..Capacity().
class MemoryFile : public FileStream {
 public:
  MemoryFile() = default;
  ~MemoryFile() override;

  // For a memory file, seeking moves the cursor: Seek is SetCursor, SeekEnd is CursorToLast.
  FileResult Seek(std::uint32_t offset) override { return SetCursor(offset); }
  FileResult SeekEnd() override { return CursorToLast(); }

  // A block of size bytes (zeroed). The same size as now changes nothing, contents and cursor
  // included. Always 0: a failed allocation leaves no buffer, seen as Data() == nullptr.
  FileResult Allocate(std::uint32_t size);
  FileResult Free();
  FileResult Fill(std::uint8_t byte);
  // Writes count bytes of the block (0: everything before the cursor) to name, crash-safely: the
  // file holds its old or its new contents, never a part.
  FileResult SaveTo(const char* name, std::uint32_t count);
  // Loads size bytes (0: the whole file) from the start of name into a new block. An empty file
  // leaves no block and returns 3; 4 when the block cannot be allocated.
  FileResult LoadFrom(const char* name, std::uint32_t size);
  // Loads the whole file, as LoadFrom(name, 0), but refuses a file larger than limit bytes (35)
  // before anything is allocated or read: a size the file claims is checked against what files
  // of its kind can hold, never believed.
  FileResult LoadWhole(const char* name, std::uint32_t limit);
  // Copies size bytes into a new block, for readers fed from memory rather than a path.
  FileResult LoadFromMemory(const void* data, std::uint32_t size);

  std::uint32_t Cursor() const { return cursor; }
  // 16 when pos is at or past the end: the cursor then stands at the capacity.
  FileResult SetCursor(std::uint32_t pos);
  FileResult CursorToLast();
  // 16 when the move would leave the block: the cursor then stops at its start or end.
  FileResult MoveCursor(std::int32_t offset);
  // Copy at most len bytes (fewer at the end of the block) and advance the cursor by them.
  FileResult WriteBytes(const void* src, std::uint32_t len, std::uint32_t* written);
  FileResult ReadBytes(void* dst, std::uint32_t len, std::uint32_t* read);
  std::uint32_t Capacity() const { return capacity; }
  std::uint8_t* Data() { return buffer.get(); }
  const std::uint8_t* Data() const { return buffer.get(); }

 protected:
  std::uint32_t Remaining() const { return capacity - cursor; }
  void SetCursorUnchecked(std::uint32_t pos) { cursor = pos; }

 private:
  FileResult LoadLimited(const char* name, std::uint32_t size, std::uint32_t limit);

  std::unique_ptr<std::uint8_t[]> buffer;
  std::uint32_t cursor = 0;
  std::uint32_t capacity = 0;
};

}  // namespace kestra
