// The built demo game holds every fixed-name picture the screens load (the system sheets and the
// thumbnail sheets), large enough for the regions they read, with masks drawn as pure greys.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/DataLocation.h"
#include "common/TestPaths.h"
#include "e2e/E2eRun.h"
#include "gfx/BlitSurface.h"
#include "gfx/ScreenOutput.h"
#include "platform/headless/HeadlessPlatform.h"

namespace kestra::test {
namespace {

struct Sheet {
  const char* name;
  int width, height;  // the least size holding every region a screen reads
};

// Sizes stated by the screens or derived from their furthest region; where the demo's own
// layout adds regions (games/demo/README.md, "Sheet layouts and decisions") those count too.
constexpr Sheet kSheets[] = {
    {"plogo", 800, 600},          {"pwarn", 800, 600},        {"p_title_trial", 800, 952},
    {"p_title_a", 800, 6600},     {"p_title_b", 800, 832},    {"p_MsgBox20", 500, 564},
    {"p_message", 2400, 606},     {"p_message2", 2400, 606},  {"p_message3", 2400, 606},
    {"p_message_log", 800, 1280}, {"p_select", 2400, 72},     {"anime_cursor", 352, 22},
    {"p_volume", 512, 64},        {"ef_snow", 32, 32},        {"p_roses", 224, 32},
    {"p_rosel", 336, 48},         {"pef_clo", 800, 600},      {"pef_cir", 800, 600},
    {"p_save", 800, 860},         {"p_load", 800, 860},       {"map_thumb", 120, 90},
    {"p_config_a", 800, 1098},    {"p_config_b", 800, 894},   {"p_window_a_sam", 40, 22},
    {"p_window_b_sam", 40, 22},   {"p_window_c_sam", 40, 22}, {"p_cg", 800, 934},
    {"p_memory", 800, 934},       {"p_music", 800, 1408},     {"p_map", 800, 1210},
    {"p_map_first", 800, 600},
};

// Regions the engine uses as masks: each channel is an opacity of its own, so a tinted pixel
// would blend one colour more than the others.
struct MaskRegion {
  const char* name;
  RECT rect;
};
constexpr MaskRegion kMasks[] = {
    {"p_message", {800, 0, 2400, 180}},
    {"p_message", {65, 180, 1170, 202}},
    {"p_message2", {800, 0, 2400, 180}},
    {"p_message3", {800, 0, 2400, 180}},
    {"p_MsgBox20", {0, 130, 240, 260}},
    {"p_MsgBox20", {0, 390, 240, 520}},
    {"p_MsgBox20", {66, 520, 198, 564}},
    {"p_message_log", {0, 650, 800, 700}},
    {"p_message_log", {0, 750, 800, 800}},
    {"p_message_log", {60, 800, 90, 1251}},
    {"p_message_log", {112, 800, 156, 822}},
    {"p_message_log", {226, 1246, 408, 1280}},
    {"p_select", {800, 0, 1600, 72}},
    {"anime_cursor", {176, 0, 352, 22}},
    {"ef_snow", {0, 0, 16, 32}},
    {"p_roses", {0, 16, 224, 32}},
    {"p_rosel", {0, 24, 336, 48}},
    {"p_map", {356, 644, 534, 1034}},
};

class DemoPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetActivePlatform(&platform);
    location.SetTitle("demo");
    location.SetProgramDir(ByteString(std::string_view(DemoGameDir())));
    location.LocateGraphics();
    surface = output.CreateBlitSurface(0);
  }
  void TearDown() override { SetActivePlatform(nullptr); }

  HeadlessPlatform platform;
  ScreenOutput32 output;
  DataLocation location;
  BlitSurface* surface = nullptr;
};

TEST_F(DemoPicturesTest, EverySystemPictureIsInTheArchiveAndHoldsItsRegions) {
  // The pictures come from cg/v2_gra.pck, not from loose files left in cg/.
  ASSERT_EQ(location.looseGraphics, 0) << "no cg/v2_gra.pck in " << DemoGameDir();
  for (const Sheet& s : kSheets) {
    SCOPED_TRACE(s.name);
    ASSERT_EQ(location.LoadPicture(surface, s.name), 1);
    EXPECT_GE(surface->Width(), s.width);
    EXPECT_GE(surface->Height(), s.height);
  }
  // The gallery's and the replay list's thumbnail sheets: every tab can be clicked, so every
  // page has its sheet, 12 (or 8) cells of 160x120 in rows of four.
  for (int page = 1; page <= 13; ++page) {
    char name[16];
    std::snprintf(name, sizeof name, "p_cgtn%02d", page);
    SCOPED_TRACE(name);
    ASSERT_EQ(location.LoadPicture(surface, name), 1);
    EXPECT_GE(surface->Width(), 640);
    EXPECT_GE(surface->Height(), 360);
    if (page > 8) continue;
    std::snprintf(name, sizeof name, "p_metn%02d", page);
    ASSERT_EQ(location.LoadPicture(surface, name), 1);
    EXPECT_GE(surface->Width(), 640);
    EXPECT_GE(surface->Height(), 240);
  }
  EXPECT_TRUE(platform.MessageBoxes().empty());
}

TEST_F(DemoPicturesTest, MasksArePureGreys) {
  for (const MaskRegion& m : kMasks) {
    SCOPED_TRACE(m.name);
    ASSERT_EQ(location.LoadPicture(surface, m.name), 1);
    ASSERT_LE(m.rect.right, surface->Width());
    ASSERT_LE(m.rect.bottom, surface->Height());
    int tinted = 0;
    for (int y = m.rect.top; y < m.rect.bottom; ++y) {
      const std::uint32_t* row = surface->Row<std::uint32_t>(y);
      for (int x = m.rect.left; x < m.rect.right; ++x) {
        const std::uint32_t p = row[x] & 0xFFFFFF;
        const std::uint32_t r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (r != g || g != b) ++tinted;
      }
    }
    EXPECT_EQ(tinted, 0) << "pixels that are not grey in (" << m.rect.left << "," << m.rect.top
                         << ")-(" << m.rect.right << "," << m.rect.bottom << ")";
  }
}

}  // namespace
}  // namespace kestra::test
