// The scenario monitor: 26 source lines around the command being executed, its own line in the
// 13th field under the "＊" mark.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "debug/Dialog.h"

namespace kestra {

struct Scenario;

class ScenarioMonitor final : private DialogProcedure {
 public:
  static constexpr int kFields = 26;
  static constexpr int kFirstFieldId = 1211;
  static constexpr int kMarkedField = 12;  // the 13th, beside "＊"
  static constexpr int kCancel = 2;

  ScenarioMonitor();
  ~ScenarioMonitor() override;

  // The line map and the monitor lines the updates read; null for none.
  void SetScenario(const Scenario* scenario);
  // Start-up: makes the dialog, which places itself at screen position (800, 10). The dialog is
  // for the platform to show.
  Dialog& Create();
  // A command begins: `position` is just after its opcode byte. Nothing happens unless the
  // window is open and the line map knows the position.
  void Update(std::uint32_t position);
  bool IsOpen() const { return window && !window->Ended(); }
  Dialog* Window() const { return window; }
  std::string_view Field(int j) const;  // Shift-JIS
  // Teardown: the window is forgotten (the platform has closed it).
  void Release();

 private:
  void Act(Dialog& dialog, const DialogAction& action) override;
  std::string Dump(const Dialog& dialog) const override;
  void BuildIndex();

  const Scenario* scenario = nullptr;
  std::unique_ptr<Dialog> dialog;
  Dialog* window = nullptr;  // null before Create and after Release
  // Line map positions to the line of their first entry, as a search from the start finds it.
  std::unordered_map<std::uint32_t, std::int32_t> lineAt;
  bool indexBuilt = false;
};

// The one scenario monitor of the running program.
ScenarioMonitor& TheScenarioMonitor();

}  // namespace kestra
