// What of the back surface differs from what the window shows, so that a present sends only that.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/WinTypes.h"

namespace kestra {

// The screen output keeps a copy of every pixel it has sent to the window. Drawing marks areas
// of the back surface (Surface::MarkDrawn); a present compares only the marked rows of the
// rectangle it is asked for with that copy and sends the rectangles that really changed. A step
// that drew nothing, or drew the same pixels again (a cursor redrawn over its own background),
// therefore sends nothing at all.
//
// The bookkeeping is by bands of kBandRows rows, each holding one span of columns that may have
// been drawn and one that the window may no longer show (stale: sent without comparing).
class PresentTracker {
 public:
  static constexpr int kBandRows = 16;

  // Forgets what the window shows: every pixel is stale until it is next presented.
  void Reset(int width, int height, int bytesPerPixel);
  bool Fits(int width, int height, int bytesPerPixel) const {
    return width == w && height == h && bytesPerPixel == bpp;
  }
  // An area of the back surface that may have been drawn since it was last presented.
  void Drawn(const RECT& area);
  // An area where the window may no longer show what was presented (something else drew over it,
  // or the window lost its contents).
  void Stale(const RECT& area);
  // For the part of `rect` inside the surface: compares the rows that may have changed with the
  // copy of what the window shows, brings the copy up to date, and fills `out` with the changed
  // rectangles (neighbouring bands of similar columns merged). `pixels` is the back surface's
  // row 0, rows `pitch` bytes apart.
  void Changes(const std::uint8_t* pixels, int pitch, const RECT& rect, std::vector<RECT>& out);

  // With KESTRA_CHECK_PRESENTS=1 in the environment every pixel of a presented rectangle is
  // compared, and a change in an area nobody marked stops the program with its position: the
  // check for drawing code that writes pixels behind the surfaces' backs.
  static bool CheckingEverything();

 private:
  struct Span {
    int left = 0;
    int right = 0;
    bool Empty() const { return right <= left; }
  };
  static Span Join(Span a, Span b);
  static Span Meet(Span a, Span b);
  // What is left of `span` once [left, right) has been presented (a hole cannot be kept, so a
  // span only shrinks from its ends).
  static Span Remove(Span span, int left, int right);
  void CheckUnmarked(const std::uint8_t* row, int y, Span looked, Span other, Span all) const;

  int w = 0;
  int h = 0;
  int bpp = 4;
  std::vector<std::uint8_t> front;  // what the window shows, w * bpp bytes a row
  std::vector<Span> pending;        // per band: columns that may have been drawn
  std::vector<Span> stale;          // per band: columns the window may not show
};

}  // namespace kestra
