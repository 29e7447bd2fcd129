// Surface registration for the screen output: the growing slot list and the process-wide ids.
#include "gfx/SurfaceList.h"

#include <new>

#include "gfx/BlitSurface.h"

namespace kestra {

namespace {
// Ids start at 1 and are never reused, so a surface registered with one output is never taken
// for one of another's.
int nextListId = 1;
}  // namespace

SurfaceList::SurfaceList() : id(nextListId++) {}

SurfaceList::~SurfaceList() { DestroyAll(); }

bool SurfaceList::Grow() {
  const int newCapacity = list ? capacity + 10 : 30;
  Surface** grown = new (std::nothrow) Surface*[newCapacity];
  if (!grown) return false;
  for (int i = 0; i < newCapacity; ++i) grown[i] = i < capacity ? list[i] : nullptr;
  delete[] list;
  list = grown;
  capacity = newCapacity;
  return true;
}

int SurfaceList::Add(Surface* surface) {
  if (!surface) return 4;
  if (!list || count >= capacity) {
    if (!Grow()) return 1;
  }
  for (int i = 0; i < capacity; ++i) {
    if (!list[i]) {
      list[i] = surface;
      ++count;
      surface->owner = this;
      surface->ownerId = id;
      return 0;
    }
  }
  return 1;
}

int SurfaceList::Remove(Surface* surface) {
  if (!list) return 25;
  if (!surface) return 4;
  for (int i = 0; i < capacity; ++i) {
    if (list[i] == surface) {
      list[i] = nullptr;
      --count;
      if (surface == backSurface) backSurface = nullptr;
      delete surface;
      return 0;
    }
  }
  return 25;
}

int SurfaceList::DestroyAll() {
  if (!list) return 25;
  for (int i = 0; i < capacity; ++i) {
    if (list[i]) {
      list[i]->Destroy();
      delete list[i];
    }
  }
  delete[] list;
  list = nullptr;
  capacity = 0;
  count = 0;
  // The back surface was one of them; keeping its pointer would leave it dangling.
  backSurface = nullptr;
  return 0;
}

}  // namespace kestra
