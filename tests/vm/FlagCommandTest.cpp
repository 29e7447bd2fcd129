// Flag arithmetic, comparisons with their jumps and gosubs, random numbers, string flags, saves
// of global flags, CG and replay unlocks, save-status texts and the save-slot string commands.
#include <gtest/gtest.h>

#include <climits>

#include "VmHarness.h"

namespace kestra::test {
namespace {

// One script fragment and the value a local flag must hold after it. The source carries no final
// line break: the test adds one, plus a KeyWait, before compiling.
struct ArithCase {
  const char* source;
  int flag;
  std::int32_t expected;
};

TEST(VmFlags, ArithmeticOnLocalFlags) {
  const ArithCase cases[] = {
      {"FlagSet f1 -7\r\nFlagExc f1 3", 1, -1},  // the remainder keeps the dividend's sign
      {"FlagSet f1 -7\r\nFlagDiv f1 2", 1, -3},  // the quotient is truncated toward zero
      {"FlagSet f1 7\r\nFlagDiv f1 0", 1, 7},    // division by zero leaves the flag alone
      {"FlagSet f1 7\r\nFlagExc f1 0", 1, 7},
      {"FlagSet f1 2147483647\r\nFlagAdd f1 1", 1, INT_MIN},  // int32 arithmetic wraps
      {"FlagSet f1 -2147483648\r\nFlagSub f1 1", 1, INT_MAX},
      {"FlagSet f1 65536\r\nFlagMul f1 65536", 1, 0},
      {"FlagSet f1 -2147483648\r\nFlagDiv f1 -1", 1, INT_MIN},
      {"FlagSet f1 -2147483648\r\nFlagExc f1 -1", 1, 0},
      {"FlagSet f1 6\r\nFlagSet f2 4\r\nF2FAdd f1 f2", 1, 10},
      {"FlagSet f1 6\r\nFlagSet f2 4\r\nF2FSub f1 f2", 1, 2},
      {"FlagSet f1 6\r\nFlagSet f2 4\r\nF2FMul f1 f2", 1, 24},
      {"FlagSet f1 -9\r\nFlagSet f2 4\r\nF2FDiv f1 f2", 1, -2},
      {"FlagSet f1 -9\r\nFlagSet f2 4\r\nF2FExc f1 f2", 1, -1},
      {"FlagSet f1 9\r\nFlagSet f2 0\r\nF2FDiv f1 f2", 1, 9},
      {"FlagSet f2 33\r\nF2FSet f1 f2", 1, 33},
      {"FlagSet f1 5\r\nF2FAdd f1 12", 1, 17},  // a literal source
      {"KestraScript\r\nFlagSet f1 3\r\nFlagInc f1\r\nFlagInc f1", 1, 5},
      {"KestraScript\r\nFlagSet f1 3\r\nFlagDec f1", 1, 2},
      {"KestraScript\r\nFlagSet f1 3\r\nFlagClear f1", 1, 0},
      {"KestraScript\r\nFlagStand f4", 4, 1},
      {"KestraScript\r\nFlagSet f2 8\r\nFlagSet f1 f2\r\nFlagAdd f1 f2", 1, 16},
  };
  for (const ArithCase& c : cases) {
    VmRig r;
    // KeyWait gives Step a place to stop. Without it the commands would run on past the flag
    // arithmetic to whatever ends the stream.
    r.Load(std::string(c.source) + "\r\nKeyWait\r\n");
    r.Step();
    EXPECT_EQ(r.Local(c.flag), c.expected) << c.source;
  }
}

// The result is low + draw % (high - low), with a range below 1 raised to 1. For "1 4" and a draw
// of 32761 that is 1 + 32761 % 3 = 2, so 4 itself cannot come up.
TEST(VmFlags, RandomRangesExcludeTheirHighEnd) {
  VmRig r;
  r.Load(
      "FlagRand f1 5 5\r\nFlagRand f2 1 4\r\nFlagRand f3 9 2\r\nFlagSet f9 4\r\n"
      "F2FRand f4 1 f9\r\nKeyWait\r\n");
  int next = 0;
  // Commands with a range of 1 still take a draw: f1 uses 32760, f2 32761, f3 32762 and f4 32763.
  // If f1 skipped its draw, f2 would get 32760 % 3 = 0 and end at 1 instead of 2.
  r.vm->random = [&next] { return next++ + 32760; };  // 32760, 32761, ...
  r.Step();
  EXPECT_EQ(r.Local(1), 5);                // range 0 counts as 1
  EXPECT_EQ(r.Local(2), 1 + (32761 % 3));  // 1..3
  EXPECT_EQ(r.Local(3), 9);                // a negative range counts as 1
  EXPECT_EQ(r.Local(4), 1 + (32763 % 3));  // the high end from a flag

  // The second rig keeps its own random source, so this part checks the bounds and that 1, 2 and 3
  // all turn up, not exact values.
  VmRig spread;
  spread.Load("FlagRand f2 1 4\r\nKeyWait\r\n");
  bool seen[5] = {};
  for (int i = 0; i < 200; ++i) {
    // Going back to the first command runs the same FlagRand again; otherwise Step would carry on
    // after the KeyWait.
    spread.vm->SetPosition(ScriptVM::kFirstCommand);
    spread.Step();
    const int v = spread.Local(2);
    // The ASSERTs leave the test on a bad value, which also keeps the index into seen within its
    // five entries.
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 3);
    seen[v] = true;
  }
  EXPECT_TRUE(seen[1] && seen[2] && seen[3]);
}

// The first stretch writes only local flag 1 and must not save. The second has a global
// destination, and that alone triggers one save before the next wait.
TEST(VmFlags, GlobalChangesAreWrittenAtOnce) {
  VmRig r;
  r.Load("FlagSet f1 42\r\nKeyWait\r\nF2FSet g5 f1\r\nKeyWait\r\n");
  int writes = 0;
  // The replacement hook counts the call and still saves, because the file is read back below.
  r.vm->saveSystemData = [&] {
    ++writes;
    r.system->Save();
  };
  r.Step();
  EXPECT_EQ(writes, 0);
  EXPECT_TRUE(ReadFileBytes(r.dir + "/v2_system.dat").empty());
  r.Step();
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(r.Global(5), 42);
  // A second SystemData reads the file from disk, so the 42 found there cannot come from the rig's
  // memory.
  SystemData reread;
  reread.SetDirectory(r.dir);
  reread.Load();
  EXPECT_EQ(reread.GlobalFlag(5), 42);
  // Flag g5 and flag f5 are separate: writing the global one leaves the local one at 0.
  EXPECT_EQ(r.Local(5), 0);
}

// A comparison "flag op literal" and whether it must hold. The same row drives the jump,
// flag-to-flag and gosub forms.
struct CompareCase {
  const char* op;
  std::int32_t flag;
  std::int32_t literal;
  bool taken;
};

TEST(VmFlags, ComparisonsJumpGosubAndCompareFlags) {
  const CompareCase cases[] = {
      {"==", 5, 5, true}, {"==", 5, 6, false}, {"!=", 5, 6, true}, {"!=", 5, 5, false},
      {"<", 4, 5, true},  {"<", 5, 5, false},  {">", 6, 5, true},  {">", 5, 5, false},
      {"<=", 5, 5, true}, {"<=", 6, 5, false}, {">=", 5, 5, true}, {">=", 4, 5, false},
      {"<", -1, 0, true}, {">", 0, -1, true},
  };
  for (const CompareCase& c : cases) {
    // The literal is also stored in f3, so F2FCheck compares the same two numbers as the forms
    // that carry the literal in the command.
    const std::string set = "FlagSet f1 " + std::to_string(c.flag) + "\r\nFlagSet f3 " +
                            std::to_string(c.literal) + "\r\n";
    // f2 tells the paths apart: falling through sets 1 and waits, jumping to "yes" sets 2 and
    // waits. The KeyWait before "sub" keeps both paths out of the subroutine, so f4 becomes 1 only
    // through the gosub.
    const std::string tail =
        "FlagSet f2 1\r\nKeyWait\r\nLabel yes\r\nFlagSet f2 2\r\nKeyWait\r\n"
        "Label sub\r\nFlagSet f4 1\r\nReturn\r\n";
    const std::string lit = std::to_string(c.literal);
    const std::string variants[] = {
        set + "FlagCheck f1 " + c.op + " " + lit + " yes\r\n" + tail,
        set + "F2FCheck f1 " + c.op + " f3 yes\r\n" + tail,
        set + "FlagCheckGosub f1 " + c.op + " " + lit + " sub\r\n" + tail,
    };
    for (int v = 0; v < 3; ++v) {
      VmRig r;
      r.Load(variants[v]);
      r.Step();
      if (v < 2) {
        EXPECT_EQ(r.Local(2), c.taken ? 2 : 1) << variants[v];
      } else {
        // The gosub returns to just after the command and runs on.
        EXPECT_EQ(r.Local(4), c.taken ? 1 : 0) << variants[v];
        // Taken or not, the gosub form ends with f2 at 1, since Return leads back to the line that
        // sets it.
        EXPECT_EQ(r.Local(2), 1) << variants[v];
      }
    }
  }
}

TEST(VmFlags, OnlyPlainComparisonsReadCgAndReplayFlags) {
  VmRig r;
  r.Load(
      "FlagCheck c5 == 1 cg\r\nFlagSet f2 1\r\nKeyWait\r\nLabel cg\r\nFlagSet f2 2\r\n"
      "FlagCheck v7 == 1 rp\r\nKeyWait\r\nLabel rp\r\nFlagSet f3 1\r\n"
      "FlagCheckGosub c5 == 1 sub\r\nKeyWait\r\nLabel sub\r\nFlagSet f4 1\r\nReturn\r\n");
  // The flags are set in the system data only. A comparison that read local flag 5 instead of c5
  // would fall through, and f2 would stay at 1.
  r.system->SetCgFlag(5, 1);
  r.system->Fields().Set32(system_data::kSceneFlags, 7, 1);
  r.Step();
  EXPECT_EQ(r.Local(2), 2);
  EXPECT_EQ(r.Local(3), 1);
  // FlagCheckGosub with a CG name tests local flag 5, which is 0.
  EXPECT_EQ(r.Local(4), 0);
}

TEST(VmFlags, CgAndReplayTagsAsDestinationsWriteLocalFlags) {
  // As another tool may write them: FlagSet c5 3, FlagSet v7 4, F2FSet c8 f5, FlagAdd v9 2.
  VmRig r;
  // Each row is an opcode, a destination tag and a u16 flag number, then an int32 value or, for
  // opcode 53, a tagged source. Tags 65 and 66 stand where 61 would name a local flag.
  r.LoadPlain(HandMade({30, 65, 5, 0, 3,  0, 0, 0,  //
                        30, 66, 7, 0, 4,  0, 0, 0,  //
                        53, 65, 8, 0, 61, 5, 0,     //
                        25, 66, 9, 0, 2,  0, 0, 0,  //
                        184}));
  r.Step();
  EXPECT_FALSE(r.vm->Faulted()) << r.vm->FaultReason();
  EXPECT_EQ(r.vm->LastOpcode(), 184);
  EXPECT_EQ(r.Local(5), 3);
  EXPECT_EQ(r.Local(7), 4);
  // The source of this copy is f5, tag 61, so the 3 also shows that the write tagged as c5 landed
  // in local flag 5.
  EXPECT_EQ(r.Local(8), 3);
  EXPECT_EQ(r.Local(9), 2);
  EXPECT_EQ(r.system->CgFlag(5), 0);
  EXPECT_EQ(r.system->Fields().Get32(system_data::kSceneFlags, 7), 0);
}

// If g3 were read as local flag 3, which the script doesn't set, the "if" would take its else
// branch and leave f1 at 9.
TEST(VmFlags, GlobalFlagsInComparisons) {
  VmRig r;
  r.Load(
      "KestraScript\r\nif (g3 == 2)\r\nFlagSet f1 1\r\nelse\r\nFlagSet f1 9\r\nendif\r\n"
      "JPZ g3 f5 big\r\nKeyWait\r\nLabel big\r\nFlagSet f2 1\r\nKeyWait\r\n");
  r.system->SetGlobalFlag(3, 2);
  r.store->Live().SetNumericFlag(5, 1);
  r.Step();
  EXPECT_EQ(r.Local(1), 1);
  EXPECT_EQ(r.Local(2), 1);
}

TEST(VmFlags, StringFlagsSetAppendAndCut) {
  VmRig r;
  const std::string long200(200, 'x');
  r.Load(
      "StringSet s1 太郎\r\nStringSet s2 さん\r\nS2SConnect s1 s2\r\nS2TextConnect s1 !\r\n"
      "StringSet s120 last\r\nStringSet s3 " +
      long200 + "\r\nKeyWait\r\n");
  r.Step();
  EXPECT_EQ(r.Str(1), "太郎さん!");
  EXPECT_EQ(r.Str(120), "last");
  // The 200 characters are cut to the 160 that a string flag holds; the command still succeeds and
  // the script runs on.
  EXPECT_EQ(r.Str(3), std::string(160, 'x'));
}

TEST(VmFlags, StringFlagsBeyondTheRecordAreRefused) {
  // s121..s799 pass the compiler's range check but have no room in the record: the command does
  // nothing rather than write into the filler or the animation switch after the table.
  VmRig r;
  // The s0 command after the refused one shows that the stream keeps its place and goes on.
  r.Load("StringSet s121 overflow\r\nStringSet s0 ok\r\nKeyWait\r\n");
  const std::int32_t before = r.store->Live().AnimationsOn();
  r.Step();
  EXPECT_EQ(r.Str(0), "ok");
  EXPECT_EQ(r.store->Live().AnimationsOn(), before);
  // The refusal is silent, unlike a flag number outside the valid range, which is logged.
  EXPECT_TRUE(r.logs.empty());
}

TEST(VmFlags, CgFlagUnlocksAndSavesExceptDuringAReplay) {
  VmRig r;
  r.Load("FlagCg 12\r\nKeyWait\r\nFlagCg 13\r\nKeyWait\r\n");
  r.Step();
  EXPECT_EQ(r.system->CgFlag(12), 1);
  EXPECT_FALSE(ReadFileBytes(r.dir + "/v2_system.dat").empty());
  // In replay mode the same command runs but leaves the CG locked, so watching a scene again
  // unlocks nothing new.
  r.vm->SetReplayMode(1);
  r.Step();
  EXPECT_EQ(r.system->CgFlag(13), 0);
}

TEST(VmFlags, TimeGetStoresTheClock) {
  VmRig r;
  r.Load("TimeGet f7\r\nKeyWait\r\n");
  r.vm->clock = [] { return 123456u; };
  r.Step();
  EXPECT_EQ(r.Local(7), 123456);
}

// The order matters: SaveStatus puts the title and subtitle into the live record, AutoSave copies
// that record to slot 95, and the SaveGet commands read the slot back into string flags. The fixed
// clock makes the date text predictable, with month, day, hour and minute padded to two digits.
TEST(VmSaves, SaveStatusAutoSaveAndTheSlotStringCommands) {
  VmRig r;
  r.store->SetClock([] {
    LocalTime t;
    t.year = 2008;
    t.month = 1;
    t.day = 3;
    t.hour = 9;
    t.minute = 5;
    return t;
  });
  r.Load(
      "SaveStatus 第一章 \"出会い\"\r\nAutoSave 95\r\nSaveGetDate s1 95\r\nSaveGetTitle s2 95\r\n"
      "SaveGetMemo s3 95\r\nSaveGetTitle s4 5\r\nKeyWait\r\n");
  r.Step();
  const SaveRecord* slot = r.store->Slot(95);
  ASSERT_NE(slot, nullptr);
  EXPECT_TRUE(slot->Used());
  EXPECT_EQ(U(slot->Fields().Text(save_record::kTitle)), "第一章");
  EXPECT_EQ(U(slot->Fields().Text(save_record::kSubtitle)), "出会い");
  EXPECT_FALSE(ReadFileBytes(r.dir + "/v2_save.sav").empty());
  EXPECT_EQ(r.Str(1), "2008/01/03 09:05");
  EXPECT_EQ(r.Str(2), "第一章");
  EXPECT_EQ(r.Str(3), "出会い");
  EXPECT_EQ(r.Str(4), "");  // an empty slot has no title
}

TEST(VmSaves, ExtendedSaveStatusHasAFullWidthSpaceSubtitle) {
  VmRig r;
  r.Load("KestraScript\r\nSaveStatus 終章\r\nKeyWait\r\n");
  r.Step();
  // The expected text is one full-width space, U+3000, not an ASCII space and not an empty string.
  EXPECT_EQ(U(r.store->Live().Fields().Text(save_record::kSubtitle)), "　");
}

TEST(VmReplay, SceneRegistrationHappensOnceAndVideoEndOnlyEndsAReplay) {
  VmRig r;
  r.Load(
      "VideoStart 3\r\nFlagSet f1 1\r\nVideoEnd\r\nFlagSet f1 2\r\nKeyWait\r\nVideoStart 3\r\n"
      "VideoEnd\r\nFlagSet f1 3\r\nKeyWait\r\n");
  // This block writes through to the live record: the values set here are what VideoStart picks up
  // as the scene's music and background.
  FieldBlock live = r.store->Live().Fields();
  live.SetU(save_record::kMusicNumber, 0, 7);
  live.SetText(save_record::kBackgroundName, 0, "bg_school");
  r.Step();
  const FieldBlock sys = r.system->Fields();
  EXPECT_EQ(r.system->SceneFlag(3), 1);
  // Commands start at byte 12 and VideoStart takes 2 bytes, so the replay starts at 14 and does
  // not run the registration again.
  EXPECT_EQ(sys.GetU(system_data::kReplayStart, 3), 14u);  // just after the 2-byte command
  EXPECT_EQ(sys.GetU(system_data::kReplayMusic, 3), 7u);
  EXPECT_EQ(std::string(sys.TextView(system_data::kReplayLabel, 3)), "bg_school");
  EXPECT_EQ(r.Local(1), 2);  // VideoEnd in normal play does nothing
  EXPECT_TRUE(r.app.sceneChanges.empty());

  // A different music number makes a second registration visible: it would replace the stored 7
  // with 9.
  live.SetU(save_record::kMusicNumber, 0, 9);
  r.vm->SetReplayMode(1);
  r.Step();  // registered already: nothing changes; the replay ends at VideoEnd
  EXPECT_EQ(sys.GetU(system_data::kReplayStart, 3), 14u);
  EXPECT_EQ(sys.GetU(system_data::kReplayMusic, 3), 7u);
  EXPECT_EQ(r.app.sceneChanges, List(4));
  EXPECT_EQ(r.vm->LastOpcode(), 4);
  // The replay stopped at VideoEnd, so the FlagSet f1 3 after it did not run.
  EXPECT_EQ(r.Local(1), 2);
}

// Outside a replay VideoStartAnime registers the scene and then acts as a Return: f1 is set after
// the Gosub, while the scene body that sets f2 is not entered.
TEST(VmReplay, VideoStartAnimeReturnsFromItsGosubOutsideAReplay) {
  VmRig r;
  r.Load(
      "Gosub scene\r\nFlagSet f1 1\r\nKeyWait\r\nLabel scene\r\nVideoStartAnime 4\r\n"
      "FlagSet f2 1\r\nKeyWait\r\n");
  r.Step();
  EXPECT_EQ(r.system->SceneFlag(4), 1);
  EXPECT_EQ(r.Local(1), 1);
  EXPECT_EQ(r.Local(2), 0);
}

}  // namespace
}  // namespace kestra::test
