// MemoryFile: the owned block, whole-file load and crash-safe save, and the clamped cursor.
#include "res/MemoryFile.h"

#include <cstring>
#include <new>

#include "res/AtomicFile.h"

namespace kestra {

// Holds a whole file in one owned heap block and moves a cursor over it. Loads from a path meet in
// LoadLimited, which opens the inherited stream, sizes the block, reads once and closes; SaveTo
// hands the block to AtomicWriteFile and leaves the stream alone. Without a block the capacity is
// 0, and the cursor and copy methods answer kNoBuffer.
MemoryFile::~MemoryFile() { FileStream::Close(); }

FileResult MemoryFile::Allocate(std::uint32_t size) {
  if (size == capacity) return FileResult::kOk;
  Free();
  if (size == 0) return FileResult::kOk;
  // Zeroed, so a short read of a damaged file never exposes leftover heap bytes to a decoder.
  buffer.reset(new (std::nothrow) std::uint8_t[size]());
  capacity = buffer ? size : 0;
  return FileResult::kOk;
}

FileResult MemoryFile::Free() {
  if (buffer) {
    buffer.reset();
    cursor = 0;
    capacity = 0;
  }
  return FileResult::kOk;
}

FileResult MemoryFile::Fill(std::uint8_t byte) {
  if (!buffer) return FileResult::kNoBuffer;
  std::memset(buffer.get(), byte, capacity);
  return FileResult::kOk;
}

FileResult MemoryFile::SaveTo(const char* name, std::uint32_t count) {
  if (!buffer) return FileResult::kNoBuffer;
  if (!name) return FileResult::kNullArgument;
  // With the cursor at 300 in a 1000-byte block, a count of 0 saves the first 300 bytes. A cursor
  // still at 0 leaves nothing to save.
  if (count == 0) count = cursor;
  if (count == 0) return FileResult::kZeroLength;
  // Never past the block, whatever the caller asked for.
  if (count > capacity) count = capacity;
  return AtomicWriteFile(name, buffer.get(), count);
}

FileResult MemoryFile::LoadFrom(const char* name, std::uint32_t size) {
  // No 32-bit size exceeds this limit, so the size refusal in LoadLimited can only come from
  // LoadWhole.
  return LoadLimited(name, size, 0xFFFFFFFFu);
}

FileResult MemoryFile::LoadWhole(const char* name, std::uint32_t limit) {
  return LoadLimited(name, 0, limit);
}

FileResult MemoryFile::LoadLimited(const char* name, std::uint32_t size, std::uint32_t limit) {
  FileResult r = OpenRead(name);
  if (Failed(r)) return r;
  if (size == 0) size = Size();
  // Measured on the open file, so the file read is the file checked.
  if (size > limit) {
    Close();
    // The earlier block goes too, so a refused load does not leave old data that looks like the
    // new file.
    Free();
    return FileResult::kFileTooLarge;
  }
  Allocate(size);
  // Allocate returns kOk even on failure, so the buffer itself is tested.
  if (size != 0 && !buffer) {
    Close();
    return FileResult::kOutOfMemory;
  }
  // Seek would move the memory cursor here; the file needs the stream's own seek.
  r = StreamSeek(0);
  if (Ok(r)) r = Read(buffer.get(), size);
  FileResult closed = Close();
  return Failed(r) ? r : closed;
}

FileResult MemoryFile::LoadFromMemory(const void* data, std::uint32_t size) {
  if (size > 0 && !data) return FileResult::kNullArgument;
  Free();
  Allocate(size);
  if (size != 0 && !buffer) return FileResult::kOutOfMemory;
  if (size != 0) std::memcpy(buffer.get(), data, size);
  cursor = 0;
  return FileResult::kOk;
}

FileResult MemoryFile::SetCursor(std::uint32_t pos) {
  if (!buffer) return FileResult::kNoBuffer;
  // With a capacity of 10, position 9 is accepted, while 10 puts the cursor at 10 and returns
  // kClamped.
  if (pos < capacity) {
    cursor = pos;
    return FileResult::kOk;
  }
  cursor = capacity;
  return FileResult::kClamped;
}

FileResult MemoryFile::CursorToLast() {
  if (!buffer) return FileResult::kNoBuffer;
  // A block exists only with a capacity of at least 1, so this cannot wrap.
  cursor = capacity - 1;
  return FileResult::kOk;
}

FileResult MemoryFile::MoveCursor(std::int32_t offset) {
  if (!buffer) return FileResult::kNoBuffer;
  if (offset == 0) return FileResult::kOk;
  if (offset > 0) {
    // The 64-bit sum cannot wrap, however near the cursor is to the 32-bit limit.
    std::uint64_t target = std::uint64_t{cursor} + static_cast<std::uint64_t>(offset);
    if (target >= capacity) {
      cursor = capacity;
      return FileResult::kClamped;
    }
    cursor = static_cast<std::uint32_t>(target);
    return FileResult::kOk;
  }
  // Widened before negating, because the lowest 32-bit value has no positive 32-bit counterpart.
  std::uint64_t back = static_cast<std::uint64_t>(-static_cast<std::int64_t>(offset));
  if (back > cursor) {
    cursor = 0;
    return FileResult::kClamped;
  }
  cursor -= static_cast<std::uint32_t>(back);
  return FileResult::kOk;
}

FileResult MemoryFile::WriteBytes(const void* src, std::uint32_t len, std::uint32_t* written) {
  if (!buffer) return FileResult::kNoBuffer;
  if (!src) return FileResult::kNullArgument;
  if (len == 0) return FileResult::kZeroLength;
  // With 2 bytes left, a request for 5 copies 2 and still returns kOk; only written tells the
  // caller. At the very end it reports 0.
  if (len > Remaining()) len = Remaining();
  if (len) std::memcpy(buffer.get() + cursor, src, len);
  cursor += len;
  if (written) *written = len;
  return FileResult::kOk;
}

FileResult MemoryFile::ReadBytes(void* dst, std::uint32_t len, std::uint32_t* read) {
  if (!buffer) return FileResult::kNoBuffer;
  if (!dst) return FileResult::kNullArgument;
  if (len == 0) return FileResult::kZeroLength;
  if (len > Remaining()) len = Remaining();
  if (len) std::memcpy(dst, buffer.get() + cursor, len);
  cursor += len;
  if (read) *read = len;
  return FileResult::kOk;
}

}  // namespace kestra
