// Comparing the marked rows of the back surface with what the window shows.
#include "gfx/PresentTracker.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kestra {
namespace {

// Works out which pixels of the back surface must go to the window, by keeping a byte copy of what
// was last sent. Marks gather as one column span per 16-row band. Changes clips them to the asked
// rectangle, copies stale columns outright, compares pending ones with the copy, updates it and
// emits rectangles. Reset has to run first: until it sets a size, w and h are 0 and marks and
// requests alike are dropped. Spans and rectangles are half-open, so right and bottom are
// excluded.
constexpr std::size_t kChunk = 64;

// Byte index of the first difference of a and b in [begin, end), or end.
std::size_t FirstDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t begin,
                            std::size_t end) {
  // Equal 64-byte blocks are skipped with memcmp; the byte loop then finishes the differing block
  // or the short tail, so nothing at or past end is read.
  std::size_t i = begin;
  while (i + kChunk <= end && std::memcmp(a + i, b + i, kChunk) == 0) i += kChunk;
  while (i < end && a[i] == b[i]) ++i;
  return i;
}

// One past the byte index of the last difference of a and b in [begin, end), or begin.
std::size_t LastDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t begin,
                           std::size_t end) {
  std::size_t i = end;
  // Testing i against begin + kChunk, not i - kChunk against begin, keeps the unsigned index from
  // wrapping below zero.
  while (i >= begin + kChunk && std::memcmp(a + i - kChunk, b + i - kChunk, kChunk) == 0) {
    i -= kChunk;
  }
  while (i > begin && a[i - 1] == b[i - 1]) --i;
  return i;
}

int Area(const RECT& r) { return (r.right - r.left) * (r.bottom - r.top); }

}  // namespace

bool PresentTracker::CheckingEverything() {
  // Read once, on the first call; changing the variable afterwards has no effect, and a value
  // other than exactly 1 leaves the check off.
  static const bool on = [] {
    const char* v = std::getenv("KESTRA_CHECK_PRESENTS");
    return v && std::strcmp(v, "1") == 0;
  }();
  return on;
}

// The hull of both spans, gap included: 0-10 and 700-710 give 0-710. Empty spans are sorted out
// first, because the zero left of a default span would drag the result to column 0.
PresentTracker::Span PresentTracker::Join(Span a, Span b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return Span{std::min(a.left, b.left), std::max(a.right, b.right)};
}

// Spans that do not overlap come out with right <= left, which Empty() reports.
PresentTracker::Span PresentTracker::Meet(Span a, Span b) {
  return Span{std::max(a.left, b.left), std::min(a.right, b.right)};
}

PresentTracker::Span PresentTracker::Remove(Span span, int left, int right) {
  if (span.Empty() || right <= span.left || left >= span.right) return span;
  if (left <= span.left && right >= span.right) return Span{};
  if (left <= span.left) return Span{right, span.right};
  if (right >= span.right) return Span{span.left, left};
  // The removed part lies strictly inside, so the whole span stays marked: 0-100 less 40-60 is
  // still 0-100, which costs a repeat look but loses no mark.
  return span;
}

void PresentTracker::Reset(int width, int height, int bytesPerPixel) {
  w = std::max(width, 0);
  h = std::max(height, 0);
  bpp = bytesPerPixel;
  front.assign(static_cast<std::size_t>(w) * h * bpp, 0);
  // Rounded up so that a short last band gets its entry: 600 rows make 38 bands, the last with 8
  // rows.
  const std::size_t bands = static_cast<std::size_t>((h + kBandRows - 1) / kBandRows);
  pending.assign(bands, Span{});
  stale.assign(bands, Span{0, w});
}

void PresentTracker::Drawn(const RECT& area) {
  const int top = std::max(area.top, 0);
  const int bottom = std::min(area.bottom, h);
  const Span columns = Meet(Span{area.left, area.right}, Span{0, w});
  if (top >= bottom || columns.Empty()) return;
  // bottom is exclusive, hence bottom - 1: an area with top 0 and bottom 16 marks band 0 alone.
  for (int b = top / kBandRows; b <= (bottom - 1) / kBandRows; ++b) {
    pending[b] = Join(pending[b], columns);
  }
}

void PresentTracker::Stale(const RECT& area) {
  const int top = std::max(area.top, 0);
  const int bottom = std::min(area.bottom, h);
  const Span columns = Meet(Span{area.left, area.right}, Span{0, w});
  if (top >= bottom || columns.Empty()) return;
  for (int b = top / kBandRows; b <= (bottom - 1) / kBandRows; ++b) {
    stale[b] = Join(stale[b], columns);
  }
}

void PresentTracker::Changes(const std::uint8_t* pixels, int pitch, const RECT& rect,
                             std::vector<RECT>& out) {
  out.clear();
  const int top = std::max(rect.top, 0);
  const int bottom = std::min(rect.bottom, h);
  const Span asked = Meet(Span{rect.left, rect.right}, Span{0, w});
  if (!pixels || top >= bottom || asked.Empty()) return;
  const bool checking = CheckingEverything();
  const std::size_t rowBytes = static_cast<std::size_t>(w) * bpp;
  for (int b = top / kBandRows; b <= (bottom - 1) / kBandRows; ++b) {
    const int y0 = std::max(top, b * kBandRows);
    const int y1 = std::min(bottom, (b + 1) * kBandRows);
    const Span sent = Meet(stale[b], asked);
    const Span compared = Meet(pending[b], asked);
    // Starts inside out, so the first changed row sets all four sides and an untouched band still
    // has right <= left at the end.
    RECT changed{w, y1, 0, y0};
    for (int y = y0; y < y1; ++y) {
      const std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
      std::uint8_t* shown = front.data() + static_cast<std::size_t>(y) * rowBytes;
      if (checking) CheckUnmarked(row, y, compared, sent, asked);
      int first = w, last = -1;
      if (!sent.Empty()) {
        const std::size_t from = static_cast<std::size_t>(sent.left) * bpp;
        std::memcpy(shown + from, row + from,
                    static_cast<std::size_t>(sent.right - sent.left) * bpp);
        first = sent.left;
        last = sent.right - 1;
      }
      // Runs after the stale copy, so columns in both spans already match and only differences
      // outside the sent ones can widen the range.
      if (!compared.Empty()) {
        const std::size_t begin = static_cast<std::size_t>(compared.left) * bpp;
        const std::size_t end = static_cast<std::size_t>(compared.right) * bpp;
        if (std::memcmp(row + begin, shown + begin, end - begin) != 0) {
          // Byte positions are widened to whole pixels: at 4 bytes each, differences in bytes 10
          // to 14 give a = 8 and z = 16, which is pixels 2 and 3.
          const std::size_t a = FirstDifference(row, shown, begin, end) / bpp * bpp;
          const std::size_t z = (LastDifference(row, shown, a, end) + bpp - 1) / bpp * bpp;
          std::memcpy(shown + a, row + a, z - a);
          first = std::min(first, static_cast<int>(a / bpp));
          last = std::max(last, static_cast<int>(z / bpp) - 1);
        }
      }
      if (last < first) continue;
      changed.left = std::min(changed.left, first);
      changed.right = std::max(changed.right, last + 1);
      changed.top = std::min(changed.top, y);
      changed.bottom = std::max(changed.bottom, y + 1);
    }
    // What was presented no longer needs a look; a band only partly asked for keeps its marks.
    if (y0 == b * kBandRows && y1 == std::min(h, (b + 1) * kBandRows)) {
      // Marks belong to whole bands, so clearing them after only some rows were presented would
      // hide changes in the others.
      pending[b] = Remove(pending[b], asked.left, asked.right);
      stale[b] = Remove(stale[b], asked.left, asked.right);
    }
    if (changed.right <= changed.left) continue;
    // A band joins the rectangle above it when it continues it over about the same columns, so
    // a full-screen change is one rectangle and a small one across a band edge stays small.
    if (!out.empty()) {
      RECT& above = out.back();
      const RECT both{std::min(above.left, changed.left), above.top,
                      std::max(above.right, changed.right), changed.bottom};
      // The joined rectangle may exceed the two areas by 512 pixels. Touching 16-row pieces 100
      // and 120 wide from the same left edge join (3840 <= 3520 + 512); 100 and 140 wide stay
      // apart (4480 > 3840 + 512).
      if (above.bottom == changed.top &&
          Area(both) <= Area(above) + Area(changed) + kBandRows * 32) {
        above = both;
        continue;
      }
    }
    out.push_back(changed);
  }
}

void PresentTracker::CheckUnmarked(const std::uint8_t* row, int y, Span looked, Span other,
                                   Span all) const {
  const std::uint8_t* shown = front.data() + static_cast<std::size_t>(y) * w * bpp;
  for (int x = all.left; x < all.right; ++x) {
    if ((x >= looked.left && x < looked.right) || (x >= other.left && x < other.right)) continue;
    if (std::memcmp(row + static_cast<std::size_t>(x) * bpp,
                    shown + static_cast<std::size_t>(x) * bpp, bpp) != 0) {
      std::fprintf(stderr,
                   "kestra: present check: pixel (%d, %d) of the back surface changed, but no "
                   "drawing marked it\n",
                   x, y);
      std::abort();
    }
  }
}

}  // namespace kestra
