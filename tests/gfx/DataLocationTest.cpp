// The data location: archive and loose pictures, the missing-picture message, disc and music
// paths, and the thumbnail helpers.
#include <gtest/gtest.h>

#include <string>

#include "GfxTestUtil.h"
#include "app/DataLocation.h"
#include "common/TestPaths.h"
#include "gfx/ImageLoader.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/headless/HeadlessPlatform.h"
#include "res/PackArchive.h"

namespace kestra {
namespace {

// A game folder with a few pictures, made from surfaces by our own encoders.
class DataLocationTest : public ::testing::Test {
 protected:
  // The scratch folder is named after the running test, so tests do not see each other's files.
  // The platform is installed first, before the folders are made. The 6 x 4 surface is shared by
  // the writers below, which refill it on each call.
  void SetUp() override {
    SetActivePlatform(&platform);
    dir = test::ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_TRUE(MakeDirectory(dir + "/cg"));
    picture = test::MakeSurface(out, 6, 4);
    test::FillValue32(*picture, 0x00336699);
  }
  // The platform is a member of the fixture, so the global pointer is cleared before that member
  // is destroyed.
  void TearDown() override { SetActivePlatform(nullptr); }

  // A failing ASSERT in these helpers leaves only the helper, not the calling test, which then
  // goes on without the file.
  void WriteCwdp(const std::string& path, std::uint32_t colour) {
    test::FillValue32(*picture, colour);
    ImageLoader loader;
    ASSERT_EQ(loader.SaveFile(path.c_str(), picture), FileResult::kOk);
  }
  void WriteBmp(const std::string& path, std::uint32_t colour) {
    test::FillValue32(*picture, colour);
    BmpCodec codec;
    ASSERT_EQ(codec.SaveFile(path.c_str(), picture), FileResult::kOk);
  }
  // Goes through a temporary member.cwp in the scratch folder itself, not in cg, so the loose
  // search cannot mistake it for a picture. The memory file is declared before the archive and so
  // outlives it, which keeps the pointer handed over valid through Build.
  void WriteArchive(const std::string& path, const char* member, std::uint32_t colour) {
    WriteCwdp(dir + "/member.cwp", colour);
    MemoryFile file;
    ASSERT_EQ(file.LoadFrom((dir + "/member.cwp").c_str(), 0), FileResult::kOk);
    PackArchive pack;
    ASSERT_EQ(pack.BeginBuild(1), FileResult::kOk);
    ASSERT_EQ(pack.AddMemoryMember(member, &file), FileResult::kOk);
    ASSERT_EQ(pack.Build(path.c_str()), FileResult::kOk);
  }
  // Call this after the pictures and archives are written, because LocateGraphics settles here
  // whether an archive or loose files are used.
  void Locate(DataLocation& loc) {
    // The label is compared exactly, so ignoring case is left to the code under test. Both disc
    // and discLabel are read at each call through the captured fixture, so a test can change them
    // later; an empty result means no disc.
    loc.volumeFinder = [this](std::string_view label) { return label == discLabel ? disc : ""; };
    loc.SetTitle("Title");
    loc.SetProgramDir(ByteString(std::string_view(dir)));
    loc.LocateGraphics();
  }

  HeadlessPlatform platform;
  ScreenOutput32 out;
  BlitSurface* picture = nullptr;
  std::string dir;
  // Stays empty in tests without a disc, so the finder then returns an empty path even for a
  // matching label.
  std::string disc;
  std::string discLabel = "velka2";
};

TEST_F(DataLocationTest, ArchiveFirstThenLooseThumbnailBesideIt) {
  WriteArchive(dir + "/cg/v2_gra.pck", "P_BG.cwp", 0x00112233);
  WriteBmp(dir + "/cg/P_SaveThumb07.BMP", 0x00445566);  // case differs from the name asked
  WriteCwdp(dir + "/cg/p_bg.cwp", 0x00FFFFFF);          // hidden by the archive's member
  DataLocation loc;
  Locate(loc);
  EXPECT_EQ(loc.looseGraphics, 0);
  BlitSurface* s = out.CreateBlitSurface(0);
  // LoadPicture returns 1 for success and 0 for failure, and takes the name without extension. The
  // member is stored as "P_BG.cwp", so the lookup ignores case as well.
  ASSERT_EQ(loc.LoadPicture(s, "p_bg"), 1);
  EXPECT_EQ(test::Px32(*s, 5, 3), 0x00112233u);
  ASSERT_EQ(loc.LoadPicture(s, "p_SaveThumb07"), 1);
  EXPECT_EQ(test::Px32(*s, 0, 0), 0x00445566u);
  // The surface still holds the thumbnail here, so the next check shows that a failed load empties
  // it. With an archive in use the failure is silent.
  EXPECT_EQ(loc.LoadPicture(s, "p_missing"), 0);
  EXPECT_FALSE(s->HasPixels());
  EXPECT_TRUE(platform.MessageBoxes().empty());
  EXPECT_EQ(loc.PictureExists("p_bg"), 1);
  EXPECT_EQ(loc.PictureExists("p_SaveThumb07"), 0);  // with an archive only members count
}

TEST_F(DataLocationTest, LooseModeShowsTheMissingPictureMessage) {
  WriteCwdp(dir + "/cg/p_title_a.cwp", 0x00010203);
  DataLocation loc;
  Locate(loc);
  EXPECT_EQ(loc.looseGraphics, 1);
  BlitSurface* s = out.CreateBlitSurface(0);
  ASSERT_EQ(loc.LoadPicture(s, "P_TITLE_A"), 1);
  EXPECT_EQ(test::Px32(*s, 2, 2), 0x00010203u);
  EXPECT_EQ(loc.PictureExists("p_title_a"), 1);
  EXPECT_EQ(loc.PictureExists("p_title_b"), 0);

  EXPECT_EQ(loc.LoadPicture(s, "p_nothing"), 0);
  EXPECT_FALSE(s->HasPixels());
  ASSERT_EQ(platform.MessageBoxes().size(), 1u);
  const RecordedMessageBox& box = platform.MessageBoxes()[0];
  // The message is recorded in Shift-JIS and has to be converted before it can match this UTF-8
  // literal.
  EXPECT_EQ(SjisToUtf8(box.text),
            "画像ファイル「p_nothing」は存在しません。\r\n\r\n正常にインストールされていない"
            "可能性などがあるので、連絡おねがいします。");
  EXPECT_EQ(box.caption, "Title");
  EXPECT_EQ(box.style, MB_ICONWARNING);
}

TEST_F(DataLocationTest, ThumbnailsInTheSaveFolderAreFoundInBothModes) {
  // The saves (and their thumbnails) may live in a per-user folder apart from cg/.
  const std::string saves = dir + "/saves";
  ASSERT_TRUE(MakeDirectory(saves));
  WriteBmp(saves + "/p_SaveThumb03.bmp", 0x00778899);
  // Loose mode must come first: the archive written in the second pass stays in cg and would be
  // found by a later loose pass.
  for (bool withArchive : {false, true}) {
    if (withArchive) WriteArchive(dir + "/cg/v2_gra.pck", "p_bg.cwp", 0x00112233);
    DataLocation loc;
    Locate(loc);
    EXPECT_EQ(loc.looseGraphics, withArchive ? 0 : 1);
    BlitSurface* s = out.CreateBlitSurface(0);
    EXPECT_EQ(loc.LoadPicture(s, "p_SaveThumb03"), 0) << "no thumbnail folder given yet";
    loc.thumbnailDir = ByteString(std::string_view(saves + "/"));
    ASSERT_EQ(loc.LoadPicture(s, "p_SaveThumb03"), 1);
    EXPECT_EQ(test::Px32(*s, 1, 1), 0x00778899u);
    // Only thumbnails' ".bmp" are looked for there, and names still cannot leave the folder.
    EXPECT_EQ(loc.LoadPicture(s, "../saves/p_SaveThumb03"), 0);
  }
}

TEST_F(DataLocationTest, NamesLeavingTheFolderAreMissing) {
  // This file exists exactly where cg/../outside leads, so the zeros below come from refusing the
  // name and not from a missing file.
  WriteCwdp(dir + "/outside.cwp", 0);
  DataLocation loc;
  Locate(loc);
  BlitSurface* s = out.CreateBlitSurface(0);
  EXPECT_EQ(loc.PictureExists("../outside"), 0);
  EXPECT_EQ(loc.LoadPicture(s, "../outside"), 0);
  EXPECT_FALSE(IsSafeDataName("/etc/passwd"));
  // A ".." is refused only as a whole path component, with backslashes counting as separators too.
  // Subfolders and names that merely begin with two dots pass.
  EXPECT_FALSE(IsSafeDataName("a\\..\\b"));
  EXPECT_TRUE(IsSafeDataName("bg/p_bg01"));
  EXPECT_TRUE(IsSafeDataName("..name"));
  // "表" is 95 5C: its second byte is no separator, so "表.." is a plain name.
  EXPECT_TRUE(IsSafeDataName("\x95\x5C.."));
}

TEST_F(DataLocationTest, DiscIsFoundIgnoringCaseAndServesArchiveAndMusic) {
  // Must be set before Locate, which already needs the disc to find the archive there.
  disc = dir + "/disc";
  ASSERT_TRUE(MakeDirectory(disc + "/setup/cg"));
  ASSERT_TRUE(MakeDirectory(disc + "/setup/bgm"));
  ASSERT_TRUE(test::WriteFileBytes(disc + "/setup/bgm/track01.eog", "x"));
  WriteArchive(disc + "/setup/cg/v2_gra.pck", "p_disc.cwp", 0x00ABCDEF);
  DataLocation loc;
  Locate(loc);  // the id is "VELKA2"; the disc is labelled "velka2"
  EXPECT_EQ(std::string(loc.FindDisc().View()), disc + "/");
  EXPECT_EQ(loc.looseGraphics, 0);
  BlitSurface* s = out.CreateBlitSurface(0);
  ASSERT_EQ(loc.LoadPicture(s, "p_disc"), 1);
  EXPECT_EQ(test::Px32(*s, 0, 0), 0x00ABCDEFu);

  int found = 0;
  // There is no bgm folder beside the program yet, so the search falls through to the disc.
  EXPECT_EQ(std::string(loc.MusicPath("track01.eog", &found).View()),
            disc + "/setup/bgm/track01.eog");
  EXPECT_EQ(found, 1);
  ASSERT_TRUE(MakeDirectory(dir + "/bgm"));
  ASSERT_TRUE(test::WriteFileBytes(dir + "/bgm/TRACK01.EOG", "x"));
  // The program folder now wins over the disc. The file is matched ignoring case, but the returned
  // path keeps the spelling asked for.
  EXPECT_EQ(std::string(loc.MusicPath("track01.eog", &found).View()), dir + "/bgm/track01.eog");
  EXPECT_EQ(found, 1);
  EXPECT_TRUE(loc.MusicPath("none.eog", &found).Empty());
  EXPECT_EQ(found, 0);

  std::vector<std::string> tried;
  // Returning 0 turns each path down, which makes OpenMovie offer the next one. Neither movie file
  // exists, so paths are offered without a check for existence.
  const int result = loc.OpenMovie("op.mpg", [&](const ByteString& path) {
    tried.emplace_back(path.View());
    return 0;
  });
  EXPECT_EQ(result, 0);
  ASSERT_EQ(tried.size(), 2u);
  EXPECT_EQ(tried[0], dir + "/movie/op.mpg");
  EXPECT_EQ(tried[1], disc + "/setup/movie/op.mpg");

  // The disc is looked up afresh on each call, so a changed label takes effect even though the
  // disc was found before.
  discLabel = "OTHER";
  EXPECT_TRUE(loc.FindDisc().Empty());
}

// The tighter limit sets the scale, fractions are cut off and small pictures are never enlarged.
// For 600 x 800 the height limits: 600 * 90 / 800 = 67.5 gives 67.
TEST(DataLocationSizes, FitSize) {
  struct Case {
    int w, h, mw, mh, ew, eh;
  };
  const Case cases[] = {
      {800, 600, 120, 90, 120, 90},  {600, 800, 120, 90, 67, 90}, {100, 50, 120, 90, 100, 50},
      {1000, 100, 120, 90, 120, 12}, {100, 1000, 120, 90, 9, 90}, {120, 90, 120, 90, 120, 90},
      {300, 300, 120, 90, 90, 90},
  };
  for (const Case& c : cases) {
    int w = 0, h = 0;
    DataLocation::FitSize(c.w, c.h, c.mw, c.mh, &w, &h);
    EXPECT_EQ(w, c.ew) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.eh) << c.w << "x" << c.h;
  }
}

TEST(DataLocationSizes, ShrinkPictureAveragesBlocks) {
  ScreenOutput32 out;
  BlitSurface* screen = test::MakeSurface(out, 800, 600, 1);
  // Red left of column 400 and blue from there on, so a block reaching across the edge would show
  // a mixed colour.
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x)
      screen->Row<std::uint32_t>(y)[x] = (x < 400 ? 0x00FF0000u : 0x000000FFu) | ((y & 1) << 8);
  BlitSurface* thumb = out.CreateBlitSurface(0);
  ASSERT_EQ(DataLocation::ShrinkPicture(screen, thumb, 120, 90), 0);
  ASSERT_EQ(thumb->Width(), 120);
  ASSERT_EQ(thumb->Height(), 90);
  // Blocks of 6 x 6 pixels: three odd rows of green 1 average to 0.
  EXPECT_EQ(test::Px32(*thumb, 0, 0), 0x00FF0000u);
  // Column 119 starts at 119 * 800 / 120 = 793, so its six columns end at 798, still inside the
  // source.
  EXPECT_EQ(test::Px32(*thumb, 119, 89), 0x000000FFu);
  // Column 59 starts at source column 393 and covers 393..398: all red.
  EXPECT_EQ(test::Px32(*thumb, 59, 10), 0x00FF0000u);
  // Column 60 starts at 400.
  EXPECT_EQ(test::Px32(*thumb, 60, 10), 0x000000FFu);

  BlitSurface* odd = out.CreateBlitSurface(0);
  ASSERT_EQ(DataLocation::ShrinkPicture(screen, odd, 101, 7), 0);
  // The width is rounded up, 101 to 104, while 120 above is kept, so callers must read the size
  // from the result.
  EXPECT_EQ(odd->Width(), 104);
  // Making a picture larger still gives every target pixel a source pixel.
  BlitSurface* big = out.CreateBlitSurface(0);
  ASSERT_EQ(DataLocation::ShrinkPicture(thumb, big, 240, 180), 0);
  EXPECT_EQ(test::Px32(*big, 0, 0), 0x00FF0000u);
  // A null source gives 3, the same code the surface operations return for a missing source.
  EXPECT_EQ(DataLocation::ShrinkPicture(nullptr, big, 1, 1), 3);
}

}  // namespace
}  // namespace kestra
