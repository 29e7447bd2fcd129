// Whole-text tokenizer over a MemoryFile: separators, positions and line counting.
#pragma once

#include <cstdint>

#include "res/ByteString.h"
#include "res/MemoryFile.h"

namespace kestra {

// The text is read whole into the block; the block's cursor is the read position and its
// capacity the text's length. The text is not terminated: every scan stops at the capacity, and a
// NUL byte always counts as a separator (a NUL at the cursor ends the text for ReadToken).
// Callers save and restore positions with Cursor and SetCursor, and learn the size from Capacity.
class TextReader : public MemoryFile {
 public:
  // Default separators: carriage return, line feed, tab, space and comma.
  static constexpr const char* kDefaultSeparators = "\r\n\t ,";

  TextReader();
  ~TextReader() override;

  // Loads the whole file; line and cursor start at 0.
  FileResult Open(const char* path);
  // The same from bytes in memory (copied).
  FileResult OpenMemory(const void* data, std::uint32_t size);

  // 3 for null (the previous set stays). The NUL byte is always a separator as well.
  FileResult SetSeparators(const char* text);
  FileResult SetDefaultSeparators();

  // The next token. 5 without text or separators; 16 at the end of the text (dst unchanged);
  // otherwise the token (possibly empty) and 0.
  FileResult ReadToken(ByteString& dst);
  // The same into a buffer of max bytes: a token of max or more bytes fills it with its first max
  // bytes, unterminated, and the cursor stays after the last byte stored (the rest is the next
  // token); a shorter token is terminated. 3 for a null dst.
  FileResult ReadTokenLimited(char* dst, std::uint32_t max);

  // Line feeds moved past since Open.
  int Line() const { return line; }
  void SetLine(int n) { line = n; }

 protected:
  // Where a token's bytes go: a growable string or a fixed buffer that may fill up.
  class TokenOut {
   public:
    explicit TokenOut(ByteString& s) : str(&s) {}
    TokenOut(char* buffer, std::uint32_t max) : fixed(buffer), room(max) {}
    // False when the fixed buffer is full: the byte was not taken and the token must end.
    bool Append(char c);
    bool Full() const { return fixed && count >= room; }
    bool Empty() const { return count == 0; }
    // Terminates a fixed buffer that still has room (a full one stays unterminated).
    void Finish();

   private:
    ByteString* str = nullptr;
    char* fixed = nullptr;
    std::uint32_t room = 0;
    std::uint32_t count = 0;
  };

  // Moves past separators.
  virtual void SkipSeparators();
  // Reads one token at the cursor into out.
  virtual void ReadTokenInto(TokenOut& out);

  bool AtEnd() const { return Cursor() >= Capacity(); }
  // The byte at the cursor + ahead, or 0 past the end (which every scan treats as a stop).
  std::uint8_t Peek(std::uint32_t ahead = 0) const;
  bool IsSeparator(std::uint8_t c) const { return separatorTable[c]; }
  // Moves the cursor one byte on, counting a line feed.
  void Advance();

 private:
  FileResult BeginRead();

  int line = 0;
  bool hasSeparators = false;
  bool separatorTable[256] = {};
};

}  // namespace kestra
