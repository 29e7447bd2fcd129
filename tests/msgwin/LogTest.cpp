// The message log: its 61-entry ring, the conversion of names and texts, the speaking
// character's name, the save slot's last line, and replacing the newest entry.
#include <string>

#include "MsgWinFixture.h"

namespace kestra::test {
namespace {

using Log = MsgWinTest;

TEST_F(Log, TheSixtySecondLineDiscardsTheOldest) {
  for (int i = 0; i < 62; ++i) {
    ByteString text(("line " + std::to_string(i)).c_str());
    ByteString voice(("v" + std::to_string(i)).c_str());
    w->PushEntry(&voice, nullptr, &text, nullptr);
  }
  EXPECT_EQ(std::string(w->Text(0)->View()), "line 61");
  EXPECT_EQ(std::string(w->Voice(0)->View()), "v61");
  EXPECT_EQ(std::string(w->Text(60)->View()), "line 1") << "line 0 is gone";
  // An index outside 0 to 60 gives null on either side; it does not wrap round the ring to another
  // entry.
  EXPECT_EQ(w->Text(61), nullptr);
  EXPECT_EQ(w->Text(-1), nullptr);
  EXPECT_EQ(w->Name(0), nullptr);
  w->ClearLog();
  for (int i = 0; i < kLogEntries; ++i) {
    EXPECT_EQ(w->Text(i), nullptr);
    EXPECT_EQ(w->Voice(i), nullptr);
  }
}

TEST_F(Log, NamesAndTextsAreConvertedOnce) {
  MessageWindowHooks h = w->Hooks();
  int calls = 0;
  // The added "!" makes repeated work visible: a text converted twice would end in "!!".
  h.convertText = [&calls](const ByteString& s) {
    ++calls;
    return ByteString((std::string(s.View()) + "!").c_str());
  };
  w->SetHooks(h);
  ByteString name("Aoi"), text("hello"), out;
  w->PushEntry(nullptr, &name, &text, &out);
  // One call for the name and one for the text; the log, the returned name and the save slot's
  // line all share those two results.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(std::string(w->Name(0)->View()), "Aoi!");
  EXPECT_EQ(std::string(w->Text(0)->View()), "hello!");
  EXPECT_EQ(std::string(out.View()), "Aoi!");
  EXPECT_EQ(LastMessage(), "Aoi!hello!");
}

TEST_F(Log, InnerSpeechHasNoSpeakingCharacter) {
  // The output starts non-empty, so finding it empty shows that the push cleared it and did not
  // merely leave it alone.
  ByteString name = Sjis("葵"), out("previous");
  ByteString thought = Sjis("（どうしよう）");
  w->PushEntry(nullptr, &name, &thought, &out);
  EXPECT_TRUE(out.Empty());
  EXPECT_EQ(*w->Name(0), name) << "the log keeps the name";
  ByteString said = Sjis("「行こう」");
  w->PushEntry(nullptr, &name, &said, &out);
  EXPECT_EQ(out, name);
}

TEST_F(Log, TheLastMessageOfASaveSlot) {
  ByteString name = Sjis("葵"), text = Sjis("おはよう");
  w->PushEntry(nullptr, nullptr, &text, nullptr);
  EXPECT_EQ(LastMessage(), Utf8ToSjis("おはよう"));
  w->PushEntry(nullptr, &name, &text, nullptr);
  EXPECT_EQ(LastMessage(), Utf8ToSjis("葵おはよう"));
  // A name without text still overwrites the line; only a push with neither, like the voice alone
  // below, leaves it standing.
  w->PushEntry(nullptr, &name, nullptr, nullptr);
  EXPECT_EQ(LastMessage(), Utf8ToSjis("葵"));
  ByteString voice("v001");
  w->PushEntry(&voice, nullptr, nullptr, nullptr);
  EXPECT_EQ(LastMessage(), Utf8ToSjis("葵")) << "neither name nor text keeps it";
  EXPECT_TRUE(boxes.empty());

  // 400 bytes or more with a name: the name alone, a warning, and the line is still logged.
  const std::string longText = std::string(200, 'x') + std::string(200, 'y');
  // 200 + 200 = 400 bytes is the shortest text that is refused beside a name; the 399 bytes
  // further down still pass.
  ByteString big(longText.c_str());
  w->PushEntry(nullptr, &name, &big, nullptr);
  EXPECT_EQ(LastMessage(), Utf8ToSjis("葵"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].find(Utf8ToSjis("長すぎます。")), 0u);
  EXPECT_NE(boxes[0].find(longText), std::string::npos);
  // Only the save slot's line loses the text; the log entry keeps all 400 bytes.
  EXPECT_EQ(w->Text(0)->Length(), 400);
  ByteString justUnder(std::string(399, 'z').c_str());
  w->PushEntry(nullptr, &name, &justUnder, nullptr);
  // The limit counts the text alone: the two-byte name plus 399 bytes makes 401, and no second
  // warning appears.
  EXPECT_EQ(LastMessage(), Utf8ToSjis("葵") + std::string(399, 'z'));
  EXPECT_EQ(boxes.size(), 1u);

  // Without a name the text goes in whole as far as the field holds it, never half a character.
  std::string huge;
  // Each character is two bytes in Shift-JIS, so this is 800 bytes, of which 300 whole characters,
  // 600 bytes, are kept.
  for (int i = 0; i < 400; ++i) huge += Utf8ToSjis("あ");
  ByteString hugeText(huge.c_str());
  w->PushEntry(nullptr, nullptr, &hugeText, nullptr);
  EXPECT_EQ(LastMessage().size(), 600u);
  EXPECT_EQ(LastMessage(), huge.substr(0, 600));
  // A 301st character would take bytes 600 and 601, so its trail byte must not be there either.
  EXPECT_EQ(live.Data()[save_record::kLastMessage.offset + 601], 0);
}

TEST_F(Log, ReplacingTheNewestEntry) {
  ByteString voice("v1"), name("n"), text("t");
  w->PushEntry(&voice, &name, &text, nullptr);
  ByteString text2("t2");
  // A null argument means "keep what the entry has", so the voice and the name survive.
  w->ReplaceNewest(nullptr, nullptr, &text2);
  EXPECT_EQ(std::string(w->Voice(0)->View()), "v1");
  EXPECT_EQ(std::string(w->Name(0)->View()), "n");
  EXPECT_EQ(std::string(w->Text(0)->View()), "t2");
  // No conversion on replacing.
  MessageWindowHooks h = w->Hooks();
  // Whatever passes through this hook comes out as "converted", so the untouched alias below shows
  // that it was bypassed.
  h.convertText = [](const ByteString&) { return ByteString("converted"); };
  w->SetHooks(h);
  ByteString name2("@{alias}");
  w->ReplaceNewest(nullptr, &name2, nullptr);
  EXPECT_EQ(std::string(w->Name(0)->View()), "@{alias}");
}

}  // namespace
}  // namespace kestra::test
