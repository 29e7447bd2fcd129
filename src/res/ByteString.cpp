// Growable Shift-JIS byte string: growth policy and the lead-byte-aware cutting operations.
#include "res/ByteString.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace kestra {
namespace {

// Keeps text as a NUL-terminated byte block with a separate length and grows it in steps. Copied
// text passes through the counted Assign or Append, which call Reserve when the bytes and their
// NUL no longer fit; Reserve rounds the size up and Reallocate swaps the block. While a buffer
// exists, length stays below capacity and buffer[length] is NUL, so each edit must restore both.
// The two settings below are shared by all strings and read without a lock.
int gDefaultCapacity = 16;
int gGrowthStep = 16;

int AsciiLower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

int CompareNoCaseRaw(const char* a, const char* b) {
  // Null compares as an empty string, so a string without a buffer equals "".
  if (!a) a = "";
  if (!b) b = "";
  for (;; ++a, ++b) {
    int ca = AsciiLower(static_cast<unsigned char>(*a));
    int cb = AsciiLower(static_cast<unsigned char>(*b));
    // Testing one side for NUL is enough: if only one string has ended, the bytes already differ.
    if (ca != cb || ca == 0) return ca - cb;
  }
}

// True when byte pos of text[0..length) is the second byte of a double-byte character.
bool IsTrailPosition(const char* text, int length, int pos) {
  // The walk must start at byte 0, because a trail byte can have the value of an ASCII character
  // or of a lead byte. In 83 5C 41, position 1 is a trail; for position 2 the walk steps from 0 to
  // 2 and answers false. A lead byte at the very end has no partner and counts as a single byte.
  int i = 0;
  while (i < pos && i < length) {
    if (IsSjisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < length) {
      if (i + 1 == pos) return true;
      i += 2;
    } else {
      ++i;
    }
  }
  return false;
}

}  // namespace

ByteString::ByteString() {
  Reallocate(gDefaultCapacity);
}

ByteString::ByteString(int initialCapacity) {
  if (initialCapacity <= 0) {
    // With the initial settings this gives 16 + 16 * (-16 / 16 + 1) = 16 bytes.
    Reserve(0);
  } else {
    Reallocate(initialCapacity);
  }
}

ByteString::ByteString(const char* text, int minimumCapacity) {
  // The extra byte is for the NUL: "abc" needs 4, so a minimum of 10 gives 10 and a minimum of 0
  // gives 4. Null text leaves an empty string.
  int need = text ? static_cast<int>(std::strlen(text)) + 1 : 1;
  Reallocate(need > minimumCapacity ? need : minimumCapacity);
  Assign(text);
}

ByteString::ByteString(std::string_view text) {
  // One byte more than the text keeps Assign off its growing path, which itself builds a string
  // with this constructor and would otherwise recurse.
  Reallocate(static_cast<int>(text.size()) + 1);
  Assign(text.data(), static_cast<int>(text.size()));
}

ByteString::ByteString(const ByteString& other) {
  Reallocate(other.capacity > 0 ? other.capacity : gDefaultCapacity);
  Assign(other);
}

ByteString::ByteString(ByteString&& other) noexcept
    : buffer(other.buffer), length(other.length), capacity(other.capacity) {
  // The source must give up the pointer, or both destructors would delete the same block.
  other.buffer = nullptr;
  other.length = 0;
  other.capacity = 0;
}

ByteString& ByteString::operator=(const ByteString& other) {
  if (this != &other) {
    if (!buffer) Reallocate(other.length + 1);
    Assign(other);
  }
  return *this;
}

ByteString& ByteString::operator=(ByteString&& other) noexcept {
  if (this != &other) {
    Release();
    buffer = other.buffer;
    length = other.length;
    capacity = other.capacity;
    other.buffer = nullptr;
    other.length = 0;
    other.capacity = 0;
  }
  return *this;
}

ByteString& ByteString::operator=(const char* text) {
  // Assign ignores a string without a buffer, so a moved-from or failed string gets a new block
  // here first.
  if (!buffer) Reallocate(gDefaultCapacity);
  Assign(text);
  return *this;
}

ByteString::~ByteString() {
  Release();
}

void ByteString::Release() {
  delete[] buffer;
  buffer = nullptr;
  length = 0;
  capacity = 0;
}

bool ByteString::Reallocate(int newCapacity) {
  // A smaller request is raised to hold the text and its NUL, so shrinking never cuts text.
  if (newCapacity < length + 1) newCapacity = length + 1;
  char* fresh = new (std::nothrow) char[newCapacity];
  if (!fresh) {
    // Failure also drops the old block and its text, so callers must test buffer before writing.
    Release();
    return false;
  }
  if (buffer && length > 0) std::memcpy(fresh, buffer, length);
  fresh[length] = '\0';
  delete[] buffer;
  buffer = fresh;
  capacity = newCapacity;
  return true;
}

int ByteString::Find(const ByteString& other, int start) const {
  return Find(other.CStr(), start);
}

int ByteString::Find(const char* text, int start) const {
  // A start at or past the end finds nothing, even when the text sought is empty.
  if (!buffer || !text || start < 0 || start >= capacity || start >= length) return -1;
  const char* hit = std::strstr(buffer + start, text);
  return hit ? static_cast<int>(hit - buffer) : -1;
}

int ByteString::FindChar(char character, int start) const {
  if (!buffer || start < 0 || start >= capacity) return -1;
  for (int i = start; i < length; ++i) {
    if (buffer[i] == character) return i;
  }
  return -1;
}

int ByteString::CompareNoCase(const ByteString& other) const {
  return CompareNoCaseRaw(buffer, other.buffer);
}

int ByteString::CompareNoCase(const char* text) const {
  return CompareNoCaseRaw(buffer, text);
}

void ByteString::Fill(char character) {
  if (!buffer || capacity == 0) return;
  // Fills the whole capacity, not just the current text: 16 bytes of capacity become 15 characters
  // and a NUL.
  std::memset(buffer, character, capacity - 1);
  buffer[capacity - 1] = '\0';
  // Keep the length in step with the text so CStr() and Length() agree.
  length = capacity - 1;
}

void ByteString::Truncate(int pos) {
  if (!buffer || pos < 0 || pos >= length) return;
  // A cut inside a double-byte character moves back one byte and drops the whole character.
  if (pos > 0 && IsTrailPosition(buffer, length, pos)) --pos;
  length = pos;
  buffer[length] = '\0';
}

void ByteString::KeepRight(int count) {
  if (!buffer || count >= length) return;
  if (count <= 0) {
    Clear();
    return;
  }
  int cut = length - count;
  // Here the cut moves forward instead, so the result can be one byte shorter than count. Keeping
  // 1 byte of 41 83 5C puts the cut at 2, a trail, then at 3, which leaves an empty string.
  if (IsTrailPosition(buffer, length, cut)) ++cut;
  std::memmove(buffer, buffer + cut, length - cut);
  length -= cut;
  buffer[length] = '\0';
}

void ByteString::Mid(int start, int count) {
  if (!buffer) return;
  if (start < 0) {
    // The part before the text uses up count: Mid(-2, 5) keeps the first 3 bytes.
    count += start;
    start = 0;
  }
  if (count <= 0 || start >= length) {
    Clear();
    return;
  }
  if (count > length - start) count = length - start;
  std::memmove(buffer, buffer + start, count);
  length = count;
  buffer[length] = '\0';
}

void ByteString::Reserve(int n) {
  // C++ division truncates toward zero, as the growth rule wants.
  int newCapacity = gDefaultCapacity + gGrowthStep * ((n - gDefaultCapacity) / gGrowthStep + 1);
  Resize(newCapacity);
}

void ByteString::Resize(int n) {
  if (n == capacity && buffer) return;
  Reallocate(n);
}

void ByteString::SetDefaultCapacity(int n) {
  if (n > 0) gDefaultCapacity = n;
}

void ByteString::SetGrowthStep(int n) {
  // Zero must be refused because Reserve divides by the step.
  if (n > 0) gGrowthStep = n;
}

int ByteString::DefaultCapacity() {
  return gDefaultCapacity;
}

int ByteString::GrowthStep() {
  return gGrowthStep;
}

unsigned char ByteString::CharAt(int pos) const {
  if (!buffer || pos < 0 || pos >= length) return 0;
  return static_cast<unsigned char>(buffer[pos]);
}

void ByteString::Assign(const char* text) {
  if (!text) return;
  Assign(text, static_cast<int>(std::strlen(text)));
}

void ByteString::Assign(const ByteString& other) {
  if (this == &other || !other.buffer) return;
  Assign(other.buffer, other.length);
}

void ByteString::Assign(const char* data, int count) {
  if (!data || !buffer || count < 0) return;
  // Equality must grow too, since the NUL needs a byte of its own.
  if (count >= capacity) {
    // data may point into our own buffer; keep it alive across the reallocation.
    ByteString copy(std::string_view(data, count));
    Reserve(count + 1);
    if (!buffer) return;
    std::memcpy(buffer, copy.buffer, count);
  } else {
    // memmove, because data may overlap this buffer.
    std::memmove(buffer, data, count);
  }
  length = count;
  buffer[length] = '\0';
}

void ByteString::Append(const char* text) {
  if (!text) return;
  Append(text, static_cast<int>(std::strlen(text)));
}

void ByteString::Append(const ByteString& other) {
  if (!other.buffer) return;
  ByteString copy(other.View());  // other may be *this
  Append(copy.buffer, copy.length);
}

void ByteString::Append(const char* data, int count) {
  if (!data || !buffer || count <= 0) return;
  int newLength = length + count;
  if (newLength >= capacity) {
    // Reserve frees the old block, so a source inside it is copied out first; other sources skip
    // that extra copy.
    if (data >= buffer && data < buffer + capacity) {
      ByteString copy(std::string_view(data, count));
      Reserve(newLength + 1);
      if (!buffer) return;
      std::memcpy(buffer + length, copy.buffer, count);
    } else {
      Reserve(newLength + 1);
      if (!buffer) return;
      std::memcpy(buffer + length, data, count);
    }
  } else {
    std::memmove(buffer + length, data, count);
  }
  // Set only after the copy, because Reallocate uses the old length to decide how many bytes to
  // carry over.
  length = newLength;
  buffer[length] = '\0';
}

void ByteString::AppendChar(char c) {
  Append(&c, 1);
}

void ByteString::AppendInt(long value) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%ld", value);
  Append(digits);
}

void ByteString::Clear() {
  if (!buffer) return;
  // The block and its capacity stay for reuse.
  length = 0;
  buffer[0] = '\0';
}

ByteString operator+(const ByteString& a, const ByteString& b) {
  // The copy gets a buffer even when a has none, so Append still works and the result is then b's
  // text.
  ByteString r(a);
  r.Append(b);
  return r;
}

ByteString operator+(const ByteString& a, const char* b) {
  ByteString r(a);
  r.Append(b);
  return r;
}

}  // namespace kestra
