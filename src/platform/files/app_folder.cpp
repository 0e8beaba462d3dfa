/*
 * Works out where the user's files and the program's read-only files live. AppFolder,
 * ProgramFilesFolder and the paths joined to them go through Current(), which reads the
 * environment afresh and lets LocateAppFolders choose; only the program's own folder is remembered
 * between calls. The first lookup that finds an installed program also fills its user folder.
 */
#include "platform/files/app_folder.h"

#include "platform/files/glib_ptr.h"
#include "platform/files/safe_file.h"

#include <glib.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace tarnwick {
namespace {

// An empty folder gives a path from the root: "" and "x" make "/x".
std::string Join(std::string folder, std::string_view relative) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  folder += relative;
  return folder;
}

bool IsFolder(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_IS_DIR); }

// The folder that holds the running program.
const std::string& ProgramDir() {
  static const std::string dir = [] {
    // The link names the real executable, so a start through a symbolic link still finds the
    // folder it is installed in.
    GCharPtr exe(g_file_read_link("/proc/self/exe", nullptr));
    if (!exe) return std::string(".");
    GCharPtr parent(g_path_get_dirname(exe.get()));
    return std::string(parent.get());
  }();
  return dir;
}

AppFolders Current() {
  const char* env = std::getenv("TARNWICK_APP_DIR");
  AppFolders folders = LocateAppFolders(ProgramDir(), UserDataFolder(), env ? env : "");
  if (folders.installed) {
    static std::once_flag prepared;
    // Runs once per process, and other threads wait for it. PrepareUserFolder must keep to the
    // folders handed to it: calling AppPath from there would enter this call_once again and hang.
    std::call_once(prepared, [&folders] { PrepareUserFolder(folders); });
  }
  return folders;
}

// Copies `from` to `to` when `to` does not exist yet.
void CopyIfAbsent(const std::string& from, const std::string& to) {
  if (g_file_test(to.c_str(), G_FILE_TEST_EXISTS)) return;
  const auto bytes = ReadFileBytes(from);
  if (!bytes) return;
  g_file_set_contents(to.c_str(), bytes->data(), static_cast<gssize>(bytes->size()), nullptr);
}

}  // namespace

AppFolders LocateAppFolders(const std::string& program_dir, const std::string& user_data_dir,
                            const std::string& override_dir) {
  if (!override_dir.empty()) return {override_dir, override_dir, false};
  GCharPtr base(g_path_get_basename(program_dir.c_str()));
  GCharPtr prefix(g_path_get_dirname(program_dir.c_str()));
  const std::string share = Join(prefix.get(), "share/tarnwick");
  const bool beside_share = std::string_view(base.get()) == "bin" && IsFolder(share);
  const bool writable = access(program_dir.c_str(), W_OK) == 0;
  // A matching share folder wins even when the program folder is writable: /opt/t/bin beside
  // /opt/t/share/tarnwick counts as installed.
  if (!beside_share && writable) return {program_dir, program_dir, false};
  return {Join(user_data_dir, "tarnwick"), beside_share ? share : program_dir, true};
}

void PrepareUserFolder(const AppFolders& folders) {
  // The folders come first because g_file_set_contents does not create missing parents.
  for (const char* sub : {"Favorites", "HomePage"}) g_mkdir_with_parents(Join(folders.user, sub).c_str(), 0700);
  const std::string favorites = Join(folders.user, "Favorites/Favorites.ini");
  if (!g_file_test(favorites.c_str(), G_FILE_TEST_EXISTS)) g_file_set_contents(favorites.c_str(), "", 0, nullptr);
  CopyIfAbsent(Join(folders.program, "HomePage/HomePage.ini"), Join(folders.user, "HomePage/HomePage.ini"));
}

std::string UserDataFolder() {
  // Read afresh each time, as TARNWICK_APP_DIR is, rather than through
  // GLib's copy, which takes a relative value as it is.
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && g_path_is_absolute(data)) return data;
  const char* home = std::getenv("HOME");
  return Join(home && g_path_is_absolute(home) ? home : g_get_home_dir(), ".local/share");
}

std::string AppFolder() { return Current().user; }
std::string AppPath(std::string_view relative) { return Join(AppFolder(), relative); }
std::string ProgramFilesFolder() { return Current().program; }
std::string ProgramFilePath(std::string_view relative) { return Join(ProgramFilesFolder(), relative); }

}  // namespace tarnwick
