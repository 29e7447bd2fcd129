// Screen output set-up, surface creation and presenting, for the XRGB32 and the RGB555 output.
#include "gfx/ScreenOutput.h"

#include <algorithm>
#include <new>

#include "gfx/BlitSurface16.h"
#include "gfx/BlitSurface32.h"

namespace kestra {

int ScreenOutput::Init(const ScreenConfig* c) {
  if (!c) return 3;
  if (c->size != kScreenConfigSize) return 20;
  config = *c;
  pixelType = InitPixelType(config);
  windowContext = config.window ? config.window : ActivePlatform();
  InitOutputMode();
  // Whatever the window showed before is unknown to this output.
  tracker.Reset(0, 0, 0);
  backSurface = CreateBlitSurface(1);
  if (!backSurface) return 19;
  return backSurface->Create(config.width, config.height);
}

int ScreenOutput::Shutdown() {
  windowContext = nullptr;
  config = ScreenConfig{0, 0, 0, 0, 0, 0, nullptr};
  return 0;
}

Surface* ScreenOutput::CreateSurface(int kind) {
  if (kind < 0 || kind > 2) return nullptr;
  Surface* s = NewSurface(kind);
  if (!s) return nullptr;
  if (Add(s) != 0) {
    delete s;
    return nullptr;
  }
  return s;
}

BlitSurface* ScreenOutput::CreateBlitSurface(int kind) {
  if (kind < 0 || kind > 2) return nullptr;
  BlitSurface* s = NewBlitSurface(kind);
  if (!s) return nullptr;
  // A surface the list could not take is still handed out, unregistered: its Create then
  // refuses (20), so the caller sees the failure there.
  Add(s);
  return s;
}

int ScreenOutput::Paint() {
  tracker.Stale(RECT{0, 0, config.width, config.height});
  return Present(nullptr);
}

bool ScreenOutput::FindChanges(const RECT* rect) {
  presented.clear();
  const DeviceContext* dc = backSurface ? backSurface->PresentDC() : nullptr;
  if (!dc || !dc->bits) return false;
  // A back surface made anew (another size, another format) starts with a window of unknown
  // contents.
  if (!tracker.Fits(dc->width, dc->height, dc->bytesPerPixel)) {
    tracker.Reset(dc->width, dc->height, dc->bytesPerPixel);
  }
  tracker.Drawn(backSurface->TakeDrawnArea());
  const RECT r = rect ? *rect : RECT{0, 0, config.width, config.height};
  tracker.Changes(dc->bits, dc->stride * dc->bytesPerPixel, r, presented);
  return true;
}

void ScreenOutput::PresentView(const PixelView& view) {
  if (presented.empty()) return;
  ++presentsSent;
  windowContext->PresentRects(view, presented.data(), static_cast<int>(presented.size()));
}

// ---- XRGB32 ----

ScreenOutput32::~ScreenOutput32() = default;

Surface* ScreenOutput32::NewSurface(int kind) {
  if (kind == 0) return new (std::nothrow) MemorySurface32();
  return new (std::nothrow) DibSurface32();
}

BlitSurface* ScreenOutput32::NewBlitSurface(int kind) {
  if (kind == 0) return new (std::nothrow) MemoryBlitSurface32();
  return new (std::nothrow) DibBlitSurface32();
}

int ScreenOutput32::InitOutputMode() {
  outputMode = 32;
  return 0;
}

int ScreenOutput32::Shutdown() {
  if (backSurface) Remove(backSurface);
  backSurface = nullptr;
  DestroyAll();
  return ScreenOutput::Shutdown();
}

int ScreenOutput32::Present(const RECT* rect) {
  if (!windowContext) return 23;
  if (!FindChanges(rect)) return 23;
  const DeviceContext* dc = backSurface->PresentDC();
  PresentView(PixelView{dc->bits, dc->width, dc->height, dc->stride * 4, PixelFormat::XRGB32});
  return 0;
}

// ---- RGB555 ----

ScreenOutput16::~ScreenOutput16() { ReleaseConversion(); }

Surface* ScreenOutput16::NewSurface(int kind) {
  if (kind == 0) return new (std::nothrow) MemorySurface16();
  return new (std::nothrow) DibSurface16();
}

BlitSurface* ScreenOutput16::NewBlitSurface(int kind) {
  if (kind == 0) return new (std::nothrow) MemoryBlitSurface16();
  return new (std::nothrow) DibBlitSurface16();
}

// Every surface this output makes is RGB555 whatever depth the record names, so that is the type
// it reports: decoders size their rows by it.
int ScreenOutput16::InitPixelType(const ScreenConfig&) const { return 2; }

int ScreenOutput16::InitOutputMode() {
  outputMode = 16;
  CheckDepth();
  return 0;
}

void ScreenOutput16::CheckDepth() {
  const int desktop = windowContext ? windowContext->DesktopDepth() : 32;
  const bool shallow = desktop == 15 || desktop == 16;
  if ((outputMode == 32 && shallow) || (outputMode == 16 && !shallow)) {
    // Without its conversion block a deep desktop still gets the RGB555 frame, which the
    // backend can show; pointing at a block that is not there would not.
    if (desktop > 16 && MakeConversion() == 0) {
      outputMode = 32;
    } else {
      outputMode = 16;
    }
  }
}

int ScreenOutput16::MakeConversion() {
  if (!windowContext) return 20;
  if (conversion) return 0;
  if (config.width <= 0 || config.height <= 0) return 24;
  const std::size_t pixels = static_cast<std::size_t>(config.width) * config.height;
  conversion.reset(new (std::nothrow) std::uint32_t[pixels]);
  if (!conversion) return 24;
  table.reset(new (std::nothrow) std::uint32_t[32768]);
  if (!table) {
    conversion.reset();
    return 4;
  }
  for (std::uint32_t v = 0; v < 32768; ++v) table[v] = Rgb555ToXrgb32(v);
  return 0;
}

void ScreenOutput16::ReleaseConversion() {
  conversion.reset();
  table.reset();
}

int ScreenOutput16::Shutdown() {
  DestroyAll();
  if (windowContext) ReleaseConversion();
  backSurface = nullptr;
  outputMode = 16;
  return ScreenOutput::Shutdown();
}

int ScreenOutput16::Present(const RECT* rect) {
  if (!windowContext) return 23;
  if (outputMode == 32 && conversion) {
    if (!backSurface || !backSurface->PixelsReady()) {
      return backSurface ? backSurface->LastError() : 23;
    }
    if (!FindChanges(rect)) return 23;
    // Only what changed is converted; the rest of the block still holds what the window shows.
    for (const RECT& changed : presented) {
      // The back surface may have been given another size; read only the pixels it has.
      RECT r = changed;
      r.right = std::min({r.right, config.width, backSurface->Width()});
      r.bottom = std::min({r.bottom, config.height, backSurface->Height()});
      for (int y = r.top; y < r.bottom; ++y) {
        const std::uint16_t* src = backSurface->ReadRow<std::uint16_t>(y);
        std::uint32_t* dst = conversion.get() + static_cast<std::size_t>(y) * config.width;
        for (int x = r.left; x < r.right; ++x) dst[x] = table[src[x] & 0x7FFF];
      }
    }
    const int code = backSurface->Unlock();
    if (code != 0) return code;
    PresentView(PixelView{conversion.get(), config.width, config.height, config.width * 4,
                          PixelFormat::XRGB32});
    return 0;
  }
  if (!FindChanges(rect)) return 23;
  const DeviceContext* dc = backSurface->PresentDC();
  PresentView(PixelView{dc->bits, dc->width, dc->height, dc->stride * 2, PixelFormat::RGB555});
  return 0;
}

int ScreenOutput16::Paint() {
  CheckDepth();
  return ScreenOutput::Paint();
}

}  // namespace kestra
