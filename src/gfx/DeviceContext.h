// The drawing context a DIB-backed surface lends out: its pixel block plus the text state drawn
// with.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/WinTypes.h"

namespace kestra {

// Stands in for a memory device context with a DIB section selected into it. The text service
// rasterizes straight into `bits` and the screen output copies from it, so one block of pixels
// serves both, as the engine's drawing model expects. Rows are top-down, `stride` pixels apart
// (a multiple of 8), each pixel `bytesPerPixel` bytes in the layout of its pixel type.
struct DeviceContext {
  std::uint8_t* bits = nullptr;
  int width = 0;   // pixels per row that belong to the picture
  int stride = 0;  // pixels per row in memory
  int height = 0;
  int pixelType = 0;
  int bytesPerPixel = 0;

  // State the text service selects into the context, as SelectObject, SetTextColor, SetBkMode
  // and SetTextAlign would. The font is owned by the text service; the context only points at it.
  const void* font = nullptr;
  COLORREF textColor = 0;
  bool transparentBackground = false;
  unsigned textAlign = 0;

  std::uint8_t* Row(int y) const {
    return bits + static_cast<std::ptrdiff_t>(y) * stride * bytesPerPixel;
  }
};

}  // namespace kestra
