// Keeping the open tool windows and passing scripted lines and text shots to them.
#include "platform/DialogHost.h"

#include <algorithm>
#include <filesystem>

#include "platform/FileSystem.h"

namespace kestra {

// Keeps borrowed pointers to the open tool windows and routes scripted actions and text dumps to
// them by name. Add ignores a model already listed, and the host deletes none, so a model must be
// taken out with Remove before it is destroyed. Act and WriteDump both go through Find, which
// passes over ended models and takes the earliest added match.
void DialogHost::Add(DialogModel& model) {
  if (std::find(models.begin(), models.end(), &model) == models.end()) models.push_back(&model);
}

void DialogHost::Remove(const DialogModel& model) {
  models.erase(std::remove(models.begin(), models.end(), &model), models.end());
}

void DialogHost::DropEnded() {
  models.erase(
      std::remove_if(models.begin(), models.end(), [](const DialogModel* m) { return m->Ended(); }),
      models.end());
}

DialogModel* DialogHost::Find(std::string_view scriptName) const {
  for (DialogModel* m : models) {
    if (!m->Ended() && m->ScriptName() == scriptName) return m;
  }
  return nullptr;
}

bool DialogHost::Act(std::string_view scriptName, const DialogAction& action, std::string& error) {
  DialogModel* model = Find(scriptName);
  if (!model) {
    error = "no " + std::string(scriptName) + " window is open";
    return false;
  }
  model->Act(action);
  // The action may have ended its window, so the model leaves the list before the call returns.
  DropEnded();
  return true;
}

bool DialogHost::WriteDump(std::string_view scriptName, const std::string& path,
                           std::string& error) const {
  const DialogModel* model = Find(scriptName);
  if (!model) {
    error = "no " + std::string(scriptName) + " window is open";
    return false;
  }
  const std::string text = model->Dump();
  std::error_code ec;
  std::filesystem::path target(path);
  // `ec` is not read: a folder that could not be made shows up as a failed write below.
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  if (OsWriteFileAtomic(path, text.data(), text.size()) != OsWriteResult::kOk) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace kestra
