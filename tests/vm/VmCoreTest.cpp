// The step loop and its yield rule, waits on the virtual clock, gosub limits, read marks, skip
// mode after a choice, and the debug monitor, on scripts compiled by the real compiler.
#include <gtest/gtest.h>

#include <algorithm>

#include "VmHarness.h"
#include "app/GameApp.h"
#include "app/InputState.h"
#include "platform/headless/HeadlessPlatform.h"

namespace kestra::test {
namespace {

std::uint32_t Resume(const VmRig& r) { return r.store->Live().ResumePosition(); }

TEST(VmStep, FlagsThenMessageRunInOneStepAndTheNextStepGoesOn) {
  VmRig r;
  r.Load(
      "FlagSet f1 5\r\nFlagAdd f1 3\r\n\"first line\"\r\n"
      "FlagSet f2 9\r\n\"second line\"\r\n");
  r.Step();
  EXPECT_EQ(r.Local(1), 8);
  EXPECT_EQ(r.Local(2), 0);
  EXPECT_EQ(r.vm->LastOpcode(), 233);
  // The message's opcode sits after two 8-byte flag commands.
  EXPECT_EQ(Resume(r), 12u + 8 + 8);
  EXPECT_TRUE(r.system->IsRead(0));
  EXPECT_FALSE(r.system->IsRead(1));
  EXPECT_EQ(r.Take(), List("StopMouths()", "PushEntry(-,-,first line)", "ComposeEntry(0)",
                           "RestartTyping()", "StopVoice()"));
  r.Step();
  EXPECT_EQ(r.Local(2), 9);
  EXPECT_TRUE(r.system->IsRead(1));
  EXPECT_EQ(r.rec.commandsBegun, 5);
  // Local flags live in the record only: nothing was written to disk.
  EXPECT_TRUE(ReadFileBytes(r.dir + "/v2_system.dat").empty());
}

TEST(VmStep, EveryCommandRecordsItsBlockPosition) {
  VmRig r;
  r.Load("FlagSet f1 1\r\nKeyWait\r\n");
  r.Step();
  EXPECT_EQ(r.store->Live().BlockPosition(), 20u);  // the KeyWait, the command that yielded
  EXPECT_EQ(r.app.game.requested, List(11));
}

TEST(VmStep, WaitYieldsAndRunsOnTheVirtualClock) {
  HeadlessPlatform platform;
  SetActivePlatform(&platform);
  platform.SetNow(1000);
  {
    GameApp app;
    auto scene = std::make_unique<FakeScene>();
    FakeScene* game = scene.get();
    app.InstallScene(2, std::move(scene));
    app.SetScene(2);
    VmRig r;
    r.Load("Sleep 500\r\nFlagSet f1 1\r\nSleep 500\r\nFlagSet f1 2\r\nKeyWait\r\n");
    AppShellService shell(&app);
    r.vm->SetShell(&shell);
    r.Step();
    EXPECT_EQ(r.vm->LastOpcode(), 100);  // below 180, and still the step ends
    EXPECT_EQ(r.Local(1), 0);
    EXPECT_EQ(app.IsWaiting(), 1);
    platform.Sleep(500);
    EXPECT_EQ(app.IsWaiting(), 1);
    platform.Sleep(1);
    EXPECT_EQ(app.IsWaiting(), 0);
    // While the game screen skips, the same wait lasts a single millisecond.
    game->mode = 6;
    r.Step();
    EXPECT_EQ(r.Local(1), 1);
    EXPECT_EQ(app.IsWaiting(), 1);
    platform.Sleep(2);
    EXPECT_EQ(app.IsWaiting(), 0);
    r.Step();
    EXPECT_EQ(r.Local(1), 2);
  }
  SetActivePlatform(nullptr);
}

TEST(VmStep, ExtendedWaitCountsTenthsOfASecond) {
  VmRig r;
  r.Load("KestraScript\r\nWait 5\r\nSleep 5\r\nKeyWait\r\n");
  r.Step();
  r.Step();
  EXPECT_EQ(r.app.waits, List(500, 5));
}

TEST(VmStep, FallingIntoTheNextCaseYieldsThere) {
  VmRig r;
  r.Load(
      "Select\r\ncase one\r\nFlagSet f1 1\r\ncase two\r\nFlagSet f2 1\r\nbreak\r\n"
      "endselect\r\nFlagSet f3 1\r\nKeyWait\r\n");
  r.Step();
  EXPECT_EQ(r.vm->LastOpcode(), 200);
  r.vm->SkipToChoice(1);
  r.Step();  // runs case one's body and stops on the case command of case two
  EXPECT_EQ(r.vm->LastOpcode(), 201);
  EXPECT_EQ(r.Local(1), 1);
  EXPECT_EQ(r.Local(2), 0);
  r.Step();
  EXPECT_EQ(r.Local(2), 1);
  EXPECT_EQ(r.Local(3), 1);
}

TEST(VmGosub, EleventhNestedGosubWarnsJumpsAndReturnsToTheTenthAddress) {
  VmRig r;
  r.Load(
      "FlagSet f1 0\r\nGosub deep\r\nFlagSet f3 1\r\nKeyWait\r\n"
      "Label deep\r\nFlagAdd f1 1\r\nFlagCheckGosub f1 < 11 deep\r\nFlagAdd f2 1\r\nReturn\r\n");
  r.Step();
  EXPECT_EQ(r.Local(1), 11);  // eleven entries: the last gosub jumped without storing
  EXPECT_EQ(r.boxes, List("GOSUBで飛べる限界を超えました"));
  EXPECT_EQ(r.Local(2), 10);  // ten returns found their address; the last one came home
  EXPECT_EQ(r.Local(3), 1);
  EXPECT_EQ(r.vm->LastOpcode(), 184);
  EXPECT_EQ(r.store->Live().Fields().GetU(save_record::kGosubDepth), 0u);
}

TEST(VmGosub, ReturnWithAnEmptyStackWarnsAndGoesOn) {
  VmRig r;
  r.Load("Return\r\nFlagSet f1 1\r\nKeyWait\r\n");
  r.Step();
  EXPECT_EQ(r.boxes, List("GOSUBで飛べる限界を超えました"));
  EXPECT_EQ(r.Local(1), 1);
}

TEST(VmGosub, StackLivesInTheRecordSoALoadedGameReturnsToItsCaller) {
  VmRig r;
  r.Load("Gosub sub\r\nFlagSet f2 1\r\nKeyWait\r\nLabel sub\r\n\"in sub\"\r\nReturn\r\n");
  r.Step();
  const SaveRecord saved = r.store->Live();
  EXPECT_EQ(saved.Fields().GetU(save_record::kGosubDepth), 1u);
  EXPECT_EQ(saved.Fields().GetU(save_record::kGosubStack, 0), 12u + 5);

  VmRig other;
  other.Load("Gosub sub\r\nFlagSet f2 1\r\nKeyWait\r\nLabel sub\r\n\"in sub\"\r\nReturn\r\n");
  other.store->Live() = saved;
  other.vm->SetPosition(saved.ResumePosition());
  other.Step();  // shows the message again
  other.Step();  // returns and runs on
  EXPECT_EQ(other.Local(2), 1);
  EXPECT_EQ(other.vm->LastOpcode(), 184);
}

TEST(VmReadMarks, NewMessagesStopSkippingUnlessUnreadMayBeSkipped) {
  VmRig r;
  r.Load("\"a\"\r\n\"b\"\r\n");
  r.Step();
  EXPECT_EQ(r.vm->SkipStopFlag(), 1);
  r.vm->SetPosition(ScriptVM::kFirstCommand);  // the same message in a later game
  r.Step();
  EXPECT_EQ(r.vm->SkipStopFlag(), 0);
  r.system->SetSkipUnread(1);
  r.Step();  // "b" is new, but the settings let skipping run over it
  EXPECT_EQ(r.vm->SkipStopFlag(), 0);
  EXPECT_TRUE(r.system->IsRead(1));
}

TEST(VmChoice, SkipModePassesOtherCasesWithoutEffectAndStopsAfterTheChosenOne) {
  VmRig r;
  r.Load(
      "FlagSet f9 4\r\nSelect\r\ncase 北へ\r\nFlagSet f1 1\r\nGosub never\r\n\"path "
      "a\"\r\nbreak\r\n"
      "case 南へ\r\nFlagSet f1 2\r\n\"path b\"\r\nbreak\r\nendselect\r\n"
      "FlagSet f3 7\r\nKeyWait\r\nLabel never\r\nFlagSet f8 1\r\nReturn\r\n");
  r.Step();
  EXPECT_EQ(r.vm->LastOpcode(), 200);
  const std::uint32_t choiceAt = 12 + 8;
  EXPECT_EQ(Resume(r), choiceAt);
  EXPECT_EQ(r.store->Live().BlockPosition(), 0u);
  EXPECT_EQ(r.Take(), List("RefreshWindow()", "Open(2)", "AddChoice(0,北へ)", "AddChoice(1,南へ)",
                           "PushEntry(-,,選択肢@n1. 北へ@n2. 南へ@n)"));

  r.vm->SkipToChoice(2);
  EXPECT_EQ(r.vm->LastOpcode(), 201);
  EXPECT_EQ(r.vm->ChosenCase(), 2);
  EXPECT_EQ(r.Local(1), 0);
  EXPECT_EQ(r.Local(8), 0);  // the gosub of case 1 was read, not taken
  EXPECT_TRUE(r.Take().empty());
  EXPECT_TRUE(r.system->IsRead(0));  // passed messages are marked read
  EXPECT_EQ(Resume(r), choiceAt);    // but a save now still resumes at the choice

  r.Step();
  EXPECT_EQ(r.Local(1), 2);
  EXPECT_EQ(r.vm->LastOpcode(), 233);
  EXPECT_EQ(r.Take()[1], "PushEntry(-,-,path b)");
  r.Step();
  EXPECT_EQ(r.Local(3), 7);
  EXPECT_EQ(r.Local(9), 4);
}

TEST(VmChoice, ChoiceTextsNamingStringFlagsShowTheirContents) {
  VmRig r;
  r.aliases.AddAlias("name", "s4");
  r.Load(
      "StringSet s3 太郎\r\nStringSet s4 花子\r\nSelect\r\ncase @s3\r\nbreak\r\ncase @{name}\r\n"
      "break\r\nendselect\r\n");
  r.Step();
  const auto calls = r.Take();
  EXPECT_EQ(calls[2], "AddChoice(0,太郎)");
  EXPECT_EQ(calls[3], "AddChoice(1,花子)");
}

TEST(VmProgram, RestartRunsFromTheFirstCommandInsideTheSameStep) {
  VmRig r;
  r.Load("FlagAdd f1 1\r\nFlagCheck f1 >= 2 done\r\nProgram 1 0\r\nLabel done\r\nKeyWait\r\n");
  r.Step();
  EXPECT_EQ(r.Local(1), 2);
  EXPECT_EQ(r.vm->LastOpcode(), 240);
  EXPECT_EQ(r.Take(), List("ResetStage()"));
  EXPECT_EQ(r.app.game.requested, List(11));
}

TEST(VmProgram, EndOfGameGoesToTheTrialTitleAndQuitEndsTheProgram) {
  VmRig r;
  r.Load("Program 0 0\r\nProgram 2 0\r\nProgram 7 0\r\nKeyWait\r\n");
  TheInputState().SetInput(1);
  r.Step();
  EXPECT_EQ(r.Take(), List("FadeOutMusic(3)"));
  EXPECT_EQ(r.app.game.resets, 1);
  EXPECT_EQ(TheInputState().RawInput(), 0);
  EXPECT_EQ(r.app.sceneChanges, List(9));
  EXPECT_EQ(r.Global(111), 1);
  // The flag is for the title screen to read now; it does not write the file by itself.
  EXPECT_TRUE(ReadFileBytes(r.dir + "/v2_system.dat").empty());
  r.Step();
  EXPECT_EQ(r.app.sceneChanges, List(9, 10));
  r.Step();  // another action does nothing but yield
  EXPECT_EQ(r.vm->LastOpcode(), 240);
  EXPECT_EQ(r.app.sceneChanges, List(9, 10));
}

TEST(VmProgram, AScriptThatOnlyRestartsStopsWithAnErrorInsteadOfRecursing) {
  VmRig r;
  r.Load("Program 1 0\r\n");
  r.Step();
  EXPECT_TRUE(r.vm->Faulted());
  EXPECT_EQ(r.boxes.size(), 1u);
}

TEST(VmEvents, EventAreasBecomeTheEnabledHitAreas) {
  VmRig r;
  r.Load(
      "EventInit\r\nEventSet 10 20 30 40 5 0\r\nEventSet 100 200 50 60 7 9\r\nEventStart\r\n"
      "FlagSet f1 1\r\n");
  TheInputState().SetArea(3, 0, 0, 1, 1);
  r.Step();
  EXPECT_EQ(r.Local(0), -1);
  EXPECT_EQ(r.app.game.requested, List(18));
  EXPECT_EQ(r.vm->LastOpcode(), 182);
  EXPECT_EQ(r.Local(1), 0);
  r.vm->InstallEventAreas();
  const InputState& in = TheInputState();
  EXPECT_EQ(in.Area(3).enabled, 0);
  EXPECT_EQ(in.Area(5).enabled, 1);
  EXPECT_EQ(in.Area(5).x, 10);
  EXPECT_EQ(in.Area(5).height, 40);
  EXPECT_EQ(in.Area(7).width, 50);
  EXPECT_EQ(r.vm->Events()[1].values[5], 9);
  TheInputState().ResetAll();
}

TEST(VmEvents, MoreThanTwentyAreasAreDroppedNotWrittenPastTheTable) {
  VmRig r;
  std::string src = "EventInit\r\n";
  for (int i = 0; i < 25; ++i) src += "EventSet 0 0 1 1 " + std::to_string(i) + " 0\r\n";
  r.Load(src + "KeyWait\r\n");
  r.Step();
  ASSERT_EQ(r.vm->Events().size(), 20u);
  EXPECT_EQ(r.vm->Events()[19].values[4], 19);
}

TEST(VmMonitor, DebugModeTellsTheMonitorWhereEachCommandBegins) {
  const std::string src = "FlagSet f1 1\r\nFlagSet f2 2\r\nKeyWait\r\n";
  for (int debugMode : {0, 1}) {
    VmRig r;
    r.Load(src);
    r.scenario.debugMode = debugMode;
    r.scenario.lineMap = ReadLineMap(r.lineMapBytes);
    for (int i = 0; i < 3; ++i) r.vm->ExecuteOne(0);
    if (debugMode == 0) {
      EXPECT_TRUE(r.rec.monitorPositions.empty());
      continue;
    }
    // Each command reports the position just after its opcode, which the line map ties to the
    // command's source line (a line value is the zero-based line minus one).
    ASSERT_EQ(r.rec.monitorPositions.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      const auto entry = std::find_if(
          r.scenario.lineMap.begin(), r.scenario.lineMap.end(),
          [&](const LineMapEntry& e) { return e.position == r.rec.monitorPositions[i]; });
      ASSERT_NE(entry, r.scenario.lineMap.end()) << i;
      EXPECT_EQ(entry->line, static_cast<int>(i) - 1);
    }
    EXPECT_EQ(r.rec.monitorPositions[0], ScriptVM::kFirstCommand + 1);
    // In debug mode the flag window hears of every change.
    EXPECT_NE(std::find(r.rec.calls.begin(), r.rec.calls.end(), "FlagChanged(61,2)"),
              r.rec.calls.end());
  }
}

}  // namespace
}  // namespace kestra::test
