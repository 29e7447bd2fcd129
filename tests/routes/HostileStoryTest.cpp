// Damaged and hostile compiled scenarios: a clear reason, never a hang or a crash; and the story
// state a branch comes back to is the one it left.
#include <gtest/gtest.h>

#include <random>

#include "common/TestPaths.h"
#include "routes/RouteRig.h"
#include "routes/StoryRunner.h"
#include "routes/StoryState.h"
#include "save/SaveRecord.h"
#include "save/SystemData.h"
#include "script/ScenarioFile.h"
#include "vm/ScriptVM.h"

namespace kestra::test {
namespace {

using routes::EndingKind;

// Feeds broken scenario files, altered command bytes and endless stories to the loader and the
// explorer, and checks that they finish with a reason or at a limit. Branchy is the common source:
// it mixes a random draw, a choice, a gosub, a jump back to the top, an event area and the map,
// and tests damage its compiled form or play it as it is. The last test leaves the explorer aside
// and drives a StoryRunner itself: key, capture, changes, restore, key again.
StorySource Branchy() {
  StorySource s;
  s.lines = {"Label top",        "\"最初\"",
             "FlagRand f2 0 40", "Select (3)",
             "case \"一\"",      "  FlagAdd f1 1",
             "  gs sub",         "  break",
             "case \"二\"",      "  StringSet s3 \"名前\"",
             "  Goto top",       "case \"三\"",
             "  EventInit",      "  EventSet 0 0 100 100 2 0",
             "  EventStart",     "  break",
             "endselect",        "Map f1",
             "Program 0 0",      "Label sub",
             "\"寄り道\"",       "Return"};
  return s;
}

TEST(HostileStory, DamagedFilesAreRefusedWithAReason) {
  const std::string dir = ScratchDir("routes-damaged");
  routes::StoryFiles files;
  std::string why;
  EXPECT_FALSE(routes::LoadStoryFiles(dir, files, &why));
  EXPECT_NE(why.find("not found"), std::string::npos) << why;

  WriteFileBytes(dir + "/v2_sce.dat", "not a scenario at all");
  EXPECT_FALSE(routes::LoadStoryFiles(dir, files, &why));
  EXPECT_NE(why.find("not a compiled scenario"), std::string::npos) << why;

  // Scrambled properly, but its tables point past its end.
  routes::StoryFiles good = CompileStory(Branchy());
  std::vector<std::uint8_t> plain = good.scenario.commands;
  // Cut before scrambling, so the file still unscrambles and the refusal comes from its contents,
  // with another reason than above.
  plain.resize(plain.size() / 2);
  std::vector<std::uint8_t> scrambled;
  ASSERT_TRUE(ScrambleBytes(plain, scrambled));
  WriteFileBytes(dir + "/v2_sce.dat", std::string(scrambled.begin(), scrambled.end()));
  EXPECT_FALSE(routes::LoadStoryFiles(dir, files, &why));
  EXPECT_NE(why.find("damaged"), std::string::npos) << why;
}

TEST(HostileStory, AJumpOutOfTheCommandsStopsThatRouteWithItsReason) {
  StorySource s;
  s.lines = {"\"最初\"", "Goto far", "Label far", "Program 0 0"};
  routes::StoryFiles files = CompileStory(s);
  // The goto's target, just after its opcode, sent past the end of the commands.
  std::vector<std::uint8_t>& bytes = files.scenario.commands;
  // Compares single bytes, not whole commands, so nothing ahead of the goto may hold a byte equal
  // to its opcode.
  std::uint32_t at = 12;
  while (at < bytes.size() && bytes[at] != kOpGoto) ++at;
  // Fails here if no goto was found, before the writes below could run past the end.
  ASSERT_LT(at + 4, bytes.size());
  bytes[at + 1] = bytes[at + 2] = bytes[at + 3] = 0x7F;
  const routes::RouteReport r = Explore(files);
  ASSERT_EQ(r.endings.size(), 1u);
  EXPECT_EQ(r.endings[0].kind, EndingKind::kStopped);
  EXPECT_NE(r.endings[0].reason.find("outside the commands"), std::string::npos)
      << r.endings[0].reason;
  EXPECT_EQ(r.endings[0].line, s.LineOf("Goto far"));
}

TEST(HostileStory, AStoryOfEverNewStatesStopsAtTheLimit) {
  StorySource s;
  // Each lap raises f1, so the same message is met in a new state and the story does not close
  // into a known loop.
  s.lines = {"Label top", "FlagInc f1", "\"また一つ\"", "Goto top"};
  routes::StoryFiles files = CompileStory(s);
  routes::ExploreOptions options;
  options.maxStates = 500;
  const routes::RouteReport r = Explore(files, options);
  EXPECT_FALSE(r.complete);
  EXPECT_EQ(r.states, 500u);
  EXPECT_NE(r.stopReason.find("--max-states"), std::string::npos) << r.stopReason;
}

TEST(HostileStory, MangledCommandStreamsEndEveryExploration) {
  const routes::StoryFiles base = CompileStory(Branchy());
  // The fixed seed and the plain % give the same damage in each run, so a round number in a
  // failure can be played again.
  std::mt19937 random(20240601);
  routes::ExploreOptions options;
  options.maxStates = 2'000;
  options.stepCommandLimit = 20'000;
  options.totalCommandLimit = 2'000'000;
  const std::uint32_t end = base.StreamEnd();
  for (int round = 0; round < 300; ++round) {
    routes::StoryFiles files = base;
    std::vector<std::uint8_t>& bytes = files.scenario.commands;
    const int changes = 1 + static_cast<int>(random() % 6);
    for (int k = 0; k < changes; ++k) {
      // From 12 up to end - 1. The same byte can be drawn twice or get its old value, so a round
      // may change fewer bytes than changes says.
      const std::uint32_t at = 12 + random() % (end - 12);
      bytes[at] = static_cast<std::uint8_t>(random());
    }
    const routes::RouteReport r = Explore(files, options);
    EXPECT_LE(r.states, options.maxStates) << "round " << round;
    // The total may be overshot by at most one step.
    EXPECT_LE(r.commands, options.totalCommandLimit + options.stepCommandLimit)
        << "round " << round;
    for (const routes::EndingReport& e : r.endings) {
      // Damaged bytes may still make a story that ends normally, so a reason is asked of faults
      // only.
      if (routes::IsFault(e.kind)) {
        EXPECT_FALSE(e.reason.empty()) << "round " << round;
      }
    }
  }
}

TEST(StoryState, ASnapshotPutsBackEverythingTheStateKeyReads) {
  routes::StoryFiles files = CompileStory(Branchy());
  routes::AllAssets assets;
  routes::StoryRunner runner(files, assets);
  runner.Start(ScriptVM::kFirstCommand);
  runner.Advance(1000);
  ScriptVM& vm = runner.Vm();
  vm.Flags().SetString(7, ByteString(Utf8ToSjis("前")));
  // Values other than zero, so a restore that merely cleared the state would not pass.
  runner.Live().SetNumericFlag(799, -5);
  runner.System().SetGlobalFlag(3, 9);
  const routes::StateKey before = runner.Key();
  const routes::StorySnapshot snapshot = runner.Capture();

  // Every part changed: flags of each kind, a string, the gosub stack, events, aliases, the PC.
  vm.Flags().SetString(7, ByteString(Utf8ToSjis("後")));
  vm.Flags().SetString(120, ByteString("x"));
  runner.Live().SetNumericFlag(799, 0);
  runner.Live().SetNumericFlag(0, 1);
  runner.System().SetGlobalFlag(3, 0);
  runner.System().SetCgFlag(599, 1);
  runner.System().Fields().Set32(system_data::kSceneFlags, 99, 1);
  vm.Gosub(40, 50);
  vm.AddEvent(EventRecord{{1, 2, 3, 4, 5, 6}});
  vm.Aliases().AddAlias(ByteString("added"), ByteString("f9"));
  vm.SetPosition(40);
  // Without this the equality after the restore would prove nothing.
  EXPECT_NE(runner.Key(), before);

  runner.Restore(snapshot);
  EXPECT_EQ(runner.Key(), before);
  // The parts are also checked one by one, which names the part that failed to come back.
  EXPECT_EQ(U(vm.Flags().String(7)), "前");
  EXPECT_TRUE(vm.Flags().String(120).Empty());
  EXPECT_EQ(runner.Live().NumericFlag(799), -5);
  EXPECT_EQ(runner.System().GlobalFlag(3), 9);
  EXPECT_EQ(runner.System().CgFlag(599), 0);
  EXPECT_EQ(runner.Live().Fields().GetU(save_record::kGosubDepth), 0u);
  EXPECT_TRUE(vm.Events().empty());
  EXPECT_EQ(vm.Aliases().Count(), files.aliases.Count());
}

}  // namespace
}  // namespace kestra::test
