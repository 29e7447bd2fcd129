// Drawing operations on 800 x 600 XRGB32 frames at each kernel level, beside memcpy and pixman.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <random>
#include <vector>

#include "gfx/BlitSurface.h"
#include "gfx/PixelKernels.h"
#include "gfx/ScreenOutput.h"

namespace kestra {
namespace {

constexpr int kW = 800;
constexpr int kH = 600;

// The pictures every benchmark works on: the back surface, a background, a character picture
// with its mask in the right half, and copies with opaque alpha for pixman's formats.
struct Frames {
  // The fixed seed gives the same pixels on every run, so timings from separate runs compare like
  // with like. The mask half of chara is random too, which gives the masked blends a mixture of
  // weights instead of long runs of black or white.
  Frames() {
    std::mt19937 rng(42);
    back = Make(kW, kH, 1);
    picture = Make(kW, kH, 0);
    // Twice as wide as a frame: columns 0 to 799 hold the picture, columns 800 to 1599 its mask.
    chara = Make(2 * kW, kH, 0);
    for (BlitSurface* s : {back, picture, chara}) {
      for (int y = 0; y < s->Height(); ++y)
        for (int x = 0; x < s->Width(); ++x) s->Row<std::uint32_t>(y)[x] = rng() & 0x00FFFFFF;
    }
    argb.resize(kW * kH);
    maskArgb.resize(kW * kH);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        // The surfaces keep the top byte at zero, which pixman would read as fully transparent in
        // a8r8g8b8. Setting it makes 0x00123456 into 0xFF123456. Rows are packed without padding,
        // so the stride is kW * 4 bytes.
        argb[y * kW + x] = picture->Row<std::uint32_t>(y)[x] | 0xFF000000u;
        maskArgb[y * kW + x] = chara->Row<std::uint32_t>(y)[kW + x] | 0xFF000000u;
      }
    }
    plainDst.resize(kW * kH);
    plainSrc.resize(kW * kH, 0x12345678);
  }
  BlitSurface* Make(int w, int h, int kind) {
    BlitSurface* s = out.CreateBlitSurface(kind);
    s->Create(w, h);
    return s;
  }
  ScreenOutput32 out;
  BlitSurface* back;
  BlitSurface* picture;
  BlitSurface* chara;
  std::vector<std::uint32_t> argb;
  std::vector<std::uint32_t> maskArgb;
  std::vector<std::uint32_t> plainDst;
  std::vector<std::uint32_t> plainSrc;
};

Frames& F() {
  // Built on the first call and then shared by the benchmarks. Nothing refills the back surface
  // afterwards, so an operation starts from what the one before it left there.
  static Frames frames;
  return frames;
}

// Runs one drawing operation at the kernel level given by the benchmark's argument. Level choice
// and the first call of F(), which may have to build the frames, come before the loop and are not
// timed.
template <typename Op>
void RunAtLevel(benchmark::State& state, Op op) {
  const KernelLevel level = static_cast<KernelLevel>(state.range(0));
  // This must come before SetKernelLevel: AVX2 code on a processor without it would stop the whole
  // program with an illegal instruction instead of skipping one row.
  if (level == KernelLevel::Avx2 && !CpuHasAvx2()) {
    state.SkipWithError("no AVX2");
    return;
  }
  SetKernelLevel(level);
  Frames& f = F();
  for (auto _ : state) {
    op(f);
    // Makes the compiler assume that memory is read here, so it can't drop or merge the drawing of
    // successive iterations.
    benchmark::ClobberMemory();
  }
  // The level outlives this call, so it is put back for whatever runs next.
  SetKernelLevel(BestKernelLevel());
}

void Levels(benchmark::internal::Benchmark* b) {
  // The three arguments are cast straight to KernelLevel in RunAtLevel, so they must match the
  // values of that enum.
  b->ArgName("level")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
}

const RECT kHalf{0, 0, kW, kH};

// Defines the benchmark function and registers it at the three levels. The lambda captures
// nothing, so body can use f and namespace-scope names alone. Commas in body must stay inside
// parentheses, or the preprocessor splits it into more arguments.
#define KESTRA_BLEND_BENCH(name, body)          \
  void name(benchmark::State& state) {          \
    RunAtLevel(state, [](Frames& f) { body; }); \
  }                                             \
  BENCHMARK(name)->Apply(Levels)

KESTRA_BLEND_BENCH(Blt, f.back->Blt(0, 0, f.picture, nullptr));
KESTRA_BLEND_BENCH(BltKey, f.back->BltKey(0, 0, f.picture, nullptr, RGB(255, 0, 255)));
// Picture and mask come from the same surface: kHalf picks the left half, and the mask is read
// from column kW on.
KESTRA_BLEND_BENCH(BltMask, f.back->BltMask(0, 0, f.chara, &kHalf, f.chara, kW, 0));
KESTRA_BLEND_BENCH(BltMaskFade,
                   f.back->BltMaskFade(0, 0, f.chara, &kHalf, f.chara, kW, 0, 200.0f / 255.0f));
// 77 of 255 is the same weight as solidAlpha below, so this pairs with PixmanOverSolidMask.
KESTRA_BLEND_BENCH(BltAlpha, f.back->BltAlpha(0, 0, f.picture, nullptr, 77));
KESTRA_BLEND_BENCH(BltMultiply, f.back->BltMultiply(0, 0, f.picture, nullptr));
KESTRA_BLEND_BENCH(BltAdd, f.back->BltAdd(0, 0, f.picture, nullptr));
KESTRA_BLEND_BENCH(MultiplyColor, f.back->MultiplyColor(0x88888888, nullptr));
KESTRA_BLEND_BENCH(FillRect, f.back->FillRect(RGB(10, 20, 30), nullptr));
KESTRA_BLEND_BENCH(BltPattern, f.back->BltPattern(0, 0, f.picture, nullptr, 5));
KESTRA_BLEND_BENCH(BltPatternAll16, f.back->BltPatternRange(0, 0, f.picture, nullptr, 0, 16));
KESTRA_BLEND_BENCH(Mosaic, f.back->Mosaic(16, nullptr, 1, 0, 0));
KESTRA_BLEND_BENCH(Blur, f.back->Blur(2, f.picture, nullptr, 1));

void Memcpy(benchmark::State& state) {
  Frames& f = F();
  for (auto _ : state) {
    // 800 * 600 * 4 = 1,920,000 bytes, one whole frame.
    std::memcpy(f.plainDst.data(), f.plainSrc.data(), kW * kH * 4);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Memcpy)->Unit(benchmark::kMicrosecond);

// pixman on the same pixels: the back surface as x8r8g8b8, sources with opaque alpha.
struct PixmanImages {
  // The bit images use the pixel memory they are given without copying it, so the vectors in
  // Frames must not be resized once these exist. Calling F() here also makes sure the frames are
  // built first.
  PixmanImages() {
    Frames& f = F();
    // Stride() counts 32-bit pixels, while pixman wants bytes here, hence the factor of 4.
    dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, f.back->Row<std::uint32_t>(0),
                                   f.back->Stride() * 4);
    src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, f.argb.data(), kW * 4);
    srcX = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, f.picture->Row<std::uint32_t>(0),
                                    f.picture->Stride() * 4);
    mask = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, f.maskArgb.data(), kW * 4);
    // Each colour channel of the mask now weights its own channel of the source. Without this,
    // pixman would use the mask's alpha alone, which is 0xFF everywhere, and the blend would turn
    // into a plain copy.
    pixman_image_set_component_alpha(mask, 1);
    // pixman colours have 16 bits a channel: 77 is 0x4D, widened to 0x4D4D.
    const pixman_color_t alpha{0, 0, 0, 0x4D4D};
    solidAlpha = pixman_image_create_solid_fill(&alpha);
    const pixman_color_t grey{0x8888, 0x8888, 0x8888, 0xFFFF};
    solidGrey = pixman_image_create_solid_fill(&grey);
  }
  pixman_image_t* dst;
  pixman_image_t* src;
  pixman_image_t* srcX;
  pixman_image_t* mask;
  pixman_image_t* solidAlpha;
  pixman_image_t* solidGrey;
};

PixmanImages& P() {
  static PixmanImages images;
  return images;
}

template <typename Op>
void RunPixman(benchmark::State& state, Op op) {
  PixmanImages& p = P();
  for (auto _ : state) {
    op(p);
    benchmark::ClobberMemory();
  }
}

// The cast to void keeps the compiler quiet about bodies that don't use p, such as PixmanFill.
#define KESTRA_PIXMAN_BENCH(name, body)    \
  void name(benchmark::State& state) {     \
    RunPixman(state, [](PixmanImages& p) { \
      (void)p;                             \
      body;                                \
    });                                    \
  }                                        \
  BENCHMARK(name)->Unit(benchmark::kMicrosecond)

KESTRA_PIXMAN_BENCH(PixmanSrc, pixman_image_composite32(PIXMAN_OP_SRC, p.srcX, nullptr, p.dst, 0, 0,
                                                        0, 0, 0, 0, kW, kH));
KESTRA_PIXMAN_BENCH(PixmanOverComponentAlpha,
                    pixman_image_composite32(PIXMAN_OP_OVER, p.src, p.mask, p.dst, 0, 0, 0, 0, 0, 0,
                                             kW, kH));
// The solid mask scales the opaque source to 77/255, so a source channel of 200 over 100 gives
// about 60 + 70 = 130.
KESTRA_PIXMAN_BENCH(PixmanOverSolidMask,
                    pixman_image_composite32(PIXMAN_OP_OVER, p.src, p.solidAlpha, p.dst, 0, 0, 0, 0,
                                             0, 0, kW, kH));
KESTRA_PIXMAN_BENCH(PixmanMultiply, pixman_image_composite32(PIXMAN_OP_MULTIPLY, p.src, nullptr,
                                                             p.dst, 0, 0, 0, 0, 0, 0, kW, kH));
KESTRA_PIXMAN_BENCH(PixmanAdd, pixman_image_composite32(PIXMAN_OP_ADD, p.src, nullptr, p.dst, 0, 0,
                                                        0, 0, 0, 0, kW, kH));
KESTRA_PIXMAN_BENCH(PixmanMultiplySolid,
                    pixman_image_composite32(PIXMAN_OP_MULTIPLY, p.solidGrey, nullptr, p.dst, 0, 0,
                                             0, 0, 0, 0, kW, kH));
// pixman_fill takes the stride in 32-bit words, so there is no factor of 4. The colour 0x0A141E is
// the 10, 20, 30 of FillRect.
KESTRA_PIXMAN_BENCH(PixmanFill, pixman_fill(F().back->Row<std::uint32_t>(0), F().back->Stride(), 32,
                                            0, 0, kW, kH, 0x000A141E));

}  // namespace
}  // namespace kestra
