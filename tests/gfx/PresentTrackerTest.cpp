// Presenting only what changed: drawing marks its area, a present compares and sends the changed
// rectangles, and whatever the window may have lost is sent again.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/BlitSurface.h"
#include "gfx/ScreenOutput.h"
#include "platform/headless/HeadlessPlatform.h"

namespace kestra {

// Found by argument lookup beside RECT, for the comparisons of rectangle lists below.
static bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

static std::ostream& operator<<(std::ostream& os, const RECT& r) {
  return os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

namespace {

struct Output {
  Output() {
    SetActivePlatform(&platform);
    platform.CreateMainWindow("test", 800, 600);
    ScreenConfig c;
    c.window = &platform;
    EXPECT_EQ(out.Init(&c), 0);
    back = out.BackSurface();
    back->FillRect(0x000000, nullptr);
    out.Present(nullptr);  // the window starts out showing the black back surface
  }
  ~Output() {
    out.Shutdown();
    SetActivePlatform(nullptr);
  }
  // Presents the whole output; the window updates it took.
  int PresentAll() {
    const int before = platform.Frame().PresentCount();
    out.Present(nullptr);
    return platform.Frame().PresentCount() - before;
  }
  const std::vector<RECT>& Sent() const { return out.LastPresented(); }

  HeadlessPlatform platform;
  ScreenOutput32 out;
  BlitSurface* back = nullptr;
};

TEST(PresentTracker, OnlyChangedPixelsAreSentAndAStillFrameSendsNothing) {
  Output o;
  EXPECT_EQ(o.PresentAll(), 0) << "nothing was drawn";
  const RECT box{100, 200, 130, 215};
  o.back->FillRect(0x0000FF, &box);
  EXPECT_EQ(o.PresentAll(), 1);
  EXPECT_EQ(o.Sent(), std::vector<RECT>{box});
  EXPECT_EQ(o.platform.Frame().At(100, 200), 0xFF0000u);
  EXPECT_EQ(o.platform.Frame().At(130, 215), 0u);
  // The same pixels drawn again (a cursor over its own background) change nothing.
  o.back->FillRect(0x0000FF, &box);
  EXPECT_EQ(o.PresentAll(), 0);
  // A copy that changes one pixel of a large area sends that pixel.
  BlitSurface* copy = o.out.CreateBlitSurface(0);
  ASSERT_EQ(copy->Create(800, 600), 0);
  copy->Blt(0, 0, o.back, nullptr);
  copy->Row<std::uint32_t>(599)[799] = 0x123456;
  o.back->Blt(0, 0, copy, nullptr);
  EXPECT_EQ(o.PresentAll(), 1);
  EXPECT_EQ(o.Sent(), (std::vector<RECT>{{799, 599, 800, 600}}));
  EXPECT_EQ(o.platform.Frame().At(799, 599), 0x123456u);
}

TEST(PresentTracker, DistantChangesGoAsTheirOwnRectanglesAndNeighboursAsOne) {
  Output o;
  const RECT top{10, 10, 20, 20};
  const RECT bottom{700, 500, 720, 520};
  // Crosses a band of rows: still one rectangle.
  const RECT middle{300, 250, 340, 290};
  o.back->FillRect(0xFFFFFF, &top);
  o.back->FillRect(0xFFFFFF, &bottom);
  o.back->FillRect(0xFFFFFF, &middle);
  EXPECT_EQ(o.PresentAll(), 1) << "one window update";
  EXPECT_EQ(o.Sent(), (std::vector<RECT>{top, middle, bottom}));
  EXPECT_EQ(o.platform.Frame().RectCount(), 1 + 3);
}

TEST(PresentTracker, PixelsReachedDirectlyOrPresentedInPartsAreNotLost) {
  Output o;
  // Rows handed out may be written anywhere, and so are compared all over.
  o.back->Row<std::uint32_t>(42)[17] = 0x00FF00;
  EXPECT_EQ(o.PresentAll(), 1);
  EXPECT_EQ(o.Sent(), (std::vector<RECT>{{17, 42, 18, 43}}));
  // Two areas drawn, only the first presented: the second waits for its own present.
  const RECT first{0, 0, 50, 50};
  const RECT second{400, 400, 450, 450};
  o.back->FillRect(0x808080, &first);
  o.back->FillRect(0x808080, &second);
  o.out.Present(&first);
  EXPECT_EQ(o.Sent(), std::vector<RECT>{first});
  EXPECT_EQ(o.platform.Frame().At(400, 400), 0u);
  EXPECT_EQ(o.PresentAll(), 1);
  EXPECT_EQ(o.Sent(), std::vector<RECT>{second});
  EXPECT_EQ(o.platform.Frame().At(400, 400), 0x808080u);
}

TEST(PresentTracker, PaintAndOverdrawnAreasAreSentWhetherChangedOrNot) {
  Output o;
  o.out.Paint();
  EXPECT_EQ(o.Sent(), (std::vector<RECT>{{0, 0, 800, 600}}));
  // What a movie covered is sent as whole bands of 16 rows over its columns.
  const RECT movie{100, 100, 200, 150};
  o.out.WindowOverdrawn(movie);
  EXPECT_EQ(o.PresentAll(), 1);
  EXPECT_EQ(o.Sent(), (std::vector<RECT>{{100, 96, 200, 160}}));
  EXPECT_EQ(o.PresentAll(), 0);
}

TEST(PresentTracker, TheRgb555OutputConvertsOnlyWhatChanged) {
  PlatformOptions options;
  options.depth = 32;
  HeadlessPlatform platform(options);
  SetActivePlatform(&platform);
  platform.CreateMainWindow("test", 800, 600);
  ScreenOutput16 out;
  ScreenConfig c;
  c.depth = 16;
  c.window = &platform;
  ASSERT_EQ(out.Init(&c), 0);
  ASSERT_EQ(out.OutputMode(), 32) << "a deep desktop converts each present";
  out.BackSurface()->FillRect(0x000000, nullptr);
  out.Present(nullptr);
  const RECT box{5, 5, 9, 7};
  out.BackSurface()->FillRect(RGB(255, 255, 255), &box);
  out.Present(nullptr);
  EXPECT_EQ(out.LastPresented(), std::vector<RECT>{box});
  EXPECT_EQ(platform.Frame().At(5, 5), 0xFFFFFFu);
  EXPECT_EQ(platform.Frame().At(9, 5), 0u);
  out.Shutdown();
  SetActivePlatform(nullptr);
}

}  // namespace
}  // namespace kestra
