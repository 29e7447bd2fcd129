// Fuzz target: the message window's layout and typing over arbitrary speaker names and texts
// (markup codes, flag insertions, huge runs), on both glyph paths, with the backlog drawn.
#include <cstddef>
#include <cstdint>
#include <string>

#include "gfx/BlitSurface.h"
#include "gfx/ScreenOutput.h"
#include "text/FontManager.h"
#include "text/MessageWindow.h"

using namespace kestra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ScreenOutput32 out;
  static MessageWindow* window = [] {
    ScreenConfig config;
    out.Init(&config);
    auto* w = new MessageWindow;
    MessageWindowHooks hooks;
    hooks.surfaces = &out;
    // Flag texts that are themselves markup, one of them inserting itself again.
    hooks.stringFlag = [](int n) { return ByteString(n % 2 ? "@s001@wh40x" : "@f999@cc12"); };
    hooks.localFlag = [](int n) { return n * -7919; };
    hooks.globalFlag = [](int n) { return n; };
    w->SetHooks(hooks);
    w->Start();
    return w;
  }();
  if (size < 2) return 0;
  const std::uint8_t flags = data[0];
  SetAntiAlias(flags & 1);
  window->SetStyle((flags >> 1) % 5);
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t cut = bytes.find('\0');
  ByteString text(bytes.substr(0, cut));
  ByteString name(cut == std::string::npos ? std::string() : bytes.substr(cut + 1));
  window->PushEntry(nullptr, (flags & 0x10) ? &name : nullptr, &text, nullptr);
  if (window->ComposeEntry(0) == 1) {
    window->RestartTyping();
    for (int i = 0; i < 5000 && window->TypeStep(nullptr, -1, 0); ++i) {
    }
  }
  if (flags & 0x20) {
    window->OpenBacklog();
    window->ScrollOlder();
    window->DrawBacklog(flags & 0x40 ? 1 : 0);
  }
  SetAntiAlias(0);
  return 0;
}
