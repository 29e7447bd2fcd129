// The debug dialogs as SDL windows of their own beside the game window, each with its own
// renderer and Dear ImGui context. Nothing outside this folder includes ImGui.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/DialogModel.h"

namespace kestra {

// The window an event belongs to (0 for events of no window).
Uint32 EventWindowId(const SDL_Event& event);

// The game window, where its client area is and what part of the screen windows may use.
struct DialogScreen {
  SDL_Window* ownerWindow = nullptr;
  SDL_Rect owner{0, 0, 800, 600};
  SDL_Rect usable{0, 0, 1024, 768};
};

class DialogWindows {
 public:
  DialogWindows();
  ~DialogWindows();
  DialogWindows(const DialogWindows&) = delete;
  DialogWindows& operator=(const DialogWindows&) = delete;

  // A window for `model`, placed as the model asks and kept above the game window, as a window
  // the game owns; false (with a note on stderr) when SDL cannot make one, and the model then
  // runs without a window. A window placed relative to the game moves aside for a new one
  // that would cover it.
  bool Open(DialogModel& model, const DialogScreen& screen);
  void Close(const DialogModel& model);
  void CloseAll();
  // Takes the event when it belongs to one of these windows.
  bool Handle(const SDL_Event& event);
  // Draws the windows whose picture is out of date and closes those whose dialog has ended.
  void Render();
  // Milliseconds until a window wants its next frame without any new event; -1 for never.
  int NextFrameDelay() const;
  // The window shown for `model`, for tests and pictures; null when there is none.
  SDL_Window* WindowOf(const DialogModel& model) const;

  struct Window;

 private:
  std::vector<std::unique_ptr<Window>> windows;
  bool textInput = false;  // SDL's text input turned on for an edit box
};

}  // namespace kestra
