// Save slot captions: the number, the date line, the title and both forms of the last message.
#include "screens/SaveSlotCaption.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/Encoding.h"
#include "save/SaveRecord.h"

namespace kestra {
namespace {

std::string Sjis(const std::string& utf8) { return Utf8ToSjis(utf8); }

SaveRecord Saved(const std::string& title, const std::string& subtitle, const std::string& last) {
  SaveRecord r;
  FieldBlock f = r.Fields();
  f.SetU(save_record::kUsed, 0, 1);
  f.SetU(save_record::kYear, 0, 2008);
  f.SetU(save_record::kMonth, 0, 1);
  f.SetU(save_record::kDay, 0, 3);
  f.SetU(save_record::kHour, 0, 9);
  f.SetU(save_record::kMinute, 0, 5);
  f.SetText(save_record::kTitle, 0, Sjis(title));
  f.SetText(save_record::kSubtitle, 0, Sjis(subtitle));
  f.SetText(save_record::kLastMessage, 0, Sjis(last));
  return r;
}

TEST(SlotCaption, NumberDateTitleAndLastMessage) {
  const std::string head = "■No.001　■2008年01月03日 09:05";
  struct Case {
    const char* what;
    int slot;
    SaveRecord record;
    std::string caption;  // UTF-8
  };
  const Case cases[] = {
      {"empty slot: the number only", 41, SaveRecord(), "■No.042"},
      {"narration", 0, Saved("第一章", "　出会い", "風が吹いた。"),
       head + "@n第一章　出会い@n風が吹いた。"},
      {"speaker and speech on lines of their own", 0, Saved("第一章", "", "ヒロ「おはよう」"),
       head + "@n第一章@nヒロ@n「おはよう」"},
      {"inner speech opens with a bracket too", 0, Saved("", "", "ミナ（まさか）「え？」"),
       head + "@n@nミナ@n（まさか）「え？」"},
      {"at-sign and exclamation mark: taken as it is", 0, Saved("", "", "@!ヒロ「そのまま」"),
       head + "@n@n@!ヒロ「そのまま」"},
      {"a letter after a line break is not read as its code", 99, Saved("Act 1", "", "Mina「Hi」"),
       "■No.100　■2008年01月03日 09:05@n@RAct 1@n@RMina@n「Hi」"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SjisToUtf8(SlotCaption(c.slot, c.record).View()), c.caption);
  }
}

TEST(SlotCaption, LongMessagesEndOnWholeCharacters) {
  // 300 double-byte characters are 600 bytes: the field holds them whole.
  std::string kana;
  for (int i = 0; i < 300; ++i) kana += Sjis("あ");
  SaveRecord whole = Saved("", "", "");
  whole.Fields().SetText(save_record::kLastMessage, 0, kana);
  const std::string caption(SlotCaption(0, whole).View());
  EXPECT_EQ(caption.substr(caption.size() - kana.size()), kana);

  // A damaged field with no terminator and a lead byte in its last place.
  SaveRecord damaged = Saved("", "", "");
  std::uint8_t* field = damaged.Data() + save_record::kLastMessage.offset;
  const std::string filled = kana + "x" + Sjis("い");  // 603 bytes: the field takes 602
  std::memcpy(field, filled.data(), save_record::kLastMessage.size);
  const std::string cut(SlotCaption(0, damaged).View());
  EXPECT_EQ(cut.substr(cut.size() - kana.size() - 1), kana + "x");
  // So is a title filled to its last byte.
  SaveRecord title = Saved("", "", "");
  std::string long_title;
  while (long_title.size() < save_record::kTitle.size) long_title += Sjis("章");
  std::memcpy(title.Data() + save_record::kTitle.offset, long_title.data(),
              save_record::kTitle.size);  // 141 bytes: 70 characters and a lone lead byte
  const std::string withTitle(SlotCaption(0, title).View());
  EXPECT_NE(withTitle.find("@n" + long_title.substr(0, 140) + "@n"), std::string::npos);
}

}  // namespace
}  // namespace kestra
