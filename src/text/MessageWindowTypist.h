// The pace of typing: one cell per text-speed delay on the engine clock, a click finishes the
// message at once, and a click-wait mark holds the typing until the next click.
#pragma once

#include <cstdint>

namespace kestra {

class BlitSurface;
class MessageWindow;

// What the game screen runs every frame while a message is shown. The delay of a step is the
// typed cell's own ("@ms") when it has one, else the configured text speed: 0 types one cell per
// frame, 1 shows the whole message at once, anything else is milliseconds per cell.
class MessageTypist {
 public:
  explicit MessageTypist(MessageWindow& window) : window(window) {}

  // A message was composed and RestartTyping drew the panel: typing starts at `now`.
  void Begin(std::uint32_t now);
  // Types every step that is due by `now`. 1 while cells remain to be typed.
  int Advance(BlitSurface* target, std::uint32_t now, int textSpeed);
  // The player clicked: a held click wait goes on typing from `now`; otherwise the rest of the
  // message (up to the next click wait) is typed at once. 1 while cells remain.
  int Click(BlitSurface* target, std::uint32_t now);
  bool Typing() const { return typing; }
  bool WaitingForClick() const { return held; }

 private:
  int Step(BlitSurface* target);
  int TypeRest(BlitSurface* target);

  MessageWindow& window;
  std::uint32_t lastStep = 0;
  bool typing = false;
  bool held = false;
};

}  // namespace kestra
