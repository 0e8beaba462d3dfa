#include "app/new_window.h"

#include <glib.h>
#include <glibmm/spawn.h>

namespace tarnwick {

std::optional<std::string> StartAddress(const std::vector<std::string>& arguments) {
  std::size_t at = 1;
  while (at < arguments.size() && arguments[at].rfind("--", 0) == 0 && arguments[at] != "--") ++at;
  if (at < arguments.size() && arguments[at] == "--") ++at;
  if (at >= arguments.size() || arguments[at].empty()) return std::nullopt;
  const std::string& given = arguments[at];
  // An address with a scheme ("http://…", "about:blank") stays as it is; a
  // file named relative to the working folder opens as that file.
  if (given.find("://") == std::string::npos && g_file_test(given.c_str(), G_FILE_TEST_EXISTS)) {
    gchar* absolute = g_canonicalize_filename(given.c_str(), nullptr);
    gchar* uri = g_filename_to_uri(absolute, nullptr, nullptr);
    g_free(absolute);
    if (uri) {
      std::string address = uri;
      g_free(uri);
      return address;
    }
  }
  return given;
}

bool StartNewWindow(const std::string& address, bool private_run, std::string* reason) {
  gchar* self = g_file_read_link("/proc/self/exe", nullptr);
  if (!self) {
    if (reason) *reason = "The program's own file could not be found.";
    return false;
  }
  std::vector<std::string> argv{self};
  g_free(self);
  if (private_run) argv.push_back("--private");
  if (!address.empty()) {
    argv.push_back("--");
    argv.push_back(address);
  }
  try {
    // Without a wait for it: the new program lives on by itself.
    Glib::spawn_async("", argv, Glib::SPAWN_DEFAULT);
    return true;
  } catch (const Glib::Error& e) {
    if (reason) *reason = e.what();
    return false;
  }
}

}  // namespace tarnwick
