// Save thumbnails: the 120x90 picture of the game screen written beside the save file, and
// reading one back for the list.
#pragma once

#include <string>

namespace kestra {

class Surface;

inline constexpr int kThumbnailWidth = 120;
inline constexpr int kThumbnailHeight = 90;

// Fits `picture` into 120x90 keeping its shape, shrinks it into `target` (block averages) and
// writes that as a 24-bit BMP at `path`. The file is replaced in one step (temporary file, then
// rename), so a failed write leaves the older thumbnail whole. 0 on success, else the code of
// the step that failed (3 for a missing or empty picture).
int WriteSaveThumbnail(Surface* picture, Surface* target, const std::string& path);

// Reads the thumbnail at `path` into `surface`. 1 when it is a picture; 0 when it is missing or
// damaged, with nothing shown to the player: the slot then looks like one without a picture.
int LoadSaveThumbnail(Surface* surface, const std::string& path);

}  // namespace kestra
