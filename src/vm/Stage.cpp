// The stage's composition, its picture commands and its rebuilding from the live save record.
#include "vm/Stage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "gfx/BlitSurface.h"
#include "gfx/SurfaceList.h"
#include "gfx/TransitionEngine.h"
#include "save/SaveStore.h"
#include "save/SystemData.h"
#include "script/DefineTable.h"
#include "text/FontManager.h"
#include "text/TextBox.h"

namespace kestra {
namespace {

constexpr RECT kWhole{0, 0, Stage::kWidth, Stage::kHeight};

// Where the layers stand after a restart: the first ten spread along the floor.
constexpr std::int32_t kStartX[10] = {200, 400, 600, 200, 400, 200, 400, 600, 200, 400};
// The centre of the visible half that CgMidAuto gives each of the first ten layers.
constexpr int kAutoCentre[10] = {175, 287, 400, 512, 625, 200, 327, 466, 600, 700};

constexpr int kKindGrey = 11;
constexpr int kKindColourFill = 12;

RECT Rect(int x, int y, int w, int h) { return RECT{x, y, x + w, y + h}; }

// True when a w x h block at (x, y) cannot touch the 800 x 600 picture. Positions and sizes come
// from scripts and save files; drawing is skipped before any arithmetic on them can overflow.
bool OffStage(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
  return w <= 0 || h <= 0 || x >= Stage::kWidth || y >= Stage::kHeight || x + w <= 0 || y + h <= 0;
}

// A block given by its corner and size, reachable without overflow in the blit's clipping.
bool Reachable(std::int64_t x, std::int64_t y, std::int64_t sx, std::int64_t sy, std::int64_t w,
               std::int64_t h) {
  constexpr std::int64_t kLimit = 1 << 24;
  auto ok = [](std::int64_t v) { return v > -kLimit && v < kLimit; };
  return ok(x) && ok(y) && ok(sx) && ok(sy) && ok(w) && ok(h) && ok(sx + w) && ok(sy + h);
}

std::int32_t Clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

void ApplyColourModeTo(BlitSurface* surface, std::int32_t mode, COLORREF colour) {
  if (!surface) return;
  switch (mode) {
    case 1:
      surface->MultiplyColor(colour, nullptr);
      break;
    case 2:
      surface->ScreenColor(colour, nullptr);
      break;
    case 3:
      surface->Sepia(nullptr);
      break;
    case 4:
      surface->GreyWeighted(nullptr);
      break;
    default:
      break;
  }
}

Stage::Stage(SurfaceList* output, SaveStore& store, SystemData* system, const DefineTable* define,
             StageHooks hooks)
    : output(output), store(store), system(system), define(define), hooks(std::move(hooks)) {
  if (!output) return;
  stage = output->CreateBlitSurface(0);
  if (stage) stage->Create(kWidth, kHeight);
  background = output->CreateBlitSurface(0);
  textCanvas = new TextBox();
  SetUpTextCanvas(200, 200);
  ResetStage();
}

Stage::~Stage() { Release(); }

void Stage::Release() {
  // The overlay holds the layer and background pictures it animates; they go away now.
  if (hooks.stopAnimations && (stage || background)) hooks.stopAnimations(-1);
  auto give = [this](BlitSurface*& s) {
    if (s && output) output->Remove(s);
    s = nullptr;
  };
  give(stage);
  give(background);
  for (Layer& l : layers) give(l.picture);
  for (BlitSurface*& s : cgSlots) give(s);
  if (textCanvas) {
    textCanvas->Release();
    delete textCanvas;
    textCanvas = nullptr;
  }
}

BlitSurface* Stage::Back() const { return output ? output->BackSurface() : nullptr; }

BlitSurface* Stage::Fresh(BlitSurface*& surface) {
  if (surface) {
    surface->Destroy();
  } else if (output) {
    surface = output->CreateBlitSurface(0);
  }
  return surface;
}

int Stage::Load(BlitSurface*& surface, const ByteString& name) {
  if (!Fresh(surface) || !hooks.loadPicture) return 0;
  if (hooks.loadPicture(surface, name) == 1 && surface->HasPixels()) return 1;
  surface->Destroy();
  return 0;
}

void Stage::Present(const RECT& rect) {
  if (output) output->Present(&rect);
}

void Stage::Shown(const RECT& rect) {
  if (hooks.stageShown) hooks.stageShown(ColourMode(), ColourModeColour(), rect);
}

// Composition ------------------------------------------------------------------------------------

void Stage::ComposeBackground() {
  if (!stage) return;
  if (hooks.startBackgroundAnimations) hooks.startBackgroundAnimations(backgroundName, background);
  // Without a background the stage starts black: composing over what it last showed would leave
  // ghosts of characters that have since moved.
  if (background && background->HasPixels()) {
    stage->Blt(0, 0, background, &kWhole);
  } else {
    stage->FillRect(0, &kWhole);
  }
}

void Stage::DrawLayer(int i) {
  if (!ValidLayer(i) || !stage) return;
  Layer& l = layers[static_cast<std::size_t>(i)];
  if (!l.picture || !l.picture->HasPixels()) return;
  const int w = l.picture->Width() / 2;
  const int h = l.picture->Height();
  if (OffStage(l.x, l.y, w, h)) {
    if (hooks.layerShown) hooks.layerShown(i, l.name, l.picture, l.x, l.y);
    return;
  }
  if (l.x >= 0) {
    const RECT source{0, 0, w, h};
    stage->BltMask(l.x, l.y, l.picture, &source, l.picture, w, 0);
  } else {
    // The part left of the screen is cut off; the mask is cut by the same columns.
    const RECT source{-l.x, 0, w, h};
    if (source.left < w) stage->BltMask(0, l.y, l.picture, &source, l.picture, w - l.x, 0);
  }
  if (hooks.layerShown) hooks.layerShown(i, l.name, l.picture, l.x, l.y);
}

void Stage::Recompose() {
  ComposeBackground();
  for (int i = 0; i < kLayerCount; ++i) DrawLayer(i);
}

std::int32_t Stage::ColourMode() const {
  return store.Live().Fields().Get32(save_record::kColourMode);
}

COLORREF Stage::ColourModeColour() const {
  const FieldBlock f = store.Live().Fields();
  const std::uint32_t r = f.GetU(save_record::kColourModeRgb, 0);
  const std::uint32_t g = f.GetU(save_record::kColourModeRgb, 1);
  const std::uint32_t b = f.GetU(save_record::kColourModeRgb, 2);
  return r + 256 * g + 65536 * b;
}

void Stage::ApplyColourMode(BlitSurface* surface) {
  ApplyColourModeTo(surface, ColourMode(), ColourModeColour());
}

void Stage::ShowStage(int transition, const TransitionParams& params) {
  if (!stage || !hooks.transition) return;
  hooks.transition(stage, transition, params);
  Shown(kWhole);
}

void Stage::ShowStage(int transition) { ShowStage(transition, TransitionParams()); }

void Stage::RefreshWindow(BlitSurface* surface) {
  // The window stands on the stage, never on the screen: the screen may still hold the previous
  // window with its text, or choice lines, which a panel cut from it would keep for good.
  if (hooks.refreshWindow) hooks.refreshWindow(surface ? surface : stage);
}

// Layers -----------------------------------------------------------------------------------------

void Stage::EmptyLayers() {
  for (Layer& l : layers) {
    if (l.picture) l.picture->Destroy();
    l.x = l.y = l.unusedA = l.unusedB = 0;
    l.name = ByteString();
  }
}

void Stage::ResetStage() {
  if (hooks.stopAnimations) hooks.stopAnimations(-1);
  EmptyLayers();
  // A story started again starts from the black stage of a fresh start: the picture the last
  // one ended on must not come back under the new one's first window or transition.
  if (stage) stage->FillRect(0, &kWhole);
  if (background) background->Destroy();
  backgroundName = ByteString();
  for (BlitSurface* slot : cgSlots)
    if (slot) slot->Destroy();
  for (int i = 0; i < kLayerCount; ++i) {
    Layer& l = layers[static_cast<std::size_t>(i)];
    l.x = i < 10 ? kStartX[i] : 0;
    l.y = i < 10 ? 300 : 0;
  }
}

bool Stage::LoadLayer(int i, const ByteString& name) {
  Layer& l = layers[static_cast<std::size_t>(i)];
  if (!Load(l.picture, name)) return false;
  const int h = l.picture->Height();
  const AnimationEntry* entry = define ? define->FindBlink(name) : nullptr;
  // Characters stand on the bottom edge; a blink entry knows how tall the visible figure is.
  if (entry) {
    l.y = kHeight - entry->sourceY;
  } else {
    l.y = h > kHeight ? 0 : kHeight - h;
  }
  l.name = name;
  return true;
}

void Stage::PlaceLayer(int i, int x, const ByteString& name) {
  if (!ValidLayer(i) || name.Empty()) return;
  if (hooks.layerChanged) hooks.layerChanged(i);
  if (LoadLayer(i, name)) {
    Layer& l = layers[static_cast<std::size_t>(i)];
    // x names the centre of the visible half, which is half the picture's width.
    l.x = Clamp32(static_cast<std::int64_t>(x) - l.picture->Width() / 4);
  }
  RecordLayer(i);
}

void Stage::AutoPlaceLayer(int i, const ByteString& name) {
  if (!ValidLayer(i) || name.Empty()) return;
  if (hooks.stopMouths) hooks.stopMouths();
  if (hooks.layerChanged) hooks.layerChanged(i);
  if (LoadLayer(i, name)) {
    Layer& l = layers[static_cast<std::size_t>(i)];
    const int v = l.picture->Width() / 2;
    const int centre = i < 10 ? kAutoCentre[i] : 600;
    l.x = v > kWidth ? 0 : centre - v / 2;
  }
  RecordLayer(i);
}

void Stage::MoveLayer(int i, int x) {
  if (!ValidLayer(i)) return;
  layers[static_cast<std::size_t>(i)].x = x;
  RecordLayer(i);
}

void Stage::MoveLayerXY(int i, int x, int y) {
  if (!ValidLayer(i)) return;
  layers[static_cast<std::size_t>(i)].x = x;
  layers[static_cast<std::size_t>(i)].y = y;
  RecordLayer(i);
}

void Stage::ClearLayer(int i) {
  if (!ValidLayer(i)) return;
  Layer& l = layers[static_cast<std::size_t>(i)];
  l.x = l.y = 0;
  l.name = ByteString();
  // The character's own blink and mouth end with it, whatever its layer.
  if (hooks.layerChanged) hooks.layerChanged(i);
  if (l.picture) l.picture->Destroy();
  FieldBlock f = store.Live().Fields();
  const auto k = static_cast<std::uint32_t>(i);
  f.SetU(save_record::kLayerKinds, k, 0);
  f.SetText(save_record::kLayerNames, k, "");
  f.Set32(save_record::kLayerX, k, 0);
}

void Stage::RecordLayer(int i) {
  const Layer& l = layers[static_cast<std::size_t>(i)];
  FieldBlock f = store.Live().Fields();
  const auto k = static_cast<std::uint32_t>(i);
  f.SetU(save_record::kLayerKinds, k, static_cast<std::uint32_t>(i));
  f.SetText(save_record::kLayerNames, k, l.name.View());  // cut to 19 bytes
  f.Set32(save_record::kLayerX, k, l.x);
  f.Set32(save_record::kLayerY, k, l.y);
}

// Background -------------------------------------------------------------------------------------

void Stage::SetBackground(const ByteString& name) {
  FieldBlock f = store.Live().Fields();
  f.SetText(save_record::kBackgroundName, 0, name.View());
  f.SetU(save_record::kColourFilled, 0, 0);
  backgroundName = name;
  // The old background's pictures are destroyed from here on, whether the new one loads or not:
  // nothing may go on animating over them.
  if (hooks.stopAnimations) hooks.stopAnimations(-1);
  if (!Load(background, name)) return;
  if (define && system) {
    const int count = std::min(define->CgNameCount(), kCgFlagCount);
    for (int k = 0; k < count; ++k) {
      if (define->CgName(k) != name) continue;
      if (system->CgFlag(k) == 0) {
        system->SetCgFlag(k, 1);
        system->Save();
      }
      break;
    }
  }
  EmptyLayers();
  for (std::uint32_t k = 0; k < kLayerCount; ++k) {
    f.SetU(save_record::kLayerKinds, k, 0);
    f.SetText(save_record::kLayerNames, k, "");
    f.Set32(save_record::kLayerX, k, 0);
  }
}

void Stage::ClearBackground() {
  FieldBlock f = store.Live().Fields();
  f.SetText(save_record::kBackgroundName, 0, "");
  f.SetU(save_record::kColourFilled, 0, 0);
  backgroundName = ByteString();
  if (background) background->Destroy();
  if (hooks.resetAnimations) hooks.resetAnimations();
}

void Stage::FillBoth(COLORREF colour) {
  if (stage) stage->FillRect(colour, &kWhole);
  if (Fresh(background) && background->Create(kWidth, kHeight) == 0)
    background->FillRect(colour, &kWhole);
}

void Stage::ColorFill(int r, int g, int b, int duration, int transition) {
  const COLORREF colour = static_cast<COLORREF>((r & 0xFF) + 256 * (g & 0xFF) + 65536 * (b & 0xFF));
  FillBoth(colour);
  if (duration == 0) {
    const std::int32_t rect[4] = {0, 0, kWidth, kHeight};
    ShowStage(Skipping() ? 0 : transition, TransitionParams(rect, 4));
  } else {
    BlitSurface* back = Back();
    for (int i = 0; i < 16 && back && stage; ++i) {
      back->BltPattern(0, 0, stage, &kWhole, i);
      Present(kWhole);
      if (hooks.sleep) hooks.sleep(static_cast<std::uint32_t>(duration / 16));
    }
    ShowStage(0);
  }
  RefreshWindow(nullptr);
  // Recorded as layer 0 of kind 12 with the colour in the first three bytes of its name.
  SaveRecord& live = store.Live();
  live.Fields().SetU(save_record::kColourFilled, 0, 1);
  live.Fields().SetU(save_record::kLayerKinds, 0, kKindColourFill);
  std::uint8_t* name = live.Data() + save_record::kLayerNames.offset;
  name[0] = static_cast<std::uint8_t>(r);
  name[1] = static_cast<std::uint8_t>(g);
  name[2] = static_cast<std::uint8_t>(b);
}

void Stage::SetColourMode(std::int32_t mode, int r, int g, int b) {
  FieldBlock f = store.Live().Fields();
  f.Set32(save_record::kColourMode, 0, mode);
  f.SetU(save_record::kColourModeRgb, 0, static_cast<std::uint32_t>(r) & 0xFF);
  f.SetU(save_record::kColourModeRgb, 1, static_cast<std::uint32_t>(g) & 0xFF);
  f.SetU(save_record::kColourModeRgb, 2, static_cast<std::uint32_t>(b) & 0xFF);
}

// Showing ----------------------------------------------------------------------------------------

void Stage::Effect(int transition) {
  Recompose();
  ApplyColourMode(stage);
  ShowStage(Skipping() ? 0 : transition);
  RefreshWindow(nullptr);
}

void Stage::CgDraw(int transition) {
  ApplyColourMode(stage);
  ShowStage(Skipping() ? 0 : transition);
}

void Stage::CgShow(int x, int y, int width, int height) {
  ApplyColourMode(stage);
  BlitSurface* back = Back();
  if (!back || !stage || !Reachable(x, y, x, y, width, height)) return;
  const RECT r = Rect(x, y, width, height);
  back->Blt(x, y, stage, &r);
  Present(r);
  Shown(r);
}

void Stage::EffectPattern(const ByteString& pattern, bool skipping) {
  Recompose();
  // The pattern picture's name is read from byte 32 of the parameter block.
  std::uint8_t block[32 + 261] = {};
  const std::size_t n = std::min<std::size_t>(pattern.View().size(), 260);
  std::memcpy(block + 32, pattern.View().data(), n);
  ShowStage(skipping ? 0 : 50,
            TransitionParams(std::span<const std::uint8_t>(block, sizeof block)));
  RefreshWindow(nullptr);
}

void Stage::FlashColour(const std::int32_t (&v)[7], bool skipping) {
  if (skipping) {
    const std::int32_t block[1] = {10};
    ShowStage(0, TransitionParams(block, 1));
    return;
  }
  const std::int32_t block[7] = {v[6], v[0], v[1], v[2], v[3], v[4], v[5]};
  ShowStage(72, TransitionParams(block, 7));
}

void Stage::Flash(int duration, bool skipping) {
  const std::int32_t block[1] = {skipping ? 10 : duration};
  ShowStage(71, TransitionParams(block, 1));
}

void Stage::Shake(int a, int b, int c, int d) {
  const std::int32_t block[4] = {a, b, c, d};
  ShowStage(Skipping() ? 0 : 70, TransitionParams(block, 4));
}

// Screen effects ---------------------------------------------------------------------------------

void Stage::StartEnvironment(int number) {
  if (hooks.clearEnvironment) hooks.clearEnvironment();
  if (hooks.startEnvironment) hooks.startEnvironment(number);
  store.Live().Fields().Set32(save_record::kEnvironment, 0, number);
}

void Stage::StopEnvironment() {
  if (hooks.stopEnvironment) hooks.stopEnvironment();
  store.Live().Fields().Set32(save_record::kEnvironment, 0, 0);
}

void Stage::FadeOutEnvironment() {
  if (hooks.fadeOutEnvironment) hooks.fadeOutEnvironment();
  store.Live().Fields().Set32(save_record::kEnvironment, 0, 0);
}

void Stage::LoadEnvironmentPicture(const ByteString& name) {
  if (hooks.loadEnvironmentPicture) hooks.loadEnvironmentPicture(name);
}

// Text canvas ------------------------------------------------------------------------------------

void Stage::SetUpTextCanvas(int width, int height) {
  if (!textCanvas) return;
  textCanvas->Release();
  if (textCanvas->Attach(output, width, height) != 0) return;
  TextBoxStyle style;
  if (textCanvas->GetDefaultStyle(&style) != 0) return;
  style.font.font.lfHeight = 20;
  style.font.font.lfWidth = 10;
  style.font.shadow = 1;
  style.font.bold = 1;
  if (hooks.faceName) SetFaceName(style.font.font, std::string(hooks.faceName().View()).c_str());
  textCanvas->SetStyle(&style);
}

void Stage::TextInit(int width, int height) { SetUpTextCanvas(width, height); }

void Stage::TextOutSet(int x, int y, int width, int height) {
  textRect = RECT{x, y, width, height};
}

void Stage::TextOut(int x, int y, int width, int height, const ByteString& text) {
  BlitSurface* back = Back();
  if (!textCanvas || !back || !Reachable(x, y, 0, 0, width, height)) return;
  const std::string owned(text.View());  // the text box wants a terminated string
  textCanvas->Redraw(owned.c_str());
  BlitSurface* picture = textCanvas->Surface();
  if (!picture) return;
  const RECT source{0, 0, width, height};
  back->BltKey(x, y, picture, &source, kKey);
  if (hooks.screenDrawn) hooks.screenDrawn(Rect(x, y, width, height));
}

void Stage::TextOutDefault(const ByteString& text) {
  TextOut(textRect.left, textRect.top, textRect.right, textRect.bottom, text);
}

void Stage::TextDraw(int x, int y, int width, int height) {
  if (Reachable(x, y, x, y, width, height)) Present(Rect(x, y, width, height));
}

void Stage::TextDrawDefault() {
  TextDraw(textRect.left, textRect.top, textRect.right, textRect.bottom);
}

// Picture slots ----------------------------------------------------------------------------------

void Stage::CgLoad(int slot, const ByteString& name) {
  // Slot numbers come from the script; one outside the twenty would reach past the record's field.
  if (slot < 0 || slot >= kSlotCount) return;
  store.Live().Fields().SetText(save_record::kCgSlotNames, static_cast<std::uint32_t>(slot),
                                name.View());
  Load(cgSlots[static_cast<std::size_t>(slot)], name);
}

BlitSurface* Stage::DrawingSource(int slot) {
  if (slot > 0 && slot < kSlotCount) {
    BlitSurface* s = cgSlots[static_cast<std::size_t>(slot)];
    if (s && s->HasPixels()) return s;
  }
  return stage;
}

void Stage::CgDrawKey(int slot, int dx, int dy, int sx, int sy, int width, int height, bool dodge) {
  BlitSurface* source = DrawingSource(slot);
  if (!stage || !source || !Reachable(dx, dy, sx, sy, width, height)) return;
  const RECT r = Rect(sx, sy, width, height);
  if (dodge) {
    stage->BltDodge(dx, dy, source, &r);
  } else {
    stage->BltKey(dx, dy, source, &r, kKey);
  }
}

void Stage::CgDrawBlendPattern(const std::int32_t (&v)[9]) {
  BlitSurface* source = DrawingSource(v[0]);
  if (!stage || !source) return;
  const int x = v[1], y = v[2], sx = v[3], sy = v[4], w = v[5], h = v[6];
  const int maskX = v[7], maskY = v[8];
  if (!Reachable(x, y, sx, sy, w, h) || !Reachable(0, 0, maskX, maskY, w, h)) return;
  if (x >= 0) {
    const RECT r = Rect(sx, sy, w, h);
    stage->BltMask(x, y, source, &r, source, maskX, maskY);
  } else if (-x <= w) {
    const RECT r{sx - x, sy, sx + w, sy + h};
    stage->BltMask(0, y, source, &r, source, maskX - x, maskY);
  }
}

// After a load -----------------------------------------------------------------------------------

void Stage::RebuildStage() {
  if (hooks.stopAnimations) hooks.stopAnimations(-1);
  if (hooks.stopMouths) hooks.stopMouths();
  EmptyLayers();
  SaveRecord& live = store.Live();
  const FieldBlock f = live.Fields();
  const ByteString name = f.Text(save_record::kBackgroundName);
  if (!name.Empty()) {
    if (!Load(background, name)) return;
    backgroundName = name;
  } else {
    // A story saved without a background must not come back over the one shown before the load.
    if (background) background->Destroy();
    backgroundName = ByteString();
  }
  // The drawing commands' pictures come back too, so a loaded story draws what it drew before.
  for (std::uint32_t s = 0; s < kSlotCount; ++s) {
    const ByteString slotName = f.Text(save_record::kCgSlotNames, s);
    BlitSurface*& slot = cgSlots[s];
    if (slotName.Empty()) {
      if (slot) slot->Destroy();
    } else {
      Load(slot, slotName);
    }
  }
  ComposeBackground();
  for (int i = 0; i < kLayerCount; ++i) {
    const auto k = static_cast<std::uint32_t>(i);
    const int kind = static_cast<int>(f.GetU(save_record::kLayerKinds, k));
    const std::uint8_t* raw = live.Data() + save_record::kLayerNames.offset + 20 * k;
    // A picture layer records its own number (layer 0's picture too, with its name); 11 and 12
    // on another layer are the grey stage and the colour fill. Pictures on layers 10 to 19 come
    // back like the others: losing them on a load would drop characters from the scene.
    if (kind == i) {
      const ByteString layerName = f.Text(save_record::kLayerNames, k);
      if (layerName.Empty() || !LoadLayer(i, layerName)) continue;
      Layer& l = layers[static_cast<std::size_t>(i)];
      l.x = f.Get32(save_record::kLayerX, k);
      l.y = f.Get32(save_record::kLayerY, k);
    } else if (kind == kKindGrey) {
      if (stage) raw[0] != 0 ? stage->GreyAverage(&kWhole) : stage->GreyWeighted(&kWhole);
    } else if (kind == kKindColourFill) {
      ColorFill(raw[0], raw[1], raw[2], 0, 0);
    }
  }
  for (int i = 0; i < kLayerCount; ++i) DrawLayer(i);
  ApplyColourMode(stage);
  if (system && hooks.setWindowStyle) {
    const int style = system->WindowStyle();
    if (style >= 0 && style <= 4) hooks.setWindowStyle(style);
  }
  RefreshWindow(stage);
  ShowStage(0);
}

}  // namespace kestra
