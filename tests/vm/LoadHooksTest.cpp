// Loading a saved game through the interpreter's hooks: the services are called in the load
// sequence's order and the story resumes at the saved message.
#include <gtest/gtest.h>

#include <algorithm>

#include "VmHarness.h"
#include "vm/VmLoadHooks.h"

namespace kestra::test {
namespace {

TEST(VmLoadHooks, ALoadedGameShowsItsMessageAgainAndRunsOn) {
  VmRig r;
  r.Load(
      "FlagSet f1 1\r\n\"first\"\r\nSoundEffectPlayLoop rain\r\nMusicPlay 4\r\n\"second\"\r\n"
      "FlagSet f2 5\r\nKeyWait\r\n");
  r.store->SetClock([] { return LocalTime{}; });
  r.Step();
  r.Step();
  r.store->Live().Fields().SetU(save_record::kMusicNumber, 0, 4);  // as the channel records it
  ASSERT_EQ(r.store->Save(90), 1);
  r.store->Live().Fields().SetText(save_record::kMovieName, 0, "op");
  ASSERT_EQ(r.store->Save(91), 1);
  r.Step();
  EXPECT_EQ(r.Local(2), 5);

  VmLoadHooks hooks(*r.vm);
  r.store->SetLoadHooks(&hooks);
  r.Take();
  r.app.game.requested.clear();
  EXPECT_EQ(r.store->Load(91), 2);
  // The replaced game's choice closes before the stage is rebuilt for the loaded one.
  EXPECT_EQ(r.Take(), List("ResetMessageWindow()", "StopMusic()", "PlayMusic(4)", "CloseChoice()",
                           "RebuildStage()", "PlayLoopSound(rain)", "HideWaitCursor()",
                           "RestartMovie(op,0,0,0,0)", "CloseChoice()", "StopMouths()",
                           "PushEntry(-,-,second)", "ComposeEntry(0)", "RestartTyping()",
                           "StopVoice()"));
  EXPECT_EQ(r.app.game.requested, List(1));
  EXPECT_EQ(r.vm->LastOpcode(), 233);
  r.Step();
  EXPECT_EQ(r.Local(2), 5);

  // Slots below 90 do not restart a movie.
  r.Take();
  EXPECT_EQ(r.store->Load(90), 2);
  const auto calls = r.Take();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "RestartMovie(op,0,0,0,0)"), 0);
}

}  // namespace
}  // namespace kestra::test
