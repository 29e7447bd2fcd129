// The headless backend: virtual clock, timers, the end of a run, message boxes, shots, PNG.
#include "platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/TestPaths.h"
#include "platform/InstanceLock.h"

namespace kestra {
namespace {

TEST(HeadlessPlatform, BlockingWaitJumpsTheClockToTheNextTimerTick) {
  PlatformOptions options;
  options.maxMs = 100;
  HeadlessPlatform p(options);
  p.CreateMainWindow("t", 800, 600);
  // Ticks fall on even milliseconds: 2, 4, 6 and so on. The blocking wait moves the clock itself,
  // so no real time has to pass.
  p.SetTimer(2);
  WindowMessage m;
  ASSERT_TRUE(p.GetMessage(m));
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(p.TimeGetTime(), 2u);
  // The clock goes from 2 to 17, past the ticks at 4 to 16. They arrive as one message, and the
  // clock stays at 17 because that message is already due.
  p.Sleep(15);  // a busy engine: the missed ticks fold into one message
  ASSERT_TRUE(p.GetMessage(m));
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(p.TimeGetTime(), 17u);
  // The next tick is at 18, so a poll at 17 finds nothing. Its 1 ms step brings the clock to 18,
  // where the following wait returns without moving it.
  EXPECT_FALSE(p.PeekMessage(m));
  EXPECT_EQ(p.TimeGetTime(), 18u) << "an empty poll lets 1 ms pass";
  ASSERT_TRUE(p.GetMessage(m));
  EXPECT_EQ(p.TimeGetTime(), 18u) << "the timer keeps its even-millisecond cadence";
  ASSERT_TRUE(p.GetMessage(m));
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(p.TimeGetTime(), 20u);
}

TEST(HeadlessPlatform, StreamTimerPostsTheStreamTick) {
  HeadlessPlatform p;
  p.CreateMainWindow("t", 800, 600);
  // No ordinary timer is set, so the first thing the wait can reach is the stream tick at 60 ms.
  p.SetStreamTimer(60);
  WindowMessage m;
  ASSERT_TRUE(p.GetMessage(m));
  EXPECT_EQ(m.message, WM_STREAM_TICK);
  EXPECT_EQ(p.TimeGetTime(), 60u);
}

TEST(HeadlessPlatform, RunClosesItselfAtMaxMsOrAfterTheScript) {
  struct Case {
    std::uint32_t maxMs;
    const char* script;
    std::uint32_t closeAt;
  };
  // With maxMs 0 the run ends 1000 ms after the script's last output. A click at 2500 releases its
  // button 50 ms later, so 2500 + 50 + 1000 = 3550; an empty script gives 1000. A maxMs other than
  // 0 wins even over events still to come, as in the last row.
  const Case cases[] = {{500, "", 500},
                        {0, "", 1000},
                        {0, "at 2500 click 1 1", 3550},
                        {700, "at 2500 click 1 1", 700}};
  for (const Case& c : cases) {
    PlatformOptions options;
    options.maxMs = c.maxMs;
    HeadlessPlatform p(options);
    std::vector<ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(ParseInputScript(c.script, events, error));
    p.LoadScript(events);
    p.CreateMainWindow("t", 800, 600);
    WindowMessage m;
    do {
      ASSERT_TRUE(p.GetMessage(m));
    } while (m.message != WM_CLOSE);
    EXPECT_EQ(p.TimeGetTime(), c.closeAt) << c.script << " " << c.maxMs;
    // WM_CLOSE is only a request. WM_DESTROY follows once the window has really been closed by
    // this call.
    p.CloseMainWindow();
    ASSERT_TRUE(p.GetMessage(m));
    EXPECT_EQ(m.message, WM_DESTROY);
  }
}

TEST(HeadlessPlatform, MessageBoxesAreRecordedAndAnsweredWithoutBlocking) {
  HeadlessPlatform p;
  // Without a queued answer a box is answered by its style: OK for MB_OK, Yes for MB_YESNO. A
  // queued answer replaces that default.
  EXPECT_EQ(p.MessageBox("a", "c", MB_OK | MB_ICONWARNING), IDOK);
  EXPECT_EQ(p.MessageBox("b", "c", MB_YESNO), IDYES);
  p.QueueAnswer(IDNO);
  EXPECT_EQ(p.MessageBox("\x82\xa0", "c", MB_YESNO), IDNO);
  ASSERT_EQ(p.MessageBoxes().size(), 3u);
  EXPECT_EQ(p.MessageBoxes()[0].style, MB_OK | MB_ICONWARNING);
  // The two bytes are one Shift-JIS character. The record keeps them as passed, without
  // conversion.
  EXPECT_EQ(p.MessageBoxes()[2].text, "\x82\xa0");
  EXPECT_EQ(p.MessageBoxes()[2].answer, IDNO);
}

TEST(HeadlessPlatform, ShotWritesThePresentedFrameAsPng) {
  std::string dir = test::ScratchDir("shot");
  PlatformOptions options;
  options.shotDir = dir;
  HeadlessPlatform p(options);
  std::vector<ScriptEvent> events;
  std::string error;
  ASSERT_TRUE(ParseInputScript("at 5 shot sub/one.png\n", events, error));
  p.LoadScript(events);
  p.CreateMainWindow("t", 800, 600);
  std::vector<std::uint32_t> pixels(800 * 600, 0x123456);
  // The last pixel differs from the rest, so a frame that is cut short or shifted can't compare
  // equal.
  pixels[600 * 800 - 1] = 0xABCDEF;
  // The pitch is in bytes: 800 pixels of 4 bytes make 3200. The frame has to be presented before
  // the clock moves, since the shot shows what was presented last.
  p.Present(PixelView{pixels.data(), 800, 600, 3200, PixelFormat::XRGB32}, RECT{0, 0, 800, 600});
  WindowMessage m;
  // The wait is called for its effect on the clock: while passing 5 ms it plays the script and
  // writes the shot, creating the folder sub on the way.
  p.GetMessage(m);
  std::string bytes = test::ReadFileBytes(dir + "/sub/one.png");
  std::vector<std::uint8_t> png(bytes.begin(), bytes.end());
  std::vector<std::uint32_t> back;
  int w = 0, h = 0;
  ASSERT_TRUE(DecodePng(png, back, w, h, error)) << error;
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  EXPECT_EQ(back, pixels);
  EXPECT_FALSE(std::filesystem::exists(dir + "/sub/one.png.part"));
}

TEST(FrameStore, PartialPresentCopiesOnlyTheRectAndClips) {
  FrameStore store(4, 2);
  std::uint16_t rgb555[8];
  for (auto& v : rgb555) v = 0x7C00;  // pure red
  // The source pitch is 4 pixels of 2 bytes, so 8. The rect reaches beyond the 4 by 2 store and is
  // clipped to columns 1 to 3 of row 1.
  store.Update(PixelView{rgb555, 4, 2, 8, PixelFormat::RGB555}, RECT{1, 1, 10, 10});
  EXPECT_EQ(store.At(0, 1), 0u);
  // The full five bits of red widen to 0xFF, not to 0xF8, so full intensity survives the
  // conversion.
  EXPECT_EQ(store.At(1, 1), 0xFF0000u);
  EXPECT_EQ(store.At(3, 1), 0xFF0000u);
  EXPECT_EQ(store.At(1, 0), 0u);
}

TEST(FrameStore, DecodeRefusesDamagedPng) {
  std::vector<std::uint32_t> pixels(16, 0x00FF00);
  std::vector<std::uint8_t> png;
  std::string error;
  ASSERT_TRUE(EncodePng(pixels.data(), 4, 4, png, error));
  std::vector<std::uint32_t> out;
  int w, h;
  // The cuts leave nothing, part of the 8-byte signature, part of the header chunk, half the file,
  // and a file lacking the 12-byte end chunk plus one byte before it.
  for (size_t cut : {size_t{0}, size_t{7}, size_t{20}, png.size() / 2, png.size() - 13}) {
    std::vector<std::uint8_t> part(png.begin(), png.begin() + cut);
    EXPECT_FALSE(DecodePng(part, out, w, h, error)) << cut;
  }
  std::vector<std::uint8_t> flipped = png;
  flipped[40] ^= 0xFF;  // inside the image data: the CRC no longer matches
  EXPECT_FALSE(DecodePng(flipped, out, w, h, error));
  // The undamaged bytes still decode, so the refusals above come from the damage and not from the
  // encoder.
  ASSERT_TRUE(DecodePng(png, out, w, h, error));
  EXPECT_EQ(out, pixels);
}

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstLetsGo) {
  // Held by pointer so that reset() can destroy the lock in the middle of the test; destruction is
  // what releases it.
  auto first = std::make_unique<InstanceLock>();
  ASSERT_EQ(first->Acquire("Lock Test/1"), InstanceLock::Result::kAcquired);
  EXPECT_EQ(first->Path().substr(first->Path().rfind('/') + 1), "Lock_Test_1.lock");
  InstanceLock second;
  EXPECT_EQ(second.Acquire("Lock Test/1"), InstanceLock::Result::kHeldByOther);
  InstanceLock other;
  EXPECT_EQ(other.Acquire("Another title"), InstanceLock::Result::kAcquired);
  first.reset();
  // The object that was refused earlier can simply try again. A failed Acquire leaves it usable.
  EXPECT_EQ(second.Acquire("Lock Test/1"), InstanceLock::Result::kAcquired);
}

TEST(InstanceLock, LockLivesInTheRuntimeFolder) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  ASSERT_NE(runtime, nullptr);
  EXPECT_EQ(InstanceLock::LockPathFor("VELKA2 Trial Edition"),
            std::string(runtime) + "/VELKA2_Trial_Edition.lock");
  // The name ".." keeps its dots but gains a leading underscore: "_" + ".." + ".lock". It
  // therefore stays a plain file name inside the folder.
  EXPECT_EQ(InstanceLock::LockPathFor("..").substr(std::string(runtime).size()), "/_...lock");
}

}  // namespace
}  // namespace kestra
