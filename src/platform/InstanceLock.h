// The single-instance rule: a lock on a file named after the game title.
#pragma once

#include <string>
#include <string_view>

namespace kestra {

// Held for as long as the object lives. The file lies in $XDG_RUNTIME_DIR, or the temporary
// folder when that is unset, and is named after the title (characters other than letters,
// digits, '-' and '.' become '_').
class InstanceLock {
 public:
  enum class Result {
    kAcquired,     // this is the only instance
    kHeldByOther,  // another instance runs: end at once
    kUnavailable,  // the lock file cannot be made: play anyway, the rule cannot be kept
  };

  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  Result Acquire(std::string_view title);
  const std::string& Path() const { return path; }

  static std::string LockPathFor(std::string_view title);

 private:
  int fd = -1;
  std::string path;
};

}  // namespace kestra
