// Data folders, the disc, the graphics archive, the picture resolver and the thumbnail helpers.
#include "app/DataLocation.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "gfx/ImageLoader.h"
#include "gfx/Surface.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"
#include "res/MemoryFile.h"
#include "res/PackArchive.h"
#include "script/ScriptData.h"

namespace kestra {

namespace {

// Finds game data by trying the program folder first and then the installation disc, with paths
// assembled as strings and tested before anything is opened. SetProgramDir fixes the base folders,
// so it has to run before the Locate methods; LocateGraphics then either opens the archive or sets
// looseGraphics, and LoadPicture and PictureExists branch on that flag. Names from game data pass
// IsSafeDataName before they become part of a path. FitSize and ShrinkPicture stand apart and work
// only on sizes and pixels.
ByteString Join(const ByteString& a, const char* b, const ByteString& c, const char* d = "") {
  ByteString r(a);
  r.Append(b);
  r.Append(c);
  r.Append(d);
  return r;
}

// Quiet counterpart of UsableFile: it answers without ever showing a message, which suits a mere
// existence query.
bool CanOpen(const ByteString& path) {
  return !path.Empty() && QueryFileInfo(path.View()).isRegular;
}

ByteString Sjis(const char* utf8) { return ByteString(Utf8ToSjis(utf8)); }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts matter because std::tolower is undefined for negative values, which bytes above
    // 0x7F would give where char is signed.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Labels to ask the volume search for: the id as written, in both cases, and every label of a
// known volume or mount folder that matches it without regard to case.
std::vector<std::string> LabelCandidates(std::string_view id) {
  std::vector<std::string> labels{std::string(id)};
  std::string upper(id), lower(id);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // An id already in one case is listed twice, which only costs a repeated search.
  labels.push_back(upper);
  labels.push_back(lower);
  std::vector<std::string> dirs = {"/dev/disk/by-label", "/media", "/mnt"};
  if (const char* user = std::getenv("USER")) {
    dirs.push_back(std::string("/media/") + user);
    dirs.push_back(std::string("/run/media/") + user);
  }
  // Reading the folders catches mixed-case labels such as "Velka2", which neither the upper nor
  // the lower form would match.
  for (const std::string& dir : dirs) {
    for (const DirEntry& e : ListDirectory(dir)) {
      if (EqualNoCase(e.name, id)) labels.push_back(e.name);
    }
  }
  return labels;
}

}  // namespace

// Splits the name at '/' and '\\' and refuses it if a whole component is "..". So "a/../b" is
// refused, while "..a" passes because its component is longer than the two dots.
bool IsSafeDataName(std::string_view name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  std::size_t start = 0;
  // The test is <= so that a name ending in a separator still gets its empty last component;
  // substr at exactly size() is valid and gives "".
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && name[end] != '/' && name[end] != '\\') {
      // The second byte of a double-byte character can be 0x5C; it is not a separator.
      if (IsSjisLeadByte(static_cast<unsigned char>(name[end])) && end + 1 < name.size()) ++end;
      ++end;
    }
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

DataLocation::DataLocation() : graphicsPack(std::make_unique<PackArchive>()) {
  volumeFinder = [](std::string_view label) { return FindVolumeByLabel(label); };
}

DataLocation::~DataLocation() {
  // Only the object that installed the query removes it, so destroying another location leaves the
  // installed one working.
  if (queryInstalled) SetPictureQuery(nullptr);
}

void DataLocation::InstallPictureQuery() {
  // The lambda holds a bare this, so the query must not outlive the object; the destructor relies
  // on queryInstalled to see to that.
  SetPictureQuery([this](const ByteString& name) { return PictureExists(name) != 0; });
  queryInstalled = true;
}

void DataLocation::Tell(const ByteString& text) const {
  ShowMessageBox(text, caption, MB_OK | MB_ICONWARNING);
}

bool DataLocation::UsableFile(const ByteString& path) const {
  if (path.Empty()) return false;
  const FileInfo info = QueryFileInfo(path.View());
  if (info.isRegular) return true;
  // A missing file or a directory is refused silently. The set's insert reports true only for a
  // new path, which limits the message to one per path even though callers test the same file
  // repeatedly.
  if (info.exists && !info.isDirectory && toldPaths.insert(std::string(path.View())).second) {
    // "[path] is not an ordinary file (a named pipe, a device or the like), so it is not read."
    ByteString text(Sjis("「"));
    text.Append(path);
    text.Append(Sjis("」は通常のファイルではない（名前付きパイプやデバイスなど）ため、読み込みま"
                     "せん。")
                    .CStr());
    Tell(text);
  }
  return false;
}

void DataLocation::SetProgramDir(const ByteString& dir) {
  programDir = dir;
  // The Empty test has to come first, since CharAt would otherwise be asked for index -1. The
  // joins below depend on the trailing '/'.
  if (programDir.Empty() || programDir.CharAt(programDir.Length() - 1) != '/') {
    programDir.AppendChar('/');
  }
  cgDir = Join(programDir, "cg/", ByteString());
  voiceDir = Join(programDir, "voice/", ByteString());
}

// Nothing is cached: each call searches again, so a disc mounted later is found by the next
// lookup. The first label with a mount point wins.
ByteString DataLocation::FindDisc() const {
  if (!volumeFinder) return ByteString();
  for (const std::string& label : LabelCandidates(internalId.View())) {
    std::string root = volumeFinder(label);
    if (root.empty()) continue;
    if (root.back() != '/') root.push_back('/');
    return ByteString(std::string_view(root));
  }
  return ByteString();
}

// An empty result means that no disc was found; a non-empty one says nothing about whether the
// file is there, so callers that care must test it.
ByteString DataLocation::DiscPath(const char* kind, const ByteString& name) const {
  const ByteString root = FindDisc();
  if (root.Empty()) return ByteString();
  ByteString path = Join(root, "setup/", ByteString(kind));
  path.Append(name);
  return path;
}

void DataLocation::LocateGraphics() {
  ByteString path = Join(programDir, "cg/", graphicsPackName);
  if (!UsableFile(path)) {
    path = DiscPath("cg/", graphicsPackName);
    if (path.Empty()) looseGraphics = 1;
  }
  cgDir = Join(programDir, "cg/", ByteString());
  graphicsPack->Reset();
  if (!path.Empty()) graphicsPack->Open(path.CStr());
}

ByteString DataLocation::LocateVoices() {
  ByteString path = Join(programDir, "voice/", voicePackName);
  if (!UsableFile(path)) {
    path = DiscPath("voice/", voicePackName);
    if (path.Empty()) looseVoices = 1;
  }
  voiceDir = Join(programDir, "voice/", ByteString());
  return path;
}

ByteString DataLocation::MusicPath(const ByteString& name, int* found) const {
  if (found) *found = 0;
  if (!IsSafeDataName(name.View())) return ByteString();
  ByteString path = Join(programDir, "bgm/", name);
  // Without a disc the path becomes empty, and UsableFile refuses that in the next test, so both
  // failures leave through the same return.
  if (!UsableFile(path)) path = DiscPath("bgm/", name);
  if (!UsableFile(path)) return ByteString();
  if (found) *found = 1;
  return path;
}

int DataLocation::OpenMovie(const ByteString& name,
                            const std::function<int(const ByteString& path)>& open) const {
  if (!open || !IsSafeDataName(name.View())) return 0;
  const ByteString local = Join(programDir, "movie/", name);
  // A missing movie is the player's business to report; only something unreadable in its place
  // is told here.
  int result = 0;
  // A missing local file is still passed to open, but a directory, pipe or device is skipped and
  // the disc gets its turn.
  if (!QueryFileInfo(local.View()).exists || UsableFile(local)) result = open(local);
  if (result) return result;
  const ByteString disc = DiscPath("movie/", name);
  if (!disc.Empty() && (!QueryFileInfo(disc.View()).exists || UsableFile(disc))) {
    result = open(disc);
  }
  return result;
}

int DataLocation::LoadLoose(Surface* surface, const ByteString& dir, const ByteString& name,
                            const char* extension) {
  const ByteString path = Join(dir, "", name, extension);
  if (!UsableFile(path)) return 0;
  ImageLoader loader;
  return Ok(loader.LoadFile(surface, path.CStr())) ? 1 : 0;
}

int DataLocation::LoadThumbnail(Surface* surface, const ByteString& name) {
  // When both folders are the same, the caller has already tried this ".bmp" there, so a second
  // attempt would be pointless.
  if (thumbnailDir.Empty() || thumbnailDir == cgDir) return 0;
  return LoadLoose(surface, thumbnailDir, name, ".bmp");
}

int DataLocation::LoadPicture(Surface* surface, const ByteString& name) {
  if (!surface || name.Empty()) return 0;
  surface->Destroy();
  const bool safe = IsSafeDataName(name.View());
  // Loose mode tries ".cwp" before ".bmp" and shows a message on failure, also for a refused name.
  // Archive mode tries the member first, then ".bmp" before ".cwp", and fails silently.
  if (looseGraphics) {
    if (safe && (LoadLoose(surface, cgDir, name, ".cwp") ||
                 LoadLoose(surface, cgDir, name, ".bmp") || LoadThumbnail(surface, name))) {
      return 1;
    }
    // "The picture file [name] does not exist. It may not have been installed correctly, so
    // please contact us."
    ByteString text(Utf8ToSjis("画像ファイル「"));
    text.Append(name);
    text.Append(
        Utf8ToSjis("」は存在しません。\r\n\r\n正常にインストールされていない可能性などがある"
                   "ので、連絡おねがいします。")
            .c_str());
    ShowMessageBox(text, caption, MB_ICONWARNING);
    // A failed decode may have left something in the surface, so it is emptied again before
    // reporting failure.
    surface->Destroy();
    return 0;
  }
  if (!safe) return 0;
  const ByteString member = Join(name, "", ByteString(), ".cwp");
  if (graphicsPack->FindByName(member.CStr()) >= 0) {
    MemoryFile file;
    ImageLoader loader;
    if (Ok(graphicsPack->ReadByNameInto(member.CStr(), &file)) &&
        Ok(loader.Decode(surface, &file))) {
      return 1;
    }
    // A member that cannot be read or decoded leaves the loose files to try.
    surface->Destroy();
  }
  if (LoadLoose(surface, cgDir, name, ".bmp") || LoadLoose(surface, cgDir, name, ".cwp") ||
      LoadThumbnail(surface, name)) {
    return 1;
  }
  surface->Destroy();
  return 0;
}

// Only names are checked, nothing is decoded. Thumbnails are not considered, nor are loose files
// when the archive is in use, although LoadPicture would fall back to them.
int DataLocation::PictureExists(const ByteString& name) const {
  if (name.Empty() || !IsSafeDataName(name.View())) return 0;
  if (looseGraphics) {
    return CanOpen(Join(cgDir, "", name, ".bmp")) || CanOpen(Join(cgDir, "", name, ".cwp")) ? 1 : 0;
  }
  return graphicsPack->FindByName(Join(name, "", ByteString(), ".cwp").CStr()) >= 0 ? 1 : 0;
}

// Only shrinks: a picture that already fits keeps its size. The longer side is fitted first, then
// the other if it is still too large. For 1000x900 into 800x600, the width step gives 800x720 and
// the height step 666x600. The 64-bit values keep the products from overflowing.
void DataLocation::FitSize(int width, int height, int maxWidth, int maxHeight, int* outWidth,
                           int* outHeight) {
  std::int64_t w = width;
  std::int64_t h = height;
  if (!(w <= maxWidth && h <= maxHeight) && w > 0 && h > 0) {
    auto byHeight = [&] {
      if (h > maxHeight) {
        w = w * maxHeight / h;
        h = maxHeight;
      }
    };
    auto byWidth = [&] {
      if (w > maxWidth && w > 0) {
        h = h * maxWidth / w;
        w = maxWidth;
      }
    };
    if (h > w) {
      byHeight();
      byWidth();
    } else {
      byWidth();
      byHeight();
    }
  }
  if (outWidth) *outWidth = static_cast<int>(w);
  if (outHeight) *outHeight = static_cast<int>(h);
}

int DataLocation::ShrinkPicture(Surface* source, Surface* target, int width, int height) {
  if (!source || !target || width < 1 || height < 1) return 3;
  // Raw pixel values are read and written with one channel layout, so both surfaces must share a
  // format.
  if (source->FormatType() != target->FormatType()) return 27;
  // Rounds up to a multiple of 8: 100 becomes 104, and the horizontal scale is then taken from
  // 104, not 100.
  const int tw = (width + 7) & ~7;
  const int code = target->Create(tw, height);
  if (code != 0) return code;
  if (!source->Pixels()) return source->LastError();
  if (!target->Pixels()) {
    // The source's pixels are already held here, so this exit must release them as the normal end
    // does.
    source->Unlock();
    return target->LastError();
  }
  const int sw = source->Width();
  const int shgt = source->Height();
  const double sh = static_cast<double>(shgt) / height;
  const double swr = static_cast<double>(sw) / tw;
  // A picture made larger has blocks under one pixel; one source pixel each keeps the average
  // defined.
  const int bh = sh >= 1.0 ? static_cast<int>(sh) : 1;
  // Block sizes are truncated while the start positions keep the fraction. Going from 800 to 104
  // columns, the step is about 7.69 and the block 7 wide, so blocks start at 0, 7 and 15, and
  // source column 14 belongs to none.
  const int bw = swr >= 1.0 ? static_cast<int>(swr) : 1;
  const bool wide = IsXrgb32Type(source->FormatType());
  const int channels = 3;
  const int bits = wide ? 8 : 5;
  // Serves as both the channel mask and its maximum: 255 for 8 bits, 31 for 5.
  const std::uint32_t white = (1u << bits) - 1;
  for (int i = 0; i < height; ++i) {
    const int top = static_cast<int>(i * sh);
    for (int j = 0; j < tw; ++j) {
      const int left = static_cast<int>(j * swr);
      std::uint32_t sum[3] = {0, 0, 0};
      for (int y = top; y < top + bh; ++y) {
        for (int x = left; x < left + bw; ++x) {
          std::uint32_t p;
          // Positions outside the source count as white, which also prevents reading past its
          // rows.
          if (y >= shgt || x >= sw) {
            p = wide ? 0xFFFFFF : 0x7FFF;
          } else {
            p = wide ? source->Row<std::uint32_t>(y)[x] : source->Row<std::uint16_t>(y)[x];
          }
          for (int c = 0; c < channels; ++c) sum[c] += (p >> (bits * c)) & white;
        }
      }
      std::uint32_t v = 0;
      // Each channel is averaged on its own and shifted back into place; averaging whole pixel
      // values would carry between channels.
      for (int c = 0; c < channels; ++c) v |= (sum[c] / (bw * bh)) << (bits * c);
      if (wide) {
        target->Row<std::uint32_t>(i)[j] = v;
      } else {
        target->Row<std::uint16_t>(i)[j] = static_cast<std::uint16_t>(v);
      }
    }
  }
  target->Unlock();
  source->Unlock();
  return 0;
}

}  // namespace kestra
