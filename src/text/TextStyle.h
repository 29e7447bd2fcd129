// A self-contained font-and-colour style with its own text drawing: shadow and bold by
// repeated drawing, as the menus' and dialogs' text boxes use it.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/FontTypes.h"
#include "platform/WinTypes.h"

namespace kestra {

// Copied whole between objects (its first field holds its size), so its layout is fixed.
struct TextStyleRecord {
  std::uint16_t size = 76;
  std::uint16_t reserved = 0;
  LOGFONTA font;
  COLORREF colour = 0x00FFFFFF;
  COLORREF shadowColour = 0;
  std::uint8_t shadow = 0;
  std::uint8_t bold = 1;
  std::uint8_t padding[2] = {};
};
static_assert(sizeof(TextStyleRecord) == 76, "the style record is exchanged as 76 bytes");

class BlitSurface;
struct DeviceContext;

// The font service's context over the pixels a surface's device context lends.
FontContext ContextFor(const DeviceContext& dc);

class TextStyle {
 public:
  TextStyle();
  virtual ~TextStyle();
  TextStyle(const TextStyle&) = delete;
  TextStyle& operator=(const TextStyle&) = delete;

  // 3 for a null context or text, else 0.
  int DrawToDC(FontContext* dc, int x, int y, const char* text);
  // 3 for a null surface or text; 23 when the surface cannot lend a device context.
  int DrawToSurface(BlitSurface* surface, int x, int y, const char* text);
  int ResetRecord(TextStyleRecord* record) const;
  void Reset();
  // 3 for null, 8 for a record whose size field is not 76; the style is unchanged then.
  int SetRecord(const TextStyleRecord* record);
  void SetSize(int size);
  void SetCellSize(int width, int height);
  void SetFace(const char* name);
  void SetItalic(std::uint8_t italic);
  void SetBold(std::uint8_t bold);
  void SetShadow(std::uint8_t shadow);
  void SetColour(COLORREF colour);
  void SetShadowColour(COLORREF colour);
  TextStyleRecord* GetRecord() { return record.get(); }

 private:
  std::unique_ptr<TextStyleRecord> record;
};

}  // namespace kestra
