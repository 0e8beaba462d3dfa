#pragma once
#include <sys/resource.h>

#include <optional>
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

// Gives an environment variable a value while it lives; its old value, or
// its absence, comes back on leaving, so that no later test of the same
// process sees it.
class EnvironmentVariable {
 public:
  EnvironmentVariable(std::string name, const std::string& value);
  ~EnvironmentVariable();
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace tarnwick::test
