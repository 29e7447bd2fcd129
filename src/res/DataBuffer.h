// Memory block with little-endian typed puts and gets at a cursor: how every binary file is built
// and read.
#pragma once

#include <cstdint>

#include "res/ByteString.h"
#include "res/MemoryFile.h"

namespace kestra {

// Writers Allocate the record size, put the fields and SaveTo(path, 0); readers LoadFrom(path, 0)
// and get the fields in the same order. Values are little-endian and unaligned.
//
// Every access is bounds-checked, because readers walk files that came from outside: an access
// that does not fit in the block moves nothing and touches nothing, a get then yields 0 (and an
// empty string), and the buffer remembers the failure (16, or 15 without a block) in Status()
// until ClearStatus(). A reader can therefore get a whole record and check once at the end.
class DataBuffer : public MemoryFile {
 public:
  // The first failure since the last ClearStatus, 0 when every access fitted.
  FileResult Status() const { return status; }
  void ClearStatus() { status = FileResult::kOk; }

  FileResult PutBytes(const void* src, std::uint32_t len);
  // The text with its NUL; returns the bytes stored (length + 1), 0 when it does not fit.
  std::uint32_t PutString(const char* text);
  // Both return the new cursor.
  std::uint32_t PutDouble(double v);
  std::uint32_t PutFloat(float v);
  FileResult Put32(std::int32_t v) { return PutU32(static_cast<std::uint32_t>(v)); }
  FileResult PutU32(std::uint32_t v);
  FileResult Put16(std::int16_t v) { return PutU16(static_cast<std::uint16_t>(v)); }
  FileResult PutU16(std::uint16_t v);
  FileResult Put8(std::int8_t v) { return PutU8(static_cast<std::uint8_t>(v)); }
  FileResult PutU8(std::uint8_t v);

  std::int8_t Get8() { return static_cast<std::int8_t>(GetU8()); }
  std::uint8_t GetU8();
  std::int16_t Get16() { return static_cast<std::int16_t>(GetU16()); }
  std::uint16_t GetU16();
  std::int32_t Get32() { return static_cast<std::int32_t>(GetU32()); }
  std::uint32_t GetU32();
  float GetFloat();
  double GetDouble();
  // Copies bytes until a NUL or until max bytes are copied, then a NUL (dst holds max + 1 bytes);
  // the cursor moves past the bytes copied and one more (the NUL, or the byte after a long
  // string's first max bytes). A string that runs to the end of the block without a NUL is copied
  // up to the end and reported as 16.
  FileResult GetString(char* dst, std::uint32_t max);
  FileResult GetString(ByteString& dst, std::uint32_t max);
  // Copies len bytes; when they do not fit, dst is zeroed instead.
  FileResult GetBytes(void* dst, std::uint32_t len);

 private:
  // True when len bytes fit at the cursor; otherwise records why not.
  bool Fits(std::uint32_t len);
  void Note(FileResult r) {
    if (Ok(status)) status = r;
  }

  FileResult status = FileResult::kOk;
};

}  // namespace kestra
