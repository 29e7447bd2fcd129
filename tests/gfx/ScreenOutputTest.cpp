// The screen output: set-up, presenting through the platform in both depths, and a composed
// frame compared with its reviewed golden picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "GfxTestUtil.h"
#include "common/TestPaths.h"
#include "gfx/ImageLoader.h"
#include "platform/FrameStore.h"
#include "platform/headless/HeadlessPlatform.h"

namespace kestra {
namespace {

// Runs screen outputs against a headless platform of a chosen desktop depth and checks set-up
// codes, partial presents and a full composed picture. A Window is declared ahead of its output,
// so the platform is active and has its main window by the time Init receives it through the
// config. Tests draw on the back surface, present it and read the result from the platform's frame
// store as 0xRRGGBB values. The golden tests share Compose, which draws one scene at either pixel
// depth, and ExpectGolden, which compares the shown frame with a stored PNG.
struct Window {
  explicit Window(int depth) : platform(Options(depth)) {
    SetActivePlatform(&platform);
    platform.CreateMainWindow("test", 800, 600);
  }
  ~Window() { SetActivePlatform(nullptr); }
  // Static because the constructor's initialiser list calls it before the platform member exists.
  static PlatformOptions Options(int depth) {
    PlatformOptions o;
    o.depth = depth;
    return o;
  }
  HeadlessPlatform platform;
};

// Fields not set here keep their ScreenConfig defaults, including the size that Init checks.
ScreenConfig Config(Platform* window, int depth, int width = 800, int height = 600) {
  ScreenConfig c;
  c.width = width;
  c.height = height;
  c.depth = depth;
  c.window = window;
  return c;
}

TEST(ScreenOutputTest, InitRefusesBadRecordsAndMakesTheBackSurface) {
  Window w(32);
  ScreenOutput32 out;
  EXPECT_EQ(out.Init(nullptr), 3);
  ScreenConfig bad = Config(&w.platform, 24);
  // The same record with its default size is accepted below, so the 20 comes from the size alone.
  bad.size = 27;
  EXPECT_EQ(out.Init(&bad), 20);
  EXPECT_EQ(out.Count(), 0);
  EXPECT_EQ(out.BackSurface(), nullptr);
  const ScreenConfig good = Config(&w.platform, 24);
  // Init runs on the output that refused twice, so a refusal has to leave it usable.
  ASSERT_EQ(out.Init(&good), 0);
  ASSERT_NE(out.BackSurface(), nullptr);
  EXPECT_EQ(out.BackSurface()->Kind(), StoreKind::Dib);
  EXPECT_EQ(out.BackSurface()->Width(), 800);
  EXPECT_EQ(out.PixelType(), 5);
  EXPECT_EQ(out.GetConfig()->window, &w.platform);
  EXPECT_EQ(out.Shutdown(), 0);
  // After Shutdown a present must answer with a code, as there is no back surface left to read.
  EXPECT_EQ(out.Present(nullptr), 23);
  EXPECT_EQ(out.BackSurface(), nullptr);
}

TEST(ScreenOutputTest, SixteenBitOutputFollowsTheDesktop) {
  Window deep(32);
  ScreenOutput16 out;
  const ScreenConfig c = Config(&deep.platform, 16);
  ASSERT_EQ(out.Init(&c), 0);
  EXPECT_EQ(out.PixelType(), 2);
  EXPECT_EQ(out.OutputMode(), 32);
  EXPECT_TRUE(out.HasConversionBlock());
  // Five-bit channels are stretched to the full range: 31 becomes 255, where a plain shift by 3
  // would give 248, and 1 becomes 8.
  EXPECT_EQ(out.ConversionEntry(0x7FFF), 0x00FFFFFFu);
  EXPECT_EQ(out.ConversionEntry((1 << 10) | (1 << 5) | 1), 0x00080808u);

  Window shallow(16);
  ScreenOutput16 direct;
  const ScreenConfig d = Config(&shallow.platform, 16);
  ASSERT_EQ(direct.Init(&d), 0);
  EXPECT_EQ(direct.OutputMode(), 16);
  EXPECT_FALSE(direct.HasConversionBlock());
}

TEST(ScreenOutputTest, PresentConvertsOnlyTheClippedRectangle) {
  Window w(32);
  ScreenOutput16 out;
  const ScreenConfig c = Config(&w.platform, 16);
  ASSERT_EQ(out.Init(&c), 0);
  BlitSurface* back = out.BackSurface();
  back->FillRect(RGB(255, 0, 0), nullptr);
  // Turns the whole window red first, so any blue seen later must have come from the partial
  // present.
  ASSERT_EQ(out.PresentAll(), 0);
  back->FillRect(RGB(0, 0, 255), nullptr);
  // Clipped to the output this is (0,0)-(100,100) with right and bottom excluded: column 99 turns
  // blue and column 100 stays red.
  const RECT r{-10, -10, 100, 100};
  ASSERT_EQ(out.Present(&r), 0);
  const FrameStore& f = w.platform.Frame();
  EXPECT_EQ(f.At(0, 0), 0x0000FFu);
  EXPECT_EQ(f.At(99, 99), 0x0000FFu);
  EXPECT_EQ(f.At(100, 99), 0xFF0000u);
  EXPECT_EQ(f.At(99, 100), 0xFF0000u);
  // Paint sends the whole back surface, so a pixel outside the earlier rectangle turns blue too.
  EXPECT_EQ(out.Paint(), 0);
  EXPECT_EQ(f.At(700, 500), 0x0000FFu);
}

// The frame: a background picture loaded through the picture codec, a character drawn with the
// mask in its right half, and a sign copied with a colour key.
void Compose(ScreenOutput& out) {
  BlitSurface* back = out.BackSurface();
  // A 32-bit output used only to make the artwork, which is therefore written as 0xRRGGBB even
  // when the output under test is RGB555.
  ScreenOutput32 maker;
  BlitSurface* art = test::MakeSurface(maker, 800, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x)
      art->Row<std::uint32_t>(y)[x] = ((x * 255 / 799) << 16) | ((y * 255 / 599) << 8) | 0x60;
  MemoryFile cwdp;
  ImageLoader loader;
  ASSERT_EQ(loader.Encode(&cwdp, art), FileResult::kOk);
  // Only the bytes up to the cursor are copied, the part that Encode has written.
  std::vector<std::uint8_t> png(cwdp.Data(), cwdp.Data() + cwdp.Cursor()), framed;
  ASSERT_EQ(ImageLoader::PngToCwdp(png, framed), FileResult::kOk);
  MemoryFile file;
  file.LoadFromMemory(framed.data(), static_cast<std::uint32_t>(framed.size()));
  // No Create call is made for bg, so Decode has to give it its size, in the pixel format of the
  // output under test.
  BlitSurface* bg = out.CreateBlitSurface(0);
  ASSERT_EQ(loader.Decode(bg, &file), FileResult::kOk);
  ASSERT_EQ(back->Blt(0, 0, bg, nullptr), 0);

  const bool wide = IsXrgb32Type(out.PixelType());
  // Packs a colour in the output's own format: (230, 120, 90) is 0xE6785A when wide, and 28, 15
  // and 11 in five bits each, 0x71EB, in RGB555.
  auto pixel = [wide](int r, int g, int b) -> std::uint32_t {
    return wide ? static_cast<std::uint32_t>((r << 16) | (g << 8) | b)
                : static_cast<std::uint32_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
  };
  // The Row type must match the pixel width, or x would step by the wrong number of bytes.
  auto put = [wide](BlitSurface* s, int x, int y, std::uint32_t v) {
    if (wide)
      s->Row<std::uint32_t>(y)[x] = v;
    else
      s->Row<std::uint16_t>(y)[x] = static_cast<std::uint16_t>(v);
  };
  // A 200 x 300 character: an ellipse with a soft edge, its opacity in the right half.
  BlitSurface* chara = out.CreateBlitSurface(0);
  ASSERT_EQ(chara->Create(400, 300), 0);
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 200; ++x) {
      const double dx = (x - 100) / 90.0, dy = (y - 150) / 140.0;
      const double d = std::sqrt(dx * dx + dy * dy);
      // Opacity falls from 255 at d = 0.8 to 0 at d = 1.0; d = 0.9 gives 127. Testing d > 1.0
      // first keeps the formula from going negative.
      const int a = d < 0.8 ? 255 : d > 1.0 ? 0 : static_cast<int>((1.0 - d) / 0.2 * 255);
      put(chara, x, y, pixel(230, 120 + y / 3, 90));
      put(chara, 200 + x, y, pixel(a, a, a));
    }
  }
  const RECT half{0, 0, 200, 300};
  // The surface is both picture and mask: half limits the colours to the left side, and (200, 0)
  // is where the mask starts.
  ASSERT_EQ(back->BltMask(300, 200, chara, &half, chara, 200, 0), 0);
  // A sign with a magenta key around a white frame.
  BlitSurface* sign = out.CreateBlitSurface(0);
  ASSERT_EQ(sign->Create(120, 40), 0);
  sign->FillRect(RGB(255, 0, 255), nullptr);
  const RECT frame{10, 5, 110, 35};
  sign->FillRect(RGB(20, 20, 40), &frame);
  // Drawn after the fill, which would otherwise cover the border.
  sign->FrameRect(RGB(255, 255, 255), &frame);
  // At x = -20 the sign's first 20 columns are cut off, including the frame's left edge at column
  // 10, so the keyed copy is tested with clipping.
  ASSERT_EQ(back->BltKey(-20, 540, sign, nullptr, RGB(255, 0, 255)), 0);
  ASSERT_EQ(out.PresentAll(), 0);
}

// With KESTRA_UPDATE_GOLDEN set to exactly 1 the frame is written first and then read back and
// compared like any other golden.
void ExpectGolden(const FrameStore& frame, const std::string& name) {
  const std::string path = test::GoldenPath("gfx/" + name);
  std::string error;
  if (const char* update = std::getenv("KESTRA_UPDATE_GOLDEN");
      update && std::string(update) == "1") {
    ASSERT_TRUE(frame.WritePng(path, error)) << error;
  }
  const std::string bytes = test::ReadFileBytes(path);
  ASSERT_FALSE(bytes.empty()) << "missing golden " << path;
  std::vector<std::uint32_t> golden;
  int w = 0, h = 0;
  ASSERT_TRUE(DecodePng(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), golden, w, h, error))
      << error;
  // The sizes must agree before the loop, which indexes the frame by the golden's pixel count.
  ASSERT_EQ(w, frame.Width());
  ASSERT_EQ(h, frame.Height());
  int differing = 0;
  // The golden's top byte is masked off but the frame's is not, so frame pixels must keep theirs
  // zero. Counting on past the first mismatch reports how much differs.
  for (std::size_t i = 0; i < golden.size(); ++i)
    differing += (golden[i] & 0xFFFFFF) != frame.Pixels()[i];
  EXPECT_EQ(differing, 0) << name;
}

TEST(ScreenOutputTest, ComposedFrameMatchesGoldenIn32Bits) {
  Window w(32);
  ScreenOutput32 out;
  const ScreenConfig c = Config(&w.platform, 24);
  ASSERT_EQ(out.Init(&c), 0);
  Compose(out);
  ExpectGolden(w.platform.Frame(), "composed32.png");
}

TEST(ScreenOutputTest, ComposedFrameMatchesGoldenInRgb555BothWays) {
  // On a 16-bit desktop the RGB555 frame is presented as it is; on a deep one through the
  // conversion table. Both must show the same picture.
  Window shallow(16);
  ScreenOutput16 direct;
  const ScreenConfig c = Config(&shallow.platform, 16);
  ASSERT_EQ(direct.Init(&c), 0);
  ASSERT_EQ(direct.OutputMode(), 16);
  Compose(direct);
  ExpectGolden(shallow.platform.Frame(), "composed16.png");

  Window deep(32);
  ScreenOutput16 converted;
  const ScreenConfig d = Config(&deep.platform, 16);
  ASSERT_EQ(converted.Init(&d), 0);
  ASSERT_EQ(converted.OutputMode(), 32);
  Compose(converted);
  // Compared with the direct frame instead of a second golden, so shallow must still be alive
  // here.
  EXPECT_EQ(deep.platform.Frame().Pixels(), shallow.platform.Frame().Pixels());
}

}  // namespace
}  // namespace kestra
