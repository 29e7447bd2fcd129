// Opening, feeding, drawing and closing the debug dialogs' SDL windows. Each window gets only
// its own events (the SDL back end of ImGui reads the global mouse and keyboard, which would
// mix three windows up), and draws only when its model or its input changed.
#include "platform/debugui/DialogWindows.h"

// Debian's SDL headers do not say which video drivers the library has; asking for the X11 part
// of the window-manager info here only names it (the library fills it on X11 alone).
#ifndef SDL_VIDEO_DRIVER_X11
#define SDL_VIDEO_DRIVER_X11 1
#endif
#include <SDL_syswm.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/Encoding.h"
#include "platform/debugui/DialogDraw.h"
#include "platform/debugui/DialogFont.h"
#include "platform/debugui/ImGuiSdl.h"

namespace kestra {
namespace {

// At most 30 frames a second: a frame costs milliseconds of the main thread with a software
// renderer, and the game runs on the same thread.
constexpr Uint32 kFrameMs = 33;
// While only an edit box's caret blinks, a frame this often is enough.
constexpr Uint32 kCaretMs = 100;
// Frames drawn after an input, so that a press and its release, and the hover they leave, show.
constexpr int kSettleFrames = 2;
// Room between the game window and a window placed beside it.
constexpr int kGap = 8;

void MapKeys(ImGuiIO& io) {
  io.KeyMap[ImGuiKey_Tab] = SDL_SCANCODE_TAB;
  io.KeyMap[ImGuiKey_LeftArrow] = SDL_SCANCODE_LEFT;
  io.KeyMap[ImGuiKey_RightArrow] = SDL_SCANCODE_RIGHT;
  io.KeyMap[ImGuiKey_UpArrow] = SDL_SCANCODE_UP;
  io.KeyMap[ImGuiKey_DownArrow] = SDL_SCANCODE_DOWN;
  io.KeyMap[ImGuiKey_PageUp] = SDL_SCANCODE_PAGEUP;
  io.KeyMap[ImGuiKey_PageDown] = SDL_SCANCODE_PAGEDOWN;
  io.KeyMap[ImGuiKey_Home] = SDL_SCANCODE_HOME;
  io.KeyMap[ImGuiKey_End] = SDL_SCANCODE_END;
  io.KeyMap[ImGuiKey_Insert] = SDL_SCANCODE_INSERT;
  io.KeyMap[ImGuiKey_Delete] = SDL_SCANCODE_DELETE;
  io.KeyMap[ImGuiKey_Backspace] = SDL_SCANCODE_BACKSPACE;
  io.KeyMap[ImGuiKey_Space] = SDL_SCANCODE_SPACE;
  io.KeyMap[ImGuiKey_Enter] = SDL_SCANCODE_RETURN;
  io.KeyMap[ImGuiKey_Escape] = SDL_SCANCODE_ESCAPE;
  io.KeyMap[ImGuiKey_KeyPadEnter] = SDL_SCANCODE_KP_ENTER;
  io.KeyMap[ImGuiKey_A] = SDL_SCANCODE_A;
  io.KeyMap[ImGuiKey_C] = SDL_SCANCODE_C;
  io.KeyMap[ImGuiKey_V] = SDL_SCANCODE_V;
  io.KeyMap[ImGuiKey_X] = SDL_SCANCODE_X;
  io.KeyMap[ImGuiKey_Y] = SDL_SCANCODE_Y;
  io.KeyMap[ImGuiKey_Z] = SDL_SCANCODE_Z;
}

}  // namespace

Uint32 EventWindowId(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT:
      return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return e.key.windowID;
    case SDL_TEXTEDITING:
      return e.edit.windowID;
    case SDL_TEXTINPUT:
      return e.text.windowID;
    case SDL_MOUSEMOTION:
      return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return e.button.windowID;
    case SDL_MOUSEWHEEL:
      return e.wheel.windowID;
    default:
      return 0;
  }
}

namespace {

int ButtonIndex(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

// Where the client area goes: the model's place; a screen position that would leave the window
// off the screen or over the game window moves beside the game window when there is room there;
// on the screen in any case.
SDL_Point Place(const DialogModel& model, const DialogScreen& screen) {
  const int w = model.ClientWidth();
  const int h = model.ClientHeight();
  const DialogPlacement p = model.Placement();
  const SDL_Rect& o = screen.owner;
  const SDL_Rect& u = screen.usable;
  SDL_Point at{p.x, p.y};
  const SDL_Rect wanted{p.x, p.y, w, h};
  if (p.origin == DialogPlacement::Origin::kOwnerClient) {
    at = SDL_Point{o.x + p.x, o.y + p.y};
  } else if (p.x < u.x || p.y < u.y || p.x + w > u.x + u.w || p.y + h > u.y + u.h ||
             SDL_HasIntersection(&wanted, &o)) {
    if (o.x + o.w + kGap + w <= u.x + u.w) {
      at = SDL_Point{o.x + o.w + kGap, o.y};
    } else if (o.x - kGap - w >= u.x) {
      at = SDL_Point{o.x - kGap - w, o.y};
    }
  }
  at.x = std::max(u.x, std::min(at.x, u.x + u.w - w));
  at.y = std::max(u.y, std::min(at.y, u.y + u.h - h));
  return at;
}

// On X11 an owned window is a transient of its owner: the window manager keeps it above the game
// window and with it, as the desktop the game was made for keeps a dialog above its owner.
void SetOwner(SDL_Window* dialog, SDL_Window* owner) {
  SDL_SysWMinfo mine;
  SDL_SysWMinfo theirs;
  SDL_VERSION(&mine.version);
  SDL_VERSION(&theirs.version);
  if (!owner || !SDL_GetWindowWMInfo(dialog, &mine) || !SDL_GetWindowWMInfo(owner, &theirs)) {
    return;
  }
  if (mine.subsystem != SDL_SYSWM_X11 || theirs.subsystem != SDL_SYSWM_X11) return;
  XSetTransientForHint(mine.info.x11.display, mine.info.x11.window, theirs.info.x11.window);
}

SDL_Rect Bounds(SDL_Window* window) {
  SDL_Rect r{};
  SDL_GetWindowPosition(window, &r.x, &r.y);
  SDL_GetWindowSize(window, &r.w, &r.h);
  return r;
}

}  // namespace

struct DialogWindows::Window {
  DialogModel* model = nullptr;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* fontTexture = nullptr;
  ImGuiContext* context = nullptr;
  Uint32 id = 0;
  debugui::DialogFont font;
  debugui::DialogFrameState frame;
  std::uint64_t drawnRevision = 0;
  std::uint64_t focusSerial = 0;
  int framesWanted = kSettleFrames;
  Uint32 lastFrame = 0;
  int height = 0;
  bool focused = false;
  bool caretBlinks = false;  // an edit box of this window takes typing
  bool held[3] = {};
  bool pressed[3] = {};         // pressed since the last frame, even if already released
  std::vector<int> keysDown;    // pressed since the last frame
  std::vector<int> lateKeyUps;  // released before a frame saw them down

  ~Window() {
    if (context) ImGui::DestroyContext(context);
    if (fontTexture) SDL_DestroyTexture(fontTexture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
  }

  bool Changed() const { return model->Revision() != drawnRevision; }
  bool WantsFrame() const { return Changed() || framesWanted > 0 || caretBlinks; }
  // Milliseconds that must pass after the last frame before the next.
  Uint32 Pace() const { return Changed() || framesWanted > 0 ? kFrameMs : kCaretMs; }

  // Takes in the characters of every text the window shows; rebuilds the atlas for new ones.
  void CoverTexts(bool force) {
    bool missing = force;
    for (const DialogItem& item : model->Items()) missing |= font.Note(SjisToUtf8(item.text));
    missing |= font.Note(SjisToUtf8(model->Caption()));
    if (!missing) return;
    ImGuiIO& io = ImGui::GetIO();
    font.Build(*io.Fonts, model->FontPixels());
    fontTexture = debugui::UploadFontAtlas(renderer, *io.Fonts, fontTexture);
  }

  void Draw(Uint32 now) {
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    if (model->ClientHeight() != height) {
      height = model->ClientHeight();
      SDL_SetWindowSize(window, model->ClientWidth(), height);
    }
    const bool changed = Changed();
    const std::uint64_t revision = model->Revision();
    if (changed) CoverTexts(false);
    const DialogFocus focus = model->Focus();
    if (focus.serial != focusSerial) {
      focusSerial = focus.serial;
      frame.focusId = focus.id;
    }
    io.DisplaySize = ImVec2(static_cast<float>(model->ClientWidth()), static_cast<float>(height));
    io.DeltaTime = lastFrame ? std::max(0.001f, (now - lastFrame) / 1000.0f) : 1.0f / 60;
    for (int b = 0; b < 3; ++b) io.MouseDown[b] = held[b] || pressed[b];
    ImGui::NewFrame();
    std::vector<DialogAction> actions = debugui::DrawDialog(*model, frame);
    ImGui::Render();
    SDL_SetRenderDrawColor(renderer, (debugui::kDialogFace >> 16) & 0xFF,
                           (debugui::kDialogFace >> 8) & 0xFF, debugui::kDialogFace & 0xFF, 255);
    SDL_RenderClear(renderer);
    debugui::RenderDrawData(renderer, *ImGui::GetDrawData());
    SDL_RenderPresent(renderer);
    drawnRevision = revision;
    lastFrame = now;
    for (bool& p : pressed) p = false;
    keysDown.clear();
    for (int key : lateKeyUps) io.KeysDown[key] = false;
    // A key released before this frame saw it still counts as pressed once; the release shows
    // on the next frame.
    framesWanted =
        !lateKeyUps.empty() || changed || !actions.empty() ? kSettleFrames : framesWanted - 1;
    lateKeyUps.clear();
    // An edit box being typed in keeps its caret blinking.
    caretBlinks = io.WantTextInput && focused;
    for (const DialogAction& a : actions) model->Act(a);
  }

  void Feed(const SDL_Event& e) {
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    framesWanted = kSettleFrames;
    switch (e.type) {
      case SDL_MOUSEMOTION:
        io.MousePos = ImVec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        io.MousePos = ImVec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        const int b = ButtonIndex(e.button.button);
        if (b < 0) break;
        held[b] = e.type == SDL_MOUSEBUTTONDOWN;
        if (held[b]) pressed[b] = true;
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const int key = e.key.keysym.scancode;
        if (key < 0 || key >= static_cast<int>(IM_ARRAYSIZE(io.KeysDown))) break;
        const SDL_Keymod mods = SDL_GetModState();
        io.KeyShift = (mods & KMOD_SHIFT) != 0;
        io.KeyCtrl = (mods & KMOD_CTRL) != 0;
        io.KeyAlt = (mods & KMOD_ALT) != 0;
        if (e.type == SDL_KEYDOWN) {
          io.KeysDown[key] = true;
          keysDown.push_back(key);
        } else if (std::find(keysDown.begin(), keysDown.end(), key) != keysDown.end()) {
          lateKeyUps.push_back(key);
        } else {
          io.KeysDown[key] = false;
        }
        break;
      }
      case SDL_TEXTINPUT:
        io.AddInputCharactersUTF8(e.text.text);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE: {
            DialogAction close;
            close.kind = DialogAction::Kind::kClose;
            model->Act(close);
            break;
          }
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_FOCUS_LOST:
            focused = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            io.AddFocusEvent(focused);
            if (!focused) {
              for (bool& h : held) h = false;
            }
            break;
          case SDL_WINDOWEVENT_LEAVE:
            io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
            break;
        }
        break;
    }
  }
};

DialogWindows::DialogWindows() = default;

DialogWindows::~DialogWindows() { CloseAll(); }

bool DialogWindows::Open(DialogModel& model, const DialogScreen& screen) {
  if (WindowOf(model)) return true;
  auto w = std::make_unique<Window>();
  w->model = &model;
  w->height = model.ClientHeight();
  const SDL_Point at = Place(model, screen);
  const std::string caption = SjisToUtf8(model.Caption());
  w->window = SDL_CreateWindow(caption.c_str(), at.x, at.y, model.ClientWidth(), w->height,
                               SDL_WINDOW_SHOWN);
  if (!w->window) {
    std::fprintf(stderr, "kestra: the %s window could not be opened: %s\n",
                 std::string(model.ScriptName()).c_str(), SDL_GetError());
    return false;
  }
  w->id = SDL_GetWindowID(w->window);
  // A window that only follows the game window's place steps aside for one that was put where
  // it is on purpose, when the screen has room for that.
  const SDL_Rect mine = Bounds(w->window);
  for (const auto& other : windows) {
    if (other->model->Placement().origin != DialogPlacement::Origin::kOwnerClient) continue;
    SDL_Rect theirs = Bounds(other->window);
    if (!SDL_HasIntersection(&mine, &theirs)) continue;
    if (mine.x - kGap - theirs.w >= screen.usable.x) {
      SDL_SetWindowPosition(other->window, mine.x - kGap - theirs.w, theirs.y);
    } else if (mine.x + mine.w + kGap + theirs.w <= screen.usable.x + screen.usable.w) {
      SDL_SetWindowPosition(other->window, mine.x + mine.w + kGap, theirs.y);
    }
  }
  w->renderer = SDL_CreateRenderer(w->window, -1, 0);
  if (!w->renderer) w->renderer = SDL_CreateRenderer(w->window, -1, SDL_RENDERER_SOFTWARE);
  if (!w->renderer) {
    std::fprintf(stderr, "kestra: the %s window has no renderer: %s\n",
                 std::string(model.ScriptName()).c_str(), SDL_GetError());
    return false;
  }
  // After the renderer, which may have made the window anew for itself.
  SetOwner(w->window, screen.ownerWindow);
  ImGuiContext* previous = ImGui::GetCurrentContext();
  w->context = ImGui::CreateContext();
  ImGui::SetCurrentContext(w->context);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.BackendPlatformName = "kestra-dialogs";
  io.ConfigInputTextCursorBlink = true;
  MapKeys(io);
  debugui::ApplyDialogStyle();
  w->CoverTexts(true);
  ImGui::SetCurrentContext(previous);
  windows.push_back(std::move(w));
  return true;
}

void DialogWindows::Close(const DialogModel& model) {
  windows.erase(
      std::remove_if(windows.begin(), windows.end(),
                     [&](const std::unique_ptr<Window>& w) { return w->model == &model; }),
      windows.end());
  ImGui::SetCurrentContext(nullptr);
}

void DialogWindows::CloseAll() {
  windows.clear();
  ImGui::SetCurrentContext(nullptr);
  if (textInput) SDL_StopTextInput();
  textInput = false;
}

bool DialogWindows::Handle(const SDL_Event& event) {
  const Uint32 id = EventWindowId(event);
  if (id == 0) return false;
  for (const auto& w : windows) {
    if (w->id == id) {
      w->Feed(event);
      return true;
    }
  }
  return false;
}

void DialogWindows::Render() {
  const Uint32 now = SDL_GetTicks();
  const std::size_t before = windows.size();
  windows.erase(std::remove_if(windows.begin(), windows.end(),
                               [](const std::unique_ptr<Window>& w) { return w->model->Ended(); }),
                windows.end());
  bool wantText = false;
  for (const auto& w : windows) {
    if (w->WantsFrame() && now - w->lastFrame >= w->Pace()) w->Draw(now);
    ImGui::SetCurrentContext(w->context);
    wantText |= w->focused && ImGui::GetIO().WantTextInput;
  }
  if (windows.size() != before || !windows.empty()) ImGui::SetCurrentContext(nullptr);
  // SDL's text input is one switch for all windows: on only while an edit box takes typing,
  // so the game window never gets an input method.
  if (wantText != textInput) {
    textInput = wantText;
    if (textInput) {
      SDL_StartTextInput();
    } else {
      SDL_StopTextInput();
    }
  }
}

int DialogWindows::NextFrameDelay() const {
  const Uint32 now = SDL_GetTicks();
  int delay = -1;
  for (const auto& w : windows) {
    if (!w->WantsFrame() && !w->model->Ended()) continue;
    const Uint32 since = now - w->lastFrame;
    const Uint32 pace = w->model->Ended() ? 0 : w->Pace();
    const int wait = since >= pace ? 0 : static_cast<int>(pace - since);
    delay = delay < 0 ? wait : std::min(delay, wait);
  }
  return delay;
}

SDL_Window* DialogWindows::WindowOf(const DialogModel& model) const {
  for (const auto& w : windows) {
    if (w->model == &model) return w->window;
  }
  return nullptr;
}

}  // namespace kestra
