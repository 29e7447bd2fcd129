// flock() on a per-title file: the second start of the game finds it held and ends.
#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace kestra {

std::string InstanceLock::LockPathFor(std::string_view title) {
  std::string dir;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  if (runtime && *runtime && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) {
    dir = runtime;
  } else {
    std::error_code ec;
    dir = std::filesystem::temp_directory_path(ec).string();
    if (ec || dir.empty()) dir = "/tmp";
  }
  std::string name;
  for (char c : title) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '.';
    name.push_back(plain ? c : '_');
  }
  if (name.empty() || name[0] == '.') name.insert(name.begin(), '_');
  return dir + "/" + name + ".lock";
}

InstanceLock::Result InstanceLock::Acquire(std::string_view title) {
  if (fd >= 0) return Result::kAcquired;
  path = LockPathFor(title);
  fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Result::kUnavailable;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return Result::kAcquired;
  int error = errno;
  close(fd);
  fd = -1;
  return error == EWOULDBLOCK ? Result::kHeldByOther : Result::kUnavailable;
}

InstanceLock::~InstanceLock() {
  if (fd >= 0) close(fd);  // closing drops the lock; the file stays for the next start
}

}  // namespace kestra
