// The installed font families the engine may use, filtered as the settings screen lists them.
#pragma once

#include "res/ByteString.h"

namespace kestra {

constexpr int kMaxInstalledFonts = 1000;

// Filled once at start-up and read directly by the settings screen.
class InstalledFonts {
 public:
  ByteString names[kMaxInstalledFonts];
  int count = 0;

  // The process-wide list.
  static InstalledFonts& Instance();

  // Empties the list and enumerates the platform's families through AddFamily.
  void EnumerateSystemFonts();
  // The enumeration call-back: 0 stops the enumeration (the list is full), 1 goes on. Raster and
  // device fonts, vertical ("@"), "$" and "&" names and "Symbol" are skipped.
  int AddFamily(const char* faceName, unsigned fontType);
  // 1 when some entry equals the name, ignoring ASCII case; else 0.
  int IsInstalled(const char* name) const;
};

}  // namespace kestra
