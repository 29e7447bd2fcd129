// The SDL window backend: one window, SDL events as window messages, timers, present, message
// boxes.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Backends.h"
#include "platform/DialogHost.h"
#include "platform/Encoding.h"
#include "platform/FrameStore.h"
#include "platform/MixerSdlOutput.h"
#include "platform/PerfTrace.h"
#include "platform/ScriptedInput.h"
#include "platform/debugui/DialogWindows.h"
#include "platform/sdl/SdlKeys.h"
#include "platform/sdl/SdlWindowOutput.h"

namespace kestra {
namespace {

std::uintptr_t ButtonState(Uint32 sdlState) {
  std::uintptr_t bits = 0;
  if (sdlState & SDL_BUTTON_LMASK) bits |= MK_LBUTTON;
  if (sdlState & SDL_BUTTON_RMASK) bits |= MK_RBUTTON;
  if (sdlState & SDL_BUTTON_MMASK) bits |= MK_MBUTTON;
  SDL_Keymod mod = SDL_GetModState();
  if (mod & KMOD_SHIFT) bits |= MK_SHIFT;
  if (mod & KMOD_CTRL) bits |= MK_CONTROL;
  return bits;
}

class SdlPlatform final : public Platform {
 public:
  explicit SdlPlatform(const PlatformOptions& options) : options(options) {}
  ~SdlPlatform() override;

  bool Start(std::string& error);
  std::string HintAfter() const {
    return options.headlessHint.empty() ? std::string() : "; " + options.headlessHint;
  }

  std::uint32_t TimeGetTime() override { return SDL_GetTicks(); }
  void Sleep(std::uint32_t ms) override { SDL_Delay(ms); }

  bool CreateMainWindow(std::string_view title, int width, int height) override;
  void DestroyMainWindow() override;
  bool HasWindow() const override { return window != nullptr; }
  void CloseMainWindow() override;

  bool GetMessage(WindowMessage& out) override;
  bool PeekMessage(WindowMessage& out) override;
  void PostMessage(const WindowMessage& message) override { queue.push_back(message); }
  void SetTimer(std::uint32_t periodMs) override;
  void SetStreamTimer(std::uint32_t periodMs) override;
  void SetIdleUntil(std::optional<std::uint32_t> time) override { idleUntil = time; }

  bool IsActiveWindow() const override;
  POINT CursorPos() const override { return cursor; }

  int DesktopDepth() const override;
  bool SetFullScreen(bool on) override;
  bool IsFullScreen() const override { return fullScreen; }
  DisplayInfo DesktopMode() const override;
  FrameMetrics GetFrameMetrics() const override;
  void SetWindowPos(int x, int y, int width, int height) override;

  void Present(const PixelView& frame, const RECT& rect) override { PresentRects(frame, &rect, 1); }
  void PresentRects(const PixelView& frame, const RECT* rects, int count) override;
  int MessageBox(std::string_view text, std::string_view caption, unsigned style) override;
  Mixer* SoundOutput() override { return sound.Output(); }
  void OpenDialog(DialogModel& model) override;
  void CloseDialog(DialogModel& model) override;

 private:
  // A periodic message that is due at `next`: queued when its time has come (never twice, as
  // the system never queues a second WM_TIMER), ticks missed meanwhile folded into one.
  struct Ticker {
    std::uint32_t period = 0;
    std::uint32_t next = 0;
  };
  void PumpTicker(Ticker& ticker, std::uint32_t message, std::uint32_t now);
  // Everything due from the script, the clock limit and the two tickers.
  void PumpScript();
  // Milliseconds until the next thing due (script, clock limit, tickers); -1 for none.
  int MsUntilDue(std::uint32_t now) const;
  // Queues the events SDL has read from the display already; true when a message is waiting.
  bool TakeReadEvents();
  // Has SDL read what the display sent meanwhile.
  void ReadDisplay();
  // One SDL event into zero or more messages.
  void Translate(const SDL_Event& event);
  void PushKey(const SDL_KeyboardEvent& key, bool down);
  void PushMouse(std::uint32_t message, int x, int y, std::uintptr_t wParam);
  // The debug windows: drawn when due, forgotten once their dialogs end.
  void ServiceDialogs();
  // False on an X server that no window manager runs on (no one there acts on a full-screen
  // request); true otherwise, and wherever it cannot be told.
  bool WindowManagerRunning() const;

  PlatformOptions options;
  SDL_Window* window = nullptr;
  SdlWindowOutput output;
  int clientWidth = 800;
  int clientHeight = 600;
  bool closing = false;
  bool fullScreen = false;
  SDL_Rect windowed{0, 0, 800, 600};  // where the window was before full screen
  bool focused = false;
  // A scripted run's clicks and keys are synthetic: whether the window counts as active is the
  // script's to say ("focus on|off"), not the desktop's, which without a window manager never
  // hands the window the keyboard and so would make every scripted input count for nothing.
  bool scriptActive = true;
  POINT cursor;
  std::deque<WindowMessage> queue;
  // The wake timer and the stream tick are deadlines of the message wait itself rather than
  // timer threads: a thread posting events would wake the X server as well on every tick.
  Ticker wakeTicker;
  Ticker streamTicker;
  // While the game says it has nothing due, the wake ticks before this time are left out.
  std::optional<std::uint32_t> idleUntil;
  std::uint32_t lastRead = 0;  // when SDL last read the display
  ScriptedInput script;
  bool endPosted = false;
  std::deque<int> answers;
  FrameStore frame;
  std::vector<RECT> clipped;
  bool videoStarted = false;
  MixerSdlOutput sound;
  DialogHost dialogs;
  DialogWindows dialogWindows;
};

bool SdlPlatform::Start(std::string& error) {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if ((!display || !*display) && (!wayland || !*wayland) && (!driver || !*driver)) {
    error = "no display found (DISPLAY and WAYLAND_DISPLAY are not set)" + HintAfter();
    return false;
  }
  if (!options.inputScript.empty()) {
    std::ifstream in(options.inputScript, std::ios::binary);
    if (!in) {
      error = "cannot read the input script " + options.inputScript;
      return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<ScriptEvent> events;
    std::string problem;
    if (!ParseInputScript(text.str(), events, problem)) {
      error = options.inputScript + ": " + problem;
      return false;
    }
    script.Load(events);
  }
  // The click that activates the window also counts, as on the desktop the game was made for.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SdlWindowOutput::PrepareHints(options.renderer);
  // The game title is also the window's class name, as desktops group and match windows by it;
  // SDL reads it from the environment when its video starts (a value the user set wins).
  if (!options.windowClass.empty()) {
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", SjisToUtf8(options.windowClass).c_str(), 0);
  }
  // No SDL timer subsystem: its thread is not needed (see the tickers).
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot open the display: ") + SDL_GetError() + HintAfter();
    return false;
  }
  videoStarted = true;
  std::string soundError;
  if (!sound.Open(soundError)) std::fprintf(stderr, "kestra: %s\n", soundError.c_str());
  return true;
}

SdlPlatform::~SdlPlatform() {
  DestroyMainWindow();
  sound.Close();
  if (videoStarted) SDL_Quit();
}

bool SdlPlatform::CreateMainWindow(std::string_view title, int width, int height) {
  if (window) return true;
  clientWidth = width;
  clientHeight = height;
  int scale = options.scale > 0 ? options.scale : 1;
  // A window larger than the desktop could not be seen whole: the largest scale that fits.
  SDL_Rect usable{};
  if (scale > 1 && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    const int fit = std::max(1, std::min(usable.w / width, usable.h / height));
    if (scale > fit) {
      std::fprintf(stderr,
                   "kestra: --scale %d would make the window larger than the desktop (%dx%d); "
                   "using --scale %d\n",
                   scale, usable.w, usable.h, fit);
      scale = fit;
    }
  }
  std::string caption = SjisToUtf8(title);
  window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            width * scale, height * scale, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  if (!window) {
    std::fprintf(stderr, "kestra: SDL_CreateWindow: %s\n", SDL_GetError());
    return false;
  }
  // The 800x600 picture is scaled into whatever the window is, letterboxed, and mouse positions
  // are mapped back into it (SdlWindowOutput::ToPicture).
  std::string error;
  if (!output.Open(window, width, height, options.renderer, error)) {
    std::fprintf(stderr, "kestra: %s\n", error.c_str());
    DestroyMainWindow();
    return false;
  }
  if (PerfTraceOn()) PerfTrace("window " + output.Description());
  // No input-method editor works on the game window.
  SDL_StopTextInput();
  SDL_RaiseWindow(window);
  SDL_SetWindowInputFocus(window);
  focused = (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
  closing = false;
  return true;
}

void SdlPlatform::DestroyMainWindow() {
  // Windows owned by the game window go with it.
  dialogWindows.CloseAll();
  output.Close();
  if (window) SDL_DestroyWindow(window);
  window = nullptr;
  wakeTicker = Ticker{};
  streamTicker = Ticker{};
}

void SdlPlatform::CloseMainWindow() {
  if (!window || closing) return;
  closing = true;
  queue.push_back(WindowMessage{WM_DESTROY, 0, 0});
}

void SdlPlatform::SetTimer(std::uint32_t periodMs) {
  wakeTicker = Ticker{periodMs, TimeGetTime() + periodMs};
}

void SdlPlatform::SetStreamTimer(std::uint32_t periodMs) {
  streamTicker = Ticker{periodMs, TimeGetTime() + periodMs};
}

void SdlPlatform::PumpTicker(Ticker& ticker, std::uint32_t message, std::uint32_t now) {
  if (ticker.period == 0 || static_cast<std::int32_t>(now - ticker.next) < 0) return;
  ticker.next += ((now - ticker.next) / ticker.period + 1) * ticker.period;
  for (const WindowMessage& m : queue) {
    if (m.message == message) return;
  }
  queue.push_back(WindowMessage{message, 0, 0});
}

int SdlPlatform::MsUntilDue(std::uint32_t now) const {
  long long wait = -1;
  auto consider = [&](std::uint32_t at) {
    const long long d = std::max<long long>(static_cast<std::int32_t>(at - now), 0);
    if (wait < 0 || d < wait) wait = d;
  };
  if (script.NextTime() != ScriptedInput::kNever) consider(script.NextTime());
  if (options.maxMs && !endPosted) consider(options.maxMs);
  if (wakeTicker.period) {
    const bool idle = idleUntil && static_cast<std::int32_t>(*idleUntil - wakeTicker.next) > 0;
    consider(idle ? *idleUntil : wakeTicker.next);
  }
  if (streamTicker.period) consider(streamTicker.next);
  // Waits are cut at a second, so a clock that jumps cannot hold the loop for long.
  return wait < 0 ? -1 : static_cast<int>(std::min<long long>(wait, 1000));
}

void SdlPlatform::PumpScript() {
  std::uint32_t now = TimeGetTime();
  std::vector<ScriptOutput> due;
  script.TakeDue(now, due);
  for (const ScriptOutput& o : due) {
    switch (o.kind) {
      case ScriptOutput::Kind::kMessage:
        cursor = script.Cursor();
        queue.push_back(o.message);
        break;
      case ScriptOutput::Kind::kShot: {
        std::string dir = options.shotDir.empty() ? std::string(".") : options.shotDir;
        std::string error;
        bool written = o.dialog.empty() ? frame.WritePng(dir + "/" + o.file, error)
                                        : dialogs.WriteDump(o.dialog, dir + "/" + o.file, error);
        if (!written) std::fprintf(stderr, "kestra: shot %s: %s\n", o.file.c_str(), error.c_str());
        break;
      }
      case ScriptOutput::Kind::kDialog: {
        std::string error;
        if (!dialogs.Act(o.dialog, o.action, error)) {
          std::fprintf(stderr, "kestra: at %u: %s\n", static_cast<unsigned>(now), error.c_str());
        }
        break;
      }
      case ScriptOutput::Kind::kAnswer:
        answers.push_back(o.answer);
        break;
      case ScriptOutput::Kind::kFocus:
        scriptActive = o.on;
        if (window && o.on) SDL_RaiseWindow(window);
        break;
      case ScriptOutput::Kind::kQuit:
        queue.push_back(WindowMessage{WM_CLOSE, 0, 0});
        break;
    }
  }
  if (options.maxMs && !endPosted && now >= options.maxMs) {
    endPosted = true;
    queue.push_back(WindowMessage{WM_CLOSE, 0, 0});
  }
  if (!idleUntil || static_cast<std::int32_t>(now - *idleUntil) >= 0) {
    PumpTicker(wakeTicker, WM_TIMER, now);
  }
  PumpTicker(streamTicker, WM_STREAM_TICK, now);
}

// Looking at the display costs several system calls: the events SDL has already read are taken
// first, and it is asked to read more only when it has been a while (PeekMessage) or by the wait.
bool SdlPlatform::TakeReadEvents() {
  SDL_Event event;
  while (queue.empty() &&
         SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    Translate(event);
  }
  return !queue.empty();
}

void SdlPlatform::ReadDisplay() {
  SDL_PumpEvents();
  lastRead = TimeGetTime();
}

bool SdlPlatform::GetMessage(WindowMessage& out) {
  for (;;) {
    PumpScript();
    SDL_Event event;
    if (!TakeReadEvents() && TimeGetTime() != lastRead) {
      ReadDisplay();
      TakeReadEvents();
    }
    ServiceDialogs();
    if (!queue.empty()) {
      out = queue.front();
      queue.pop_front();
      return true;
    }
    // Sleep until an event arrives or the next tick, script step or the clock limit is due.
    int timeout = MsUntilDue(TimeGetTime());
    // A debug window that still has frames to draw wakes the wait too.
    const int frameDelay = dialogWindows.NextFrameDelay();
    if (frameDelay >= 0 && (timeout < 0 || frameDelay < timeout)) timeout = frameDelay;
    if (timeout == 0) continue;
    const bool got = timeout < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout);
    lastRead = TimeGetTime();
    if (got) Translate(event);
  }
}

bool SdlPlatform::PeekMessage(WindowMessage& out) {
  PumpScript();
  if (!TakeReadEvents() && TimeGetTime() != lastRead) {
    ReadDisplay();
    TakeReadEvents();
  }
  ServiceDialogs();
  if (queue.empty()) return false;
  out = queue.front();
  queue.pop_front();
  // Input taken here reaches the scenes only at their next step, which must not wait.
  if (out.message != WM_TIMER && out.message != WM_STREAM_TICK) idleUntil.reset();
  return true;
}

void SdlPlatform::PushMouse(std::uint32_t message, int x, int y, std::uintptr_t wParam) {
  cursor = output.ToPicture(x, y);
  x = cursor.x;
  y = cursor.y;
  script.SetCursor(cursor);
  queue.push_back(WindowMessage{message, wParam, MakeMouseLParam(x, y)});
}

void SdlPlatform::PushKey(const SDL_KeyboardEvent& key, bool down) {
  int vk = VirtualKeyFromSdl(key.keysym.sym, key.keysym.scancode);
  if (vk == 0) return;
  bool alt = (key.keysym.mod & KMOD_ALT) != 0;
  // Keys pressed with Alt held, Alt itself and F10 are system keys, so Alt+F4 reaches the
  // default procedure and closes the window.
  bool system = alt || vk == VK_MENU || vk == VK_F10;
  std::intptr_t lParam = 1 | (static_cast<std::intptr_t>(key.keysym.scancode & 0xFF) << 16);
  if (alt) lParam |= std::intptr_t{1} << 29;
  if (key.repeat || !down) lParam |= std::intptr_t{1} << 30;
  if (!down) lParam |= std::intptr_t{1} << 31;
  std::uint32_t message =
      down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  queue.push_back(WindowMessage{message, static_cast<std::uintptr_t>(vk), lParam});
}

void SdlPlatform::Translate(const SDL_Event& event) {
  // The debug windows' own events never reach the game window.
  if (dialogWindows.Handle(event)) {
    dialogs.DropEnded();
    return;
  }
  // Nor do late events of a debug window already closed.
  const Uint32 id = EventWindowId(event);
  if (id != 0 && window && id != SDL_GetWindowID(window)) return;
  switch (event.type) {
    case SDL_QUIT:
      queue.push_back(WindowMessage{WM_CLOSE, 0, 0});
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          queue.push_back(WindowMessage{WM_CLOSE, 0, 0});
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          queue.push_back(WindowMessage{WM_PAINT, 0, 0});
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          focused = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          focused = false;
          break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      PushKey(event.key, event.type == SDL_KEYDOWN);
      break;
    case SDL_MOUSEMOTION:
      PushMouse(WM_MOUSEMOVE, event.motion.x, event.motion.y, ButtonState(event.motion.state));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      bool down = event.type == SDL_MOUSEBUTTONDOWN;
      std::uint32_t message = 0;
      switch (event.button.button) {
        case SDL_BUTTON_LEFT:
          message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
          break;
        case SDL_BUTTON_RIGHT:
          message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
          break;
        case SDL_BUTTON_MIDDLE:
          message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
          break;
        default:
          return;
      }
      PushMouse(message, event.button.x, event.button.y,
                ButtonState(SDL_GetMouseState(nullptr, nullptr)));
      break;
    }
    case SDL_MOUSEWHEEL: {
      int notches = event.wheel.y;
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      if (notches == 0) break;
      queue.push_back(WindowMessage{
          WM_MOUSEWHEEL,
          MakeWheelWParam(notches * 120, ButtonState(SDL_GetMouseState(nullptr, nullptr))),
          MakeMouseLParam(cursor.x, cursor.y)});
      break;
    }
  }
}

bool SdlPlatform::IsActiveWindow() const {
  if (!window) return false;
  return script.HasEvents() ? scriptActive : focused;
}

void SdlPlatform::OpenDialog(DialogModel& model) {
  dialogs.Add(model);
  if (!window) return;
  DialogScreen screen;
  SDL_GetWindowPosition(window, &screen.owner.x, &screen.owner.y);
  SDL_GetWindowSize(window, &screen.owner.w, &screen.owner.h);
  int display = SDL_GetWindowDisplayIndex(window);
  if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &screen.usable) != 0) {
    DisplayInfo desktop = DesktopMode();
    screen.usable = SDL_Rect{0, 0, desktop.width, desktop.height};
  }
  screen.ownerWindow = window;
  dialogWindows.Open(model, screen);
  // A new window takes the keyboard on most desktops; the game keeps it, as a player expects,
  // while the debug windows stay in front of it.
  SDL_SetWindowInputFocus(window);
}

void SdlPlatform::CloseDialog(DialogModel& model) {
  dialogWindows.Close(model);
  dialogs.Remove(model);
}

void SdlPlatform::ServiceDialogs() {
  dialogWindows.Render();
  dialogs.DropEnded();
}

int SdlPlatform::DesktopDepth() const {
  if (options.depth) return options.depth;
  return DesktopMode().bitsPerPixel;
}

DisplayInfo SdlPlatform::DesktopMode() const {
  DisplayInfo info;
  SDL_DisplayMode mode{};
  int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
  if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0) {
    info.width = mode.w;
    info.height = mode.h;
    info.bitsPerPixel = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    info.refreshRate = mode.refresh_rate;
  }
  if (options.depth) info.bitsPerPixel = options.depth;
  return info;
}

bool SdlPlatform::WindowManagerRunning() const {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return true;
  // A window manager that follows the desktop conventions names itself on the root window. The
  // X library is the one SDL has loaded; it is looked up, not linked.
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!x11) return true;
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using GetProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                              unsigned long*, unsigned long*, unsigned char**);
  using Free = int (*)(void*);
  auto intern = reinterpret_cast<InternAtom>(dlsym(x11, "XInternAtom"));
  auto get = reinterpret_cast<GetProperty>(dlsym(x11, "XGetWindowProperty"));
  auto release = reinterpret_cast<Free>(dlsym(x11, "XFree"));
  bool running = true;
  if (intern && get && release) {
    Display* display = info.info.x11.display;
    const Atom check = intern(display, "_NET_SUPPORTING_WM_CHECK", True);
    running = false;
    if (check != None) {
      Atom type = None;
      int format = 0;
      unsigned long count = 0, left = 0;
      unsigned char* data = nullptr;
      if (get(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType, &type,
              &format, &count, &left, &data) == Success &&
          data && count == 1)
        running = true;
      if (data) release(data);
    }
  }
  dlclose(x11);
  return running;
}

bool SdlPlatform::SetFullScreen(bool on) {
  if (!window) return false;
  if (on && !fullScreen) {
    SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
    SDL_GetWindowSize(window, &windowed.w, &windowed.h);
  }
  if (WindowManagerRunning()) {
    // Full screen is the desktop's own mode: the 800x600 picture is scaled and letterboxed into
    // it, which is what switching the display to 800x600 achieved on the original desktop.
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
    // Back in a window at the size it had, wherever the full-screen size was left behind.
    if (!on) SDL_SetWindowSize(window, windowed.w, windowed.h);
  } else {
    // No one acts on a full-screen request here (SDL would take it as done and draw for a window
    // that never grew), and no one draws a frame: the window itself is laid over the whole
    // display, and put back. It keeps the keyboard, so W is always heard.
    SDL_Rect to = windowed;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (on && SDL_GetDisplayBounds(display < 0 ? 0 : display, &to) != 0) return false;
    SDL_SetWindowPosition(window, to.x, to.y);
    SDL_SetWindowSize(window, to.w, to.h);
    SDL_RaiseWindow(window);
    SDL_SetWindowInputFocus(window);
  }
  fullScreen = on;
  queue.push_back(WindowMessage{WM_PAINT, 0, 0});
  return true;
}

FrameMetrics SdlPlatform::GetFrameMetrics() const {
  FrameMetrics m;
  DisplayInfo desktop = DesktopMode();
  m.screenWidth = desktop.width;
  m.screenHeight = desktop.height;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (window && SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0) {
    m.frameX = left;
    m.frameY = bottom;
    m.caption = top > bottom ? top - bottom : 0;
  }
  return m;
}

void SdlPlatform::SetWindowPos(int x, int y, int width, int height) {
  if (!window || fullScreen) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  if (w == clientWidth && h == clientHeight) {
    // The frame position the game computed puts the client area here.
    FrameMetrics m = GetFrameMetrics();
    (void)width;
    (void)height;
    SDL_SetWindowPosition(window, x + m.frameX, y + m.frameY + m.caption);
  } else {
    // A scaled or resized window keeps its size and is centred as a whole.
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
}

void SdlPlatform::PresentRects(const PixelView& view, const RECT* rects, int count) {
  if (!window || !view.pixels || count <= 0) return;
  // The kept frame is the one picture both window paths copy from: it is XRGB32 whatever the
  // output composes in, and it is what a resized window is drawn from again.
  frame.UpdateRects(view, rects, count);
  clipped.clear();
  for (int i = 0; i < count; ++i) {
    const RECT r{std::max<int>(rects[i].left, 0), std::max<int>(rects[i].top, 0),
                 std::min({static_cast<int>(rects[i].right), view.width, frame.Width()}),
                 std::min({static_cast<int>(rects[i].bottom), view.height, frame.Height()})};
    if (r.right <= r.left || r.bottom <= r.top) continue;
    clipped.push_back(r);
    if (PerfTraceOn()) {
      PerfTrace("present " + std::to_string(TimeGetTime()) + " " + std::to_string(r.left) + " " +
                std::to_string(r.top) + " " + std::to_string(r.right - r.left) + " " +
                std::to_string(r.bottom - r.top));
    }
  }
  output.Present(frame, clipped.data(), static_cast<int>(clipped.size()));
}

int SdlPlatform::MessageBox(std::string_view text, std::string_view caption, unsigned style) {
  std::string utf8Text = SjisToUtf8(text);
  std::string utf8Caption = SjisToUtf8(caption);
  std::fprintf(stderr, "[%s] %s\n", utf8Caption.c_str(), utf8Text.c_str());
  unsigned kind = style & 0xF;
  int fallback = kind == MB_YESNO ? IDYES : IDOK;
  // A scripted run answers from its script and never stops for a box.
  if (!answers.empty()) {
    int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  if (script.HasEvents()) return fallback;
  std::vector<SDL_MessageBoxButtonData> buttons;
  if (kind == MB_YESNO) {
    buttons.push_back({SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "はい"});
    buttons.push_back({SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "いいえ"});
  } else if (kind == MB_OKCANCEL) {
    buttons.push_back({SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"});
    buttons.push_back({SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "キャンセル"});
  } else {
    buttons.push_back(
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK,
         "OK"});
  }
  Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
  unsigned icon = style & 0xF0;
  if (icon == MB_ICONERROR)
    flags = SDL_MESSAGEBOX_ERROR;
  else if (icon == MB_ICONWARNING)
    flags = SDL_MESSAGEBOX_WARNING;
  SDL_MessageBoxData data{};
  data.flags = flags;
  data.window = window;
  data.title = utf8Caption.c_str();
  data.message = utf8Text.c_str();
  data.numbuttons = static_cast<int>(buttons.size());
  data.buttons = buttons.data();
  int pressed = fallback;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) {
    std::fprintf(stderr, "kestra: the message box could not be shown: %s\n", SDL_GetError());
    pressed = -1;
  }
  if (pressed < 0) {
    // Closed without a button: the escape answer.
    pressed = kind == MB_YESNO ? IDNO : kind == MB_OKCANCEL ? IDCANCEL : IDOK;
  }
  return pressed;
}

}  // namespace

std::unique_ptr<Platform> CreateSdlPlatform(const PlatformOptions& options, std::string& error) {
  auto platform = std::make_unique<SdlPlatform>(options);
  if (!platform->Start(error)) return nullptr;
  return platform;
}

}  // namespace kestra
