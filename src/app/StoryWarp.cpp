// Starting a new game at a label instead of at the first command.
#include "app/StoryWarp.h"

#include "app/AppServices.h"
#include "app/Scene.h"
#include "platform/Encoding.h"
#include "save/SaveStore.h"
#include "screens/GameScreen.h"
#include "script/ScriptData.h"
#include "vm/ScriptVM.h"

namespace kestra {
namespace {

bool SameLabel(std::string_view a, std::string_view b) {
  // Equal lengths are settled first, so the loop can index b by a's size; only the bytes a to z
  // are folded, so "Ch1" matches "CH1" but not "CH10".
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

bool WarpToLabel(const ByteString& label, std::string& error) {
  const ScenarioTables& tables = TheScriptData().scenario.tables;
  ScriptVM& vm = TheScriptVM();
  AppServices* app = Services();
  for (std::size_t i = 0; i < tables.labelNames.size(); ++i) {
    if (!SameLabel(tables.labelNames[i].View(), label.View())) continue;
    const auto position = static_cast<std::uint32_t>(tables.labelOffsets[i]);
    // Both checks come before the first change, so leaving here reaches the error return with the
    // live record, scene and interpreter untouched.
    if (!app || !vm.InCommandStream(position)) break;
    GlobalSaveStore().ClearLive();
    vm.SetReplayMode(0);
    vm.Restart();
    // Set after the restart, so the label's offset is the position in force when Step runs below.
    vm.SetPosition(position);
    app->SetScene(ToInt(SceneId::kGame));
    if (Scene* game = app->GetScene(ToInt(SceneId::kGame))) {
      game->Reset();
      game->SetMode(ToInt(GameMode::kNormal));
    }
    vm.Step(0);
    return true;
  }
  // Reached when no name matches, when there are no app services, or when the matching offset lies
  // outside the command stream.
  error = "the story has no label '" + SjisToUtf8(label.View()) + "' to warp to";
  return false;
}

}  // namespace kestra
