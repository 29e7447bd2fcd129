// Mosaic, blur and rotation over raw rows, shared by both pixel formats.
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

namespace kestra {

// All take rows `stride` pixels apart and an area already clipped to the surfaces; step >= 1.

// Block averages of size x size cells aligned to (originX, originY), sampling every step-th pixel.
void MosaicArea32(std::uint32_t* pixels, int stride, const RECT& area, int size, int step,
                  int originX, int originY);
// The same result by rows: each block row's samples are summed in 16-bit lanes (a cell has at
// most 16 x 16 samples once the step is adapted to the size) and the block row's colours are
// written as one prepared row copied down. Falls back to MosaicArea32 when a cell holds more
// samples than the lanes can sum.
void MosaicArea32Rows(std::uint32_t* pixels, int stride, const RECT& area, int size, int step,
                      int originX, int originY);
void MosaicArea16(std::uint16_t* pixels, int stride, const RECT& area, int size, int step,
                  int originX, int originY);

// Each pixel of the area becomes the average of the source pixels at multiples of step within
// radius (already a multiple of step) that lie inside the area. `fast` picks the running-sum
// form, which gives exactly the same integers as the direct one.
void BlurArea32(std::uint32_t* dst, int dstStride, const std::uint32_t* src, int srcStride,
                const RECT& area, int radius, int step, bool fast);
void BlurArea16(std::uint16_t* dst, int dstStride, const std::uint16_t* src, int srcStride,
                const RECT& area, int radius, int step, bool fast);

// Rotation of a width x height picture about its centre into the target rows; target pixels
// whose source falls outside stay as they were. Only the rows and columns both pictures have
// are written.
void RotateArea32(const std::uint32_t* src, int srcStride, int width, int height,
                  std::uint32_t* dst, int dstStride, int dstWidth, int dstHeight, float angle);
void RotateArea16(const std::uint16_t* src, int srcStride, int width, int height,
                  std::uint16_t* dst, int dstStride, int dstWidth, int dstHeight, float angle);

}  // namespace kestra
