/*
 * Makes a uniquely named temporary folder and points TARNWICK_APP_DIR at it for the object's
 * lifetime. The constructor keeps the variable's earlier value and the destructor restores it, so
 * nested objects must end in reverse order.
 */
#include "support/temp_app_dir.h"

#include <glib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tarnwick::test {

TempAppDir::TempAppDir(bool folders, const std::string& name_prefix) {
  const std::string pattern = name_prefix + "XXXXXX";
  char* dir = g_dir_make_tmp(pattern.c_str(), nullptr);
  if (!dir) throw std::runtime_error("cannot make a temporary folder");
  path_ = dir;
  g_free(dir);
  if (folders)
    for (const char* sub : {"HomePage", "Favorites", "Credits"}) std::filesystem::create_directory(path_ + "/" + sub);
  // The flag tells a variable that was set but empty from one that was not set at all.
  if (const char* env = std::getenv("TARNWICK_APP_DIR")) { had_env_ = true; old_env_ = env; }
  setenv("TARNWICK_APP_DIR", path_.c_str(), 1);
}

TempAppDir::~TempAppDir() {
  if (had_env_) setenv("TARNWICK_APP_DIR", old_env_.c_str(), 1);
  else unsetenv("TARNWICK_APP_DIR");
  std::error_code ec;
  // A test may have taken away rights on the folder, without which its entries could not be
  // removed. The error code keeps both calls from throwing out of a destructor.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void TempAppDir::write(const std::string& relative, const std::string& bytes) const {
  // The stream creates the file but not its folder, which must exist already.
  std::ofstream out(file(relative), std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + file(relative));
  out << bytes;
}

std::string TempAppDir::read(const std::string& relative) const {
  std::ifstream in(file(relative), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempAppDir::exists(const std::string& relative) const { return std::filesystem::exists(file(relative)); }

}  // namespace tarnwick::test
