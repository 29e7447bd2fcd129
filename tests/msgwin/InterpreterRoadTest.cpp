// The road of a message from the compiled scenario through the interpreter's message service into
// the window: logged with its voice and converted speaker, laid out, typed; a choice's list and
// the chosen line it becomes.
#include <gtest/gtest.h>

#include <memory>

#include "MsgWinFixture.h"
#include "script/AliasTable.h"
#include "vm/VmHarness.h"

namespace kestra::test {
namespace {

// The same forwarding the game installs at start-up, over a window of the test's own.
class ForwardingService final : public MessageService {
 public:
  explicit ForwardingService(MessageWindow& w) : w(w) {}
  void PushEntry(const ByteString* voice, const ByteString* speaker, const ByteString& text,
                 ByteString* convertedName) override {
    w.PushEntry(voice, speaker, &text, convertedName);
  }
  void ComposeEntry(int index) override { w.ComposeEntry(index); }
  void RestartTyping() override { w.RestartTyping(); }
  void SetStyle(int style) override { w.SetStyle(style); }
  void SetFontHeight(int height) override { w.fonts.SetFontHeight(height); }
  MessageWindow& w;
};

class InterpreterRoad : public MsgWinTest {
 protected:
  void Attach(VmRig& r) {
    service = std::make_unique<ForwardingService>(*w);
    VmServices s = r.vm->InstalledServices();
    s.message = service.get();
    r.vm->SetServices(s);
    MessageWindowHooks h = w->Hooks();
    h.convertText = [&r](const ByteString& text) {
      TextFlagSource flags;
      flags.stringFlag = [&r](int n) { return r.vm->Flags().String(n); };
      flags.localFlag = [&r](int n) { return r.store->Live().NumericFlag(n); };
      flags.globalFlag = [&r](int n) { return r.system->GlobalFlag(n); };
      return ConvertText(text, r.aliases, flags);
    };
    h.live = &r.store->Live();
    w->SetHooks(h);
  }
  std::string StoryLastMessage(VmRig& r) {
    return std::string(r.store->Live().Fields().Text(save_record::kLastMessage).View());
  }
  std::unique_ptr<ForwardingService> service;
};

TEST_F(InterpreterRoad, AMessageIsLoggedLaidOutAndTyped) {
  VmRig r;
  r.Load("StringSet s3 楓\r\n\"w0010023@s3「おはよう」\"\r\nFontSize 30\r\n\"独り言\"\r\n");
  Attach(r);
  r.Step();
  ASSERT_NE(w->Voice(0), nullptr);
  EXPECT_EQ(std::string(w->Voice(0)->View()), "w0010023");
  ASSERT_NE(w->Name(0), nullptr);
  EXPECT_EQ(*w->Name(0), Sjis("楓")) << "the speaker's flag reference is converted";
  EXPECT_EQ(*w->Text(0), Sjis("「おはよう」"));
  EXPECT_EQ(StoryLastMessage(r), Utf8ToSjis("楓「おはよう」"));
  ASSERT_EQ(w->TypingCursor(), w->FirstCell()) << "composed and ready to type";
  int steps = 0;
  while (w->TypeStep(nullptr, -1, 0)) ++steps;
  EXPECT_EQ(steps, 5) << "the name goes with '「'; the sixth step types '」' and returns 0";
  EXPECT_EQ(app.game.modes.back(), kModeEndOfPage);

  r.Step();  // the font size, then a line without speaker or voice
  EXPECT_EQ(w->fonts.baseFont.lfHeight, 30) << "the speaker line is measured at the new size";
  EXPECT_EQ(w->Name(0), nullptr);
  EXPECT_EQ(w->Voice(0), nullptr);
  EXPECT_EQ(*w->Name(1), Sjis("楓"));
  EXPECT_EQ(StoryLastMessage(r), Utf8ToSjis("独り言"));
}

TEST_F(InterpreterRoad, AChoiceIsLoggedAsItsListThenAsTheChosenLine) {
  VmRig r;
  r.Load("Select\r\ncase 北へ\r\nbreak\r\ncase 南へ\r\nbreak\r\nendselect\r\n");
  Attach(r);
  r.Step();
  ASSERT_NE(w->Text(0), nullptr);
  EXPECT_EQ(*w->Text(0), Sjis("選択肢@n1. 北へ@n2. 南へ@n"));
  ASSERT_EQ(w->ComposeEntry(0), 1);
  std::string shown;
  for (const TextBlock& b : Blocks()) shown += b.text;
  EXPECT_EQ(shown, Utf8ToSjis("選択肢1. 北へ2. 南へ"));
  // The choice display replaces it with the chosen line.
  ByteString chosen = Sjis("選択"), text = Sjis("南へ");
  w->ReplaceNewest(nullptr, &chosen, &text);
  ASSERT_EQ(w->ComposeEntry(0), 1);
  shown.clear();
  for (const TextBlock& b : Blocks()) shown += b.text;
  EXPECT_EQ(shown, Utf8ToSjis("選択：南へ"));
}

}  // namespace
}  // namespace kestra::test
