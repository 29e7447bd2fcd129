// POSIX implementation of the files layer: handles, case-insensitive lookup, folders, volumes,
// time.
#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/Encoding.h"

namespace kestra {
namespace {

// Gives the engine Windows-style file access on a POSIX disk, where paths may come with
// backslashes, Shift-JIS names and different letter case. The file and folder calls pass their
// path through ResolvePath, which fixes the separators and looks up each component not found as
// spelled, and hand the result to the system. OsOpen yields a plain descriptor that the read,
// write, seek and size helpers work on until OsClose. OsWriteFileAtomic replaces a whole file in
// one step. The last part finds the program's folder, the local time, mounted volumes and random
// bytes.
int AsciiLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Only A to Z are folded, whatever the locale, so multibyte UTF-8 sequences compare byte for byte.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(static_cast<unsigned char>(a[i])) !=
        AsciiLower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// lstat does not follow links, so a dangling symbolic link counts as existing and ResolvePath
// keeps its spelling.
bool PathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of dir matching name without regard to ASCII case; "" when none. Several matches
// (possible on a case-sensitive disk) resolve to the smallest name, so the choice is repeatable.
std::string FindNoCase(const std::string& dir, std::string_view name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string best;
  while (dirent* e = ::readdir(d)) {
    std::string_view entry(e->d_name);
    if (entry == "." || entry == "..") continue;
    // Assigning to `best` copies the name, which matters because the next readdir may overwrite
    // the entry.
    if (EqualNoCase(entry, name) && (best.empty() || entry < best)) best = entry;
  }
  ::closedir(d);
  return best;
}

// Scripts name files in Shift-JIS, but a game folder copied onto a Linux disk usually has its
// Japanese file names in UTF-8. The UTF-8 spelling of a Shift-JIS component, when it exists (in
// any ASCII case); "" otherwise, and for names that are plain ASCII or not valid Shift-JIS.
std::string FindUtf8Form(const std::string& dir, std::string_view sjis) {
  bool high = false;
  for (unsigned char c : sjis) high |= c >= 0x80;
  if (!high) return {};
  std::string utf8 = SjisToUtf8(sjis);
  // Invalid input becomes replacement characters that do not convert back to the same bytes, so
  // the round trip weeds it out before a wrong name is looked up.
  if (utf8 == sjis || Utf8ToSjis(utf8) != sjis) return {};
  // `dir` must be empty or end in '/', as ResolvePath passes it; nothing is put between the two
  // parts.
  if (PathExists(dir + utf8)) return utf8;
  return FindNoCase(dir, utf8);
}

std::string UnescapeMountField(std::string_view s) {
  // /proc/self/mounts writes ' ', tab, newline and '\' as three octal digits after a backslash.
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // `\040` gives 4 * 8 + 0 = 32, a space. A backslash without three octal digits after it is
    // copied as it stands.
    if (s[i] == '\\' && s.size() - i >= 4) {
      int v = 0;
      bool ok = true;
      for (std::size_t k = 1; k <= 3; ++k) {
        char c = s[i + k];
        if (c < '0' || c > '7') ok = false;
        v = v * 8 + (c - '0');
      }
      if (ok) {
        out.push_back(static_cast<char>(v));
        i += 3;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

// udev encodes bytes outside a safe set in by-label names as \xHH.
std::string UdevEncode(std::string_view label) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  // The label `My Disc` becomes `My\x20Disc`. Bytes from 0x80 up pass unchanged, which keeps UTF-8
  // labels readable.
  for (unsigned char c : label) {
    bool safe = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                c >= 0x80 || std::strchr("#+-.:=@_", c) != nullptr;
    // strchr also finds the terminating zero of its string, so a zero byte would count as safe
    // without the second test.
    if (safe && c != 0) {
      out.push_back(static_cast<char>(c));
    } else {
      out += "\\x";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

// Reads through the stream to its end instead of asking for a size first, because files under
// /proc report a size of zero. A file that cannot be opened gives "".
std::string ReadWholeText(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// ---- Handles -----------------------------------------------------------------------------------

OsFile OsOpen(const char* path, OsOpenMode mode, OsOpenError* error) {
  // `why` refers to a real object even when the caller passes no `error`, so the exits below need
  // no null test. It starts as kFailed and changes only where more is known.
  OsOpenError ignored;
  OsOpenError& why = error ? *error : ignored;
  why = OsOpenError::kFailed;
  if (!path) return kNoFile;
  // Without O_NONBLOCK, opening a named pipe waits until somebody opens its other end: a pipe in
  // place of a game file would hang the engine. Regular files are not affected by the flag.
  int flags = O_CLOEXEC | O_NONBLOCK;
  switch (mode) {
    case OsOpenMode::kReadWriteTruncate:
      flags |= O_RDWR | O_CREAT | O_TRUNC;
      break;
    // Creates a missing file but, unlike the truncating modes, keeps the contents of an existing
    // one.
    case OsOpenMode::kReadWriteAlways:
      flags |= O_RDWR | O_CREAT;
      break;
    case OsOpenMode::kRead:
      flags |= O_RDONLY;
      break;
    case OsOpenMode::kWriteTruncate:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case OsOpenMode::kReadShared:
      flags |= O_RDONLY;
      break;
  }
  std::string resolved = ResolvePath(path);
  int fd;
  do {
    fd = ::open(resolved.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // A pipe opened for writing with nobody reading it fails at once with ENXIO.
    if (errno == ENXIO) why = OsOpenError::kNotRegular;
    return kNoFile;
  }
  // A folder opens fine for reading on POSIX but is never a file to the engine; pipes, devices
  // and sockets are no game data either.
  struct stat st;
  // Asking the descriptor and not the path ties the answer to the file actually opened, even if
  // the name is replaced meanwhile.
  const bool known = ::fstat(fd, &st) == 0;
  if (!known || !S_ISREG(st.st_mode)) {
    if (known && !S_ISDIR(st.st_mode)) why = OsOpenError::kNotRegular;
    ::close(fd);
    return kNoFile;
  }
  // Reads and writes of the open file block as usual.
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  why = OsOpenError::kNone;
  return fd;
}

// Loops because one read may deliver less than was asked. The end of the file gives a short count,
// or 0 when already there; an error after some bytes returns that count, and -1 means nothing was
// read.
std::int64_t OsRead(OsFile file, void* buffer, std::size_t count) {
  auto* p = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = ::read(file, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? static_cast<std::int64_t>(done) : -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(done);
}

// Unlike OsRead, an error returns -1 even when part of the data is already written. A write that
// accepts nothing ends the loop with a short count, so callers compare the result with `count`.
std::int64_t OsWrite(OsFile file, const void* buffer, std::size_t count) {
  const auto* p = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(file, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(done);
}

bool OsSeek(OsFile file, std::uint64_t offset) {
  // lseek takes a signed offset, and a larger value would turn negative in the cast.
  if (offset > static_cast<std::uint64_t>(INT64_MAX)) return false;
  return ::lseek(file, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool OsSeekEnd(OsFile file) { return ::lseek(file, 0, SEEK_END) >= 0; }

std::int64_t OsFileSize(OsFile file) {
  struct stat st;
  if (::fstat(file, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

void OsClose(OsFile file) {
  if (file >= 0) ::close(file);
}

// ---- Paths -------------------------------------------------------------------------------------

std::string NormalizeSeparators(std::string_view path) {
  std::string out(path);
  for (std::size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    // The second byte of a Shift-JIS character may be 0x5C, the value of a backslash. The pair
    // 0x95 0x5C has to pass whole, or half a character would turn into '/'. After a lead byte with
    // no valid trail byte, the next byte is examined on its own.
    if (IsSjisLeadByte(c) && i + 1 < out.size()) {
      unsigned char t = static_cast<unsigned char>(out[i + 1]);
      if (t >= 0x40 && t <= 0xFC && t != 0x7F) ++i;  // keep the trail byte as it is
      continue;
    }
    if (c == '\\') out[i] = '/';
  }
  return out;
}

// Takes the path as spelled if it exists, otherwise walks it component by component, trying the
// exact name, then another ASCII case, then the UTF-8 spelling. With `data/bgm.ogg` on disk,
// `Data\BGM.ogg` becomes `data/` and then `data/bgm.ogg`. From the first component without a match
// onwards the given spelling is kept, so the result can also name a file about to be created.
std::string ResolvePath(std::string_view path) {
  std::string normal = NormalizeSeparators(path);
  if (normal.empty() || PathExists(normal)) return normal;
  std::string out;
  std::size_t pos = 0;
  if (normal[0] == '/') {
    out = "/";
    pos = 1;
  }
  bool matching = true;  // once a component is missing, nothing below it can exist
  while (pos <= normal.size()) {
    std::size_t slash = normal.find('/', pos);
    if (slash == std::string::npos) slash = normal.size();
    std::string_view comp(normal.data() + pos, slash - pos);
    std::string candidate = out + std::string(comp);
    if (matching && !comp.empty() && comp != "." && comp != ".." && !PathExists(candidate)) {
      std::string found = FindNoCase(out, comp);
      if (found.empty()) found = FindUtf8Form(out, comp);
      if (!found.empty()) {
        candidate = out + found;
      } else {
        matching = false;
      }
    }
    out = candidate;
    if (slash < normal.size()) out.push_back('/');
    pos = slash + 1;
  }
  return out;
}

// The result is a view into `path` and lives only as long as its storage. Both separators count,
// but not a 0x5C that is the second byte of a character. `save/` gives an empty name.
std::string_view BaseName(std::string_view path) {
  std::size_t cut = std::string_view::npos;
  for (std::size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (IsSjisLeadByte(c) && i + 1 < path.size()) {
      unsigned char t = static_cast<unsigned char>(path[i + 1]);
      if (t >= 0x40 && t <= 0xFC && t != 0x7F) {
        ++i;
        continue;
      }
    }
    if (c == '/' || c == '\\') cut = i;
  }
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// Uses BaseName, so both split at the same separator. `a/b.txt` has 7 bytes and a base of 5, which
// leaves 2 with the slash and gives `a`. A path without a separator gives an empty view.
std::string_view DirName(std::string_view path) {
  std::string_view base = BaseName(path);
  std::size_t len = path.size() - base.size();
  if (len == 0) return {};
  if (len == 1) return path.substr(0, 1);  // the root
  return path.substr(0, len - 1);
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  // Without this a bare file name would gain a leading '/' and point at the root.
  if (dir.empty()) return std::string(name);
  std::string out(dir);
  if (out.back() != '/') out.push_back('/');
  out += name;
  return out;
}

bool MatchWildcard(std::string_view pattern, std::string_view name) {
  // As on Windows, "*.*" also matches names without a dot.
  if (pattern == "*.*") return true;
  // Iterative matcher with one backtrack point: linear in practice, never recursive.
  std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  // starP and starN remember the last star and where its text began; on a mismatch the star takes
  // one more byte and matching resumes behind it. For `*.ogg` against `a.b.ogg` the first dot
  // matches, `b` fails against `o`, and the star grows until the second dot fits.
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || AsciiLower(static_cast<unsigned char>(pattern[p])) ==
                                         AsciiLower(static_cast<unsigned char>(name[n])))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up here, so the match holds only if nothing but stars was left in the
  // pattern.
  return p == pattern.size();
}

// ---- Files and folders -------------------------------------------------------------------------

FileInfo QueryFileInfo(std::string_view path) {
  FileInfo info;
  std::string resolved = ResolvePath(path);
  struct stat st;
  // stat follows links: a link to a file reports that file, and a dangling one returns the default
  // info.
  if (::stat(resolved.c_str(), &st) != 0) return info;
  info.exists = true;
  info.isDirectory = S_ISDIR(st.st_mode);
  info.isRegular = S_ISREG(st.st_mode);
  // access also fails on a file system mounted read-only, which the permission bits alone would
  // not show.
  info.readOnly = ::access(resolved.c_str(), W_OK) != 0;
  info.size = static_cast<std::uint64_t>(st.st_size);
  info.modifiedSeconds = static_cast<std::int64_t>(st.st_mtime);
  return info;
}

bool FileExists(std::string_view path) {
  FileInfo info = QueryFileInfo(path);
  // Everything that is not a folder counts, pipes and devices included; `isRegular` is the
  // stricter test.
  return info.exists && !info.isDirectory;
}

bool DirectoryExists(std::string_view path) {
  FileInfo info = QueryFileInfo(path);
  return info.exists && info.isDirectory;
}

bool RemoveFile(std::string_view path) {
  std::string resolved = ResolvePath(path);
  return ::unlink(resolved.c_str()) == 0;
}

// Since `to` is resolved as well, an existing file whose name differs only in case is the one
// replaced. Like rename itself, it fails across file systems.
bool RenameFile(std::string_view from, std::string_view to) {
  std::string a = ResolvePath(from);
  std::string b = ResolvePath(to);
  return ::rename(a.c_str(), b.c_str()) == 0;
}

bool MakeDirectory(std::string_view path) {
  std::string resolved = ResolvePath(path);
  if (resolved.empty()) return false;
  // Starting at 1 keeps a leading '/' from producing an empty name. `/a/b` makes `/a` and then
  // `/a/b`, and parts already there pass through EEXIST.
  for (std::size_t i = 1; i <= resolved.size(); ++i) {
    if (i == resolved.size() || resolved[i] == '/') {
      std::string part = resolved.substr(0, i);
      if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
  }
  struct stat st;
  // EEXIST also comes back when a plain file has the name, so the final check makes sure a folder
  // is there.
  return ::stat(resolved.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<DirEntry> ListDirectory(std::string_view dir, std::string_view pattern) {
  std::vector<DirEntry> out;
  std::string resolved = ResolvePath(dir);
  DIR* d = ::opendir(resolved.empty() ? "." : resolved.c_str());
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    std::string_view name(e->d_name);
    if (name == "." || name == ".." || !MatchWildcard(pattern, name)) continue;
    DirEntry entry;
    entry.name = std::string(name);
    const std::string full = JoinPath(resolved, name);
    struct stat st;
    // lstat describes the entry itself and stat what it points to. A dangling link fails the
    // second call and is listed with the default type and size.
    if (::lstat(full.c_str(), &st) == 0) entry.isSymlink = S_ISLNK(st.st_mode);
    if (::stat(full.c_str(), &st) == 0) {
      entry.isDirectory = S_ISDIR(st.st_mode);
      entry.isRegular = S_ISREG(st.st_mode);
      entry.size = static_cast<std::uint64_t>(st.st_size);
    }
    out.push_back(std::move(entry));
  }
  ::closedir(d);
  // readdir promises no order; sorting by bytes makes the listing repeatable.
  std::sort(out.begin(), out.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return out;
}

// Writes a temporary file beside the target and renames it over the target, so the old contents
// stay whole until the new ones are complete. It has to be the same folder because rename cannot
// cross file systems.
OsWriteResult OsWriteFileAtomic(std::string_view path, const void* data, std::size_t size) {
  std::string target = ResolvePath(path);
  // Null data is accepted with size 0, which leaves an empty file.
  if (size > 0 && !data) return OsWriteResult::kNullData;
  if (target.empty()) return OsWriteResult::kNoTemporary;
  std::string dir(DirName(target));
  std::string temp = JoinPath(dir, std::string(".") + std::string(BaseName(target)) + ".XXXXXX");
  // mkstemp writes the name it chose over the X characters in `temp`, and the later rename and
  // unlink rely on that.
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return OsWriteResult::kNoTemporary;
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  // Keep the permissions an existing target had; a new file gets the usual umask-filtered 0666.
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) {
    ::fchmod(fd, st.st_mode & 07777);
  } else {
    // The mask can only be read by setting it, so it is put back at once. mkstemp creates files as
    // 0600; with a mask of 022 the result here is 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  // The data is flushed before the rename, or after a crash the new name could stand for a file
  // whose contents never reached the disk.
  bool ok = OsWrite(fd, data, size) == static_cast<std::int64_t>(size) && ::fsync(fd) == 0;
  // close stands first in the expression so that it runs even when the write failed.
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return OsWriteResult::kWriteFailed;
  }
  // The rename itself is durable only once the folder is flushed.
  int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new file is already in place, so a folder that cannot be opened or flushed does not change
  // the result.
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return OsWriteResult::kOk;
}

// ---- The program and the system ----------------------------------------------------------------

std::string ProgramDirectory() {
  char buf[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<std::size_t>(n));
  std::string dir(DirName(path));
  return dir.empty() ? "." : dir;
}

LocalTime GetLocalTime() {
  struct timeval tv;
  ::gettimeofday(&tv, nullptr);
  std::time_t seconds = tv.tv_sec;
  struct tm parts;
  LocalTime t;
  if (!::localtime_r(&seconds, &parts)) return t;
  // tm_year counts from 1900 and tm_mon from 0, so 125 and 0 mean January 2025.
  t.year = parts.tm_year + 1900;
  t.month = parts.tm_mon + 1;
  t.day = parts.tm_mday;
  t.dayOfWeek = parts.tm_wday;
  t.hour = parts.tm_hour;
  t.minute = parts.tm_min;
  t.second = parts.tm_sec;
  t.milliseconds = static_cast<int>(tv.tv_usec / 1000);
  return t;
}

// Looks for the device first: the by-label link is resolved, and the first mount whose source is
// that device wins. Failing that, the first mount point whose last component equals the label is
// taken, such as `/media/DISC1` for `DISC1`. An empty label or no match gives "".
std::string FindVolumeByLabelIn(std::string_view label, std::string_view byLabelDir,
                                std::string_view mountsText) {
  if (label.empty()) return {};
  std::string device;
  if (!byLabelDir.empty()) {
    std::string link = JoinPath(byLabelDir, UdevEncode(label));
    char real[PATH_MAX];
    if (::realpath(link.c_str(), real)) device = real;
  }
  std::istringstream lines{std::string(mountsText)};
  std::string line;
  std::string byName;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string source, target;
    if (!(fields >> source >> target)) continue;
    // Unescaping has to follow the split, or a space in a mount point would cut the field in two.
    source = UnescapeMountField(source);
    target = UnescapeMountField(target);
    if (!device.empty()) {
      char real[PATH_MAX];
      // A source that does not resolve as a path, as is usual for `tmpfs`, is compared as written.
      std::string resolved = ::realpath(source.c_str(), real) ? std::string(real) : source;
      if (resolved == device) return target;
    }
    // This match is only remembered, because a later line may still match by device.
    if (byName.empty() && BaseName(target) == label && target != "/") byName = target;
  }
  return byName;
}

std::string FindVolumeByLabel(std::string_view label) {
  return FindVolumeByLabelIn(label, "/dev/disk/by-label", ReadWholeText("/proc/self/mounts"));
}

// getrandom may deliver fewer bytes than asked, hence the loop. After a false return `dst` may be
// partly filled and must not be used.
bool SecureRandomBytes(void* dst, std::size_t count) {
  auto* p = static_cast<unsigned char*>(dst);
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = ::getrandom(p + done, count - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace kestra
