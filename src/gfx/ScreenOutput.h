// The screen output: creates every surface, holds the back surface and presents it to the window.
#pragma once

#include <cstdint>
#include <memory>

#include <vector>

#include "gfx/PresentTracker.h"
#include "gfx/SurfaceList.h"
#include "platform/Platform.h"

namespace kestra {

// The record Init takes. `size` must be kScreenConfigSize: it tells a record filled for this
// output from one meant for something else.
constexpr std::uint32_t kScreenConfigSize = 28;
struct ScreenConfig {
  std::uint32_t size = kScreenConfigSize;
  std::uint32_t reserved1 = 0;
  std::uint32_t reserved2 = 0;
  int width = 800;
  int height = 600;
  int depth = 24;  // 16 (or 15) composes in RGB555 on ScreenOutput16; anything else is 24-bit
  // The window presents go to. Null means the active backend (ActivePlatform()); with neither
  // there is no window context and Present reports 23.
  Platform* window = nullptr;
};

class ScreenOutput : public SurfaceList {
 public:
  int Init(const ScreenConfig* config) override;
  int Shutdown() override;
  const ScreenConfig* GetConfig() const override { return &config; }
  Surface* CreateSurface(int kind) override;
  BlitSurface* CreateBlitSurface(int kind) override;
  // Presents the whole output, as a paint request of the window asks: the window may have lost
  // its picture, so every pixel is sent, changed or not.
  virtual int Paint();
  // Something other than a present drew on the window inside `rect` (a movie): the next present
  // there sends the back surface's pixels whether or not they changed.
  void WindowOverdrawn(const RECT& rect) { tracker.Stale(rect); }
  // The rectangles the last Present really sent (empty when nothing had changed), and how many
  // presents sent something since Init.
  const std::vector<RECT>& LastPresented() const { return presented; }
  int Presents() const { return presentsSent; }

  int OutputMode() const { return outputMode; }

 protected:
  virtual Surface* NewSurface(int kind) = 0;
  virtual BlitSurface* NewBlitSurface(int kind) = 0;
  virtual int InitPixelType(const ScreenConfig& c) const = 0;
  virtual int InitOutputMode() = 0;
  // Works out which rectangles of rect (null: the whole output) differ from what the window
  // shows, into `presented`. False when there is no back surface to read.
  bool FindChanges(const RECT* rect);
  // Sends the rectangles in `presented` of `view` to the window, in one update.
  void PresentView(const PixelView& view);

  ScreenConfig config{0, 0, 0, 0, 0, 0, nullptr};
  int outputMode = 32;
  PresentTracker tracker;
  std::vector<RECT> presented;
  int presentsSent = 0;
};

// Composes in XRGB32 and presents the back surface as it is.
class ScreenOutput32 : public ScreenOutput {
 public:
  ScreenOutput32() = default;
  ~ScreenOutput32() override;
  int Shutdown() override;
  int Present(const RECT* rect) override;

 protected:
  Surface* NewSurface(int kind) override;
  BlitSurface* NewBlitSurface(int kind) override;
  int InitPixelType(const ScreenConfig&) const override { return 5; }
  int InitOutputMode() override;
};

// Composes in RGB555. On a desktop deeper than 16 bits (outputMode 32) each presented rectangle
// is first expanded into a 32-bit conversion block through a 32768-entry table; on a 16-bit
// desktop the RGB555 back surface is presented directly.
class ScreenOutput16 : public ScreenOutput {
 public:
  ScreenOutput16() = default;
  ~ScreenOutput16() override;
  int Shutdown() override;
  int Present(const RECT* rect) override;
  int Paint() override;

  // Entry v of the conversion table, or 0 when there is none yet.
  std::uint32_t ConversionEntry(int v) const { return table ? table[v & 0x7FFF] : 0; }
  bool HasConversionBlock() const { return conversion != nullptr; }

 protected:
  Surface* NewSurface(int kind) override;
  BlitSurface* NewBlitSurface(int kind) override;
  int InitPixelType(const ScreenConfig&) const override;
  int InitOutputMode() override;

 private:
  // Agrees outputMode with the desktop's depth, making the conversion block when it is deeper.
  void CheckDepth();
  int MakeConversion();
  void ReleaseConversion();

  std::unique_ptr<std::uint32_t[]> conversion;
  std::unique_ptr<std::uint32_t[]> table;
};

}  // namespace kestra
