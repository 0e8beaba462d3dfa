#include "platform/safe_file.h"

#include "platform/glib_ptr.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace tarnwick {

std::optional<std::string> ReadFileBytes(const std::string& path, bool* missing) {
  gchar* data = nullptr;
  gsize size = 0;
  GError* failure = nullptr;
  const bool read = g_file_get_contents(path.c_str(), &data, &size, &failure);
  const GCharPtr owned(data);
  const GErrorPtr error(failure);
  if (missing) *missing = !read && g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT);
  if (!read) return std::nullopt;
  return std::string(data, size);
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
