// The files layer under every file object: POSIX handles, paths found regardless of case, folders,
// volumes, local time, random bytes and crash-safe whole-file writes. No POSIX type leaves it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestra {

// ---- Handles -----------------------------------------------------------------------------------

// An open file as the file objects hold it; kNoFile when closed.
using OsFile = int;
constexpr OsFile kNoFile = -1;

enum class OsOpenMode {
  kReadWriteTruncate,  // read and write; truncated when it exists, created when missing
  kReadWriteAlways,    // read and write; opened when it exists, created when missing
  kRead,               // read only; fails when missing
  kWriteTruncate,      // write only; truncated when it exists, created when missing
  kReadShared,         // read only, for several readers at once; fails when missing
};

// Why an open failed.
enum class OsOpenError {
  kNone,
  kFailed,      // missing, not permitted, or a folder (which is never a file to the engine)
  kNotRegular,  // a named pipe, device or socket: never game data, and opening one could block
};

// Opens after resolving the path with ResolvePath. Returns kNoFile on failure, with the reason in
// `error` when given. Only regular files are opened; the open itself never waits on a pipe.
OsFile OsOpen(const char* path, OsOpenMode mode, OsOpenError* error = nullptr);
// Full transfers: retries interrupted and partial calls until count bytes moved or the file ended.
// The bytes moved, or -1 on an error.
std::int64_t OsRead(OsFile file, void* buffer, std::size_t count);
std::int64_t OsWrite(OsFile file, const void* buffer, std::size_t count);
// Absolute seek from the start; false on failure.
bool OsSeek(OsFile file, std::uint64_t offset);
bool OsSeekEnd(OsFile file);
// File size in bytes, or -1.
std::int64_t OsFileSize(OsFile file);
void OsClose(OsFile file);

// ---- Paths -------------------------------------------------------------------------------------

// Scripts and data files name paths the Windows way. Turns every '\' that is a separator into '/',
// leaving the second byte of a Shift-JIS character alone (0x5C is a valid trail byte: "表" is
// 95 5C).
std::string NormalizeSeparators(std::string_view path);

// The path to use on disk: separators normalised, then each component that does not exist as
// written is replaced by an entry of its folder that matches it without regard to ASCII case (the
// first in byte order when several do), or failing that by the UTF-8 spelling of a Shift-JIS
// name (script names are Shift-JIS; Japanese names on a Linux disk are usually UTF-8).
// Components that match nothing are kept as written, so a file about to be created keeps the
// caller's spelling.
std::string ResolvePath(std::string_view path);

// The last component of a path ('/' or '\' separated), and the part before it ("" when none).
std::string_view BaseName(std::string_view path);
std::string_view DirName(std::string_view path);
std::string JoinPath(std::string_view dir, std::string_view name);

// True when name matches a Windows-style wildcard pattern ('*' any run, '?' one byte), ignoring
// ASCII case. "*.*" matches every name, with or without a dot, as Windows has it.
bool MatchWildcard(std::string_view pattern, std::string_view name);

// ---- Files and folders -------------------------------------------------------------------------

struct FileInfo {
  bool exists = false;
  bool isDirectory = false;
  bool isRegular = false;  // neither a folder nor a pipe, device or socket
  bool readOnly = false;   // the process may not write it
  std::uint64_t size = 0;
  std::int64_t modifiedSeconds = 0;  // since the Unix epoch
};

// All of these resolve their paths like ResolvePath.
FileInfo QueryFileInfo(std::string_view path);
bool FileExists(std::string_view path);  // anything but a folder (see FileInfo::isRegular)
bool DirectoryExists(std::string_view path);
bool RemoveFile(std::string_view path);
// Replaces `to` when it exists.
bool RenameFile(std::string_view from, std::string_view to);
// Makes the folder and any missing parents; true when it exists afterwards.
bool MakeDirectory(std::string_view path);

struct DirEntry {
  std::string name;
  bool isDirectory = false;
  bool isRegular = false;
  bool isSymlink =
      false;  // the entry itself is a symbolic link (the other fields describe its target)
  std::uint64_t size = 0;
};

// Entries of a folder ("." and ".." left out) whose names match the wildcard pattern, sorted by
// name. An empty list when the folder cannot be read.
std::vector<DirEntry> ListDirectory(std::string_view dir, std::string_view pattern = "*");

// How a crash-safe write ended (res/AtomicFile gives the engine's result codes for these).
enum class OsWriteResult {
  kOk,
  kNullData,     // null data with a nonzero size
  kNoTemporary,  // the temporary file could not be made
  kWriteFailed,  // writing, flushing or renaming failed
};

// Writes bytes to a temporary file in the target's folder, flushes it to the disk and renames it
// over the target, so the target holds either its old or its new contents even after a crash. On
// every failure the target is untouched and the temporary removed.
OsWriteResult OsWriteFileAtomic(std::string_view path, const void* data, std::size_t size);

// ---- The program and the system ----------------------------------------------------------------

// Folder of the running executable, without a trailing '/'.
std::string ProgramDirectory();

struct LocalTime {
  int year = 0;
  int month = 0;      // 1..12
  int day = 0;        // 1..31
  int dayOfWeek = 0;  // 0 = Sunday
  int hour = 0;
  int minute = 0;
  int second = 0;
  int milliseconds = 0;
};
LocalTime GetLocalTime();

// Mount point of a mounted volume whose label is `label` (as /dev/disk/by-label names it, or a
// mount point whose last component is the label, as desktop automounters make them); "" when
// none is mounted.
std::string FindVolumeByLabel(std::string_view label);
// The same search over a given by-label folder and mount table text (for tests).
std::string FindVolumeByLabelIn(std::string_view label, std::string_view byLabelDir,
                                std::string_view mountsText);

// Fills dst with bytes from the kernel's random source; false when it cannot.
bool SecureRandomBytes(void* dst, std::size_t count);

}  // namespace kestra
