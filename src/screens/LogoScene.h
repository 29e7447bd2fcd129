// Scene 0: the two opening pictures, shown in turn before the trial title.
#pragma once

#include <cstdint>

#include "app/Scene.h"

namespace kestra {

class BlitSurface;

// Brings "plogo" and then "pwarn" in with a cross-fade, holds each for three seconds from the
// start of its fade and hands over to the trial title. The player cannot skip it: input is not
// read.
class LogoScene final : public Scene {
 public:
  static constexpr int kTransition = 21;
  static constexpr std::uint32_t kHoldMs = 3000;

  LogoScene() = default;
  ~LogoScene() override;

  void Reset() override;
  void Release() override;
  int Step() override;  // always 0
  void Frame() override;

  int Phase() const { return phase; }
  int Counter() const { return counter; }

 private:
  int phase = 0;  // 0 start, 1 showing, 2 done
  int counter = 0;
  std::uint32_t next = 0;
  BlitSurface* logo = nullptr;
  BlitSurface* warning = nullptr;
};

}  // namespace kestra
