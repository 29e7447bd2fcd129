// The last picture presented to the window, kept as XRGB32 so runs can be checked and shot as PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/WinTypes.h"

namespace kestra {

class FrameStore {
 public:
  FrameStore(int width = 800, int height = 600);

  // Copies rect of frame (clipped to both) into the store, converting RGB555 to XRGB32.
  void Update(const PixelView& frame, const RECT& rect);
  // Copies several rectangles as one present.
  void UpdateRects(const PixelView& frame, const RECT* rects, int count);
  int Width() const { return width; }
  int Height() const { return height; }
  // 0x00RRGGBB, row after row.
  const std::vector<std::uint32_t>& Pixels() const { return pixels; }
  std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  // Window updates, and the rectangles they carried, since the store was made.
  int PresentCount() const { return presents; }
  int RectCount() const { return rects; }
  // Writes the frame as an 8-bit RGB PNG (through a temporary file, so no half-written PNG).
  bool WritePng(const std::string& path, std::string& error) const;

 private:
  int width;
  int height;
  void CopyRect(const PixelView& frame, const RECT& rect);

  std::vector<std::uint32_t> pixels;
  int presents = 0;
  int rects = 0;
};

// Encodes XRGB32 pixels as an RGB PNG in memory; false with `error` set on failure.
bool EncodePng(const std::uint32_t* pixels, int width, int height, std::vector<std::uint8_t>& out,
               std::string& error);
// Decodes any PNG into XRGB32 (tests compare shots with it).
bool DecodePng(const std::vector<std::uint8_t>& png, std::vector<std::uint32_t>& pixels, int& width,
               int& height, std::string& error);

}  // namespace kestra
