// Typing pace on the engine clock: steps due by the time, whole messages on a click.
#include "text/MessageWindowTypist.h"

#include "text/MessageWindow.h"

namespace kestra {

void MessageTypist::Begin(std::uint32_t now) {
  lastStep = now;
  typing = window.TypingCursor() != nullptr;
  held = false;
}

int MessageTypist::Step(BlitSurface* target) {
  const int more = window.TypeStep(target, -1, 0);
  if (!more) typing = false;
  if (window.LastTypedMark() == kMarkClickWait && more) held = true;
  return more;
}

int MessageTypist::TypeRest(BlitSurface* target) {
  while (typing && !held) Step(target);
  return typing ? 1 : 0;
}

int MessageTypist::Advance(BlitSurface* target, std::uint32_t now, int textSpeed) {
  if (!typing || held) return typing ? 1 : 0;
  // The first cell of a message waits for no delay: the panel and the speaker appear at once.
  if (window.TypingCursor() == window.FirstCell()) {
    Step(target);
    lastStep = now;
  }
  while (typing && !held) {
    const int cellDelay = window.LastTypedDelay();
    const int delay = cellDelay ? cellDelay : textSpeed;
    if (delay == 1) return TypeRest(target);
    if (delay <= 0) {
      // One cell per frame.
      if (now == lastStep) break;
      Step(target);
      lastStep = now;
      break;
    }
    if (now - lastStep < static_cast<std::uint32_t>(delay)) break;
    lastStep += static_cast<std::uint32_t>(delay);
    Step(target);
  }
  return typing ? 1 : 0;
}

int MessageTypist::Click(BlitSurface* target, std::uint32_t now) {
  if (held) {
    held = false;
    lastStep = now;
    return typing ? 1 : 0;
  }
  if (!typing) return 0;
  return TypeRest(target);
}

}  // namespace kestra
