// CWDP and BMP pictures: round trips, row order and padding, detection by content, damage.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GfxTestUtil.h"
#include "common/TestPaths.h"
#include "gfx/BlitSurface32.h"
#include "gfx/ImageLoader.h"
#include "res/PngStream.h"

namespace kestra {
namespace {

using test::MakeSurface;
using test::Px16;
using test::Px32;

// Runs pictures through the CWDP and BMP codecs, in memory and on disk, and checks pixels, stored
// bytes and result codes. MakeBmp builds files byte by byte, independent of the codec's own
// encoder, while CwdpOf gets its bytes by encoding a surface to PNG and converting that stream.
// FileOf wraps either kind as a file for decoding. The surfaces decoded into are created without a
// size, which the decoder sets from the picture. Many damage cases start from a valid picture and
// change or cut some of its bytes.
void Put32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<std::uint8_t>(x >> (8 * i));
}

// A BMP as other tools write it: headers, rows bottom-up, each padded to 4 bytes.
std::vector<std::uint8_t> MakeBmp(int w, int h, int bits,
                                  const std::vector<std::uint32_t>& topDownPixels) {
  // Adding 3 and clearing the low two bits rounds up to a multiple of 4: three 24-bit pixels take
  // 9 bytes and are stored in 12, while four take exactly 12.
  const std::size_t rowBytes = (static_cast<std::size_t>(w) * bits / 8 + 3) & ~std::size_t{3};
  // 54 is the 14-byte file header plus the 40-byte info header. The buffer starts as zeros, so
  // fields not written below stay 0, among them the compression at byte 30, where 0 means
  // uncompressed.
  std::vector<std::uint8_t> v(54 + rowBytes * h, 0);
  v[0] = 'B';
  v[1] = 'M';
  Put32(v, 2, static_cast<std::uint32_t>(v.size()));
  Put32(v, 10, 54);
  Put32(v, 14, 40);
  Put32(v, 18, static_cast<std::uint32_t>(w));
  // A positive height tells a reader that the rows are stored bottom-up, which the row order below
  // depends on.
  Put32(v, 22, static_cast<std::uint32_t>(h));
  v[26] = 1;
  v[28] = static_cast<std::uint8_t>(bits);
  for (int y = 0; y < h; ++y) {
    // Row y goes to stored row h - 1 - y: with h = 2 and 12-byte rows, the top row starts at byte
    // 66 and the bottom one at 54.
    std::uint8_t* row = v.data() + 54 + rowBytes * (h - 1 - y);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = topDownPixels[y * w + x];
      if (bits == 24) {
        row[3 * x] = p & 0xFF;
        row[3 * x + 1] = (p >> 8) & 0xFF;
        row[3 * x + 2] = (p >> 16) & 0xFF;
      } else {
        row[2 * x] = p & 0xFF;
        row[2 * x + 1] = (p >> 8) & 0xFF;
      }
    }
  }
  return v;
}

std::unique_ptr<MemoryFile> FileOf(const std::vector<std::uint8_t>& bytes) {
  auto f = std::make_unique<MemoryFile>();
  f->LoadFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return f;
}

std::vector<std::uint8_t> CwdpOf(Surface& s) {
  ImageLoader loader;
  MemoryFile png;
  // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and can't
  // be used in a function that returns one.
  EXPECT_EQ(loader.Encode(&png, &s), FileResult::kOk);
  // After encoding, the cursor stands at the end of what was written, so it serves as the stream's
  // length.
  std::vector<std::uint8_t> stream(png.Data(), png.Data() + png.Cursor());
  std::vector<std::uint8_t> cwdp;
  EXPECT_EQ(ImageLoader::PngToCwdp(stream, cwdp), FileResult::kOk);
  return cwdp;
}

TEST(PictureCodecTest, CwdpRoundTripKeepsFourthBytes) {
  ScreenOutput32 out;
  BlitSurface* src = MakeSurface(out, 64, 64);
  test::FillValue32(*src, 0x5A336699);
  // A uniform picture would hide a mix-up of rows or columns; one odd pixel in the last corner
  // shows it.
  src->Row<std::uint32_t>(63)[63] = 0x00010203;
  const std::string dir = test::ScratchDir("cwdp_round_trip");
  ImageLoader loader;
  ASSERT_EQ(loader.SaveFile((dir + "/pic").c_str(), src), FileResult::kOk);
  const std::string bytes = test::ReadFileBytes(dir + "/pic.cwp");
  ASSERT_GT(bytes.size(), 26u);
  EXPECT_EQ(bytes.substr(0, 4), "CWDP");
  EXPECT_EQ(bytes.back(), '\0');  // the first byte of IEND's length stands last

  BlitSurface* back = out.CreateBlitSurface(0);
  ASSERT_EQ(loader.LoadFile(back, (dir + "/pic.cwp").c_str()), FileResult::kOk);
  EXPECT_TRUE(test::SamePixels(*src, *back));
}

TEST(PictureCodecTest, CwdpRoundTripOfNoiseAtOddSizes) {
  std::mt19937 rng(3);
  for (auto [w, h] : {std::pair{1, 1}, {37, 23}, {301, 7}}) {
    ScreenOutput32 out;
    BlitSurface* src = MakeSurface(out, w, h, 1);
    // The fourth byte is random as well, and SamePixels compares all 32 bits, so it must survive
    // the trip.
    test::FillRandom(*src, rng);
    const std::vector<std::uint8_t> cwdp = CwdpOf(*src);
    auto f = FileOf(cwdp);
    BlitSurface* back = out.CreateBlitSurface(0);
    ImageLoader loader;
    ASSERT_EQ(loader.Decode(back, f.get()), FileResult::kOk);
    EXPECT_TRUE(test::SamePixels(*src, *back)) << w << "x" << h;
  }
}

TEST(PictureCodecTest, CwdpIntoRgb555IsDithered) {
  ScreenOutput32 out32;
  BlitSurface* src = MakeSurface(out32, 8, 4);
  test::FillValue32(*src, 0x00FF0808);  // red 255, green 8, blue 8
  const std::vector<std::uint8_t> cwdp = CwdpOf(*src);
  ScreenOutput16 out16;
  BlitSurface* dst = out16.CreateBlitSurface(1);
  auto f = FileOf(cwdp);
  ImageLoader loader;
  ASSERT_EQ(loader.Decode(dst, f.get()), FileResult::kOk);
  int ones = 0;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) {
      const std::uint16_t p = Px16(*dst, x, y);
      EXPECT_EQ(p >> 10, 31);
      EXPECT_EQ((p >> 5) & 31, p & 31);  // green and blue share the value and the pattern
      ones += p & 1;
    }
  }
  // Truncation with 8 >> 3 would give 1 at all 32 positions, so the count shows that a pattern was
  // applied.
  EXPECT_EQ(ones, 24);  // six of every eight positions
}

TEST(PictureCodecTest, DitherOf255And8) {
  ImageCodec codec;
  int ones = 0;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 2; ++x) {
      // Full intensity must not spill past the field's maximum at any position, since a carry
      // would run into the next channel.
      EXPECT_EQ(codec.Dither5(255, x, y), 31);
      EXPECT_EQ(codec.Dither6(255, x, y), 63);
      const int v = codec.Dither5(8, x, y);
      EXPECT_TRUE(v == 0 || v == 1);
      ones += v;
    }
  }
  // The loops cover a cell 2 wide and 4 high; the 8 x 4 picture of the test above holds four of
  // them, which gives its 4 * 6 = 24.
  EXPECT_EQ(ones, 6);
  // The two positions left out are the last entry and the one the order never names.
  EXPECT_EQ(codec.Dither5(8, 1, 0), 0);
  EXPECT_EQ(codec.Dither5(8, 1, 2), 0);
  EXPECT_EQ(codec.Dither5(0, 0, 0), 0);
}

TEST(PictureCodecTest, Bmp24BottomUpLandsTopDown) {
  const std::vector<std::uint32_t> px = {0x010203, 0x040506, 0x070809, 0x0A0B0C,
                                         0x111213, 0x141516, 0x171819, 0x1A1B1C};
  const std::vector<std::uint8_t> bmp = MakeBmp(4, 2, 24, px);
  // The last stored row is the first row of the picture.
  EXPECT_EQ(bmp[54 + 12], 0x03);
  ScreenOutput32 out;
  BlitSurface* s = out.CreateBlitSurface(0);
  auto f = FileOf(bmp);
  ImageLoader loader;
  ASSERT_EQ(loader.Decode(s, f.get()), FileResult::kOk);
  ASSERT_EQ(s->Width(), 4);
  ASSERT_EQ(s->Height(), 2);
  // The values share no byte, so a swapped row, column or channel shows up. The fourth byte has to
  // come out 0 for the full 32-bit compare to pass.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Px32(*s, i % 4, i / 4), px[i]);
}

TEST(PictureCodecTest, OddWidthBmpFromAnotherToolReadsCorrectly) {
  std::vector<std::uint32_t> px;
  for (int i = 0; i < 3 * 5; ++i) px.push_back(0x010101u * static_cast<std::uint32_t>(i * 9));
  const std::vector<std::uint8_t> bmp = MakeBmp(3, 5, 24, px);  // rows of 9 bytes padded to 12
  ScreenOutput32 out;
  BlitSurface* s = out.CreateBlitSurface(0);
  auto f = FileOf(bmp);
  BmpCodec codec;
  ASSERT_EQ(codec.Decode(s, f.get()), FileResult::kOk);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(Px32(*s, i % 3, i / 3), px[i]) << i;

  // Written back with the same padding, so other tools read it too.
  MemoryFile written;
  ASSERT_EQ(codec.Encode(&written, s), FileResult::kOk);
  ASSERT_EQ(written.Cursor(), bmp.size());
  // Only the bytes after the headers are compared, padding included; header fields may differ from
  // MakeBmp's.
  EXPECT_EQ(std::memcmp(written.Data() + 54, bmp.data() + 54, bmp.size() - 54), 0);
}

TEST(PictureCodecTest, Bmp16ExpandsOrCopies) {
  const std::vector<std::uint32_t> px = {0x7FFF, 0x0421, 0xFC00, 0x001F};  // white, 1s, top bit
  const std::vector<std::uint8_t> bmp = MakeBmp(2, 2, 16, px);
  ScreenOutput32 out32;
  BlitSurface* s32 = out32.CreateBlitSurface(0);
  auto f = FileOf(bmp);
  BmpCodec codec;
  ASSERT_EQ(codec.Decode(s32, f.get()), FileResult::kOk);
  // 31 widens to 255, not 248, by repeating its high bits below; 0x0421 has 1 in each field, and 1
  // widens to 8.
  EXPECT_EQ(Px32(*s32, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(Px32(*s32, 1, 0), 0x080808u);
  EXPECT_EQ(Px32(*s32, 0, 1), 0xFF0000u);
  ScreenOutput16 out16;
  BlitSurface* s16 = out16.CreateBlitSurface(0);
  // This reads the same file again without rewinding it, so Decode must not depend on where the
  // last read stopped.
  ASSERT_EQ(codec.Decode(s16, f.get()), FileResult::kOk);
  EXPECT_EQ(Px16(*s16, 1, 0), 0x0421);
  EXPECT_EQ(Px16(*s16, 0, 1), 0x7C00);  // the top bit is not kept
}

TEST(PictureCodecTest, DetectionIsByContent) {
  ScreenOutput32 out;
  BlitSurface* src = MakeSurface(out, 5, 3);
  std::mt19937 rng(8);
  // The fourth byte is cleared because a 24-bit BMP can't carry it and the BMP copy would come
  // back different.
  test::FillRandom(*src, rng, true);
  const std::string dir = test::ScratchDir("detect_by_content");
  const std::vector<std::uint8_t> cwdp = CwdpOf(*src);
  ASSERT_TRUE(
      test::WriteFileBytes(dir + "/really_cwdp.bmp", std::string(cwdp.begin(), cwdp.end())));
  BmpCodec bmp;
  // A name that already has an extension is kept, which lets BMP data end up under .cwp.
  ASSERT_EQ(bmp.SaveFile((dir + "/really_bmp.cwp").c_str(), src), FileResult::kOk);
  ImageLoader loader;
  BlitSurface* a = out.CreateBlitSurface(0);
  BlitSurface* b = out.CreateBlitSurface(0);
  ASSERT_EQ(loader.LoadFile(a, (dir + "/really_cwdp.bmp").c_str()), FileResult::kOk);
  ASSERT_EQ(loader.LoadFile(b, (dir + "/really_bmp.cwp").c_str()), FileResult::kOk);
  EXPECT_TRUE(test::SamePixels(*a, *src));
  EXPECT_TRUE(test::SamePixels(*b, *src));
}

TEST(PictureCodecTest, SaveFileNames) {
  ScreenOutput32 out;
  BlitSurface* s = MakeSurface(out, 2, 2);
  test::FillValue32(*s, 0);
  const std::string dir = test::ScratchDir("save_names");
  BmpCodec bmp;
  ImageLoader loader;
  ASSERT_EQ(bmp.SaveFile((dir + "/p_SaveThumb00").c_str(), s), FileResult::kOk);
  ASSERT_EQ(loader.SaveFile((dir + "/chara").c_str(), s), FileResult::kOk);
  ASSERT_EQ(bmp.SaveFile((dir + "/named.dat").c_str(), s), FileResult::kOk);
  EXPECT_EQ(test::ReadFileBytes(dir + "/p_SaveThumb00.bmp").substr(0, 2), "BM");
  EXPECT_EQ(test::ReadFileBytes(dir + "/chara.cwp").substr(0, 4), "CWDP");
  EXPECT_EQ(test::ReadFileBytes(dir + "/named.dat").substr(0, 2), "BM");
  // Two 24-bit pixels take 6 bytes, padded to 8, so two rows add 16 to the 54 header bytes.
  EXPECT_EQ(test::ReadFileBytes(dir + "/p_SaveThumb00.bmp").size(), 54u + 2 * 8);
}

TEST(PictureCodecTest, RefusedAndDamagedPictures) {
  ScreenOutput32 out;
  BlitSurface* src = MakeSurface(out, 40, 30);
  std::mt19937 rng(11);
  test::FillRandom(*src, rng);
  const std::vector<std::uint8_t> cwdp = CwdpOf(*src);
  std::vector<std::uint8_t> bmp32 = MakeBmp(2, 2, 24, {0, 0, 0, 0});
  bmp32[28] = 32;
  std::vector<std::uint8_t> tooTall = MakeBmp(2, 2, 24, {0, 0, 0, 0});
  Put32(tooTall, 22, 3);
  std::vector<std::uint8_t> rle = MakeBmp(2, 2, 24, {0, 0, 0, 0});
  rle[30] = 1;
  std::vector<std::uint8_t> hugeOffset = MakeBmp(2, 2, 24, {0, 0, 0, 0});
  // An offset this near 2^32 wraps when 32-bit sizes are added to it: plus 16 it becomes 0, which
  // a bounds check on the sum would accept.
  Put32(hugeOffset, 10, 0xFFFFFFF0u);
  std::vector<std::uint8_t> badCrc = cwdp;
  badCrc[40] ^= 0x55;
  std::vector<std::uint8_t> bigHeader = cwdp;
  Put32(bigHeader, 4, 0x00FFFFFFu);  // width, with the CRC now wrong too

  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    FileResult expected;
  };
  // The cut BMP is the 32-bit one, and it has to report damage, not an unsupported format: a
  // header that is too short takes precedence over its depth.
  const std::vector<Case> cases = {
      {"32-bit BMP", bmp32, FileResult::kUnsupportedBmp},
      {"compressed BMP", rle, FileResult::kUnsupportedBmp},
      {"neither magic",
       {'X', 'Y', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       FileResult::kNotAPicture},
      {"BMP rows past the data", tooTall, FileResult::kPictureDamaged},
      {"BMP data offset past the end", hugeOffset, FileResult::kPictureDamaged},
      {"BMP header cut", std::vector<std::uint8_t>(bmp32.begin(), bmp32.begin() + 30),
       FileResult::kPictureDamaged},
      {"CWDP magic only", {'C', 'W', 'D', 'P'}, FileResult::kPictureDamaged},
      {"CWDP cut in the header", std::vector<std::uint8_t>(cwdp.begin(), cwdp.begin() + 20),
       FileResult::kPictureDamaged},
      {"CWDP cut in the data",
       std::vector<std::uint8_t>(cwdp.begin(), cwdp.begin() + cwdp.size() / 2),
       FileResult::kPictureDamaged},
      {"CWDP flipped data byte", badCrc, FileResult::kPictureDamaged},
      {"CWDP forged size", bigHeader, FileResult::kPictureDamaged},
  };
  ImageLoader loader;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlitSurface* s = out.CreateBlitSurface(0);
    auto f = FileOf(c.bytes);
    EXPECT_EQ(loader.Decode(s, f.get()), c.expected);
    // A CWDP that fails must leave the surface without pixels; for BMP data the condition is false
    // whatever the surface holds. Reading bytes[0] relies on no case being empty.
    EXPECT_FALSE(c.expected != FileResult::kOk && s->HasPixels() && c.bytes[0] == 'C');
  }
  BlitSurface* s = out.CreateBlitSurface(0);
  EXPECT_EQ(loader.Decode(s, nullptr), FileResult::kNullArgument);
  auto f = FileOf(cwdp);
  MemoryBlitSurface32 stray;
  EXPECT_EQ(loader.Decode(&stray, f.get()), FileResult::kNullArgument);
  // s is still without pixels, as its only decode was given a null file.
  EXPECT_EQ(loader.Encode(f.get(), s), FileResult::kSurfaceNotFound);
}

TEST(PictureCodecTest, ReadBmpSize) {
  const std::vector<std::uint8_t> bmp = MakeBmp(3, 2, 24, std::vector<std::uint32_t>(6, 0));
  auto f = FileOf(bmp);
  BmpCodec codec;
  int w = 0, h = 0;
  ASSERT_EQ(codec.ReadBmpSize(&w, &h, f.get()), FileResult::kOk);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  // The buffer is one column wider than the picture and pre-filled, so a write past the third
  // column shows.
  std::vector<std::uint16_t> raw(4 * 2, 0xFFFF);
  ASSERT_EQ(codec.DecodeToBuffer(raw.data(), 2, 4, 2, f.get()), FileResult::kOk);
  EXPECT_EQ(raw[0], 0);
  EXPECT_EQ(raw[3], 0xFFFF);  // past the picture's three columns
}

// The 16-bit forms: writing an RGB555 surface as a 24-bit BMP, and the RGB565 row converters.
TEST(PictureCodecTest, SixteenBitConversions) {
  ScreenOutput16 out;
  BlitSurface* s = test::MakeSurface(out, 2, 1);
  s->Row<std::uint16_t>(0)[0] = (31 << 10) | (31 << 5) | 31;
  s->Row<std::uint16_t>(0)[1] = (1 << 10) | (1 << 5) | 1;
  BmpCodec codec;
  MemoryFile bmp;
  ASSERT_EQ(codec.Encode(&bmp, s), FileResult::kOk);
  // Red and blue widen as (c << 3) | (c >> 2); green is written as g << 3.
  const std::uint8_t* px = bmp.Data() + 54;
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[1], 248);
  EXPECT_EQ(px[2], 255);
  EXPECT_EQ(px[3], 8);
  EXPECT_EQ(px[4], 8);
  EXPECT_EQ(px[5], 8);

  // A CWDP of an RGB555 surface holds the widened colours.
  ImageLoader loader;
  MemoryFile png;
  ASSERT_EQ(loader.Encode(&png, s), FileResult::kOk);
  std::vector<std::uint8_t> stream(png.Data(), png.Data() + png.Cursor()), cwdp;
  ASSERT_EQ(ImageLoader::PngToCwdp(stream, cwdp), FileResult::kOk);
  std::vector<std::uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_EQ(ImageLoader::DecodeCwdpPixels(cwdp.data(), static_cast<std::uint32_t>(cwdp.size()), w,
                                          h, pixels),
            FileResult::kOk);
  // Here green is widened like the others, giving 255 where the BMP above holds 248.
  EXPECT_EQ(pixels[0], 0x00FFFFFFu);
  EXPECT_EQ(pixels[1], 0x00080808u);

  // 16-bit BMP rows into RGB565: green 31 becomes 63, 1 becomes 2.
  std::vector<std::uint16_t> raw(2);
  // 8-bit rows have no converter.
  ASSERT_EQ(codec.DecodeToBuffer(raw.data(), 1, 2, 1, &bmp), FileResult::kUnsupportedBmp);
  const std::vector<std::uint8_t> bmp16 = MakeBmp(2, 1, 16, {0x7FFF, 0x0421});
  auto f = FileOf(bmp16);
  ASSERT_EQ(codec.DecodeToBuffer(raw.data(), 3, 2, 1, f.get()), FileResult::kOk);
  EXPECT_EQ(raw[0], 0xFFFF);
  // Both green results fit (g << 1) | (g >> 4): 31 gives 62 + 1, and 1 gives 2 + 0.
  EXPECT_EQ(raw[1], (1 << 11) | (2 << 5) | 1);
  // 24-bit rows into RGB565 dither green on its 2 x 2 cell: 255 stays 63.
  const std::vector<std::uint8_t> bmp24 = MakeBmp(2, 1, 24, {0xFFFFFF, 0});
  auto g = FileOf(bmp24);
  ASSERT_EQ(codec.DecodeToBuffer(raw.data(), 3, 2, 1, g.get()), FileResult::kOk);
  EXPECT_EQ(raw[0], 0xFFFF);
  // Zero stays zero: dithering may not lift a black pixel.
  EXPECT_EQ(raw[1], 0);
}

}  // namespace
}  // namespace kestra
