// The message font: the face table, the base description and its sizes, "fonttype.txt", and the
// process-wide anti-aliasing switch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/FontTypes.h"
#include "res/ByteString.h"
#include "text/InstalledFonts.h"

namespace kestra {

class ScriptReader;

// "ＭＳ ゴシック": face 0 until a script or "fonttype.txt" names another.
inline constexpr char kDefaultFaceName[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
constexpr int kMaxFaces = 100;
constexpr int kDefaultFontHeight = 20;

// The anti-aliasing switch (0 or 1), read by the glyph rasterizer and the message layout. It can
// only be 1 while the screen output composes in XRGB32 (output depth 24): the anti-aliased
// rasterizer writes 32-bit pixels.
int AntiAlias();
void SetAntiAlias(int on);
// The interpreter's anti-aliasing command: on only for operand 1 with 24-bit output.
void SetAntiAliasFor(int operand, int outputDepth);

// Copies a Shift-JIS name into a description's 32-byte face field (cut to 31 bytes, never in the
// middle of a double-byte character).
void SetFaceName(LOGFONTA& font, const char* name);

class FontManager {
 public:
  LOGFONTA baseFont;
  int baseSize = kDefaultFontHeight;
  int fontHeight = kDefaultFontHeight;
  ByteString faces[kMaxFaces];
  int faceCount = 1;
  int currentFace = 0;

  // Works with the process-wide installed list unless a test hands in its own.
  explicit FontManager(const InstalledFonts* installed = nullptr);

  void ResetBaseFont();
  void SetFontHeight(int height);
  void ResetFontHeight();
  void SetBaseFaceName(const char* name);
  void SelectFace(int index);
  void SetFace(const char* name);
  void AddFace(const char* name);
  LOGFONTA MakeRunFont(int bold, std::uint8_t italic) const;

  // Reads "fonttype.txt" from the data directory (a path ending in '/', or empty for the current
  // directory); a missing file only resets the size. The font list, when asked for, goes to
  // `fontListPath`.
  void LoadFontSettings(const ByteString& dataDir, int outputDepth,
                        const char* fontListPath = "fontlist.log");
  // The same from the file's bytes.
  void ApplyFontSettings(std::string_view text, int outputDepth, const char* fontListPath);

 private:
  void ApplyFontSettings(ScriptReader& reader, int outputDepth, const char* fontListPath);
  const InstalledFonts& Installed() const;
  int FaceIndex() const;
  const InstalledFonts* installed;
};

}  // namespace kestra
