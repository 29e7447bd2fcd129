// Damaged and hostile command streams: every one stops with a reason, reads nothing outside the
// buffer and leaves the records as they were.
#include <gtest/gtest.h>

#include "VmHarness.h"

namespace kestra::test {
namespace {

struct DamagedCase {
  const char* what;
  std::vector<std::uint8_t> commands;
  std::vector<std::string> texts;
  bool endCommand;
  const char* reasonPart;
};

TEST(VmDamaged, StreamsThatCannotRunStopWithAReason) {
  const DamagedCase cases[] = {
      {"goto cut short", {11, 12, 0}, {}, false, "cut short"},
      {"flag set cut short", {30, 61, 1, 0, 5}, {}, false, "cut short"},
      {"choice count beyond the stream", {200, 9, 0, 0, 0, 0}, {"a"}, true, "cut short"},
      {"jump before the first command", {11, 4, 0, 0, 0}, {}, true, "outside the commands"},
      {"jump into the tables", {11, 0, 1, 0, 0}, {}, true, "outside the commands"},
      {"message text not in the table", {233, 5, 0, 0, 0, 0, 0, 0, 0}, {"a"}, true, "text table"},
      {"negative text index", {93, 0xFF, 0xFF, 0xFF, 0xFF}, {}, true, "text table"},
      {"choice text not in the table", {200, 1, 3, 0, 0, 0}, {}, true, "text table"},
      {"runs off a stream without its end command",
       {30, 61, 3, 0, 5, 0, 0, 0},
       {},
       false,
       "outside its commands"},
  };
  for (const DamagedCase& c : cases) {
    VmRig r;
    r.LoadPlain(HandMade(c.commands, c.texts, c.endCommand));
    const SaveRecord before = r.store->Live();
    r.Step();
    ASSERT_TRUE(r.vm->Faulted()) << c.what;
    EXPECT_NE(r.vm->FaultReason().find(c.reasonPart), std::string::npos)
        << c.what << ": " << r.vm->FaultReason();
    EXPECT_EQ(r.boxes.size(), 1u) << c.what;
    // Nothing more runs until someone clears the fault, and nothing is reported twice.
    EXPECT_EQ(r.vm->ExecuteOne(0), ScriptVM::kFault);
    r.Step();
    EXPECT_EQ(r.boxes.size(), 1u) << c.what;
    EXPECT_EQ(r.store->Live().NumericFlag(1), before.NumericFlag(1)) << c.what;
  }
}

TEST(VmDamaged, PositionOutsideTheCommandsFromALoadedGame) {
  VmRig r;
  r.Load("KeyWait\r\n");
  r.vm->SetPosition(0xFFFFFFF0u);
  r.Step();
  EXPECT_TRUE(r.vm->Faulted());
  r.vm->ClearFault();
  r.vm->SetPosition(ScriptVM::kFirstCommand);
  r.Step();
  EXPECT_FALSE(r.vm->Faulted());
  EXPECT_EQ(r.vm->LastOpcode(), 184);
}

TEST(VmDamaged, ALoopThatNeverWaitsIsStopped) {
  VmRig r;
  r.Load("Label top\r\nFlagAdd f1 1\r\nGoto top\r\n");
  r.vm->SetCommandLimit(10000);
  r.Step();
  EXPECT_TRUE(r.vm->Faulted());
  EXPECT_NE(r.vm->FaultReason().find("without waiting"), std::string::npos);
  EXPECT_EQ(r.Local(1), 5000);
}

TEST(VmDamaged, SkipModeWithoutTheChosenCaseStopsAtTheEnd) {
  VmRig r;
  r.Load("Select\r\ncase a\r\nbreak\r\nendselect\r\nKeyWait\r\n");
  r.Step();
  r.vm->SkipToChoice(5);  // no such case: the skip runs off the end and stops there
  EXPECT_TRUE(r.vm->Faulted());
}

TEST(VmDamaged, FlagNumbersOutOfRangeAreLoggedAndSkipped) {
  // Flag 800 in hand-made commands: set, compare-and-jump, tagged value, string flag.
  VmRig r;
  r.LoadPlain(
      HandMade({30, 61,   0x20, 0x03, 9,  0,    0,    0,               // FlagSet f800 9
                36, 61,   0x20, 0x03, 0,  0,    0,    0, 12, 0, 0, 0,  // FlagCheck f800 == 0 @12
                53, 61,   1,    0,    62, 0x21, 0x03,                  // F2FSet f1 g801
                31, 0x20, 0x03, 0,    0,  0,    0,                     // StringSet s800 "x"
                30, 61,   2,    0,    4,  0,    0,    0,               // FlagSet f2 4
                184},
               {"x"}));
  r.Step();
  EXPECT_FALSE(r.vm->Faulted());
  EXPECT_EQ(r.Local(2), 4);
  EXPECT_EQ(r.Local(1), 0);
  EXPECT_EQ(r.vm->LastOpcode(), 184);  // the comparison did not jump back to the start
  ASSERT_EQ(r.logs.size(), 4u);
  EXPECT_EQ(r.logs[0],
            "フラグ番号「800」が指定されています。 --- フラグ番号は「0-399」が有効です。 ---");
  EXPECT_EQ(r.logs[2],
            "フラグ番号「801」が指定されています。 --- フラグ番号は「0-399」が有効です。 ---");
}

TEST(VmDamaged, ADestinationIsATagAndAFlagNumberWhateverTheTag) {
  // Tag 64 (a literal) where a flag must stand is no compiler's output; it is read as every
  // destination is, tag and u16, and names local flag 1. The commands after it keep their places.
  VmRig r;
  r.LoadPlain(HandMade({30, 64, 1, 0, 7, 0, 0, 0, 30, 61, 2, 0, 4, 0, 0, 0, 184}));
  r.Step();
  EXPECT_FALSE(r.vm->Faulted());
  EXPECT_EQ(r.Local(1), 7);
  EXPECT_EQ(r.Local(2), 4);
  EXPECT_EQ(r.vm->LastOpcode(), 184);
}

TEST(VmDamaged, BytesThatAreNoOpcodeAreSteppedOver) {
  VmRig r;
  r.LoadPlain(HandMade({0, 5, 250, 30, 61, 2, 0, 4, 0, 0, 0, 184}));
  r.Step();
  EXPECT_FALSE(r.vm->Faulted());
  EXPECT_EQ(r.Local(2), 4);
}

TEST(VmDamaged, AStreamWithoutCommands) {
  VmRig r;
  std::vector<std::uint8_t> plain = HandMade({});
  r.LoadPlain(plain);
  r.scenario.tables.labelTable = 12;  // a label table where the commands should start
  r.Step();
  EXPECT_TRUE(r.vm->Faulted());
}

}  // namespace
}  // namespace kestra::test
