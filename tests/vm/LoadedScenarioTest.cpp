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
  VmServices s;
  s.shell = &r.shell;
  s.input = &TheInputState();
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

// One way through the demo's story, told as the places picked on each map and the lines picked
// at each choice. The interpreter runs it with recording services, so the whole story is walked
// in well under a second, with no screen.
struct DemoRoute {
  std::vector<int> places;   // local flag 101 after each "Map"
  std::vector<int> choices;  // the line picked at each choice, from 1
  std::vector<int> areas;    // local flag 0 after each event start
};

struct RouteResult {
  int messages = 0;
  int maps = 0;
  std::vector<std::string> voices;
  bool ended = false;
};

RouteResult Walk(VmRig& r, const DemoRoute& route) {
  RouteResult out;
  std::size_t place = 0, choice = 0, area = 0;
  for (int step = 0; step < 5000 && !out.ended; ++step) {
    r.Step();
    for (const std::string& call : r.Take()) {
      if (call.rfind("PushEntry(", 0) != 0 || call.find("選択肢@n") != std::string::npos) continue;
      ++out.messages;
      const std::string voice = call.substr(10, call.find(',') - 10);
      if (voice != "-") out.voices.push_back(voice);
    }
    EXPECT_FALSE(r.vm->Faulted()) << "step " << step;
    switch (r.vm->LastOpcode()) {
      case 181:  // the map: the story reads the place picked from local flag 101
        ++out.maps;
        if (place >= route.places.size()) return out;
        r.store->Live().SetNumericFlag(101, route.places[place++]);
        break;
      case 182:  // the event areas: the area clicked comes back in local flag 0
        if (area >= route.areas.size()) return out;
        r.store->Live().SetNumericFlag(0, route.areas[area++]);
        break;
      case 200:
        if (choice >= route.choices.size()) return out;
        r.vm->SkipToChoice(route.choices[choice++]);
        break;
      case 240:
        out.ended = true;
        break;
      default:
        break;
    }
  }
  return out;
}

TEST(VmLoaded, TheDemoStoryReachesBothEndingsAlongDifferentRoutes) {
  const std::string source =
      ReadFileBytes(std::string(KESTRA_SOURCE_DIR) + "/games/demo/script/v2_sce.txt");
  ASSERT_FALSE(source.empty());
  struct Case {
    const char* what;
    DemoRoute route;
    int scene;  // the replay scene the ending registers
  };
  const Case cases[] = {
      // Day 1: street, then the school (its window); the phone call, owning up; day 2: the
      // shopping street and the seaside photograph; then ミナ's cherry blossoms.
      {"ミナ", {{2, 6, 4, 2}, {1, 1, 1}, {101}}, 1},
      // Day 1: seaside and library; the evening's album; day 2: the lighthouse, then home
      // early from the station; then ソラ's lighthouse.
      {"ソラ", {{4, 7, 5, 1}, {2, 2}, {}}, 2},
      // Walking alone leads where the heart already is: ソラ has been met more often here.
      {"一人で", {{4, 7, 5, 7}, {3, 3}, {}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VmRig r;
    r.Load(SjisToUtf8(source));
    const RouteResult walk = Walk(r, c.route);
    ASSERT_TRUE(walk.ended) << "the route stopped after " << walk.messages << " messages";
    EXPECT_EQ(walk.maps, 4) << "two days of two visits each";
    EXPECT_GE(walk.messages, 70) << "a route is a real read, not a skip to the end";
    EXPECT_GE(walk.voices.size(), 15u);
    EXPECT_GE(r.Local(30), 5) << "the lighthouse opened on the second day's map";
    EXPECT_EQ(r.Global(3), 1) << "the map is fully open from the second day";
    EXPECT_EQ(r.system->SceneFlag(c.scene), 1);
    EXPECT_EQ(r.system->SceneFlag(3 - c.scene), 0) << "the other ending is not registered";
    EXPECT_EQ(r.Global(20), 1) << "one ending seen";
    EXPECT_EQ(r.Global(111), 1) << "the end of the game marks the story as completed";
    ASSERT_FALSE(r.app.sceneChanges.empty());
    EXPECT_EQ(r.app.sceneChanges.back(), 9) << "the trial title comes back";
    EXPECT_EQ(r.Str(1), "カイ");
  }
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
