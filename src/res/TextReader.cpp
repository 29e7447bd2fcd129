// TextReader: loading, separator sets and the plain token scan.
#include "res/TextReader.h"

#include <cstring>

namespace kestra {

bool TextReader::TokenOut::Append(char c) {
  if (fixed) {
    if (count >= room) return false;
    fixed[count++] = c;
    return true;
  }
  // ByteString grows in small fixed steps; doubling here keeps long tokens linear.
  if (str->Length() + 1 >= str->Capacity()) {
    int cap = str->Capacity();
    // Doubling stops at 2^29 so that cap * 2 stays within int; from there the string grows by 1
    // MiB at a time.
    str->Reserve(cap < (1 << 29) ? cap * 2 : cap + (1 << 20));
  }
  int before = str->Length();
  str->AppendChar(c);
  if (str->Length() == before) return false;  // out of memory: end the token here
  ++count;
  return true;
}

void TextReader::TokenOut::Finish() {
  if (fixed && count < room) fixed[count] = '\0';
}

TextReader::TextReader() { SetDefaultSeparators(); }

TextReader::~TextReader() = default;

FileResult TextReader::Open(const char* path) {
  line = 0;
  SetCursor(0);
  return LoadFrom(path, 0);
}

FileResult TextReader::OpenMemory(const void* data, std::uint32_t size) {
  line = 0;
  return LoadFromMemory(data, size);
}

FileResult TextReader::SetSeparators(const char* text) {
  if (!text) return FileResult::kNullArgument;
  std::memset(separatorTable, 0, sizeof separatorTable);
  // The cast keeps bytes from 0x80 up, negative where char is signed, from indexing before the
  // table.
  for (const char* p = text; *p; ++p) separatorTable[static_cast<std::uint8_t>(*p)] = true;
  // The terminator belongs to the set, so a NUL in the text always ends a token.
  separatorTable[0] = true;
  hasSeparators = true;
  return FileResult::kOk;
}

FileResult TextReader::SetDefaultSeparators() { return SetSeparators(kDefaultSeparators); }

std::uint8_t TextReader::Peek(std::uint32_t ahead) const {
  // Added in 64 bits so that a cursor near the 32-bit limit cannot wrap round to the start of the
  // text.
  std::uint64_t at = std::uint64_t{Cursor()} + ahead;
  return at < Capacity() ? Data()[at] : 0;
}

void TextReader::Advance() {
  if (AtEnd()) return;
  // Apart from opening a text and SetLine, this is the only place that changes line. Moving the
  // cursor back with SetCursor leaves the count as it is.
  if (Data()[Cursor()] == '\n') ++line;
  SetCursorUnchecked(Cursor() + 1);
}

void TextReader::SkipSeparators() {
  while (!AtEnd() && IsSeparator(Peek())) Advance();
}

void TextReader::ReadTokenInto(TokenOut& out) {
  while (!AtEnd() && !IsSeparator(Peek())) {
    if (!out.Append(static_cast<char>(Peek()))) break;
    Advance();
  }
  out.Finish();
}

FileResult TextReader::BeginRead() {
  if (!Data() || !hasSeparators) return FileResult::kNoEntries;
  // The NUL has to be tested before SkipSeparators, which would step over it, since NUL is in the
  // separator set.
  if (AtEnd() || Peek() == 0) return FileResult::kEndOfText;
  SkipSeparators();
  if (AtEnd()) return FileResult::kEndOfText;
  return FileResult::kOk;
}

FileResult TextReader::ReadToken(ByteString& dst) {
  FileResult r = BeginRead();
  if (Failed(r)) return r;
  // Cleared only once BeginRead has succeeded, so the end of the text leaves dst as it was.
  dst.Clear();
  TokenOut out(dst);
  ReadTokenInto(out);
  return FileResult::kOk;
}

FileResult TextReader::ReadTokenLimited(char* dst, std::uint32_t max) {
  if (!dst) return FileResult::kNullArgument;
  FileResult r = BeginRead();
  if (Failed(r)) return r;
  // With max = 4, "abcdef" stores "abcd" unterminated and the next call gives "ef" with a
  // terminator. With max = 0 nothing is stored and the cursor stops at the token.
  TokenOut out(dst, max);
  ReadTokenInto(out);
  return FileResult::kOk;
}

}  // namespace kestra
