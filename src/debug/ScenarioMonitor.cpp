// The monitor's template and the line-map search that fills its fields.
#include "debug/ScenarioMonitor.h"

#include "platform/Encoding.h"
#include "script/ScenarioLoader.h"

namespace kestra {
namespace {

// Dialog resource 106: 26 one-line fields one under the other and the mark beside the 13th.
DialogTemplate MonitorTemplate() {
  DialogTemplate t;
  t.scriptName = "monitor";
  t.caption = "実行中のシナリオ表示";
  t.points = 8;
  t.width = 486;
  t.height = 325;
  // Its initialisation moves it here, whatever the template says.
  t.placement = DialogPlacement{DialogPlacement::Origin::kScreen, 800, 10};
  for (int j = 0; j < ScenarioMonitor::kFields; ++j) {
    t.controls.push_back({ScenarioMonitor::kFirstFieldId + j, DialogItemKind::kLine, 13,
                          10 + 12 * j, 460, 10, "スタティック"});
  }
  t.controls.push_back({-1, DialogItemKind::kLabel, 3, 154, 8, 10, "＊"});
  return t;
}

}  // namespace

ScenarioMonitor::ScenarioMonitor() = default;
ScenarioMonitor::~ScenarioMonitor() = default;

void ScenarioMonitor::SetScenario(const Scenario* newScenario) {
  scenario = newScenario;
  indexBuilt = false;
  lineAt.clear();
}

Dialog& ScenarioMonitor::Create() {
  DialogProcedure& procedure = *this;
  dialog = std::make_unique<Dialog>(MonitorTemplate(), procedure);
  window = dialog.get();
  return *dialog;
}

void ScenarioMonitor::BuildIndex() {
  indexBuilt = true;
  lineAt.clear();
  if (!scenario) return;
  int count = 0;
  for (const LineMapEntry& e : scenario->lineMap) {
    if (e.position == 0 || count++ >= kMaxLineMapEntries) break;
    lineAt.emplace(e.position, e.line);  // keeps the first entry of a position
  }
}

void ScenarioMonitor::Update(std::uint32_t position) {
  if (!IsOpen() || !scenario) return;
  if (!indexBuilt) BuildIndex();
  const auto found = lineAt.find(position);
  if (found == lineAt.end()) return;
  const std::int64_t first = static_cast<std::int64_t>(found->second) - 11;
  const auto& lines = scenario->monitorLines;
  for (int j = 0; j < kFields; ++j) {
    const std::int64_t n = first + j;
    // Before the first line and past the last there is nothing to show: those fields keep what
    // they showed.
    if (n < 0 || n >= kMaxLineMapEntries) continue;
    const bool exists = n < static_cast<std::int64_t>(lines.size());
    window->SetText(kFirstFieldId + j,
                    exists ? lines[static_cast<std::size_t>(n)].View() : std::string_view(" "));
  }
}

std::string_view ScenarioMonitor::Field(int j) const {
  if (!window || j < 0 || j >= kFields) return {};
  return window->Text(kFirstFieldId + j);
}

void ScenarioMonitor::Release() { window = nullptr; }

void ScenarioMonitor::Act(Dialog& dialog, const DialogAction& action) {
  if ((action.kind == DialogAction::Kind::kCommand && action.id == kCancel) ||
      action.kind == DialogAction::Kind::kClose) {
    dialog.End();
  }
}

// The 26 fields, one a line, as the window shows them.
std::string ScenarioMonitor::Dump(const Dialog& dialog) const {
  std::string out;
  for (int j = 0; j < kFields; ++j) out += SjisToUtf8(dialog.Text(kFirstFieldId + j)) + "\n";
  return out;
}

ScenarioMonitor& TheScenarioMonitor() {
  static ScenarioMonitor monitor;
  return monitor;
}

}  // namespace kestra
