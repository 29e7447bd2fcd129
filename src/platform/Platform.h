// The engine's view of the outside world: window, events, clock, present and message boxes.
// Two backends implement it (SDL for real play, headless for tests); one is made in main.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/WinTypes.h"

namespace kestra {

class DialogModel;
class Mixer;

// Pixel layouts a frame can be presented in. XRGB32 is 0x00RRGGBB in a 32-bit word; RGB555 is
// 0RRRRRGGGGGBBBBB in a 16-bit word. Rows are `pitch` bytes apart.
enum class PixelFormat { XRGB32, RGB555 };

struct PixelView {
  const void* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
  PixelFormat format = PixelFormat::XRGB32;
};

// How the real backend gets frames into its window: decided at start-up (auto), or forced.
enum class RendererChoice { kAuto, kGpu, kSurface };

// Options shared by both backends, taken from the command line.
struct PlatformOptions {
  std::string inputScript;  // scripted-input file, empty for none
  std::string shotDir;      // where `shot` lines and --shot-dir frames are written
  int scale = 1;            // window scale factor (real backend)
  std::uint32_t maxMs = 0;  // engine-clock limit after which a quit is posted (0 = none)
  int depth = 0;            // --depth 16|32: colour depth reported as the desktop's (0 = real)
  std::string audioOut;     // --audio-out: where the headless mixer writes its WAV (empty: none)
  std::string windowClass;  // Shift-JIS: the window's class name (the game title)
  // The command that runs the same game without a window, told when no display can be opened.
  std::string headlessHint;
  RendererChoice renderer = RendererChoice::kAuto;  // --renderer (real backend)
};

// The desktop's display mode as found at start-up.
struct DisplayInfo {
  int width = 800;
  int height = 600;
  int bitsPerPixel = 32;
  int refreshRate = 60;
};

// Window frame sizes and the screen size, for placing the window (GetSystemMetrics' role).
struct FrameMetrics {
  int frameX = 0;   // dialog-frame width of one side
  int frameY = 0;   // dialog-frame height of top or bottom
  int caption = 0;  // caption bar height
  int screenWidth = 800;
  int screenHeight = 600;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Clock: milliseconds of the engine clock. The headless clock only moves when the engine waits.
  virtual std::uint32_t TimeGetTime() = 0;
  virtual void Sleep(std::uint32_t ms) = 0;

  // The one main window with a client area of width x height. The title is Shift-JIS.
  virtual bool CreateMainWindow(std::string_view title, int width, int height) = 0;
  virtual void DestroyMainWindow() = 0;
  virtual bool HasWindow() const = 0;
  // Requests that the window be closed (as the close button does): a WM_DESTROY follows.
  virtual void CloseMainWindow() = 0;

  // Blocking wait for the next message; the window timer (SetTimer) wakes it. Returns false only
  // when the backend has nothing more to deliver (headless script exhausted and no timer).
  virtual bool GetMessage(WindowMessage& out) = 0;
  // Non-blocking: false when no message is waiting.
  virtual bool PeekMessage(WindowMessage& out) = 0;
  virtual void PostMessage(const WindowMessage& message) = 0;
  // Periodic WM_TIMER to keep the message wait returning; 0 stops it.
  virtual void SetTimer(std::uint32_t periodMs) = 0;
  // Periodic WM_STREAM_TICK (the music refill tick); 0 stops it.
  virtual void SetStreamTimer(std::uint32_t periodMs) = 0;
  // Until `time` (engine clock) the WM_TIMER ticks may be left out: the game has nothing due
  // before then. Any other message, or a message taken with PeekMessage, ends that early; empty
  // ends it at once. Backends that keep to the timer exactly (the headless one, whose runs must
  // repeat tick for tick) ignore it.
  virtual void SetIdleUntil(std::optional<std::uint32_t> /*time*/) {}

  // Input queries.
  virtual bool IsActiveWindow() const = 0;
  virtual POINT CursorPos() const = 0;  // in client pixels of the 800x600 screen

  // Display.
  virtual int DesktopDepth() const = 0;  // bits per pixel of the desktop
  virtual bool SetFullScreen(bool on) = 0;
  virtual bool IsFullScreen() const = 0;

  virtual DisplayInfo DesktopMode() const { return DisplayInfo{800, 600, DesktopDepth(), 60}; }
  virtual FrameMetrics GetFrameMetrics() const { return FrameMetrics{}; }
  // Moves the window's outer frame to (x, y) with the given outer size.
  virtual void SetWindowPos(int /*x*/, int /*y*/, int /*width*/, int /*height*/) {}

  // Copies rect of the frame to the window (rect in frame pixels, clipped by the backend).
  virtual void Present(const PixelView& frame, const RECT& rect) = 0;
  // Copies several rectangles of the frame to the window as one update of the window. The
  // default presents them one by one.
  virtual void PresentRects(const PixelView& frame, const RECT* rects, int count) {
    for (int i = 0; i < count; ++i) Present(frame, rects[i]);
  }

  // Modal message box; text and caption are Shift-JIS. Returns IDOK, IDYES, ... The headless
  // backend never blocks: it logs and records the box and answers as its script says (IDOK or
  // IDYES by default).
  virtual int MessageBox(std::string_view text, std::string_view caption, unsigned style) = 0;

  // The mixer that sound buffers are played through; nullptr when there is no sound output (the
  // game then runs silent).
  virtual Mixer* SoundOutput() { return nullptr; }

  // Modeless tool windows beside the game window (the debug dialogs): the backend shows `model`
  // until the model ends or CloseDialog is called, and scripted dialog lines reach it meanwhile.
  // The model outlives its window. A backend without such windows still passes scripted lines on.
  virtual void OpenDialog(DialogModel& /*model*/) {}
  virtual void CloseDialog(DialogModel& /*model*/) {}

  // No window on the desktop: runs for tests and tools, which the single-instance rule leaves
  // alone.
  virtual bool Headless() const { return false; }
};

}  // namespace kestra

namespace kestra {

// The backend the running program (or a test) installed. The engine's subsystems are single
// instances and reach the outside world through this one pointer, as they reach GameApp.
Platform* ActivePlatform();
void SetActivePlatform(Platform* platform);

// Shortcuts that work with or without an installed backend: without one, the clock is a steady
// clock from process start and message boxes only go to stderr (answering IDOK).
std::uint32_t TimeGetTime();
int ShowMessageBox(std::string_view text, std::string_view caption, unsigned style);

}  // namespace kestra
