// The stage: background, twenty character layers and the picture slots, composed into one picture,
// tinted by the colour mode and brought onto the screen; kept in step with the live save record.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "platform/WinTypes.h"
#include "res/ByteString.h"
#include "vm/VmServices.h"

namespace kestra {

class BlitSurface;
class DefineTable;
class SaveStore;
class Surface;
class SurfaceList;
class SystemData;
class TextBox;
class TransitionParams;

// One character layer. The picture is double width: colour on the left, opacity mask on the right.
struct Layer {
  BlitSurface* picture = nullptr;
  std::int32_t x = 0;
  std::int32_t y = 0;
  // Set by CgFull in the design this engine follows and read by nobody; kept for the debug views.
  std::int32_t unusedA = 0;
  std::int32_t unusedB = 0;
  ByteString name;
};

// What the stage needs from the rest of the program. Every member may be empty: the stage then
// skips that effect (tests give only what they watch).
struct StageHooks {
  std::function<int(Surface*, const ByteString&)> loadPicture;  // 1 when loaded
  // Brings the surface onto the screen with transition n (0 shows it at once).
  std::function<void(BlitSurface*, int, const TransitionParams&)> transition;
  std::function<bool()> skipping;  // the game screen is in its skip mode
  // The message window rebuilds its panel from the surface, the overlay its backgrounds.
  std::function<void(BlitSurface*)> refreshWindow;
  std::function<void(int)> setWindowStyle;
  std::function<void(std::uint32_t)> sleep;
  // Screen effects.
  std::function<void(int)> startEnvironment;
  std::function<void()> stopEnvironment;
  std::function<void()> fadeOutEnvironment;
  std::function<void(const ByteString&)> loadEnvironmentPicture;
  // The game overlay's animations: layer i now shows `name` from `picture` at (x, y).
  std::function<void(int, const ByteString&, BlitSurface*, int, int)> layerShown;
  // Layer i's picture is about to be replaced or emptied.
  std::function<void(int)> layerChanged;
  std::function<void(int)> stopAnimations;  // -1: all of them
  std::function<void()> stopMouths;
  std::function<void()> resetAnimations;  // CgFullClear
  std::function<void(const ByteString&, BlitSurface*)> startBackgroundAnimations;
  // The message font's face: the text canvas draws in it.
  std::function<ByteString()> faceName;
  // The stage (or the rectangle of it) is on the screen now, tinted by this colour mode.
  std::function<void(std::int32_t, COLORREF, const RECT&)> stageShown;
  // A new screen effect starts: what the running one drew is taken off the screen first.
  std::function<void()> clearEnvironment;
  // Something was drawn straight onto the screen in the rectangle (the text canvas).
  std::function<void(const RECT&)> screenDrawn;
};

// Tints the whole surface by a colour mode (0 none, 1 dark, 2 light, 3 sepia, 4 grey) with the
// colour red + 256 * green + 65536 * blue.
void ApplyColourModeTo(BlitSurface* surface, std::int32_t mode, COLORREF colour);

class Stage final : public StageService {
 public:
  static constexpr int kLayerCount = 20;
  static constexpr int kSlotCount = 20;
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;
  static constexpr COLORREF kKey = 0xFF00FF;

  // The stage draws through `output` (its surfaces come from there and go back on Release) and
  // records into the live record of `store`. The define file and the system data are optional:
  // without them pictures have no define entries and no gallery marks.
  Stage(SurfaceList* output, SaveStore& store, SystemData* system, const DefineTable* define,
        StageHooks hooks);
  ~Stage() override;
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  // Every surface back to the output.
  void Release();

  // Composition.
  void ComposeBackground();
  void DrawLayer(int i);
  void Recompose() override;
  void ApplyColourMode(BlitSurface* surface);
  // The live record's colour mode and its colour.
  std::int32_t ColourMode() const;
  COLORREF ColourModeColour() const;
  void ShowStage(int transition, const TransitionParams& params);
  void ShowStage(int transition);
  void RefreshWindow(BlitSurface* surface);
  void RebuildStage() override;

  // StageService.
  void ResetStage() override;
  void RefreshWindow() override { RefreshWindow(nullptr); }
  void SetBackground(const ByteString& name) override;
  void ClearBackground() override;
  void PlaceLayer(int layer, int x, const ByteString& name) override;
  void AutoPlaceLayer(int layer, const ByteString& name) override;
  void MoveLayer(int layer, int x) override;
  void MoveLayerXY(int layer, int x, int y) override;
  void ClearLayer(int layer) override;
  void Effect(int transition) override;
  void FlashColour(const std::int32_t (&values)[7], bool skipping) override;
  void Flash(int duration, bool skipping) override;
  void Shake(int a, int b, int c, int d) override;
  void EffectPattern(const ByteString& pattern, bool skipping) override;
  void StartEnvironment(int number) override;
  void StopEnvironment() override;
  void FadeOutEnvironment() override;
  void ColorFill(int r, int g, int b, int duration, int transition) override;
  void SetColourMode(std::int32_t mode, int r, int g, int b) override;
  void LoadEnvironmentPicture(const ByteString& name) override;
  void TextInit(int width, int height) override;
  void TextOutSet(int x, int y, int width, int height) override;
  void TextOut(int x, int y, int width, int height, const ByteString& text) override;
  void TextOutDefault(const ByteString& text) override;
  void TextDraw(int x, int y, int width, int height) override;
  void TextDrawDefault() override;
  void CgLoad(int slot, const ByteString& name) override;
  void CgDraw(int transition) override;
  void CgShow(int x, int y, int width, int height) override;
  void CgDrawKey(int slot, int dx, int dy, int sx, int sy, int width, int height,
                 bool dodge) override;
  void CgDrawBlendPattern(const std::int32_t (&values)[9]) override;

  // Read by tests, the game screen and the debug views.
  BlitSurface* StageSurface() const { return stage; }
  BlitSurface* Background() const { return background; }
  const ByteString& BackgroundName() const { return backgroundName; }
  const Layer& LayerAt(int i) const { return layers[static_cast<std::size_t>(i)]; }
  BlitSurface* Slot(int i) const { return cgSlots[static_cast<std::size_t>(i)]; }
  TextBox* TextCanvas() const { return textCanvas; }

 private:
  static bool ValidLayer(int i) { return i >= 0 && i < kLayerCount; }
  bool Skipping() const { return hooks.skipping && hooks.skipping(); }
  BlitSurface* Back() const;
  // Destroys the surface's pixels, making it first when it does not exist.
  BlitSurface* Fresh(BlitSurface*& surface);
  int Load(BlitSurface*& surface, const ByteString& name);
  // Loads the layer's picture and sets its y and name; false when it could not be loaded.
  bool LoadLayer(int i, const ByteString& name);
  void EmptyLayers();
  void RecordLayer(int i);
  void Present(const RECT& rect);
  void Shown(const RECT& rect);
  // The picture the drawing commands copy from.
  BlitSurface* DrawingSource(int slot);
  void FillBoth(COLORREF colour);
  // The text canvas on a surface of the given size, in its 20-pixel shadowed bold style.
  void SetUpTextCanvas(int width, int height);

  SurfaceList* output;
  SaveStore& store;
  SystemData* system;
  const DefineTable* define;
  StageHooks hooks;

  BlitSurface* stage = nullptr;
  BlitSurface* background = nullptr;
  ByteString backgroundName;
  std::array<Layer, kLayerCount> layers;
  std::array<BlitSurface*, kSlotCount> cgSlots{};
  TextBox* textCanvas = nullptr;
  RECT textRect{0, 0, 0, 0};  // x, y, width, height as the script gave them
};

}  // namespace kestra
