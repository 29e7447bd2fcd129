// The stage's links to the overlay under scripts run by the real interpreter: what a composed
// background and its drawn layers start, what a cleared layer and the next line end, and a game
// saved while everything moves coming back with its animations from their first frame.
#include <gtest/gtest.h>

#include <memory>

#include "AnimRig.h"
#include "vm/Stage.h"
#include "vm/StageInstall.h"
#include "vm/VmHarness.h"

namespace kestra::test {
namespace {

// The recorder's message window hands back the speaker's name with a star, as its conversion.
constexpr const char* kDefine =
    "SetMepachi chA 0 300 60 30 70 80\n"
    "SetKutiGroup 0 ヒロ*\n"
    "SetKutiAnime chA 100 300 40 20 80 100\n"
    "SetFullGroup 0 bg01\n"
    "SetFullAnime 0 600 40 20 100 50 100 300 0 3\n";

// In the base command set, where CgMid takes its layer, x and picture.
constexpr const char* kStory =
    "CgFull bg01\n"
    "CgMid 0 300 chA\n"
    "Effect 0\n"
    "\"w0000001ヒロ「こんにちは」\"\n"
    "CgMidClear 0\n"
    "Effect 0\n"
    "\"おわり\"\n";

// A stage over the rig's output, linked to the rig's overlay as the game links them.
struct LinkedStage {
  LinkedStage() : rig(true) {
    rig.Define(kDefine);
    vm.Load(kStory);
    StageHooks h;
    h.loadPicture = [this](Surface* s, const ByteString& name) -> int {
      if (name == "bg01") {
        s->Create(800, 680);
        rig.Fill(s, [](int x, int y) { return Where(x, y, y < 600 ? 0 : 3); });
        return 1;
      }
      if (name == "chA") {
        s->Create(400, 390);
        rig.Fill(s, [](int x, int y) {
          return x < 200 ? Where(x, y, y < 300 ? 1 : 2) : RGB(255, 255, 255);
        });
        return 1;
      }
      return 0;
    };
    h.transition = [this](BlitSurface* s, int n, const TransitionParams& p) {
      rig.engine.Transition(s, n, p);
    };
    AddHudLinks(h, [this]() -> HudService& { return rig.hud; });
    stage = std::make_unique<Stage>(rig.out.get(), *vm.store, vm.system.get(), &rig.define, h);
    VmServices s = vm.vm->InstalledServices();
    s.stage = stage.get();
    s.hud = &rig.hud;
    vm.vm->SetServices(s);
  }
  // Draws a frame every 10 ms for `ms`.
  void Run(int ms) {
    for (int t = 0; t < ms; t += 10) {
      rig.Advance(10);
      rig.hud.DrawAnimations(rig.back);
    }
  }
  const CharacterAnimations& A() const { return rig.hud.Animations(); }

  AnimRig rig;
  VmRig vm;
  std::unique_ptr<Stage> stage;
};

TEST(StageLinks, TheStageStartsWhatItShowsAndEndsWhatItTakesAway) {
  LinkedStage s;
  s.vm.Step();  // up to the speaker's line
  // CgMid 0 300: the 200-wide figure's left edge at 200; its blink entry stands it at 300.
  ASSERT_TRUE(s.A().LoopActive(0)) << "the background's loop";
  ASSERT_TRUE(s.A().BlinkActive(0)) << "the character's blink";
  ASSERT_TRUE(s.A().MouthActive(0)) << "the speaker's mouth";
  EXPECT_EQ(s.A().MouthDestination(0).x, 200 + 80);
  EXPECT_EQ(s.A().MouthDestination(0).y, 100 + 600 - 300);

  s.rig.voice = true;
  s.rig.hud.DrawAnimations(s.rig.back);
  EXPECT_EQ(s.A().LoopFrame(0), 0);
  EXPECT_EQ(s.A().MouthFrame(0), 1);
  const std::uint32_t closed = AnimRig::Mix(Where(290, 405, 0), Where(90, 105, 1), 255);
  EXPECT_EQ(s.rig.Pixel(290, 405), AnimRig::Mix(Where(290, 405, 0), Where(110, 325, 2), 255));

  // The player goes on: before the next command the mouth is closed again on the screen; the
  // cleared layer takes its blink and mouth along; the loop starts again with the new Effect.
  s.vm.Step();
  EXPECT_FALSE(s.A().BlinkActive(0));
  EXPECT_FALSE(s.A().MouthActive(0));
  EXPECT_TRUE(s.A().LoopActive(0));
  s.rig.hud.DrawAnimations(s.rig.back);
  EXPECT_EQ(s.rig.Pixel(290, 405), s.rig.Expect(Where(290, 405, 0))) << "the character is gone";
  EXPECT_NE(closed, s.rig.Pixel(290, 405));
}

TEST(StageLinks, AGameSavedWhileEverythingMovesLoadsWithItsAnimationsFromTheirFirstFrame) {
  LinkedStage s;
  s.rig.hud.SetBlinkTiming(100, 0, 10000);
  s.vm.Step();
  s.rig.voice = true;
  s.Run(250);
  ASSERT_EQ(s.A().LoopFrame(0), 2);
  ASSERT_EQ(s.A().BlinkFrame(0), 1);
  ASSERT_GE(s.A().MouthFrame(0), 0);
  // Nothing of what moves is kept in the record: it is the same a moment later.
  const SaveRecord saved = s.vm.store->Live();
  s.Run(170);
  EXPECT_TRUE(saved == s.vm.store->Live());

  // The story goes on, then the saved game is loaded back.
  s.vm.Step();
  s.vm.store->Live() = saved;
  s.stage->RebuildStage();
  EXPECT_TRUE(s.A().LoopActive(0));
  EXPECT_TRUE(s.A().BlinkActive(0));
  EXPECT_FALSE(s.A().MouthActive(0)) << "a mouth speaks only for a line it was started by";
  s.rig.hud.DrawAnimations(s.rig.back);
  EXPECT_EQ(s.A().LoopFrame(0), 0) << "from the first frame";
  EXPECT_EQ(s.A().BlinkFrame(0), -1) << "the eyes open until the next blink is due";
  s.Run(100);
  EXPECT_EQ(s.A().LoopFrame(0), 1);
  EXPECT_EQ(s.A().BlinkFrame(0), 1);
}

}  // namespace
}  // namespace kestra::test
