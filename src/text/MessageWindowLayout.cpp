// The message layout: markup codes, Japanese line-start rules and width breaks, turning one log
// entry into text blocks (what the glyph surface renders) and glyph cells (what typing draws).
#include <cstring>
#include <string>

#include "res/ByteString.h"
#include "text/MessageWindow.h"

namespace kestra {

namespace {

// Characters that may hang past the line end rather than begin the next line: "」", "。", "）",
// "っ", "ッ", "ゃ", "ャ", "ゅ", "ュ", "』", "　", "？", "！", "♪", "、".
constexpr int kHangingChars[] = {0x8176, 0x8142, 0x816A, 0x82C1, 0x8362, 0x82E1, 0x8383, 0x82E3,
                                 0x8385, 0x8178, 0x8140, 0x8148, 0x8149, 0x81F4, 0x8141};
constexpr int kMaxHanging = 2;
constexpr int kOpenBracket = 0x8175;  // "「": the indent of continuation lines of a speech
// Nothing keeps a composed text small; flag texts could even insert themselves again. The
// layout works on at most this much text and this many insertions.
constexpr std::size_t kMaxLayoutText = 999;
constexpr int kMaxInsertions = 64;
constexpr std::size_t kRunCapacity = sizeof(TextBlock{}.text) - 1;

bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || c >= 0xE0; }

bool IsHanging(int code) {
  for (int c : kHangingChars)
    if (c == code) return true;
  return false;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

}  // namespace

// One run of the layout over a composed text. The window keeps the pen, rows and style state in
// its own fields (the typing and the next layout read them); this object holds the text and
// the current block and cell.
class MessageLayout {
 public:
  MessageLayout(MessageWindow& w, const ByteString& source, int indentFlag)
      : w(w), text(source.View()), indentFlag(indentFlag) {
    if (text.size() > kMaxLayoutText) text.resize(kMaxLayoutText);
    block = w.FirstBlock();
    cell = w.FirstCell();
  }

  void Run() {
    while (true) {
      StartLine();
      const LineEnd end = LayLine();
      if (end == LineEnd::kText) break;
    }
    CloseBlock();
    w.lineY += H();
    w.rowY += H();
    // Blocks and cells of a longer earlier layout stay allocated; the chains end here.
    block->valid = 0;
    cell->valid = 0;
  }

 private:
  enum class LineEnd { kText, kBreak };

  int H() const { return w.fonts.fontHeight; }
  bool AtEnd() const { return pos >= text.size(); }
  unsigned char Byte(std::size_t at) const {
    return at < text.size() ? static_cast<unsigned char>(text[at]) : 0;
  }
  FontContext* Dc() { return w.glyphs.MeasureContext(); }

  void StartLine() {
    run.clear();
    x = 0;
    w.runX = 0;
    w.penX = 0;
  }

  void ChangeFont() { w.glyphs.ChangeMeasureFont(w.fonts.MakeRunFont(w.bold, w.italic)); }

  void CloseBlock() {
    block->x = w.runX;
    block->y = w.rowY;
    std::memset(block->text, 0, sizeof block->text);
    std::memcpy(block->text, run.data(), run.size());
    block->textColour = w.textColour;
    block->shadowColour = w.shadowColour;
    block->bold = w.bold;
    block->font = w.fonts.MakeRunFont(w.bold, w.italic);
    block->valid = 1;
    w.runX = x;
    run.clear();
    block = w.BlockAfter(block);
  }

  int CellY(bool hanging) const {
    const int h = H(), base = w.fonts.baseSize;
    if (hanging || w.sizeOverride != 1 || h == base) return w.lineY;
    if (h > base) return w.lineY + h / 10 - h + base;
    return w.lineY - h + base;
  }

  // One character (1 or 2 bytes at pos) becomes a cell and joins the run.
  void AppendCell(int length, bool hanging = false) {
    const int single = length == 1 ? 1 : 0;
    const int code = CharCode(text.c_str() + pos, single);
    const int width = w.glyphs.AdvanceWidth(Dc(), code, single);
    // A full run is closed early, so the block's text always holds what its cells show.
    if (run.size() + static_cast<std::size_t>(length) > kRunCapacity) CloseBlock();
    GlyphCell& c = *cell;
    c.srcX = x;
    c.srcY = w.rowY;
    c.width = width;
    c.height = H();
    c.dstX = w.penX + w.indent;
    c.dstY = CellY(hanging);
    c.valid = 1;
    c.group = w.groupTyping;
    c.textColour = w.textColour;
    c.shadowColour = w.shadowColour;
    c.delay = w.typingDelay;
    c.mark = w.nextMark;
    w.nextMark = kMarkNormal;
    x += width;
    w.penX += width;
    run.append(text, pos, static_cast<std::size_t>(length));
    pos += static_cast<std::size_t>(length);
    cell = w.CellAfter(cell);
    cell->valid = 0;
  }

  int CharLength(std::size_t at) const { return IsLead(Byte(at)) && at + 1 < text.size() ? 2 : 1; }

  void Break(int lineGrowth, int indentChange) {
    CloseBlock();
    w.lineY += lineGrowth;
    w.rowY += H();
    if (indentChange) w.indent = NextIndent();
  }

  int NextIndent() {
    if (indentFlag != 1) return 0;
    return w.glyphs.AdvanceWidth(Dc(), kOpenBracket, 0);
  }

  int Digits(int count) {
    int value = 0;
    for (int i = 0; i < count && !AtEnd() && Byte(pos) >= '0' && Byte(pos) <= '9'; ++i)
      value = value * 10 + (Byte(pos++) - '0');
    return value;
  }

  COLORREF HexColour() {
    int v[6] = {};
    for (int& d : v)
      if (!AtEnd()) d = HexDigit(text[pos++]);
    return RGB(v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5]);
  }

  // A flag's text goes in right after its code and is laid out, codes included.
  void Insert(const ByteString& inserted) {
    if (inserted.Empty() || ++insertions > kMaxInsertions) return;
    const std::size_t room = kMaxLayoutText > text.size() ? kMaxLayoutText - text.size() : 0;
    std::string piece(inserted.View());
    if (piece.size() > room) piece.resize(room);
    text.insert(pos, piece);
  }

  void ResetStyle() {
    w.textColour = w.defaultTextColour;
    w.shadowColour = w.defaultShadowColour;
    w.fonts.fontHeight = w.fonts.baseSize;
    w.bold = 0;
    w.italic = 0;
    w.typingDelay = 0;
    w.nextMark = kMarkNormal;
    w.sizeOverride = 0;
    w.fonts.currentFace = 0;
  }

  // pos is at an "@" with a byte after it. Returns true when the code ended the line.
  bool Code() {
    const char letter = text[pos + 1];
    const char second = static_cast<char>(Byte(pos + 2));
    switch (letter) {
      case 'n':
        pos += 2;
        Break(H() + 1, 1);
        return true;
      case 'm':
        pos += 2;
        Break(H(), 0);
        w.groupTyping = 0;
        return true;
      case 'h':
        pos += 2;
        Break(H() >> 1, 0);
        return true;
      case 'p':
        pos += 2;
        Break(static_cast<int>(static_cast<float>(H()) * 0.33333334f), 0);
        return true;
      case 'l':
        pos += 2;
        CloseBlock();
        w.fonts.currentFace = Digits(2);
        ChangeFont();
        return false;
      case 'b':
        pos += 2;
        CloseBlock();
        w.bold = 1;
        ChangeFont();
        return false;
      case 'i':
        pos += 2;
        CloseBlock();
        w.italic = 1;
        return false;
      case 'c':
        pos += 2;
        CloseBlock();
        if (second == 'c' || second == 's') {
          ++pos;
          const COLORREF colour = HexColour();
          (second == 'c' ? w.textColour : w.shadowColour) = colour;
        }
        return false;
      case 'r':
        pos += 2;
        CloseBlock();
        w.rowY += H();
        ResetStyle();
        ChangeFont();
        return false;
      case 's':
      case 'f':
      case 'g':
        pos += 2;
        CloseBlock();
        InsertFlag(letter, Digits(3));
        return false;
      case '@':
        ++pos;  // the second "@" is laid out as a character
        AppendCell(1);
        return false;
      default:
        break;
    }
    if (letter == 'w' && second == 'h') {
      pos += 3;
      CloseBlock();
      const int size = Digits(2);
      w.rowY += size;
      w.fonts.fontHeight = size;
      w.sizeOverride = 1;
      ChangeFont();
      return false;
    }
    if (letter == 'k' && second == 'w') {
      pos += 3;
      CloseBlock();
      w.nextMark = kMarkClickWait;
      return false;
    }
    ++pos;  // any other byte: the "@" is dropped and the byte laid out as text
    return false;
  }

  void InsertFlag(char letter, int number) {
    const MessageWindowHooks& h = w.hooks;
    if (letter == 's') {
      if (h.stringFlag) Insert(h.stringFlag(number));
    } else {
      auto& get = letter == 'f' ? h.localFlag : h.globalFlag;
      if (get) Insert(ByteString(std::to_string(get(number))));
    }
  }

  // "@ms" shares its letter with "@m"; it is told apart before the switch.
  bool TypingSpeedCode() {
    if (Byte(pos + 1) != 'm' || Byte(pos + 2) != 's') return false;
    pos += 3;
    CloseBlock();
    w.typingDelay = Digits(4);
    return true;
  }

  // Single-byte characters up to a space (included), an "@", a lead byte or the end. False when
  // the word does not fit and the line breaks before it.
  bool Word() {
    int wordWidth = 0;
    if (Byte(pos) != ' ') {
      for (std::size_t p = pos; p < text.size(); ++p) {
        const unsigned char c = Byte(p);
        if (c == ' ' || c == '@' || IsLead(c)) break;
        wordWidth += w.glyphs.AdvanceWidth(Dc(), c, 1);
      }
    }
    const bool fits = w.indent + x + wordWidth <= kLineWidth;
    if (!fits && x > 0) {
      Break(H(), 1);
      return false;
    }
    while (!AtEnd()) {
      const unsigned char c = Byte(pos);
      if (c == '@' || IsLead(c)) break;
      // A word wider than a whole line would move on forever; it is cut where the line is full.
      if (!fits && w.indent + x >= kLineWidth) break;
      AppendCell(1);
      if (c == ' ') break;
    }
    return true;
  }

  LineEnd LayLine() {
    while (!AtEnd() && w.indent + x < kLineWidth) {
      const unsigned char c = Byte(pos);
      if (IsLead(c)) {
        // A lead byte cut off at the very end is half a character: nothing to show.
        if (pos + 1 < text.size())
          AppendCell(2);
        else
          ++pos;
      } else if (c == '@') {
        if (pos + 1 >= text.size()) {
          ++pos;  // a lone "@" at the very end shows nothing
        } else if (TypingSpeedCode()) {
        } else if (Code()) {
          return LineEnd::kBreak;
        }
      } else if (!Word()) {
        return LineEnd::kBreak;
      }
    }
    if (AtEnd()) return LineEnd::kText;
    for (int hung = 0; hung < kMaxHanging && !AtEnd(); ++hung) {
      if (CharLength(pos) != 2 || !IsHanging(CharCode(text.c_str() + pos, 0))) break;
      AppendCell(2, true);
    }
    Break(H() + 2, 1);
    return LineEnd::kBreak;
  }

  MessageWindow& w;
  std::string text;
  std::size_t pos = 0;
  int indentFlag;
  TextBlock* block;
  GlyphCell* cell;
  std::string run;
  int x = 0;
  int insertions = 0;
};

void MessageWindow::RunLayout(const ByteString& text, int indentFlag) {
  if (blocks.empty()) blocks.push_back(std::make_unique<TextBlock>());
  if (cells.empty()) cells.push_back(std::make_unique<GlyphCell>());
  MessageLayout(*this, text, indentFlag).Run();
}

}  // namespace kestra
