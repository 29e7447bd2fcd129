// The caption of the replay list: the hovered scene's title and description in the message font,
// drawn with the message window's glyph drawing.
#pragma once

#include <functional>
#include <vector>

#include "res/ByteString.h"
#include "text/GlyphRenderer.h"

namespace kestra {

class BlitSurface;
class SurfaceList;

// The two texts are joined with "@n" and laid out one line per "@n", 20 pixels apart, in the
// message font at 20x10. A line wider than the caption goes on at the next line, so a long
// description is not cut at the right edge; lines past the caption's height are not drawn.
class ReplayCaption {
 public:
  static constexpr int kWidth = 688;
  static constexpr int kLineHeight = 20;
  static constexpr int kLines = 6;
  static constexpr int kHeight = kLineHeight * kLines;
  static constexpr int kFontHeight = 20;
  static constexpr int kCharWidth = 10;

  ReplayCaption() = default;
  ~ReplayCaption();
  ReplayCaption(const ReplayCaption&) = delete;
  ReplayCaption& operator=(const ReplayCaption&) = delete;

  // The caption's surfaces from the output; false when they cannot be made (nothing is drawn).
  bool Prepare(SurfaceList* output);
  void Release();

  // Breaks `text` into lines: at each "@n", and before a character that would reach past `width`
  // pixels or past `maxBytes` bytes (a double-byte character is never split). `advance` gives a
  // character's width from its code and whether it is a single byte.
  static std::vector<ByteString> BreakLines(
      const ByteString& text, int width, int maxBytes,
      const std::function<int(int code, bool single)>& advance);

  // Renders the caption of a scene; empty texts give an empty caption.
  void Render(const ByteString& title, const ByteString& description);
  // Draws the rendered lines onto `target` with their top left at (x, y).
  void DrawOnto(BlitSurface* target, int x, int y);
  int LineCount() const { return lineCount; }

 private:
  LOGFONTA CaptionFont() const;

  SurfaceList* output = nullptr;
  GlyphRenderer glyphs;
  int lineCount = 0;
  // How far each line's characters reach: the blends touch only that much of the screen, since
  // a blend darkens by a 256th even where the coverage is 0.
  std::vector<int> lineWidths;
};

}  // namespace kestra
