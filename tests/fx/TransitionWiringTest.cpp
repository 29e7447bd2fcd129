// The engine as start-up wires it: a transition keeps the window procedure live (volume keys)
// and services the music stream once per frame, and teardown returns its work surface.
#include <gtest/gtest.h>

#include <vector>

#include "app/GameApp.h"
#include "app/ShellSeams.h"
#include "gfx/BlitSurface.h"
#include "gfx/ScreenEffects.h"
#include "gfx/ScreenOutput.h"
#include "gfx/TransitionEngine.h"
#include "platform/headless/HeadlessPlatform.h"

namespace kestra {
namespace {

// The real start-up seams, with the sound side recorded instead of played.
class SoundRecordingSeams : public ShellSeams {
 public:
  void ServiceMusicStream() override { ++services; }
  void ApplyMusicVolume(int attenuation) override { music.push_back(attenuation); }
  void ShowVolumeGauge(std::uint32_t) override {}
  int services = 0;
  std::vector<int> music;
};

TEST(TransitionWiringTest, TransitionsPumpTheWindowProcedureAndServiceTheMusic) {
  PlatformOptions options;
  options.maxMs = 100000000;
  HeadlessPlatform platform(options);
  SetActivePlatform(&platform);
  SoundRecordingSeams seams;
  SetSeams(&seams);
  ASSERT_TRUE(platform.CreateMainWindow("wiring", 800, 600));
  GameApp& app = TheGameApp();
  ASSERT_EQ(app.SetupScreen(800, 600), 1);
  const int surfacesBefore = app.Output()->Count();
  seams.InitTransitions();
  seams.InitScreenEffects();
  EXPECT_EQ(app.Output()->Count(), surfacesBefore + 7);

  BlitSurface* picture = app.Output()->CreateBlitSurface(0);
  ASSERT_EQ(picture->Create(800, 600), 0);
  picture->FillRect(RGB(200, 10, 10), nullptr);
  for (int i = 0; i < 5; ++i) platform.PostMessage(WindowMessage{WM_KEYDOWN, VK_F1, 0});
  EXPECT_EQ(TheTransitionEngine().Transition(picture, 20), 1);
  // Three frames: three messages reached the window procedure, three music services.
  EXPECT_EQ(seams.services, 3);
  EXPECT_EQ(seams.music.size(), 3u);
  EXPECT_EQ(platform.Frame().At(400, 300), 0xC80A0Au);

  // An effect started by the scenario sets the wake-up timer through the platform.
  TheScreenEffects().Start(3);
  TheScreenEffects().Stop();

  app.Output()->Remove(picture);
  seams.ReleaseScreenEffects();
  seams.ReleaseTransitions();
  EXPECT_EQ(app.Output()->Count(), surfacesBefore);
  EXPECT_EQ(TheTransitionEngine().WorkSurface(), nullptr);
  app.Release();
  SetSeams(nullptr);
  platform.DestroyMainWindow();
  SetActivePlatform(nullptr);
}

}  // namespace
}  // namespace kestra
