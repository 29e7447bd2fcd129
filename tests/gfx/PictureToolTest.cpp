// kestra-tool cwp, png and thumb on small PNG art made by the test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GfxTestUtil.h"
#include "common/TestPaths.h"
#include "gfx/ImageLoader.h"
#include "res/PngStream.h"

namespace kestra {
namespace {

// Runs the built kestra-tool program through a command line and checks its exit code, its messages
// and the files it writes. MakePng supplies art whose samples can be worked out from the position,
// so the tests know which pixel to expect without a stored picture. Results are read back through
// the library's own loaders, or through DecodePng with Collect as the row sink. Tool returns the
// exit code as text and joins error output to standard output, so messages from either can be
// searched.
std::string Tool(const std::string& args, std::string* output = nullptr) {
  return std::to_string(
      test::RunCommand(std::string(KESTRA_TOOL_BIN) + " " + args + " 2>&1", output));
}

// A w x h RGBA PNG whose samples are a function of the position.
std::vector<std::uint8_t> MakePng(int w, int h) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
  std::vector<const std::uint8_t*> rows(h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * w + x) * 4;
      // At 9 x 5 no sample wraps: red ends at 160, green at 120 and alpha at 204. At 80 x 60 the
      // casts keep only the low 8 bits.
      p[0] = static_cast<std::uint8_t>(x * 20);
      p[1] = static_cast<std::uint8_t>(y * 30);
      p[2] = static_cast<std::uint8_t>(200);
      p[3] = static_cast<std::uint8_t>((x + y) * 17);
    }
    // rgba got its full size above and isn't resized, so these row pointers stay valid for
    // EncodePng.
    rows[y] = rgba.data() + static_cast<std::size_t>(y) * w * 4;
  }
  std::vector<std::uint8_t> png;
  EXPECT_EQ(EncodePng(rows.data(), w, h, png), FileResult::kOk);
  return png;
}

// Receives a decoded PNG as tightly packed 4-byte pixels. Start hands the decoder pointers into
// pixels, which must be sized first, since a later resize could move the buffer and leave them
// dangling.
class Collect : public PngRowSink {
 public:
  FileResult Start(int w, int h, std::vector<std::uint8_t*>& rows) override {
    width = w;
    height = h;
    pixels.resize(static_cast<std::size_t>(w) * h * 4);
    rows.resize(h);
    for (int y = 0; y < h; ++y) rows[y] = pixels.data() + static_cast<std::size_t>(y) * w * 4;
    return FileResult::kOk;
  }
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};

TEST(PictureToolTest, CharacterArtRoundTripsThroughTheMaskLayout) {
  const std::string dir = test::ScratchDir("tool_cwp");
  const std::vector<std::uint8_t> png = MakePng(9, 5);
  ASSERT_TRUE(test::WriteFileBytes(dir + "/chara.png", std::string(png.begin(), png.end())));
  std::string output;
  ASSERT_EQ(Tool("cwp " + dir + "/chara.png " + dir + "/chara.cwp --mask-right", &output), "0")
      << output;

  ScreenOutput32 out;
  BlitSurface* s = out.CreateBlitSurface(0);
  ImageLoader loader;
  ASSERT_EQ(loader.LoadFile(s, (dir + "/chara.cwp").c_str()), FileResult::kOk);
  // --mask-right doubles the width: 9 columns of colour, then 9 of alpha as grey.
  ASSERT_EQ(s->Width(), 18);
  ASSERT_EQ(s->Height(), 5);
  EXPECT_EQ(test::Px32(*s, 3, 2), (60u << 16) | (60u << 8) | 200u);  // 0x00RRGGBB
  EXPECT_EQ(test::Px32(*s, 9 + 3, 2), 85u * 0x010101u);              // alpha 5 * 17 as grey

  ASSERT_EQ(Tool("png " + dir + "/chara.cwp " + dir + "/back.png --mask-right", &output), "0")
      << output;
  const std::string back = test::ReadFileBytes(dir + "/back.png");
  Collect original, again;
  const ByteSpan a{png.data(), png.size()};
  const ByteSpan b{reinterpret_cast<const std::uint8_t*>(back.data()), back.size()};
  ASSERT_EQ(DecodePng(std::span<const ByteSpan>(&a, 1), original, 0xFF), FileResult::kOk);
  ASSERT_EQ(DecodePng(std::span<const ByteSpan>(&b, 1), again, 0xFF), FileResult::kOk);
  EXPECT_EQ(again.width, 9);
  // Decoded samples are compared rather than file bytes, because the same pixels can be compressed
  // in different ways. Alpha is included, so the mask half must have been merged back.
  EXPECT_EQ(again.pixels, original.pixels);
}

TEST(PictureToolTest, PlainConversionAndThumbnail) {
  const std::string dir = test::ScratchDir("tool_thumb");
  const std::vector<std::uint8_t> png = MakePng(80, 60);
  ASSERT_TRUE(test::WriteFileBytes(dir + "/bg.png", std::string(png.begin(), png.end())));
  std::string output;
  ASSERT_EQ(Tool("cwp " + dir + "/bg.png " + dir + "/bg.cwp", &output), "0") << output;
  ScreenOutput32 out;
  BlitSurface* s = out.CreateBlitSurface(0);
  ImageLoader loader;
  ASSERT_EQ(loader.LoadFile(s, (dir + "/bg.cwp").c_str()), FileResult::kOk);
  EXPECT_EQ(s->Width(), 80);
  EXPECT_EQ(test::Px32(*s, 1, 1), (20u << 16) | (30u << 8) | 200u);  // alpha dropped: byte 0

  ASSERT_EQ(Tool("thumb " + dir + "/bg.cwp " + dir + "/thumb.bmp", &output), "0") << output;
  BmpCodec codec;
  BlitSurface* t = out.CreateBlitSurface(0);
  ASSERT_EQ(codec.LoadFile(t, (dir + "/thumb.bmp").c_str()), FileResult::kOk);
  // 80 x 60 already fits 120 x 90: the same size, each pixel its own block.
  EXPECT_EQ(t->Width(), 80);
  EXPECT_EQ(t->Height(), 60);
  EXPECT_EQ(test::Px32(*t, 1, 1), (20u << 16) | (30u << 8) | 200u);
  // A PNG is accepted as the thumbnail's input too.
  ASSERT_EQ(Tool("thumb " + dir + "/bg.png " + dir + "/thumb2.bmp", &output), "0") << output;
  // The picture is the same through either input format, so the two thumbnails must match byte for
  // byte, header included.
  EXPECT_EQ(test::ReadFileBytes(dir + "/thumb2.bmp"), test::ReadFileBytes(dir + "/thumb.bmp"));
}

TEST(PictureToolTest, BadInputFailsWithAMessage) {
  const std::string dir = test::ScratchDir("tool_bad");
  ASSERT_TRUE(test::WriteFileBytes(dir + "/not.png", "hello, world"));
  std::string output;
  // Exit code 1 stands for input that can't be used, and 2 below for a command line short of
  // arguments.
  EXPECT_EQ(Tool("cwp " + dir + "/not.png " + dir + "/x.cwp", &output), "1");
  EXPECT_NE(output.find("not a PNG"), std::string::npos) << output;
  EXPECT_EQ(Tool("png " + dir + "/not.png " + dir + "/x.png", &output), "1");
  EXPECT_NE(output.find("not a BMP or CWDP"), std::string::npos) << output;
  EXPECT_EQ(Tool("png " + dir + "/missing.cwp " + dir + "/x.png", &output), "1");
  EXPECT_EQ(Tool("cwp onlyone", &output), "2");
}

}  // namespace
}  // namespace kestra
