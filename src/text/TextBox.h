// A marked-up text drawn into a surface of its own in fixed-width cells: the menus', captions',
// choices' and dialogs' text, with "@" codes for attributes, colours, margins, positions,
// spacing, alignment and macros.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/WinTypes.h"
#include "res/ByteString.h"
#include "text/TextStyle.h"

namespace kestra {

class BlitSurface;
class SurfaceList;

// Exchanged whole by GetDefaultStyle and SetStyle, so its layout is fixed (96 bytes).
struct TextBoxStyle {
  std::uint16_t size = 96;
  std::uint16_t reserved = 0;
  TextStyleRecord font;
  std::uint32_t background = 0x00FF00FF;
  std::uint16_t x = 0;  // pen; the first line's pen is one font height below y
  std::uint16_t y = 0;
  std::uint16_t left = 0;
  std::uint16_t right = 0;
  std::uint16_t lineHeight = 20;
  std::uint16_t lineGap = 4;
};
static_assert(sizeof(TextBoxStyle) == 96, "the text box style is exchanged as 96 bytes");

constexpr int kTextBoxHangClosers = 0x001;  // hang closers, keep two cells free at the right
constexpr int kTextBoxWholeWords = 0x100;   // wrap alphanumeric words whole
constexpr int kTextBoxMacros = 100;

class TextBox {
 public:
  TextBox();
  virtual ~TextBox();
  TextBox(const TextBox&) = delete;
  TextBox& operator=(const TextBox&) = delete;

  void SetText(const char* newText);
  void LayoutLine();
  // 7 when pos is not at "@"; else 0.
  int ParseCode();
  int ReadNumber(int digits);
  COLORREF ReadColour();
  int WordTooLong();
  void Reset();
  void StartLine();
  void NewLine();
  void DrawLine(const ByteString& lineText);
  // 3 null output, 2 bad size, 19 when no surface can be made; else 0.
  int Attach(SurfaceList* output, int width, int height);
  void Release();
  void SetFlags(int newFlags) { flags = newFlags; }
  BlitSurface* Surface() const { return surface; }
  int GetDefaultStyle(TextBoxStyle* out) const;
  void ResetStyle();
  int SetStyle(const TextBoxStyle* record);
  void DefaultClosers();
  // 3 null; 2 unless non-empty, of even length and made only of double-byte characters.
  int SetClosers(const char* text);
  int Redraw(const char* newText);
  int Clear();
  int Draw(const char* newText);
  int RenderAll(const char* newText);
  // Typing one character at a time (no screen types text boxes yet): TypeNext draws the next
  // character at the pen, as Draw would have drawn it, and moves the pen past it; 0, or 19
  // without a surface. IsDone turns 1 when nothing is left to type.
  void BeginTyping(const char* newText);
  void AppendText(const char* more);
  int TypeNext();
  int IsDone() const { return done; }

  // What layout tests look at.
  const TextBoxStyle& CurrentStyle() const { return style; }
  const TextBoxStyle& DefaultStyle() const { return defaultStyle; }
  const ByteString& Text() const { return text; }
  const ByteString& Line() const { return line; }
  int Pos() const { return pos; }
  int Flags() const { return flags; }
  int LineBreakPending() const { return lineBreakPending; }
  int ExtraGap() const { return extraGap; }
  const ByteString* Macro(int n) const;

 private:
  // A piece of the current visual line, kept until the line ends so that an alignment code at
  // its end can still move it.
  struct Piece {
    TextStyleRecord font;
    int x = 0;
    int y = 0;
    ByteString text;
  };
  enum class Align { None, Centre, Middle, Right };

  int FontWidth() const { return style.font.font.lfWidth; }
  int FontHeight() const { return style.font.font.lfHeight; }
  int SurfaceWidth() const;
  bool AtEnd() const { return pos >= text.Length() || text.CharAt(pos) == 0; }
  int CharLength(int at) const;
  bool TakeLineEnd();
  bool IsCloser(int at) const;
  void DefineMacro(int n);
  void FlushLine();
  void DrawPiece(const Piece& piece, int shift);

  int flags = kTextBoxHangClosers | kTextBoxWholeWords;
  ByteString closers;
  ByteString text;
  int pos = 0;
  int wordEnd = 0;
  ByteString line{300};
  int lineBreakPending = 0;
  int extraGap = 0;
  TextBoxStyle defaultStyle;
  TextBoxStyle style;
  std::unique_ptr<ByteString> macros[kTextBoxMacros];
  SurfaceList* owner = nullptr;
  BlitSurface* surface = nullptr;
  TextStyle painter;
  int typingPos = 0;
  int typingLineStart = 0;
  int done = 0;

  std::vector<Piece> pieces;
  Align align = Align::None;
};

}  // namespace kestra
