// The registry of every surface an output made: growth, removal and the id that ties surfaces to
// it.
#pragma once

#include "platform/WinTypes.h"

namespace kestra {

class Platform;
class Surface;
class BlitSurface;
struct ScreenConfig;

// Base of the screen output. Holds the surfaces it made in a list that grows by 30 and then 10
// slots; a surface belongs to the list from CreateSurface until Remove or DestroyAll deletes it.
class SurfaceList {
 public:
  SurfaceList();
  virtual ~SurfaceList();
  SurfaceList(const SurfaceList&) = delete;
  SurfaceList& operator=(const SurfaceList&) = delete;

  virtual int Init(const ScreenConfig* config) = 0;
  virtual int Shutdown() = 0;
  virtual const ScreenConfig* GetConfig() const = 0;
  virtual int PixelType() const { return pixelType; }
  // kind 0: memory store; 1 or 2: Dib store; anything else: null.
  virtual Surface* CreateSurface(int kind) = 0;
  virtual BlitSurface* CreateBlitSurface(int kind) = 0;
  // Deletes a surface of this list. 25 no list or a stranger (nothing deleted); 4 null.
  virtual int Remove(Surface* surface);
  virtual int DestroyAll();
  virtual BlitSurface* BackSurface() const { return backSurface; }
  virtual int Present(const RECT* rect) = 0;
  virtual int PresentAll() { return Present(nullptr); }

  int Id() const { return id; }
  int Count() const { return count; }
  int Capacity() const { return capacity; }

 protected:
  // Registers a new surface: 4 null, 1 no free slot (growth failed), 0 done.
  int Add(Surface* surface);

  Platform* windowContext = nullptr;
  int id;
  BlitSurface* backSurface = nullptr;
  int pixelType = 0;

 private:
  bool Grow();

  int count = 0;
  int capacity = 0;
  Surface** list = nullptr;
};

}  // namespace kestra
