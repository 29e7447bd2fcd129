// Growable string of 8-bit characters holding Shift-JIS text; every path, name and message passes
// through it.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/Encoding.h"

namespace kestra {

// Owns a NUL-terminated byte block. Counts bytes; only the cutting operations look at lead bytes,
// so a double-byte character is never split. A failed allocation leaves the string without a
// buffer (capacity and length 0); later assignments then do nothing and CStr() returns null.
class ByteString {
 public:
  ByteString();
  explicit ByteString(int capacity);
  ByteString(const char* text, int minimumCapacity = 0);
  ByteString(std::string_view text);
  ByteString(const ByteString& other);
  ByteString(ByteString&& other) noexcept;
  ByteString& operator=(const ByteString& other);
  ByteString& operator=(ByteString&& other) noexcept;
  ByteString& operator=(const char* text);
  ~ByteString();

  int Length() const { return length; }
  int Capacity() const { return capacity; }
  const char* CStr() const { return buffer; }
  bool Empty() const { return length == 0; }
  // Like std::string, a ByteString passes as a view wherever one is asked for (the platform layer
  // takes its Shift-JIS texts as views).
  operator std::string_view() const { return View(); }
  std::string_view View() const {
    return buffer ? std::string_view(buffer, length) : std::string_view();
  }

  int Find(const ByteString& other, int start) const;
  int Find(const char* text, int start) const;
  int FindChar(char character, int start) const;
  // ASCII case-insensitive comparison: <0, 0 or >0 like strcmp.
  int CompareNoCase(const ByteString& other) const;
  int CompareNoCase(const char* text) const;

  void Fill(char character);
  void Truncate(int pos);
  void KeepRight(int count);
  void Mid(int start, int count);
  void Reserve(int n);
  void Resize(int n);

  static void SetDefaultCapacity(int n);
  static void SetGrowthStep(int n);
  static int DefaultCapacity();
  static int GrowthStep();

  unsigned char CharAt(int pos) const;
  void Assign(const char* text);
  void Assign(const ByteString& other);
  void Assign(const char* data, int count);
  void Append(const char* text);
  void Append(const ByteString& other);
  void Append(const char* data, int count);
  void AppendChar(char c);
  void AppendInt(long value);
  void Clear();

  ByteString& operator+=(const char* text) {
    Append(text);
    return *this;
  }
  ByteString& operator+=(const ByteString& other) {
    Append(other);
    return *this;
  }
  bool operator==(const ByteString& other) const { return View() == other.View(); }
  bool operator==(const char* text) const { return text && View() == std::string_view(text); }

 private:
  // Replaces the buffer by one of newCapacity bytes keeping the text; false on failure.
  bool Reallocate(int newCapacity);
  void Release();

  char* buffer = nullptr;
  int length = 0;
  int capacity = 0;
};

ByteString operator+(const ByteString& a, const ByteString& b);
ByteString operator+(const ByteString& a, const char* b);

}  // namespace kestra
