// TextBox: macro expansion, markup codes, line breaking with hanging closers and whole words,
// aligned lines and drawing through its TextStyle.
#include "text/TextBox.h"

#include <string>

#include "gfx/BlitSurface.h"
#include "gfx/SurfaceList.h"

namespace kestra {

namespace {

// "、。！？）」"
constexpr char kDefaultClosers[] = "\x81\x41\x81\x42\x81\x49\x81\x48\x81\x6A\x81\x76";

// Macros that use each other could grow a text without end; past these limits the remaining
// uses are left as they are (and draw nothing).
constexpr int kMaxMacroExpansions = 1000;
constexpr size_t kMaxExpandedLength = 1 << 16;

char Upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(unsigned char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

TextBox::TextBox() : closers(kDefaultClosers) {}

TextBox::~TextBox() { Release(); }

const ByteString* TextBox::Macro(int n) const {
  return n >= 0 && n < kTextBoxMacros ? macros[n].get() : nullptr;
}

int TextBox::SurfaceWidth() const { return surface ? surface->Width() : 0; }

int TextBox::CharLength(int at) const {
  if (at + 1 < text.Length() && IsSjisLeadByte(text.CharAt(at)) && text.CharAt(at + 1) != 0)
    return 2;
  return 1;
}

bool TextBox::IsCloser(int at) const {
  if (CharLength(at) != 2) return false;
  for (int i = 0; i + 1 < closers.Length(); i += 2)
    if (closers.CharAt(i) == text.CharAt(at) && closers.CharAt(i + 1) == text.CharAt(at + 1))
      return true;
  return false;
}

void TextBox::SetText(const char* newText) {
  std::string t = newText ? newText : "";
  // Lower-case uses are looked for first. Between two replacements the search only moves
  // forward, so once no lower-case use is left after some point none is left after any later
  // one: remembering that keeps each pass over the text linear (a text full of upper-case uses
  // would otherwise be scanned to its end once per use).
  size_t noLowerFrom = std::string::npos;
  auto next = [&t, &noLowerFrom](size_t from) {
    if (noLowerFrom == std::string::npos || from < noLowerFrom) {
      size_t a = t.find("@z", from);
      if (a != std::string::npos) return a;
      noLowerFrom = from;
    }
    return t.find("@Z", from);
  };
  // A use is replaced once per number in a row: a macro that uses itself expands only once.
  int last = -1;
  int expansions = 0;
  size_t a = next(0);
  while (a != std::string::npos) {
    size_t from = a + 2;
    if (a + 3 < t.size() && IsDigit(t[a + 2]) && IsDigit(t[a + 3])) {
      int n = (t[a + 2] - '0') * 10 + (t[a + 3] - '0');
      if (n != last) {
        if (macros[n]) {
          if (expansions >= kMaxMacroExpansions ||
              t.size() + macros[n]->Length() > kMaxExpandedLength)
            break;
          t.replace(a, 4, macros[n]->View());
          noLowerFrom = std::string::npos;
          ++expansions;
          // The search starts again from the beginning, as the replaced text may hold uses.
          from = 0;
        }
        // An unknown number does not restart the search: two different unknown uses would
        // otherwise send it back and forth between them for ever.
        last = n;
      }
    }
    a = next(from);
  }
  text.Assign(t.data(), static_cast<int>(t.size()));
}

int TextBox::ReadNumber(int digits) {
  int value = 0;
  for (int i = 0; i < digits; ++i) {
    unsigned char c = pos < text.Length() ? text.CharAt(pos) : 0;
    value = value * 10 + (IsDigit(c) ? c - '0' : 0);
    if (pos < text.Length()) ++pos;
  }
  return value;
}

COLORREF TextBox::ReadColour() {
  int channel[3] = {0, 0, 0};
  for (int i = 0; i < 6; ++i) {
    unsigned char c = pos < text.Length() ? text.CharAt(pos) : 0;
    int v = 0;
    if (IsDigit(c))
      v = c - '0';
    else if (c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    channel[i / 2] = channel[i / 2] * 16 + v;
    if (pos < text.Length()) ++pos;
  }
  return RGB(channel[0], channel[1], channel[2]);
}

void TextBox::DefineMacro(int n) {
  int end = pos;
  while (end < text.Length()) {
    if (text.CharAt(end) == '@' && end + 2 < text.Length() && Upper(text.CharAt(end + 1)) == 'Z' &&
        Upper(text.CharAt(end + 2)) == 'E')
      break;
    end += CharLength(end);
  }
  if (end > text.Length()) end = text.Length();
  macros[n] = std::make_unique<ByteString>(std::string_view(text.CStr() + pos, end - pos));
  // The closing "@ZE" is left for the next code read, which skips it.
  pos = end;
}

int TextBox::ParseCode() {
  if (AtEnd() || text.CharAt(pos) != '@') return 7;
  ++pos;
  if (AtEnd()) return 0;
  auto at = [this](int offset) {
    return pos + offset < text.Length() ? Upper(text.CharAt(pos + offset)) : '\0';
  };
  const char c1 = at(0), c2 = at(1), c3 = at(2);
  TextStyleRecord& font = style.font;
  switch (c1) {
    case 'A':
      if (c2 == 'B' || c2 == 'I' || c2 == 'S' || c2 == 'U') {
        std::uint8_t on = c3 == 'E' ? 0 : 1;
        pos += on ? 2 : 3;
        if (c2 == 'B') font.bold = on;
        if (c2 == 'I') font.font.lfItalic = on;
        if (c2 == 'S') font.shadow = on;
        if (c2 == 'U') font.font.lfUnderline = on;
      } else if (c2 == 'E') {
        pos += 2;
        font.bold = 0;
        font.font.lfItalic = 0;
        font.shadow = 0;
        font.font.lfUnderline = 0;
      }
      break;
    case 'C':
      if (c2 == 'S') {
        pos += 2;
        font.shadowColour = ReadColour();
      } else {
        pos += 1;
        font.colour = ReadColour();
      }
      break;
    case 'L':
      if (c2 == 'C') {
        pos += 2;
        style.x = static_cast<std::uint16_t>(ReadNumber(3) * FontWidth());
      } else if (c2 == 'H') {
        pos += 2;
        style.lineHeight = static_cast<std::uint16_t>(ReadNumber(3));
      } else if (c2 == 'D') {
        pos += 2;
        style.lineGap = static_cast<std::uint16_t>(ReadNumber(3));
      }
      break;
    case 'M':
      if (c2 == 'E') {
        pos += 2;
        style.left = 0;
        style.right = static_cast<std::uint16_t>(SurfaceWidth());
      } else if (c2 == 'L') {
        pos += 2;
        style.left = static_cast<std::uint16_t>(ReadNumber(3));
      } else if (c2 == 'R') {
        pos += 2;
        style.right = static_cast<std::uint16_t>(ReadNumber(3));
      }
      break;
    case 'N':
      pos += 1;
      lineBreakPending = 1;
      if (c2 == 'A') {
        pos += 1;
        extraGap = ReadNumber(3);
      } else if (c2 == 'H') {
        pos += 1;
        extraGap = FontHeight() / 2;
      } else if (c2 == 'C' || c2 == 'M' || c2 == 'R') {
        pos += 1;
        align = c2 == 'C' ? Align::Centre : c2 == 'M' ? Align::Middle : Align::Right;
      }
      break;
    case 'P':
      if (c2 == 'D' || c2 == 'U' || c2 == 'R' || c2 == 'L') {
        pos += 2;
        int n = ReadNumber(3);
        if (c2 == 'D') style.y = static_cast<std::uint16_t>(style.y + n);
        if (c2 == 'U') style.y = static_cast<std::uint16_t>(style.y - n);
        if (c2 == 'R') style.x = static_cast<std::uint16_t>(style.x + n);
        if (c2 == 'L') style.x = static_cast<std::uint16_t>(style.x - n);
      }
      break;
    case 'R': {
      pos += 1;
      std::uint16_t x = style.x, y = style.y;
      style = defaultStyle;
      style.x = x;
      style.y = y;
      break;
    }
    case 'S':
      if (c2 == 'H') {
        pos += 2;
        font.font.lfHeight = ReadNumber(3);
      } else if (c2 == 'W') {
        pos += 2;
        font.font.lfWidth = ReadNumber(3);
      } else {
        pos += 1;
        int n = ReadNumber(3);
        font.font.lfHeight = n;
        font.font.lfWidth = n / 2;
      }
      break;
    case 'Z':
      if (c2 == 'S') {
        pos += 2;
        DefineMacro(ReadNumber(2));
      } else if (c2 == 'E') {
        pos += 2;
      } else {
        // A use that SetText could not expand draws nothing.
        pos += 1;
        ReadNumber(2);
      }
      break;
    default:
      // Not a code: the letter is laid out as text.
      break;
  }
  return 0;
}

int TextBox::WordTooLong() {
  unsigned char c = text.CharAt(pos);
  if (IsAlnum(c) && pos >= wordEnd) {
    wordEnd = pos;
    while (wordEnd < text.Length()) {
      unsigned char w = text.CharAt(wordEnd);
      if (!IsAlnum(w) && w != '\'' && w != '-') break;
      ++wordEnd;
    }
  }
  int limit = style.right - ((flags & kTextBoxHangClosers) ? 2 * FontWidth() : 0);
  return (line.Length() + wordEnd - pos) * (FontWidth() + 1) + style.x >= limit ? 1 : 0;
}

void TextBox::LayoutLine() {
  if (AtEnd()) return;
  line.Clear();
  if (lineBreakPending) NewLine();
  while (!AtEnd() && text.CharAt(pos) == '@') ParseCode();
  int x = style.x;
  const int limit = style.right - ((flags & kTextBoxHangClosers) ? 2 * FontWidth() : 0);
  // The first character of a visual line is always taken: a margin too narrow for even one
  // character would otherwise end every line empty, and the box would never finish. For the
  // same reason a word longer than a whole line is cut by width instead of moved down.
  bool lineStart = style.x == style.left && pieces.empty();
  while (!lineBreakPending && !AtEnd()) {
    if (TakeLineEnd()) break;
    if (AtEnd()) break;
    bool fresh = lineStart && line.Empty();
    if ((flags & kTextBoxWholeWords) && WordTooLong() && !fresh &&
        (wordEnd - pos) * (FontWidth() + 1) + style.left < limit) {
      lineBreakPending = 1;
      break;
    }
    int n = CharLength(pos);
    x += (n == 2 ? 2 : 1) * FontWidth();
    if (x < limit || fresh) {
      line.Append(text.CStr() + pos, n);
      pos += n;
    } else {
      lineBreakPending = 1;
      if ((flags & kTextBoxHangClosers) && IsCloser(pos)) {
        line.Append(text.CStr() + pos, n);
        pos += n;
      }
    }
    if (!AtEnd() && text.CharAt(pos) == '@') break;
  }
}

// The define file turns "@g" in a question into CR LF, so texts reach the box with real line
// ends in them: CR LF and a lone LF end the line as "@n" does, and a stray CR is dropped rather
// than drawn as a glyph.
bool TextBox::TakeLineEnd() {
  while (!AtEnd() && text.CharAt(pos) == '\r' &&
         !(pos + 1 < text.Length() && text.CharAt(pos + 1) == '\n'))
    ++pos;
  if (AtEnd()) return false;
  if (text.CharAt(pos) == '\r') ++pos;
  if (text.CharAt(pos) != '\n') return false;
  ++pos;
  lineBreakPending = 1;
  return true;
}

void TextBox::Reset() {
  style = defaultStyle;
  style.y = static_cast<std::uint16_t>(style.y + FontHeight());
  pos = 0;
  wordEnd = 0;
  done = 0;
  pieces.clear();
  align = Align::None;
  StartLine();
}

void TextBox::StartLine() {
  style.lineHeight = defaultStyle.lineHeight;
  style.x = style.left;
  lineBreakPending = 0;
  extraGap = 0;
}

void TextBox::NewLine() {
  FlushLine();
  style.x = style.left;
  style.y = static_cast<std::uint16_t>(style.y + style.lineGap + style.lineHeight + extraGap);
  wordEnd = 0;
  extraGap = 0;
  lineBreakPending = 0;
}

void TextBox::DrawLine(const ByteString& lineText) {
  painter.SetRecord(&style.font);
  if (!lineText.Empty()) {
    Piece piece;
    piece.font = style.font;
    piece.x = style.x;
    piece.y = style.y - FontHeight();
    piece.text = lineText;
    pieces.push_back(std::move(piece));
  }
  style.x = static_cast<std::uint16_t>(style.x + lineText.Length() * FontWidth());
}

void TextBox::DrawPiece(const Piece& piece, int shift) {
  painter.SetRecord(&piece.font);
  if (surface) painter.DrawToSurface(surface, piece.x + shift, piece.y, piece.text.CStr());
}

// Draws the pieces of the visual line that just ended, moved as an alignment code asked.
void TextBox::FlushLine() {
  int shift = 0;
  if (align != Align::None && !pieces.empty()) {
    const Piece& last = pieces.back();
    int start = pieces.front().x;
    int width = last.x + last.text.Length() * last.font.font.lfWidth - start;
    int fw = FontWidth();
    int target = start;
    if (align == Align::Centre) target = (style.left + style.right) / 2 - width / 2;
    if (align == Align::Middle) target = (style.left + style.right - fw) / 2 - width / 2;
    if (align == Align::Right) target = style.right - width;
    shift = target - start;
  }
  for (const Piece& piece : pieces) DrawPiece(piece, shift);
  pieces.clear();
  align = Align::None;
  painter.SetRecord(&style.font);
}

int TextBox::Attach(SurfaceList* output, int width, int height) {
  if (!output) return 3;
  if (width < 1 || height < 1) return 2;
  if (surface && owner) owner->Remove(surface);
  surface = nullptr;
  BlitSurface* made = output->CreateBlitSurface(1);
  if (!made) return 19;
  if (made->Create(width, height) != 0) {
    output->Remove(made);
    return 19;
  }
  owner = output;
  surface = made;
  ResetStyle();
  return 0;
}

void TextBox::Release() {
  for (auto& macro : macros) macro.reset();
  if (surface && owner) owner->Remove(surface);
  surface = nullptr;
}

int TextBox::GetDefaultStyle(TextBoxStyle* out) const {
  if (!out) return 3;
  *out = TextBoxStyle();
  painter.ResetRecord(&out->font);
  out->right = static_cast<std::uint16_t>(SurfaceWidth());
  return 0;
}

void TextBox::ResetStyle() { GetDefaultStyle(&defaultStyle); }

int TextBox::SetStyle(const TextBoxStyle* record) {
  if (!record) return 3;
  if (record->size != sizeof(TextBoxStyle)) return 8;
  defaultStyle = *record;
  return 0;
}

void TextBox::DefaultClosers() { SetClosers(kDefaultClosers); }

int TextBox::SetClosers(const char* newClosers) {
  if (!newClosers) return 3;
  ByteString candidate(newClosers);
  int n = candidate.Length();
  if (n == 0 || n % 2 != 0) return 2;
  for (int i = 0; i < n; i += 2)
    if (!IsSjisLeadByte(candidate.CharAt(i))) return 2;
  closers = candidate;
  return 0;
}

int TextBox::Redraw(const char* newText) {
  int cleared = Clear();
  int drawn = Draw(newText);
  return cleared != 0 ? cleared : drawn;
}

int TextBox::Clear() {
  if (!surface) return 19;
  surface->FillRect(defaultStyle.background, nullptr);
  return 0;
}

int TextBox::Draw(const char* newText) {
  if (!newText) return 3;
  Reset();
  return RenderAll(newText);
}

int TextBox::RenderAll(const char* newText) {
  if (!newText) return 3;
  SetText(newText);
  while (!AtEnd()) {
    LayoutLine();
    DrawLine(line);
  }
  FlushLine();
  return 0;
}

void TextBox::BeginTyping(const char* newText) {
  Reset();
  SetText(newText);
  line.Clear();
  typingPos = 0;
  typingLineStart = style.x;
  done = 0;
}

void TextBox::AppendText(const char* more) {
  if (more) text.Append(more);
  done = 0;
}

int TextBox::TypeNext() {
  if (!surface) return 19;
  for (;;) {
    if (typingPos < line.Length()) {
      int n = (typingPos + 1 < line.Length() && IsSjisLeadByte(line.CharAt(typingPos))) ? 2 : 1;
      ByteString one(std::string_view(line.CStr() + typingPos, n));
      painter.SetRecord(&style.font);
      painter.DrawToSurface(surface, style.x, style.y - FontHeight(), one.CStr());
      style.x = static_cast<std::uint16_t>(style.x + n * FontWidth());
      typingPos += n;
      if (typingPos >= line.Length() && AtEnd()) done = 1;
      return 0;
    }
    if (AtEnd()) {
      done = 1;
      return 0;
    }
    // Alignment does not apply to typed text: characters appear where the pen is.
    LayoutLine();
    typingPos = 0;
    typingLineStart = style.x;
  }
}

}  // namespace kestra
