// DataBuffer: bounds-checked little-endian puts and gets.
#include "res/DataBuffer.h"

#include <cstring>

namespace kestra {

// Reads and writes typed values at the cursor of a memory block, low byte first. Each access asks
// Fits before touching the block, then copies and advances the cursor; the string gets instead
// measure against Remaining themselves. Failures of fit go through Note, which keeps the first
// one, so later successes don't hide it. Gets must follow the order and widths of the puts, since
// no type marks are stored.
bool DataBuffer::Fits(std::uint32_t len) {
  if (!Data()) {
    Note(FileResult::kNoBuffer);
    return false;
  }
  // Comparing with the remaining bytes avoids adding len to the cursor, a sum that could wrap.
  if (len > Remaining()) {
    Note(FileResult::kClamped);
    return false;
  }
  return true;
}

FileResult DataBuffer::PutBytes(const void* src, std::uint32_t len) {
  if (len == 0) return FileResult::kOk;
  // A null source is reported only by the return value; Status() doesn't record it.
  if (!src) return FileResult::kNullArgument;
  // Fits has already recorded the reason; the return value repeats it for this call.
  if (!Fits(len)) return Data() ? FileResult::kClamped : FileResult::kNoBuffer;
  std::memcpy(Data() + Cursor(), src, len);
  SetCursorUnchecked(Cursor() + len);
  return FileResult::kOk;
}

std::uint32_t DataBuffer::PutString(const char* text) {
  if (!text) text = "";
  std::size_t length = std::strlen(text);
  // Keeps length + 1 within 32 bits; otherwise it would wrap to 0.
  if (length >= 0xFFFFFFFFu) {
    Note(FileResult::kClamped);
    return 0;
  }
  auto bytes = static_cast<std::uint32_t>(length + 1);
  // "abc" returns 4, and null text is stored as a lone NUL and returns 1.
  return Ok(PutBytes(text, bytes)) ? bytes : 0;
}

std::uint32_t DataBuffer::PutDouble(double v) {
  std::uint8_t b[8];
  std::memcpy(b, &v, 8);  // the engine only runs on little-endian machines with IEEE doubles
  PutBytes(b, 8);
  // When the value doesn't fit, this is the unchanged cursor, so failure shows only in Status().
  return Cursor();
}

std::uint32_t DataBuffer::PutFloat(float v) {
  std::uint8_t b[4];
  std::memcpy(b, &v, 4);
  PutBytes(b, 4);
  return Cursor();
}

FileResult DataBuffer::PutU32(std::uint32_t v) {
  // Shifts fix the byte order: 0x01020304 is stored as 04 03 02 01.
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                             static_cast<std::uint8_t>(v >> 16),
                             static_cast<std::uint8_t>(v >> 24)};
  return PutBytes(b, 4);
}

FileResult DataBuffer::PutU16(std::uint16_t v) {
  const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
  return PutBytes(b, 2);
}

FileResult DataBuffer::PutU8(std::uint8_t v) { return PutBytes(&v, 1); }

std::uint8_t DataBuffer::GetU8() {
  if (!Fits(1)) return 0;
  std::uint8_t v = Data()[Cursor()];
  SetCursorUnchecked(Cursor() + 1);
  return v;
}

std::uint16_t DataBuffer::GetU16() {
  if (!Fits(2)) return 0;
  const std::uint8_t* p = Data() + Cursor();
  SetCursorUnchecked(Cursor() + 2);
  // Bytes 34 12 give 0x1234.
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t DataBuffer::GetU32() {
  if (!Fits(4)) return 0;
  const std::uint8_t* p = Data() + Cursor();
  SetCursorUnchecked(Cursor() + 4);
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

float DataBuffer::GetFloat() {
  if (!Fits(4)) return 0.0f;
  float v;
  // memcpy, because the cursor may not be aligned for a float.
  std::memcpy(&v, Data() + Cursor(), 4);
  SetCursorUnchecked(Cursor() + 4);
  return v;
}

double DataBuffer::GetDouble() {
  if (!Fits(8)) return 0.0;
  double v;
  std::memcpy(&v, Data() + Cursor(), 8);
  SetCursorUnchecked(Cursor() + 8);
  return v;
}

FileResult DataBuffer::GetString(char* dst, std::uint32_t max) {
  if (!dst) return FileResult::kNullArgument;
  dst[0] = '\0';
  if (!Data()) {
    Note(FileResult::kNoBuffer);
    return FileResult::kNoBuffer;
  }
  const std::uint8_t* p = Data() + Cursor();
  std::uint32_t left = Remaining();
  std::uint32_t n = 0;
  while (n < max && n < left && p[n] != 0) ++n;
  std::memcpy(dst, p, n);
  dst[n] = '\0';
  // True only when the block ran out before a NUL or a byte after max. With 2 bytes left, "ab" and
  // no NUL, n is 2 and 3 > 2: the text is kept, but the cursor goes to the end and the call
  // reports kClamped.
  if (n + 1 > left) {
    // The block ended before the NUL (or the byte standing in for it).
    SetCursorUnchecked(Cursor() + n);
    Note(FileResult::kClamped);
    return FileResult::kClamped;
  }
  SetCursorUnchecked(Cursor() + n + 1);
  return FileResult::kOk;
}

FileResult DataBuffer::GetString(ByteString& dst, std::uint32_t max) {
  dst.Clear();
  if (!Data()) {
    Note(FileResult::kNoBuffer);
    return FileResult::kNoBuffer;
  }
  const std::uint8_t* p = Data() + Cursor();
  std::uint32_t left = Remaining();
  std::uint32_t n = 0;
  while (n < max && n < left && p[n] != 0) ++n;
  dst.Assign(reinterpret_cast<const char*>(p), static_cast<int>(n));
  if (n + 1 > left) {
    SetCursorUnchecked(Cursor() + n);
    Note(FileResult::kClamped);
    return FileResult::kClamped;
  }
  // With max 4, "abcdef" yields "abcd" and the cursor skips the 'e' as well.
  SetCursorUnchecked(Cursor() + n + 1);
  return FileResult::kOk;
}

FileResult DataBuffer::GetBytes(void* dst, std::uint32_t len) {
  if (len == 0) return FileResult::kOk;
  if (!dst) return FileResult::kNullArgument;
  if (!Fits(len)) {
    // Zeroing gives the caller defined bytes even if it checks Status() only after the whole
    // record.
    std::memset(dst, 0, len);
    return Data() ? FileResult::kClamped : FileResult::kNoBuffer;
  }
  std::memcpy(dst, Data() + Cursor(), len);
  SetCursorUnchecked(Cursor() + len);
  return FileResult::kOk;
}

}  // namespace kestra
