#include "platform/safe_file.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace tarnwick {

std::optional<std::string> ReadFileBytes(const std::string& path, bool* missing) {
  if (missing) *missing = false;
  // Only a regular file is data. A FIFO or a device is refused before it is
  // opened, and opened without blocking in case it took the file's place in
  // between: a plain open of a FIFO waits for a writer, for ever if none
  // comes.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    if (missing) *missing = errno == ENOENT;
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (missing) *missing = errno == ENOENT;
    return std::nullopt;
  }
  const auto fail = [fd] {
    close(fd);
    return std::nullopt;
  };
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail();
  std::string bytes;
  std::size_t filled = 0;
  bytes.resize(static_cast<std::size_t>(st.st_size) + 1);  // one more byte sees the end
  for (;;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t n = read(fd, bytes.data() + filled, bytes.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail();
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  close(fd);
  bytes.resize(filled);
  return bytes;
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes) {
  std::string target = path;
  if (char* real = realpath(path.c_str(), nullptr)) {
    target = real;
    std::free(real);
  }
  int mode = 0666;  // a new file: the user's umask applies
  struct stat st {};
  if (stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return false;
    if ((st.st_mode & 0222) == 0 || access(target.c_str(), W_OK) != 0) return false;
    mode = static_cast<int>(st.st_mode & 07777);
  }
  return g_file_set_contents_full(target.c_str(), bytes.data(), static_cast<gssize>(bytes.size()),
                                  static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT |
                                                                     G_FILE_SET_CONTENTS_ONLY_EXISTING),
                                  mode, nullptr);
}

}  // namespace tarnwick
