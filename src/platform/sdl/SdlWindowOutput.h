// Getting frames into the SDL window: a streaming texture on a GPU renderer, or the window's own
// surface (shared memory on X11) where OpenGL would only run on the CPU.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/FrameStore.h"
#include "platform/Platform.h"

namespace kestra {

// Letterboxing of the 800x600 picture in a window of any size: the largest picture of the same
// shape that fits, centred.
struct Letterbox {
  int x = 0;
  int y = 0;
  int width = 800;
  int height = 600;
  static Letterbox For(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight);
  // A window pixel back to picture pixels (outside the picture gives positions outside it).
  POINT ToPicture(int windowX, int windowY, int pictureWidth, int pictureHeight) const;
};

// Why OpenGL on this display would run on the CPU (llvmpipe and the like), or empty when a GPU
// can be expected. Nothing of OpenGL is loaded to find out.
std::string SoftwareOpenGlReason(SDL_Window* window);

class SdlWindowOutput {
 public:
  SdlWindowOutput() = default;
  ~SdlWindowOutput() { Close(); }
  SdlWindowOutput(const SdlWindowOutput&) = delete;
  SdlWindowOutput& operator=(const SdlWindowOutput&) = delete;

  // Sets the hints the chosen path needs; call before the window is made.
  static void PrepareHints(RendererChoice choice);
  // Picks and opens the path for `window`, whose picture is width x height. False with `error`.
  bool Open(SDL_Window* window, int width, int height, RendererChoice choice, std::string& error);
  void Close();
  bool UsesGpu() const { return renderer != nullptr; }
  // How the frames reach the window, for the start-up note.
  const std::string& Description() const { return description; }

  // Shows `rects` of the kept frame (already up to date) in the window, as one window update.
  void Present(const FrameStore& frame, const RECT* rects, int count);
  // Shows the whole kept frame, with black bars around it (after a resize, or when asked).
  void Redraw(const FrameStore& frame);
  // A window position in picture pixels, by the letterbox the window has now.
  POINT ToPicture(int windowX, int windowY) const;

 private:
  bool OpenGpu(std::string& error);
  bool OpenSurface(std::string& error);
  void RenderTexture();
  // The window surface, fetched again when the window changed size. True when it is new (its
  // pixels are then undefined and the whole frame must be drawn).
  bool RefreshSurface();
  // Copies (and scales) the picture rectangle `r` of the frame into the window surface and
  // returns the window rectangle it covered.
  SDL_Rect DrawToSurface(const FrameStore& frame, const RECT& r);
  void ClearSurface();

  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  SDL_Surface* surface = nullptr;  // owned by the window
  int surfaceWidth = 0;
  int surfaceHeight = 0;
  int pictureWidth = 800;
  int pictureHeight = 600;
  Letterbox box;
  std::vector<int> columnOf;  // window column of the letterbox -> picture column
  std::vector<std::uint32_t> rowScratch;
  std::vector<SDL_Rect> updated;
  std::string description;
};

}  // namespace kestra
