/*
 * Finds the program's folder from the environment or the running executable's link, and builds
 * data file paths on it.
 */
#include "platform/app_folder.h"

#include <glib.h>

#include <cstdlib>
#include <memory>

namespace tarnwick {

std::string AppFolder() {
  // A variable set to empty text counts as unset.
  if (const char* env = std::getenv("TARNWICK_APP_DIR"); env && *env) return env;
  std::unique_ptr<char, decltype(&g_free)> exe(g_file_read_link("/proc/self/exe", nullptr), g_free);
  if (!exe) return ".";
  std::unique_ptr<char, decltype(&g_free)> dir(g_path_get_dirname(exe.get()), g_free);
  return dir.get();
}

std::string AppPath(std::string_view relative) {
  std::string path = AppFolder();
  // Adds a slash only where needed: "/opt/t" and "/opt/t/" both give "/opt/t/x" for "x".
  if (path.empty() || path.back() != '/') path += '/';
  path += relative;
  return path;
}

}  // namespace tarnwick
