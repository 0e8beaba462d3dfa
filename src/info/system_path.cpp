#include "info/system_path.h"

#include <glib.h>

#include <memory>

namespace tarnwick::SystemPath {

std::string WindowsPath;

std::string GetWindowsPath() {
  std::string folder;
  std::unique_ptr<char, decltype(&g_free)> program(g_find_program_in_path(kHelpViewer), g_free);
  if (program) {
    std::unique_ptr<char, decltype(&g_free)> dir(g_path_get_dirname(program.get()), g_free);
    std::unique_ptr<char, decltype(&g_free)> absolute(g_canonicalize_filename(dir.get(), nullptr), g_free);
    folder = absolute.get();
    if (folder.size() > kMaxFolderLength) folder.clear();
  }
  WindowsPath = folder;
  return WindowsPath;
}

}  // namespace tarnwick::SystemPath
