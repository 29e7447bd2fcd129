// kestra-tool saves and system on files the store writes: what a player would read of them.
#include <gtest/gtest.h>

#include <string>

#include "common/TestPaths.h"
#include "platform/Encoding.h"
#include "save/SaveStore.h"
#include "save/SystemData.h"

namespace kestra {
namespace {

// Files are written in this process through SaveStore and SystemData, then read by the tool in
// another, so writer and reader must agree on the bytes on disk. Each test works in a scratch
// folder and searches the printed text, which Tool returns while passing the exit status through
// the optional pointer. Status 0 covers a folder without saves, 1 a file that cannot be read as
// what it should be, and 2 an unknown option.
std::string Tool(const std::string& args, int* status = nullptr) {
  std::string out;
  const int rc = test::RunCommand(std::string(KESTRA_TOOL_BIN) + " " + args, &out);
  if (status) *status = rc;
  return out;
}

TEST(SaveCommands, SavesListsTheUsedSlots) {
  const std::string dir = test::ScratchDir("game");
  int status = -1;
  EXPECT_NE(Tool("saves --game " + dir, &status).find("no save file"), std::string::npos);
  EXPECT_EQ(status, 0);

  SaveStore store;
  store.SetDirectory(dir);
  // A fixed clock makes the date in the listing predictable. The one-digit month, day, hour and
  // minute show that the tool pads them with zeros.
  store.SetClock([] {
    LocalTime t;
    t.year = 2008;
    t.month = 1;
    t.day = 3;
    t.hour = 9;
    t.minute = 5;
    return t;
  });
  store.ClearLive();
  FieldBlock live = store.Live().Fields();
  live.SetText(save_record::kTitle, 0, Utf8ToSjis("第一章"));
  // The subtitle begins with a full-width space, and that is the gap seen between title and
  // subtitle in the listing.
  live.SetText(save_record::kSubtitle, 0, Utf8ToSjis("　放課後"));
  live.SetText(save_record::kLastMessage, 0, Utf8ToSjis("先輩「また明日。」"));
  live.SetU(save_record::kResumePosition, 0, 1234);
  live.SetU(save_record::kBlockPosition, 0, 1200);
  // Slots count from 0 here but from 1 in the listing, so slot 5 appears as No.006, while its
  // thumbnail keeps the number 05. Save returns 1 on success.
  ASSERT_EQ(store.Save(5), 1);

  const std::string out = Tool("saves --game " + dir, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("No.006  2008-01-03 09:05  第一章　放課後"), std::string::npos) << out;
  EXPECT_NE(out.find("先輩「また明日。」"), std::string::npos) << out;
  EXPECT_NE(out.find("resume at 1234 (block 1200)"), std::string::npos) << out;
  EXPECT_NE(out.find("thumbnail p_SaveThumb05.bmp"), std::string::npos) << out;
  EXPECT_NE(out.find("1 of 100 slots used"), std::string::npos) << out;
}

TEST(SaveCommands, SystemPrintsSettingsAndCounts) {
  const std::string dir = test::ScratchDir("game");
  SystemData d;
  d.SetDirectory(dir);
  d.SetGlobalFlag(10, 1);
  d.SetGlobalFlag(111, 1);
  d.SetCgFlag(3, 1);
  d.MarkRead(0);
  d.MarkRead(7);
  // The marks include 0 and 49999, the first and last of the 50000 read flags.
  d.MarkRead(49999);
  SaveRecord live;
  live.Fields().SetU(save_record::kMusicNumber, 0, 4);
  live.Fields().SetText(save_record::kBackgroundName, 0, "bg_park");
  // The scene's music and background come from the record passed in. No Save call follows, so
  // these calls themselves must have put the data on disk before the tool runs.
  ASSERT_EQ(d.RegisterReplayScene(2, 5000, live), 1);

  int status = -1;
  const std::string out = Tool("system --save-dir " + dir, &status);
  EXPECT_EQ(status, 0);
  // Values not set above, such as the volumes and the font, are the defaults of fresh system data.
  for (const char* line :
       {"volumes            music 90, voice 100, sound 100", "text speed         20 ms",
        "auto pause         50 (2000 ms)", "message font       ＭＳ ゴシック",
        "2 of 800 set: g10=1 g111=1", "CGs unlocked       1 of 600", "scenes unlocked    1 of 100",
        "scene  2: start 5000, music 4, background bg_park", "messages read      3 of 50000",
        "(--save-dir)"}) {
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  }
}

TEST(SaveCommands, DamagedFilesAreReportedAndLeftInPlace) {
  const std::string dir = test::ScratchDir("game");
  // This file has exactly the size of a real save file, so only its contents can give it away; the
  // system data below is simply too short.
  ASSERT_TRUE(test::WriteFileBytes(dir + "/v2_save.sav", std::string(3018420, '\1')));
  ASSERT_TRUE(test::WriteFileBytes(dir + "/v2_system.dat", "short"));
  int status = 0;
  EXPECT_NE(Tool("saves --game " + dir, &status).find("not a save file"), std::string::npos);
  EXPECT_EQ(status, 1);
  EXPECT_NE(Tool("system --game " + dir, &status).find("not a system data file"),
            std::string::npos);
  EXPECT_EQ(status, 1);
  // Looking does not move the player's files aside; only the game does that.
  EXPECT_EQ(test::ReadFileBytes(dir + "/v2_system.dat"), "short");
  Tool("saves --bogus", &status);
  EXPECT_EQ(status, 2);
}

}  // namespace
}  // namespace kestra
