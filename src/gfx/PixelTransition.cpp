// Blurred mixes, soft wipes and the pattern-picture wipe, computed on raw pixels in both formats.
#include "gfx/PixelTransition.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "gfx/BlitSurface.h"
#include "gfx/PixelType.h"
#include "gfx/SurfaceList.h"
#include "platform/Encoding.h"
#include "platform/Platform.h"

namespace kestra {
namespace {

constexpr int kW = TransitionEngine::kWidth;
constexpr int kH = TransitionEngine::kHeight;

// Per-format channel layout: three channels of `bits` bits at shifts 2 * bits, bits and 0.
template <typename P>
struct Format;
template <>
struct Format<std::uint32_t> {
  static constexpr int kBits = 8;
  static constexpr std::uint32_t kTop = 0xFF000000u;  // what the blur writes into the pad byte
};
template <>
struct Format<std::uint16_t> {
  static constexpr int kBits = 5;
  static constexpr std::uint32_t kTop = 0;
};

// (n * (max - j) + o * j) >> bits per channel; max is 255 or 31. The pad bits end up 0.
template <typename P>
inline P Weigh(P nv, P ov, int j) {
  constexpr int bits = Format<P>::kBits;
  constexpr std::uint32_t mask = (1u << bits) - 1;
  const std::uint32_t wn = mask - static_cast<std::uint32_t>(j), wo = static_cast<std::uint32_t>(j);
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 2 * bits; shift += bits) {
    const std::uint32_t c = (((nv >> shift) & mask) * wn + ((ov >> shift) & mask) * wo) >> bits;
    out |= c << shift;
  }
  return static_cast<P>(out);
}

// (n * a + t * (255 - a)) >> 8 per 8-bit channel, pad byte 0.
inline std::uint32_t Mix32(std::uint32_t nv, std::uint32_t tv, std::uint32_t a) {
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const std::uint32_t c = (((nv >> shift) & 0xFF) * a + ((tv >> shift) & 0xFF) * (255 - a)) >> 8;
    out |= c << shift;
  }
  return out;
}

template <typename P>
void BlurPixels(Surface* a, Surface* z) {
  constexpr int bits = Format<P>::kBits;
  constexpr std::uint32_t mask = (1u << bits) - 1;
  const int w = std::min(a->Width(), z->Width()), h = std::min(a->Height(), z->Height());
  if (w <= 0 || h <= 0) return;
  // The window is a product of a column set and a row set, so the sums are taken in two passes:
  // first down the sampled rows of every column, then across the sampled columns.
  std::vector<std::uint32_t> down(static_cast<std::size_t>(w) * 3);
  std::vector<int> colFirst(w), colCount(w);
  for (int i = 0; i < w; ++i) {
    colFirst[i] = std::max(i - 5, 0);
    colCount[i] = (std::min(i + 5, w) - colFirst[i] + 1) / 2;
  }
  for (int j = 0; j < h; ++j) {
    const int r0 = std::max(j - 5, 0), r1 = std::min(j + 5, h);
    const int rows = (r1 - r0 + 1) / 2;
    std::fill(down.begin(), down.end(), 0u);
    for (int row = r0; row < r1; row += 2) {
      const P* src = a->Row<P>(row);
      for (int i = 0; i < w; ++i) {
        const std::uint32_t v = src[i];
        down[3 * i] += (v >> (2 * bits)) & mask;
        down[3 * i + 1] += (v >> bits) & mask;
        down[3 * i + 2] += v & mask;
      }
    }
    P* out = z->Row<P>(j);
    for (int i = 0; i < w; ++i) {
      std::uint32_t sum[3] = {0, 0, 0};
      const int c0 = colFirst[i], cols = colCount[i];
      for (int c = 0; c < cols; ++c) {
        const std::uint32_t* d = &down[3 * (c0 + 2 * c)];
        sum[0] += d[0];
        sum[1] += d[1];
        sum[2] += d[2];
      }
      const std::uint32_t count = static_cast<std::uint32_t>(cols * rows);
      std::uint32_t v = Format<P>::kTop;
      v |= ((sum[0] + count - 1) / count) << (2 * bits);
      v |= ((sum[1] + count - 1) / count) << bits;
      v |= (sum[2] + count - 1) / count;
      out[i] = static_cast<P>(v);
    }
  }
}

// The level lists of the pattern wipe could not be made. "Could not allocate memory"
void ReportNoMemory(const ByteString& caption) {
  ShowMessageBox(ByteString(Utf8ToSjis("メモリ確保に失敗しました")), caption, MB_ICONWARNING);
}

}  // namespace

void PixelTransition::Blur(Surface* a, Surface* z) {
  if (!a || !z || !a->Pixels() || !z->Pixels() || a->FormatType() != z->FormatType()) return;
  if (IsXrgb32Type(a->PixelTypeOf())) {
    BlurPixels<std::uint32_t>(a, z);
  } else {
    BlurPixels<std::uint16_t>(a, z);
  }
}

bool PixelTransition::Usable(Surface* s) const {
  return s && s->Pixels() && s->Width() >= kW && s->Height() >= kH &&
         s->FormatType() == b->FormatType();
}

bool PixelTransition::Run(int effect, const TransitionParams& params) {
  // The raw-pixel code must agree with the surfaces about the pixel size, whatever the depth.
  if (!Usable(n) || !Usable(b)) return false;
  if (engine.Wide() != IsXrgb32Type(b->PixelTypeOf())) return false;
  switch (effect) {
    case 30:
    case 31:
      return BlurredMix(effect);
    case 46:
      return DiagonalWipe();
    case 47:
      return LinearWipe(false);
    case 48:
      return LinearWipe(true);
    case 50:
      return PatternWipe(params);
    default:
      return false;
  }
}

bool PixelTransition::BlurredMix(int effect) {
  BlitSurface* a = engine.TakeTemporary();
  BlitSurface* z = engine.TakeTemporary();
  if (!a || !z) {
    engine.ReturnTemporary(a);
    engine.ReturnTemporary(z);
    return false;
  }
  const TransitionEngine::Frame f{n, b, r, x, y, r};
  a->Blt(x, y, b, &r);
  a->BltAlpha(x, y, n, &r, 15);
  Blur(a, z);
  if (effect == 30) {
    engine.Save(f);
    engine.SetInterval(100);
    engine.BeginFrames();
    for (int k = 1; k <= 15; ++k) {
      engine.Restore(f);
      b->BltAlpha(x, y, z, &r, k * 16);
      engine.FrameOf(r);
    }
    b->Blt(x, y, z, &r);
    engine.Present(r);
    for (int k = 1; k <= 63; ++k) {
      b->Blt(x, y, z, &r);
      b->BltAlpha(x, y, n, &r, k * 4);
      engine.FrameOf(r);
    }
    engine.Finish(f);
  } else {
    engine.SetInterval(100);
    engine.BeginFrames();
    for (int p = 0; p < 16; ++p) {
      b->BltPattern(x, y, z, &r, p);
      engine.FrameOf(r);
    }
    for (int p = 0; p < 16; ++p) {
      b->BltPattern(x, y, n, &r, p);
      engine.FrameOf(r);
    }
  }
  engine.ReturnTemporary(a);
  engine.ReturnTemporary(z);
  return true;
}

void PixelTransition::CopyRowSpan(int row, int from, int to) {
  from = std::max(from, 0);
  to = std::min(to, kW);
  if (from >= to) return;
  if (engine.Wide()) {
    std::copy(n->Row<std::uint32_t>(row) + from, n->Row<std::uint32_t>(row) + to,
              b->Row<std::uint32_t>(row) + from);
  } else {
    std::copy(n->Row<std::uint16_t>(row) + from, n->Row<std::uint16_t>(row) + to,
              b->Row<std::uint16_t>(row) + from);
  }
}

void PixelTransition::BlendRow(int row, int from, int to, int j) {
  Surface* o = engine.WorkSurface();
  from = std::max(from, 0);
  to = std::min(to, kW);
  if (engine.Wide()) {
    const std::uint32_t* nv = n->Row<std::uint32_t>(row);
    const std::uint32_t* ov = o->Row<std::uint32_t>(row);
    std::uint32_t* bv = b->Row<std::uint32_t>(row);
    for (int i = from; i < to; ++i) bv[i] = Weigh<std::uint32_t>(nv[i], ov[i], j);
  } else {
    const std::uint16_t* nv = n->Row<std::uint16_t>(row);
    const std::uint16_t* ov = o->Row<std::uint16_t>(row);
    std::uint16_t* bv = b->Row<std::uint16_t>(row);
    for (int i = from; i < to; ++i) bv[i] = Weigh<std::uint16_t>(nv[i], ov[i], j);
  }
}

void PixelTransition::BlendRamp(int row, int from, int to, int edge) {
  Surface* o = engine.WorkSurface();
  from = std::max(from, 0);
  to = std::min(to, kW);
  if (engine.Wide()) {
    const std::uint32_t* nv = n->Row<std::uint32_t>(row);
    const std::uint32_t* ov = o->Row<std::uint32_t>(row);
    std::uint32_t* bv = b->Row<std::uint32_t>(row);
    for (int i = from; i < to; ++i) bv[i] = Weigh<std::uint32_t>(nv[i], ov[i], i - edge);
  } else {
    const std::uint16_t* nv = n->Row<std::uint16_t>(row);
    const std::uint16_t* ov = o->Row<std::uint16_t>(row);
    std::uint16_t* bv = b->Row<std::uint16_t>(row);
    for (int i = from; i < to; ++i) bv[i] = Weigh<std::uint16_t>(nv[i], ov[i], i - edge);
  }
}

void PixelTransition::BlendColumn(int column, int from, int to, int j) {
  Surface* o = engine.WorkSurface();
  from = std::max(from, 0);
  to = std::min(to, kH);
  for (int row = from; row < to; ++row) {
    if (engine.Wide()) {
      b->Row<std::uint32_t>(row)[column] = Weigh<std::uint32_t>(
          n->Row<std::uint32_t>(row)[column], o->Row<std::uint32_t>(row)[column], j);
    } else {
      b->Row<std::uint16_t>(row)[column] = Weigh<std::uint16_t>(
          n->Row<std::uint16_t>(row)[column], o->Row<std::uint16_t>(row)[column], j);
    }
  }
}

bool PixelTransition::DiagonalWipe() {
  const TransitionEngine::Frame f{n, b, r, x, y, r};
  engine.Save(f);
  if (!Usable(engine.WorkSurface())) return false;
  const int band = engine.Wide() ? 256 : 32;
  const std::uint64_t travel = kW + kH + band;  // the band has left the screen at 2000 ms
  const std::uint32_t t0 = TimeGetTime();
  int prev = -999;
  std::uint32_t e = 0;
  do {
    const std::uint32_t now = TimeGetTime();
    e = now - t0;
    const int p = static_cast<int>(std::min<std::uint64_t>(e * travel / 2000, 1u << 20));
    for (int row = 0; row < kH; ++row) {
      const int q = p - row;
      CopyRowSpan(row, prev - row, q);
      BlendRamp(row, q, q + band, q);
    }
    engine.Present(r);
    prev = p;
    // Frames follow each other as fast as they are drawn; a frame drawn within the same
    // millisecond as the one before would be identical, so let the clock move first. (It also
    // lets the virtual clock of a headless run reach the end.)
    if (e < 2000 && TimeGetTime() == now) engine.Sleep(1);
  } while (e < 2000);
  engine.Finish(f);
  return true;
}

bool PixelTransition::LinearWipe(bool columns) {
  const TransitionEngine::Frame f{n, b, r, x, y, r};
  engine.Save(f);
  if (!Usable(engine.WorkSurface())) return false;
  const bool wide = engine.Wide();
  const int band = wide ? 256 : 32;
  const int step = wide ? (columns ? 16 : 8) : 1;
  const int extent = columns ? kW : kH;
  RECT shown = columns ? RECT{0, 0, band, kH} : RECT{0, 0, kW, band};
  // Only the XRGB32 forms are paced; the RGB555 ones run one line per frame, unpaced.
  if (wide) {
    engine.SetInterval(30);
    engine.BeginFrames();
  }
  for (int s = -band; s < extent; s += step) {
    for (int line = std::max(s, 0); line < std::min(s + band, extent); ++line) {
      if (columns) {
        BlendColumn(line, 0, kH, line - s);
      } else {
        BlendRow(line, 0, kW, line - s);
      }
    }
    engine.Present(shown);
    shown = columns ? RECT{s, 0, s + band, kH} : RECT{0, s, kW, s + band};
    if (wide) engine.WaitFrame();
  }
  engine.Finish(f);
  return true;
}

bool PixelTransition::PatternWipe(const TransitionParams& params) {
  BlitSurface* pattern = engine.WorkSurface();
  const auto& load = engine.hooks.loadPicture;
  if (!pattern || !load || load(pattern, params.PatternName()) == 0 || !pattern->Pixels() ||
      pattern->FormatType() != b->FormatType()) {
    b->Blt(x, y, n, &r);
    engine.Present(r);
    engine.ReleaseWork();
    return true;
  }
  const bool wide = engine.Wide();
  const int maxLevel = wide ? 31 : 15;
  // A pattern smaller than the screen gives the uncovered pixels the last level, so that the
  // new picture still arrives everywhere.
  auto levelAt = [&](int column, int row) -> int {
    if (column >= pattern->Width() || row >= pattern->Height()) return maxLevel;
    return wide ? static_cast<int>(pattern->Row<std::uint32_t>(row)[column] & 0xFF)
                : static_cast<int>(pattern->Row<std::uint16_t>(row)[column] & 31);
  };
  if (!wide) {
    engine.SetInterval(80);
    engine.BeginFrames();
    for (int level = 0; level < 16; ++level) {
      for (int row = 0; row < kH; ++row) {
        const std::uint16_t* nv = n->Row<std::uint16_t>(row);
        std::uint16_t* bv = b->Row<std::uint16_t>(row);
        for (int column = 0; column < kW; ++column) {
          if (levelAt(column, row) == level) bv[column] = nv[column];
        }
      }
      engine.FrameOf(r);
    }
    engine.ReleaseWork();
    return true;
  }
  BlitSurface* t = engine.TakeTemporary();
  if (!t) {
    engine.ReleaseWork();
    return false;
  }
  t->Blt(0, 0, b, nullptr);
  engine.SetInterval(41);
  engine.BeginFrames();
  // Sort the screen's pixels by level once (a counting sort: one block, each level's list a
  // slice of it in ascending pixel order), so each frame touches only the fading levels.
  std::uint32_t count[33] = {};
  for (int row = 0; row < kH; ++row)
    for (int column = 0; column < kW; ++column) {
      const int level = levelAt(column, row);
      if (level <= 31) ++count[level + 1];
    }
  for (int level = 0; level < 32; ++level) count[level + 1] += count[level];
  std::unique_ptr<std::uint32_t[]> lists(new (std::nothrow) std::uint32_t[count[32] + 1]);
  if (!lists) {
    ReportNoMemory(engine.hooks.caption);
    engine.ReturnTemporary(t);
    engine.ReleaseWork();
    return false;
  }
  std::uint32_t fill[32];
  std::copy(count, count + 32, fill);
  for (int row = 0; row < kH; ++row)
    for (int column = 0; column < kW; ++column) {
      const int level = levelAt(column, row);
      if (level <= 31) lists[fill[level]++] = static_cast<std::uint32_t>(row * kW + column);
    }
  for (int frame = 0; frame < 49; ++frame) {
    for (int level = 0; level < 32; ++level) {
      if (!(level <= frame && frame < level + 17) || count[level] == count[level + 1]) continue;
      const std::uint32_t a = static_cast<std::uint32_t>(std::min(16 * (frame - level), 255));
      for (std::uint32_t k = count[level]; k < count[level + 1]; ++k) {
        const int row = static_cast<int>(lists[k] / kW), column = static_cast<int>(lists[k] % kW);
        b->Row<std::uint32_t>(row)[column] =
            Mix32(n->Row<std::uint32_t>(row)[column], t->Row<std::uint32_t>(row)[column], a);
      }
    }
    engine.FrameOf(r);
  }
  engine.ReleaseWork();
  engine.ReturnTemporary(t);
  return true;
}

}  // namespace kestra
