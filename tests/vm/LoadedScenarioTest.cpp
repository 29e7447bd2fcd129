// A scenario compiled to "v2_sce.dat" on disk, loaded back by run mode and run by the interpreter,
// with its runtime findings in the data folder's compile log.
#include <gtest/gtest.h>

#include "VmHarness.h"

namespace kestra::test {
namespace {

TEST(VmLoaded, CompiledFileRunsAfterTheLoaderReadsItBack) {
  VmRig r;
  const std::string game = ScratchDir("game");
  ASSERT_TRUE(WriteFileBytes(
      game + "/v2_sce.txt", Utf8ToSjis("KestraScript\r\nFlagSet f1 2\r\nif (f1 == 2)\r\n"
                                       "\"w0000001ヒロ「ただいま」\"\r\nelse\r\n\"no\"\r\nendif\r\n"
                                       "Select (2)\r\ncase 右\r\nFlagSet f2 1\r\nbreak\r\n"
                                       "case 左\r\nFlagSet f2 2\r\nbreak\r\nendselect\r\n"
                                       "Program 2 0\r\n")));
  ScenarioLoadOptions options;
  options.dataDir = game;
  options.aliases = &r.aliases;
  options.messageBox = [](const ByteString&, const ByteString&) {};
  ScenarioLoadResult loaded = LoadScenario("v2_sce", 3, options, r.scenario);
  ASSERT_EQ(loaded.result, 1) << loaded.reason;
  const std::string file = ReadFileBytes(game + "/v2_sce.dat");
  ASSERT_TRUE(LooksScrambled(std::vector<std::uint8_t>(file.begin(), file.end())));

  ScriptVM vm(r.scenario, r.aliases, *r.store, *r.system);
  vm.SetAppServices(&r.app);
  VmServices s;
  s.message = &r.rec;
  s.choice = &r.rec;
  vm.SetServices(s);
  vm.SetPosition(ScriptVM::kFirstCommand);
  vm.Step(0);
  EXPECT_EQ(vm.LastOpcode(), 230);
  EXPECT_EQ(r.rec.calls[0], "PushEntry(w0000001,ヒロ,「ただいま」)");
  vm.Step(0);
  EXPECT_EQ(vm.LastOpcode(), 200);
  vm.SkipToChoice(2);
  vm.Step(0);
  EXPECT_EQ(r.store->Live().NumericFlag(2), 2);
  EXPECT_EQ(r.app.sceneChanges, List(10));
}

TEST(VmLoaded, TheDemoStoryPlaysThroughBothChoices) {
  const std::string source =
      ReadFileBytes(std::string(KESTRA_SOURCE_DIR) + "/games/demo/script/v2_sce.txt");
  ASSERT_FALSE(source.empty());
  VmRig r;
  r.Load(SjisToUtf8(source));
  r.Step();
  EXPECT_EQ(r.Take()[1], "PushEntry(-,ヒロ,「ようこそ、Kestra のデモへ。」)");
  r.Step();
  EXPECT_EQ(r.Take()[1], "PushEntry(-,-,ナレーション：最初の分岐を通りました。)");
  r.Step();
  EXPECT_EQ(r.vm->LastOpcode(), 200);
  EXPECT_EQ(r.Take(),
            List("RefreshWindow()", "Open(2)", "AddChoice(0,もう一度)", "AddChoice(1,終わる)",
                 "PushEntry(-,,選択肢@n1. もう一度@n2. 終わる@n)"));
  r.vm->SkipToChoice(1);  // again: back to the start
  r.Step();
  EXPECT_EQ(r.Take()[1], "PushEntry(-,ヒロ,「ようこそ、Kestra のデモへ。」)");
  r.Step();
  r.Step();
  r.vm->SkipToChoice(2);  // the end of the game
  r.Take();
  r.Step();
  EXPECT_EQ(r.vm->LastOpcode(), 240);
  // The end of the game: the music fades over 3 s, the trial title comes back, and the game
  // counts as completed.
  EXPECT_EQ(r.Take(), List("FadeOutMusic(3)"));
  ASSERT_FALSE(r.app.sceneChanges.empty());
  EXPECT_EQ(r.app.sceneChanges.back(), 9);
  EXPECT_EQ(r.system->GlobalFlag(111), 1);
  EXPECT_FALSE(r.vm->Faulted());
}

TEST(VmLoaded, RuntimeFindingsGoToTheCompileLog) {
  VmRig r;
  r.LoadPlain(HandMade({30, 61, 0x20, 0x03, 9, 0, 0, 0, 184}));
  const std::string log = r.dir + "/compile.log";
  r.vm->logLine = nullptr;
  r.vm->SetLogPath(log);
  r.Step();
  const std::string text = SjisToUtf8(ReadFileBytes(log));
  EXPECT_NE(text.find("フラグ番号「800」が指定されています。"), std::string::npos) << text;
}

}  // namespace
}  // namespace kestra::test
