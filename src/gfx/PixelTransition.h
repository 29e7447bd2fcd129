// The transitions that compute their pixels themselves: blurred mixes, soft wipes and the wipe
// driven by a grey-level pattern picture, each in an XRGB32 and an RGB555 form.
#pragma once

#include <cstdint>

#include "gfx/TransitionEngine.h"
#include "platform/WinTypes.h"

namespace kestra {

// One run of effect 30, 31, 46, 47, 48 or 50 on behalf of the engine, whose pacing, work surface
// and hooks it uses. Works on the raw pixels of the new picture, the back surface and the saved
// old picture as one 800 x 600 block.
class PixelTransition {
 public:
  PixelTransition(TransitionEngine& engine, BlitSurface* picture, BlitSurface* back, RECT rect,
                  int x, int y)
      : engine(engine), n(picture), b(back), r(rect), x(x), y(y) {}

  // false when the surfaces cannot take raw pixel work (another format, smaller than the
  // screen, no pixels, no temporary surface): the caller then shows the picture at once.
  bool Run(int effect, const TransitionParams& params);

  // The blur of the blurred mix, exposed for its tests: each pixel of z becomes the rounded-up
  // mean of every second column and row of the 10 x 10 window around it in a (clipped at the
  // edges). Both surfaces must have pixels of the same format and size.
  static void Blur(Surface* a, Surface* z);

 private:
  bool Usable(Surface* s) const;
  bool BlurredMix(int effect);
  bool DiagonalWipe();
  bool LinearWipe(bool columns);
  bool PatternWipe(const TransitionParams& params);
  // One line of a soft wipe: pixels [from, to) of row `row`, all with weight j of the old picture.
  void BlendRow(int row, int from, int to, int j);
  // Pixels [from, to) of a row, each weighted by its distance from the band's edge column.
  void BlendRamp(int row, int from, int to, int edge);
  void BlendColumn(int column, int from, int to, int j);
  void CopyRowSpan(int row, int from, int to);

  TransitionEngine& engine;
  BlitSurface* n;
  BlitSurface* b;
  RECT r;
  int x;
  int y;
};

}  // namespace kestra
