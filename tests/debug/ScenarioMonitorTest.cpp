// The scenario monitor over the real compiler's line map, driven by the interpreter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug/ScenarioMonitor.h"
#include "platform/Encoding.h"
#include "vm/VmHarness.h"

namespace kestra {
namespace {

// The interpreter's debug service, as the game installs it, over one monitor.
class MonitorService final : public DebugService {
 public:
  explicit MonitorService(ScenarioMonitor& monitor) : monitor(monitor) {}
  void CommandBegins(std::uint32_t position) override { monitor.Update(position); }

 private:
  ScenarioMonitor& monitor;
};

// An interpreter in a debug run mode over `source` (UTF-8, lines ending in CR LF), with an open
// monitor.
struct Rig {
  test::VmRig vm;
  ScenarioMonitor monitor;
  MonitorService service{monitor};
  Dialog* dialog = nullptr;

  explicit Rig(const std::string& source) {
    vm.Load(source);
    vm.scenario.debugMode = 1;
    vm.scenario.lineMap = ReadLineMap(vm.lineMapBytes);
    const std::string sjis = Utf8ToSjis(source);
    vm.scenario.monitorLines = MonitorLines(std::vector<std::uint8_t>(sjis.begin(), sjis.end()));
    VmServices services = vm.vm->InstalledServices();
    services.debug = &service;
    vm.vm->SetServices(services);
    monitor.SetScenario(&vm.scenario);
    dialog = &monitor.Create();
  }
  std::string Field(int j) const { return SjisToUtf8(monitor.Field(j)); }
};

TEST(ScenarioMonitor, TheFirstLinesCommandKeepsTheFieldsAboveIt) {
  Rig r("FlagSet f1 1\r\nFlagSet f2 2\r\n\r\nFlagSet f3 3\r\nKeyWait\r\n");
  r.vm.vm->ExecuteOne(0);
  EXPECT_EQ(r.Field(12), "1 FlagSet f1 1");
  for (int j = 0; j < 12; ++j) EXPECT_EQ(r.Field(j), "スタティック") << j;
  EXPECT_EQ(r.Field(13), "2 FlagSet f2 2");
  EXPECT_EQ(r.Field(14), "3 ");  // an empty line is a line
  EXPECT_EQ(r.Field(16), "5 KeyWait");
  // The file has five lines; a field after them shows a single space.
  EXPECT_EQ(r.Field(17), " ");
  EXPECT_EQ(r.Field(25), " ");
  // What a later command leaves above the first line stays, too.
  r.vm.vm->ExecuteOne(0);
  EXPECT_EQ(r.Field(12), "2 FlagSet f2 2");
  EXPECT_EQ(r.Field(11), "1 FlagSet f1 1");
  r.vm.vm->SetPosition(ScriptVM::kFirstCommand);
  r.vm.vm->ExecuteOne(0);
  EXPECT_EQ(r.Field(11), "1 FlagSet f1 1");
  EXPECT_EQ(r.Field(10), "スタティック");
}

TEST(ScenarioMonitor, SteppingThroughFortyLinesKeepsTheExecutedLineInTheThirteenthField) {
  // Commands on most lines, comments and blank lines between, so the line numbers the monitor
  // shows are not the command count.
  std::string source;
  std::vector<int> commandLines;
  for (int line = 1; line <= 40; ++line) {
    if (line % 7 == 0) {
      source += "// note " + std::to_string(line) + "\r\n";
    } else if (line % 5 == 0) {
      source += "\r\n";
    } else {
      source += "FlagAdd f" + std::to_string(line) + " " + std::to_string(line) + "\r\n";
      commandLines.push_back(line);
    }
  }
  Rig r(source);
  for (int line : commandLines) {
    SCOPED_TRACE(line);
    r.vm.vm->ExecuteOne(0);
    ASSERT_EQ(r.Field(12).rfind(std::to_string(line) + " FlagAdd", 0), 0u) << r.Field(12);
    for (int j = 0; j < 26; ++j) {
      const int shown = line - 12 + j;
      if (shown >= 1 && shown <= 40) {
        EXPECT_EQ(r.Field(j).rfind(std::to_string(shown) + " ", 0), 0u) << j << " " << r.Field(j);
      } else if (shown > 40) {
        EXPECT_EQ(r.Field(j), " ") << j;
      }
    }
  }
}

TEST(ScenarioMonitor, NothingChangesWithoutAMatchingEntryOrAnOpenWindow) {
  Rig r("FlagSet f1 1\r\nFlagSet f2 2\r\nKeyWait\r\n");
  // A position no command's opcode ends at.
  r.monitor.Update(5);
  EXPECT_EQ(r.Field(12), "スタティック");
  // Once closed, the monitor is no longer filled.
  DialogAction close;
  close.kind = DialogAction::Kind::kClose;
  r.dialog->Act(close);
  EXPECT_TRUE(r.dialog->Ended());
  r.vm.vm->ExecuteOne(0);
  EXPECT_EQ(r.Field(12), "スタティック");
}

TEST(ScenarioMonitor, TheWindowIsTheTemplateAtItsScreenPlace) {
  Rig r("KeyWait\r\n");
  EXPECT_EQ(r.dialog->ClientWidth(), 729);  // 486 x 325 dialog units of the 8-point font
  EXPECT_EQ(r.dialog->ClientHeight(), 447);
  EXPECT_EQ(r.dialog->Placement().origin, DialogPlacement::Origin::kScreen);
  EXPECT_EQ(r.dialog->Placement().x, 800);
  EXPECT_EQ(r.dialog->Placement().y, 10);
  // The mark sits beside the 13th field.
  const DialogItem& field = r.dialog->Item(r.dialog->IndexOf(ScenarioMonitor::kFirstFieldId + 12));
  const DialogItem* mark = nullptr;
  for (const DialogItem& item : r.dialog->Items()) {
    if (item.id == -1) mark = &item;
  }
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(SjisToUtf8(mark->text), "＊");
  EXPECT_EQ(mark->y, field.y);
  EXPECT_LT(mark->x, field.x);
}

}  // namespace
}  // namespace kestra
