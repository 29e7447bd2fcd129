// The two window paths, the letterbox both share, and the test for an OpenGL without a GPU.
#include "platform/sdl/SdlWindowOutput.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kestra {
namespace {

// Puts a CPU-side frame on an SDL window by one of two routes: a streaming texture drawn by an SDL
// renderer, or direct writes into the window's surface. Open picks the route, using environment
// variables, X11 extensions and render nodes to predict software OpenGL, then checking the
// renderer string once a context exists. Afterwards a non-null renderer is what steers Present and
// Redraw to the texture. Both routes place the picture with Letterbox::For, and the surface route
// caches its result with a column table that RefreshSurface rebuilds. PrepareHints has to run
// before the window is created, and Open before frames are shown.
bool Truthy(const char* v) { return v && *v && std::strcmp(v, "0") != 0; }

// A missing or unreadable /dev/dri counts as no render node. The 7 compared characters are the
// prefix "renderD", so an entry such as renderD128 matches while card0 does not.
bool HasRenderNode() {
  DIR* dir = opendir("/dev/dri");
  if (!dir) return false;
  bool found = false;
  while (dirent* entry = readdir(dir)) {
    if (std::strncmp(entry->d_name, "renderD", 7) == 0) found = true;
  }
  closedir(dir);
  return found;
}

// The renderer string of the current OpenGL context names the software rasterizers.
bool SoftwareRenderer() {
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  // Without a current OpenGL context there is no renderer string to ask for, so the answer is
  // false and Open keeps the renderer it has just made.
  if (!getString || !SDL_GL_GetCurrentContext()) return false;
  const auto* name = reinterpret_cast<const char*>(getString(0x1F01));  // GL_RENDERER
  if (!name) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR"}) {
    if (std::strstr(name, soft)) return true;
  }
  return false;
}

}  // namespace

Letterbox Letterbox::For(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight) {
  Letterbox b;
  // With a size of zero or less there is nothing to fit, and the divisions below could divide by
  // zero. The caller gets the default box, 800x600 at the origin.
  if (windowWidth <= 0 || windowHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return b;
  // The width that fits, or the height that fits, whichever is smaller, computed in integers so
  // that an exact multiple (a doubled window) scales exactly.
  if (static_cast<long long>(windowWidth) * pictureHeight <=
      static_cast<long long>(windowHeight) * pictureWidth) {
    // The window is relatively narrower than the picture, so the width is the limit. A window of
    // 800x1000 with an 800x600 picture gives 480000 <= 800000, hence a box of 800x600 with y =
    // 200.
    b.width = windowWidth;
    b.height = static_cast<int>(static_cast<long long>(windowWidth) * pictureHeight / pictureWidth);
  } else {
    // The height is the limit here. A window of 1000x600 with an 800x600 picture gives 600000 >
    // 480000, hence a box of 800x600 with x = 100.
    b.height = windowHeight;
    b.width = static_cast<int>(static_cast<long long>(windowHeight) * pictureWidth / pictureHeight);
  }
  b.x = (windowWidth - b.width) / 2;
  b.y = (windowHeight - b.height) / 2;
  return b;
}

POINT Letterbox::ToPicture(int windowX, int windowY, int pictureWidth, int pictureHeight) const {
  if (width <= 0 || height <= 0) return POINT{windowX, windowY};
  auto map = [](int v, int offset, int size, int picture) {
    const long long d = static_cast<long long>(v - offset) * picture;
    // Floor division, so that positions left of or above the picture stay outside it.
    return static_cast<int>(d >= 0 ? d / size : -((-d + size - 1) / size));
  };
  return POINT{map(windowX, x, width, pictureWidth), map(windowY, y, height, pictureHeight)};
}

std::string SoftwareOpenGlReason(SDL_Window* window) {
  // A variable that is empty or "0" counts as not set, so such a value does not force the surface
  // path.
  if (Truthy(std::getenv("LIBGL_ALWAYS_SOFTWARE"))) return "LIBGL_ALWAYS_SOFTWARE is set";
  if (const char* gallium = std::getenv("GALLIUM_DRIVER")) {
    if (std::strstr(gallium, "llvmpipe") || std::strstr(gallium, "softpipe")) {
      return std::string("GALLIUM_DRIVER is ") + gallium;
    }
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "x11") == 0 && window) {
    SDL_SysWMinfo info;
    // SDL compares this version with its own before filling the structure, so it must be set
    // before the query.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
      int opcode = 0, event = 0, error = 0;
      Display* display = info.info.x11.display;
      // Without DRI the X server cannot hand a GPU to its clients (Xvfb, remote displays):
      // OpenGL then draws on the CPU.
      if (!XQueryExtension(display, "DRI3", &opcode, &event, &error) &&
          !XQueryExtension(display, "DRI2", &opcode, &event, &error)) {
        return "the X server offers no direct rendering (DRI)";
      }
    }
  }
  // Reached on other video drivers too, and on X11 when either DRI extension is present.
  if (!HasRenderNode()) return "there is no GPU render node (/dev/dri/renderD*)";
  return {};
}

void SdlWindowOutput::PrepareHints(RendererChoice choice) {
  // SDL would otherwise back the window surface with an OpenGL texture, which on a machine
  // without a GPU is the software rasterizer and its thread pool, the very thing the surface
  // path is there to avoid.
  if (choice != RendererChoice::kGpu) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // SDL reads this hint when a texture is created, so it must be set before OpenGpu. It affects
  // the texture path; the surface path picks nearest pixels itself.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
}

bool SdlWindowOutput::Open(SDL_Window* target, int width, int height, RendererChoice choice,
                           std::string& error) {
  Close();
  window = target;
  pictureWidth = width;
  pictureHeight = height;
  std::string reason;
  // The prediction is made for kAuto alone. A non-empty reason skips OpenGpu altogether and later
  // appears in the description.
  if (choice == RendererChoice::kAuto) reason = SoftwareOpenGlReason(window);
  if (choice == RendererChoice::kGpu || (choice == RendererChoice::kAuto && reason.empty())) {
    std::string gpuError;
    if (OpenGpu(gpuError)) {
      // An explicit kGpu accepts whatever renderer was created, even a software one. For kAuto the
      // renderer string has the last word, which catches cases the prediction missed.
      if (choice == RendererChoice::kGpu || !SoftwareRenderer()) return true;
      reason = "OpenGL runs on the CPU here";
      Close();
      // Close has cleared the window pointer, and OpenSurface needs it. The renderer had to go
      // first, because SDL does not allow a window surface together with a renderer on the same
      // window.
      window = target;
    } else if (choice == RendererChoice::kGpu) {
      error = "no GPU renderer (" + gpuError + ")";
      return false;
    } else {
      reason = gpuError;
    }
  }
  if (!OpenSurface(error)) return false;
  description = "window surface" + (reason.empty() ? std::string() : " (" + reason + ")");
  return true;
}

bool SdlWindowOutput::OpenGpu(std::string& error) {
  renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer) {
    error = SDL_GetError();
    return false;
  }
  texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                              pictureWidth, pictureHeight);
  if (!texture) {
    error = SDL_GetError();
    // Leaving renderer null matters: Present, Redraw and UsesGpu take a non-null renderer to mean
    // that the texture path is open.
    SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    return false;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  // The structure starts zeroed, so if the query fails the name is null and "?" is shown.
  description = std::string("GPU renderer (") + (info.name ? info.name : "?") + ")";
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  return true;
}

bool SdlWindowOutput::OpenSurface(std::string& error) {
  // Forgetting the old surface makes RefreshSurface treat what it gets as new, so the letterbox
  // and column table are rebuilt for the picture size just given to Open.
  surface = nullptr;
  // RefreshSurface returns false both for an unchanged surface and for a failure; a null surface
  // tells the two apart.
  if (!RefreshSurface() && !surface) {
    error = std::string("no window surface: ") + SDL_GetError();
    return false;
  }
  ClearSurface();
  SDL_UpdateWindowSurface(window);
  return true;
}

void SdlWindowOutput::Close() {
  // The texture goes first, because destroying a renderer also frees its textures. The surface
  // pointer is merely dropped, since the window owns it. Resetting the pointers lets Close run
  // again, as it does from Open and the destructor.
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  texture = nullptr;
  renderer = nullptr;
  surface = nullptr;
  window = nullptr;
}

POINT SdlWindowOutput::ToPicture(int windowX, int windowY) const {
  int w = 0, h = 0;
  // Without a window the size stays 0x0 and Letterbox::For returns its default box.
  if (window) SDL_GetWindowSize(window, &w, &h);
  return Letterbox::For(w, h, pictureWidth, pictureHeight)
      .ToPicture(windowX, windowY, pictureWidth, pictureHeight);
}

void SdlWindowOutput::RenderTexture() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  const Letterbox b = Letterbox::For(w, h, pictureWidth, pictureHeight);
  const SDL_Rect dest{b.x, b.y, b.width, b.height};
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  // Clearing paints the bars, and the whole texture is copied each time because the back buffer's
  // contents are undefined after a present.
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, &dest);
  SDL_RenderPresent(renderer);
}

void SdlWindowOutput::Present(const FrameStore& frame, const RECT* rects, int count) {
  if (!window || count <= 0) return;
  const int stride = frame.Width() * 4;
  if (renderer) {
    for (int i = 0; i < count; ++i) {
      const RECT& r = rects[i];
      const SDL_Rect area{r.left, r.top, r.right - r.left, r.bottom - r.top};
      // The address of the rectangle's first pixel within the full frame: for a width of 800, top
      // 10 and left 20 give index 8020. The stride remains that of a full frame row, so SDL steps
      // correctly from row to row.
      const std::uint32_t* start =
          frame.Pixels().data() + static_cast<std::size_t>(r.top) * frame.Width() + r.left;
      SDL_UpdateTexture(texture, &area, start, stride);
    }
    RenderTexture();
    return;
  }
  // A new surface holds none of the earlier frames, so drawing just the changed rectangles would
  // leave the rest undefined.
  if (RefreshSurface()) {
    Redraw(frame);
    return;
  }
  if (!surface) return;
  updated.clear();
  for (int i = 0; i < count; ++i) {
    const SDL_Rect covered = DrawToSurface(frame, rects[i]);
    // A rectangle can cover no window pixel, after clipping or when the picture is shrunk; such
    // empty results are left out of the update.
    if (covered.w > 0 && covered.h > 0) updated.push_back(covered);
  }
  if (!updated.empty()) {
    SDL_UpdateWindowSurfaceRects(window, updated.data(), static_cast<int>(updated.size()));
  }
}

void SdlWindowOutput::Redraw(const FrameStore& frame) {
  if (!window) return;
  const RECT whole{0, 0, frame.Width(), frame.Height()};
  if (renderer) {
    // A null area means the entire texture, so the frame must hold at least pictureWidth by
    // pictureHeight pixels.
    SDL_UpdateTexture(texture, nullptr, frame.Pixels().data(), frame.Width() * 4);
    RenderTexture();
    return;
  }
  RefreshSurface();
  if (!surface) return;
  // DrawToSurface writes inside the letterbox alone, so the bars have to be painted here.
  ClearSurface();
  DrawToSurface(frame, whole);
  SDL_UpdateWindowSurface(window);
}

bool SdlWindowOutput::RefreshSurface() {
  SDL_Surface* now = SDL_GetWindowSurface(window);
  if (!now) {
    surface = nullptr;
    return false;
  }
  // Both pointer and size are compared, since a different surface could come back at the same
  // address.
  if (now == surface && now->w == surfaceWidth && now->h == surfaceHeight) return false;
  surface = now;
  surfaceWidth = now->w;
  surfaceHeight = now->h;
  box = Letterbox::For(surfaceWidth, surfaceHeight, pictureWidth, pictureHeight);
  columnOf.resize(static_cast<std::size_t>(box.width));
  for (int dx = 0; dx < box.width; ++dx) {
    // Precomputing this spares a division per pixel. With a box 1200 wide and a picture 800 wide,
    // columns 0, 1, 2, 3 map to 0, 0, 1, 2. As dx stays below box.width, the result stays below
    // pictureWidth.
    columnOf[dx] = static_cast<int>(static_cast<long long>(dx) * pictureWidth / box.width);
  }
  rowScratch.resize(static_cast<std::size_t>(std::max(box.width, pictureWidth)));
  return true;
}

void SdlWindowOutput::ClearSurface() {
  if (surface) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
}

SDL_Rect SdlWindowOutput::DrawToSurface(const FrameStore& frame, const RECT& r) {
  const int left = std::max<int>(r.left, 0);
  const int top = std::max<int>(r.top, 0);
  // Clipping to both the frame and the picture keeps source reads inside the frame and destination
  // columns inside the box: a right edge equal to pictureWidth maps exactly to box.width.
  const int right = std::min({static_cast<int>(r.right), frame.Width(), pictureWidth});
  const int bottom = std::min({static_cast<int>(r.bottom), frame.Height(), pictureHeight});
  if (left >= right || top >= bottom || box.width <= 0 || box.height <= 0) return SDL_Rect{};
  // Nearest picture pixel for every window pixel: the window pixels whose picture pixel lies in
  // [left, right) are those from ceil(left * w / W) up to ceil(right * w / W).
  auto first = [](int v, int size, int picture) {
    return static_cast<int>((static_cast<long long>(v) * size + picture - 1) / picture);
  };
  const int dx0 = first(left, box.width, pictureWidth);
  const int dx1 = first(right, box.width, pictureWidth);
  const int dy0 = first(top, box.height, pictureHeight);
  const int dy1 = first(bottom, box.height, pictureHeight);
  // Shrinking 800 columns to 400, picture columns [1, 3) give window columns [1, 2), but [1, 2)
  // gives 1 and 1, so no window pixel samples that column.
  if (dx0 >= dx1 || dy0 >= dy1) return SDL_Rect{};
  // Both formats keep red, green and blue in the same bits of a 32-bit pixel, so frame pixels can
  // be written unconverted. Other formats go through rowScratch one row at a time.
  const bool direct = surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                      surface->format->format == SDL_PIXELFORMAT_ARGB8888;
  const bool unscaled = box.width == pictureWidth && box.height == pictureHeight;
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  auto* base = static_cast<std::uint8_t*>(surface->pixels);
  const std::uint32_t* picture = frame.Pixels().data();
  for (int dy = dy0; dy < dy1; ++dy) {
    // The row counterpart of columnOf, using the same rounding down, which is what the ceilings in
    // dy0 and dy1 rely on.
    const int sy = static_cast<int>(static_cast<long long>(dy) * pictureHeight / box.height);
    const std::uint32_t* src = picture + static_cast<std::size_t>(sy) * frame.Width();
    // The pitch is in bytes and may exceed the visible row, hence the byte pointer.
    std::uint8_t* outRow =
        base + static_cast<std::ptrdiff_t>(box.y + dy) * surface->pitch +
        static_cast<std::ptrdiff_t>(box.x + dx0) * surface->format->BytesPerPixel;
    std::uint32_t* out = direct ? reinterpret_cast<std::uint32_t*>(outRow) : rowScratch.data();
    if (unscaled) {
      // At equal sizes columnOf maps each column to itself, so the run can be copied whole.
      std::memcpy(out, src + dx0, static_cast<std::size_t>(dx1 - dx0) * 4);
    } else {
      for (int dx = dx0; dx < dx1; ++dx) out[dx - dx0] = src[columnOf[dx]];
    }
    if (!direct) {
      SDL_ConvertPixels(dx1 - dx0, 1, SDL_PIXELFORMAT_RGB888, out, (dx1 - dx0) * 4,
                        surface->format->format, outRow, surface->pitch);
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  // Given in window coordinates, letterbox offset included, as SDL_UpdateWindowSurfaceRects
  // expects.
  return SDL_Rect{box.x + dx0, box.y + dy0, dx1 - dx0, dy1 - dy0};
}

}  // namespace kestra
