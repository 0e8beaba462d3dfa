/*
 * Searches the PATH anew on each call and overwrites the caller's string, so a failed search also
 * erases a folder found earlier.
 */
#include "info/system_path.h"

#include "platform/files/glib_ptr.h"

#include <glib.h>

namespace tarnwick::SystemPath {

std::string GetWindowsPath(std::string& WindowsPath) {
  std::string folder;
  GCharPtr program(g_find_program_in_path(kHelpViewer));
  if (program) {
    GCharPtr dir(g_path_get_dirname(program.get()));
    GCharPtr absolute(g_canonicalize_filename(dir.get(), nullptr));
    folder = absolute.get();
    // Counts bytes: 144 pass, 145 give the empty text.
    if (folder.size() > kMaxFolderLength) folder.clear();
  }
  WindowsPath = folder;
  return WindowsPath;
}

}  // namespace tarnwick::SystemPath
