// The tool windows a backend has open, found by their scripted-input names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/DialogModel.h"

namespace kestra {

// Both backends keep one: the SDL backend draws what it holds, the headless one only keeps it,
// and either way scripted lines reach the models through it.
class DialogHost {
 public:
  void Add(DialogModel& model);
  void Remove(const DialogModel& model);
  // Forgets the models whose dialogs have ended.
  void DropEnded();
  const std::vector<DialogModel*>& Models() const { return models; }
  DialogModel* Find(std::string_view scriptName) const;

  // A scripted action; false with `error` when no window of that name is open.
  bool Act(std::string_view scriptName, const DialogAction& action, std::string& error);
  // Writes the window's Dump() as `path` (crash-safe); false with `error` when no window of that
  // name is open or the file cannot be written.
  bool WriteDump(std::string_view scriptName, const std::string& path, std::string& error) const;

 private:
  std::vector<DialogModel*> models;
};

}  // namespace kestra
