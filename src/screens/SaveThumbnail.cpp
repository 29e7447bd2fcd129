// Shrinking a screen picture into a save thumbnail and moving it to and from its BMP file.
#include "screens/SaveThumbnail.h"

#include "app/DataLocation.h"
#include "gfx/Surface.h"
#include "platform/FileSystem.h"
#include "gfx/BmpCodec.h"
#include "gfx/ImageLoader.h"

namespace kestra {

// Writing fits, shrinks and encodes in turn, and the first failing step supplies the result;
// reading empties the caller's surface first, so a picture loaded earlier does not stay when the
// file is missing.
int WriteSaveThumbnail(Surface* picture, Surface* target, const std::string& path) {
  if (!picture || !target || !picture->HasPixels()) return 3;
  int width = 0;
  int height = 0;
  DataLocation::FitSize(picture->Width(), picture->Height(), kThumbnailWidth, kThumbnailHeight,
                        &width, &height);
  const int shrunk = DataLocation::ShrinkPicture(picture, target, width, height);
  if (shrunk != 0) return shrunk;
  return Code(BmpCodec().SaveFile(path.c_str(), target));
}

int LoadSaveThumbnail(Surface* surface, const std::string& path) {
  if (!surface) return 0;
  surface->Destroy();
  if (!FileExists(path)) return 0;
  ImageLoader loader;
  if (Ok(loader.LoadFile(surface, path.c_str())) && surface->HasPixels()) return 1;
  // Emptying the surface again gives a damaged file the same end state as a missing one.
  surface->Destroy();
  return 0;
}

}  // namespace kestra
