// One frame of a debug dialog in Dear ImGui: its controls where the model placed them, in the
// colours of a classic desktop dialog, and the actions the person took in it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/DialogModel.h"

namespace kestra::debugui {

// What an edit box keeps between frames: ImGui's buffer, and the model's text it last took in
// (UTF-8), so a change made by the model is copied in and one typed here is not copied back.
struct EditState {
  char buffer[96] = {};
  std::string taken;
};

struct DialogFrameState {
  std::map<int, EditState> edits;
  int focusId = 0;  // an edit box to put the keyboard into on this frame
};

// The colours and spacing of the dialogs, for the current context.
void ApplyDialogStyle();
// The dialog's background colour (0xRRGGBB).
constexpr unsigned kDialogFace = 0xD4D0C8;

// Builds the frame for `model` in the current context (between NewFrame and Render).
std::vector<DialogAction> DrawDialog(const DialogModel& model, DialogFrameState& state);

}  // namespace kestra::debugui
