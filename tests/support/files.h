#pragma once
#include <sys/resource.h>

#include <string>

namespace tarnwick::test {

// The home page file's text that stores `address`.
std::string HomeIni(const std::string& address);

// The file: address of an absolute path.
std::string FileAddress(const std::string& path);

// Lowers the largest file this process may write, so that a write runs out
// of room part way: root is held to it as well. Restored on leaving.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool ok() const { return ok_; }

 private:
  rlimit old_{};
  void (*old_signal_)(int) = nullptr;
  bool ok_ = false;
};

}  // namespace tarnwick::test
