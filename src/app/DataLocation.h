// Where the game's data lives: program folders, the installation disc, the graphics archive,
// pictures.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/WinTypes.h"
#include "res/ByteString.h"

namespace kestra {

class PackArchive;
class Surface;

// Data comes from per-kind folders beside the program ("cg/", "voice/", "bgm/", "movie/"), from
// an installation disc whose volume label is the game's internal id (data under "setup/"), or,
// without the graphics archive, from loose picture files. Loose files are found without regard
// to ASCII case. Names taken from game data never reach outside these folders: a name with a
// ".." component or a leading '/' is treated as missing.
class DataLocation {
 public:
  DataLocation();
  ~DataLocation();
  DataLocation(const DataLocation&) = delete;
  DataLocation& operator=(const DataLocation&) = delete;

  // The program folder (a trailing '/' is added when missing) and the folders derived from it.
  void SetProgramDir(const ByteString& dir);
  // Caption of the missing-picture message.
  void SetTitle(const ByteString& title) { caption = title; }

  // Root folder of the mounted disc labelled internalId (letter case ignored), ending in '/';
  // empty when there is none.
  ByteString FindDisc() const;
  // Opens the graphics archive from "cg/" beside the program, else from the disc; without
  // either, pictures are read as loose files (looseGraphics).
  void LocateGraphics();
  // The voice archive's path for the sound device ("" when loose voices are used).
  ByteString LocateVoices();
  // programDir "bgm/" name, else the disc's; found = 0 (and "") when neither exists.
  ByteString MusicPath(const ByteString& name, int* found) const;
  // Tries programDir "movie/" name, then the disc's, with `open`, which returns nonzero on
  // success; returns the last result (0 when the name is refused or no place exists).
  int OpenMovie(const ByteString& name,
                const std::function<int(const ByteString& path)>& open) const;

  // Loads picture `name` (no extension) into the surface, which is emptied first. 1 when loaded.
  int LoadPicture(Surface* surface, const ByteString& name);
  // 1 when LoadPicture would find the picture: a loose ".bmp" or ".cwp" in loose mode, else the
  // archive member name + ".cwp". The script compiler checks picture names with it.
  int PictureExists(const ByteString& name) const;
  // Hands PictureExists to the script compiler, which checks picture names with it; taken back
  // when this object goes away, so the compiler never asks a location that no longer exists.
  void InstallPictureQuery();

  // The size of a width x height picture fitted into maxWidth x maxHeight, keeping its shape.
  static void FitSize(int width, int height, int maxWidth, int maxHeight, int* outWidth,
                      int* outHeight);
  // Creates target at width (rounded up to a multiple of 8) x height and fills it with block
  // averages of source. 3 for a missing surface or size, the surfaces' codes otherwise.
  static int ShrinkPicture(Surface* source, Surface* target, int width, int height);

  // Stand-in for the system's volume search (tests give their own): mount point of the volume
  // with exactly this label, or "".
  std::function<std::string(std::string_view label)> volumeFinder;

  ByteString programDir;  // ends in '/'
  ByteString internalId = "VELKA2";
  ByteString voicePackName = "v2_wave.pck";
  ByteString graphicsPackName = "v2_gra.pck";
  ByteString saveFileName = "v2_save.sav";
  ByteString cgDir;
  // Where the save screen writes its thumbnails when that is not cgDir (the saves can live in a
  // per-user folder); LoadPicture looks there last for a ".bmp". Empty: nowhere else.
  ByteString thumbnailDir;
  ByteString voiceDir;
  int looseGraphics = 0;
  int looseVoices = 0;
  PackArchive& GraphicsPack() { return *graphicsPack; }

 private:
  // The disc form of a folder: disc root + "setup/" + kind + name, or "" without a disc.
  ByteString DiscPath(const char* kind, const ByteString& name) const;
  int LoadLoose(Surface* surface, const ByteString& dir, const ByteString& name,
                const char* extension);
  // The thumbnail folder's ".bmp", when there is one apart from cgDir.
  int LoadThumbnail(Surface* surface, const ByteString& name);

  // True for a regular file at path. Anything else there (a named pipe, a device) is never
  // opened, and the player is told once per path, so a broken installation is named rather than
  // played silently.
  bool UsableFile(const ByteString& path) const;
  void Tell(const ByteString& text) const;

  std::unique_ptr<PackArchive> graphicsPack;
  ByteString caption;
  bool queryInstalled = false;
  mutable std::set<std::string> toldPaths;
};

// True for a name that stays inside the folder it is joined to.
bool IsSafeDataName(std::string_view name);

}  // namespace kestra
