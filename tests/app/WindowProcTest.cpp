// The window procedure: volume keys, input codes, destroy, close and the stream tick.
#include "app/WindowProc.h"

#include <gtest/gtest.h>

#include "app/DisplayMode.h"
#include "app/GameApp.h"
#include "app/InputState.h"
#include "app/RecordingSeams.h"
#include "audio/SoundChannels.h"
#include "platform/headless/HeadlessPlatform.h"
#include "save/SystemData.h"

namespace kestra {
namespace {

// Feeds messages straight to WindowProc on a headless platform and checks what they leave behind:
// a code in InputState, a level in the system data, a seam call, a presented frame or a queued
// WM_DESTROY. InputState, the system data and the app are globals that outlive a test, so SetUp
// and TearDown reset input and volumes. Codes are read raw where the message mapping matters, and
// through Poll and GetInput where the timing of press and release does.
class WindowProcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetActivePlatform(&platform);
    platform.CreateMainWindow(ByteString("test"), 800, 600);
    TheInputState().ResetAll();
    SetVolumes(90, 100);
    // The destroy test leaves the global app on the quit entry, so each test starts again from
    // scene 0.
    TheGameApp().currentScene = 0;
  }
  void TearDown() override {
    TheInputState().ResetAll();
    SetVolumes(90, 100);
    SetActivePlatform(nullptr);
  }

  static void SetVolumes(int music, int sound) {
    GlobalSystemData().SetMusicVolume(music);
    GlobalSystemData().SetSoundVolume(sound);
  }

  HeadlessPlatform platform;
  test::RecordingSeams seams;
};

// Each level below 100 costs 50, so 90 gives -500 and 1 gives -4950. Level 0 breaks the line: it
// gives -9999 for silence, not -5000.
TEST(VolumeAttenuation, LevelBecomesHundredthsOfDecibel) {
  EXPECT_EQ(SoundChannels::VolumeFromLevel(0), -9999);
  EXPECT_EQ(SoundChannels::VolumeFromLevel(1), -4950);
  EXPECT_EQ(SoundChannels::VolumeFromLevel(90), -500);
  EXPECT_EQ(SoundChannels::VolumeFromLevel(100), 0);
}

// F1 and F2 lower and raise the music, F3 and F4 the sound, one level per press within 0 to 100. A
// press at either end still applies the volume and shows the gauge.
TEST_F(WindowProcTest, VolumeKeysClampApplyAndAlwaysShowTheGauge) {
  struct Case {
    int music, sound, key;
    int expectMusic, expectSound;
    bool musicChannel;  // which channel gets the attenuation
    int attenuation;
  };
  const Case cases[] = {
      {100, 50, VK_F2, 100, 50, true, 0},   // at the top: stays
      {0, 50, VK_F1, 0, 50, true, -9999},   // at the bottom: stays, silence
      {2, 50, VK_F1, 1, 50, true, -4950},   // down to 1
      {0, 50, VK_F2, 1, 50, true, -4950},   // up from 0
      {50, 100, VK_F4, 50, 100, false, 0},  // sound at the top
      {50, 1, VK_F3, 50, 0, false, -9999},  // sound down to 0
      {50, 0, VK_F3, 50, 0, false, -9999},  // and stays
      {50, 40, VK_F4, 50, 41, false, -2950},
  };
  for (const Case& c : cases) {
    SetVolumes(c.music, c.sound);
    seams.musicAttenuations.clear();
    seams.soundAttenuations.clear();
    seams.gaugeTimes.clear();
    // Starts from no code, so the last check of the round proves that the key press itself set
    // none.
    TheInputState().SetInput(0);
    WindowProc({WM_KEYDOWN, static_cast<std::uintptr_t>(c.key), 0});
    SCOPED_TRACE(::testing::Message()
                 << "music " << c.music << " sound " << c.sound << " key " << c.key);
    EXPECT_EQ(GlobalSystemData().MusicVolume(), c.expectMusic);
    EXPECT_EQ(GlobalSystemData().SoundVolume(), c.expectSound);
    const auto& applied = c.musicChannel ? seams.musicAttenuations : seams.soundAttenuations;
    const auto& other = c.musicChannel ? seams.soundAttenuations : seams.musicAttenuations;
    // Exactly one call with the new level's value: sound 40 goes to 41, which is 59 steps below
    // full, so -2950.
    EXPECT_EQ(applied, std::vector<int>{c.attenuation});
    EXPECT_TRUE(other.empty());
    // The gauge is asked to stay for 3000 ms, once per press.
    EXPECT_EQ(seams.gaugeTimes, std::vector<unsigned>{3000});
    EXPECT_EQ(TheInputState().RawInput(), 0) << "volume keys set no input code";
  }
}

// Keys pass their virtual-key code through, while buttons, wheel and drag have codes of their own.
// Only a positive wheel delta gives 275; zero falls in with the negative ones as 276.
TEST_F(WindowProcTest, MessagesBecomeInputCodes) {
  struct Case {
    WindowMessage message;
    int code;
  };
  const Case cases[] = {
      {{WM_KEYDOWN, VK_RETURN, 0}, 13},
      {{WM_KEYDOWN, 'S', 0}, 83},
      {{WM_KEYDOWN, VK_F5, 0}, VK_F5},
      {{WM_LBUTTONDOWN, MK_LBUTTON, 0}, 1},
      {{WM_RBUTTONDOWN, MK_RBUTTON, 0}, 2},
      {{WM_MBUTTONDOWN, MK_MBUTTON, 0}, 4},
      {{WM_MOUSEWHEEL, MakeWheelWParam(120), 0}, 275},
      {{WM_MOUSEWHEEL, MakeWheelWParam(-120), 0}, 276},
      {{WM_MOUSEWHEEL, MakeWheelWParam(0), 0}, 276},
      {{WM_MOUSEMOVE, MK_LBUTTON, 0}, 277},
  };
  for (const Case& c : cases) {
    TheInputState().SetInput(0);
    EXPECT_EQ(WindowProc(c.message), 0);
    EXPECT_EQ(TheInputState().RawInput(), c.code) << "message " << c.message.message;
  }
}

// The pending code is Return in all four rounds, so a button's release also clears a code that is
// not its own.
TEST_F(WindowProcTest, UpMessagesReleaseTheCodeOnceAPollHasSeenIt) {
  const WindowMessage ups[] = {
      {WM_KEYUP, VK_RETURN, 0}, {WM_LBUTTONUP, 0, 0}, {WM_RBUTTONUP, 0, 0}, {WM_MBUTTONUP, 0, 0}};
  for (const WindowMessage& up : ups) {
    TheInputState().SetInput(VK_RETURN);
    // Without this poll the press would count as unseen, and the release would leave it pending.
    TheInputState().Poll();
    WindowProc(up);
    EXPECT_EQ(TheInputState().RawInput(), 0) << "up message " << up.message;
  }
}

// A touchpad tap, or a key struck fast, sends the press and the release before any screen has
// polled: the press is still reported, once.
TEST_F(WindowProcTest, APressReleasedBeforeAnyPollIsReportedOnce) {
  struct Case {
    const char* name;
    WindowMessage down, up;
    int code;
  };
  const Case cases[] = {
      {"click", {WM_LBUTTONDOWN, MK_LBUTTON, 0}, {WM_LBUTTONUP, 0, 0}, 1},
      {"right click", {WM_RBUTTONDOWN, MK_RBUTTON, 0}, {WM_RBUTTONUP, 0, 0}, 2},
      {"Enter", {WM_KEYDOWN, VK_RETURN, 0}, {WM_KEYUP, VK_RETURN, 0}, VK_RETURN},
      {"Space", {WM_KEYDOWN, VK_SPACE, 0}, {WM_KEYUP, VK_SPACE, 0}, VK_SPACE},
  };
  InputState& input = TheInputState();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    input.ResetAll();
    platform.SetNow(1000);
    WindowProc(c.down);
    WindowProc(c.up);
    // Both messages are in before this first poll, which must still deliver the press.
    input.Poll();
    EXPECT_EQ(input.GetInput(), c.code);
    input.ClearInput();
    // Typed with Shift: the Shift goes up between the key's press and its release.
    WindowProc({WM_KEYDOWN, VK_SHIFT, 0});
    // Shift's own code is seen here, so the press that follows is the only one still unseen.
    input.Poll();
    WindowProc(c.down);
    // The release of another key must not wipe the unseen press, or fast typing of capitals would
    // lose letters.
    WindowProc({WM_KEYUP, VK_SHIFT, 0});
    WindowProc(c.up);
    input.Poll();
    EXPECT_EQ(input.GetInput(), c.code) << "with Shift";
    // Not cleared by the screen: still gone on the next poll, and no repeat of a key that is up.
    platform.SetNow(1500);
    // 500 ms after the press, beyond the 400 ms repeat delay: a timer left running would report
    // the key again here.
    input.Poll();
    EXPECT_EQ(input.GetInput(), 0);
    EXPECT_FALSE(input.Repeat().running);
    // The next press is reported at once.
    WindowProc(c.down);
    // The clock has not moved since the last poll, so no delay from the earlier press may hold
    // this one back.
    input.Poll();
    EXPECT_EQ(input.GetInput(), c.code);
  }
  // A drag is no press: the button's release ends it even before a poll has seen it.
  input.ResetAll();
  WindowProc({WM_LBUTTONDOWN, MK_LBUTTON, 0});
  // The press is seen here, so the drag code set by the next message is the one left unseen.
  input.Poll();
  WindowProc({WM_MOUSEMOVE, MK_LBUTTON, MakeMouseLParam(5, 5)});
  WindowProc({WM_LBUTTONUP, 0, 0});
  EXPECT_EQ(input.RawInput(), 0);
}

// A code already pending survives these messages. The double-click message adds no press of its
// own, so 'A' is not replaced by 1.
TEST_F(WindowProcTest, TimerAndMediaNotifyChangeNothing) {
  TheInputState().SetInput('A');
  WindowProc({WM_TIMER, 0, 0});
  WindowProc({MM_MCINOTIFY, 0, 0});
  WindowProc({WM_LBUTTONDBLCLK, 0, 0});
  EXPECT_EQ(TheInputState().RawInput(), 'A');
  EXPECT_TRUE(seams.calls.empty());
}

TEST_F(WindowProcTest, PaintPresentsTheBackSurfaceOnceTheScreenExists) {
  GameApp& app = TheGameApp();
  // The app is global and may still hold a screen from an earlier test, so it is dropped first.
  app.Release();
  WindowProc({WM_PAINT, 0, 0});
  EXPECT_EQ(platform.Frame().PresentCount(), 0) << "no screen output yet: nothing to show";
  ASSERT_EQ(app.SetupScreen(800, 600), 1);
  app.FillBackRect(RECT{0, 0, 800, 600}, RGB(1, 2, 3));
  WindowProc({WM_PAINT, 0, 0});
  EXPECT_EQ(platform.Frame().PresentCount(), 1);
  // The last pixel shows that the whole surface was presented. Frame values have red in the high
  // byte, unlike RGB(), which puts it in the low one.
  EXPECT_EQ(platform.Frame().At(799, 599), 0x010203u);
  app.Release();
}

TEST_F(WindowProcTest, StreamTickServicesTheMusic) {
  WindowProc({WM_STREAM_TICK, 0, 0});
  EXPECT_EQ(seams.calls, std::vector<std::string>{"ServiceMusicStream"});
}

TEST_F(WindowProcTest, DestroyQuitsStopsMusicAndRestoresTheDisplay) {
  // Saved before the switch to full screen, so that WM_DESTROY has a mode to restore.
  TheDisplayMode().Save();
  ASSERT_EQ(TheDisplayMode().EnterFullScreen(800, 600), 1);
  EXPECT_TRUE(platform.IsFullScreen());
  WindowProc({WM_DESTROY, 0, 0});
  // Entry 10 is the quit entry, so the next Tick returns 0.
  EXPECT_EQ(TheGameApp().currentScene, 10);
  EXPECT_EQ(seams.calls, std::vector<std::string>{"StopMusic"});
  EXPECT_FALSE(platform.IsFullScreen());
  EXPECT_EQ(TheDisplayMode().Changed(), 0);
}

// F4 closes only with the Alt bit set in lParam, and Alt with another key does nothing. Closing
// shows up as a WM_DESTROY in the platform's queue.
TEST_F(WindowProcTest, CloseAndAltF4LeadToDestroyButPlainF4DoesNot) {
  struct Case {
    WindowMessage message;
    bool closes;
  };
  const Case cases[] = {
      {{WM_CLOSE, 0, 0}, true},
      {{WM_SYSKEYDOWN, VK_F4, kAltDownBit}, true},
      {{WM_SYSKEYDOWN, VK_F4, 0}, false},
      {{WM_SYSKEYDOWN, VK_F5, kAltDownBit}, false},
  };
  for (const Case& c : cases) {
    // A new platform for each case, so no message left by the case before can be mistaken for this
    // one's.
    HeadlessPlatform fresh;
    SetActivePlatform(&fresh);
    fresh.CreateMainWindow(ByteString("test"), 800, 600);
    WindowProc(c.message);
    WindowMessage next;
    // PeekMessage returns false on an empty queue, and next is read only when a message was found.
    bool destroyed = fresh.PeekMessage(next) && next.message == WM_DESTROY;
    EXPECT_EQ(destroyed, c.closes) << c.message.message << " " << c.message.wParam;
  }
  // The platforms of the loop are gone by now, so the fixture's own is made active again.
  SetActivePlatform(&platform);
}

}  // namespace
}  // namespace kestra
