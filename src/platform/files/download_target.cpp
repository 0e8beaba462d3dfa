#include "platform/files/download_target.h"

#include <glibmm/fileutils.h>
#include <glib.h>
#include <glibmm/miscutils.h>

namespace tarnwick {

std::string DownloadFolder() {
  const std::string desktop = Glib::get_user_special_dir(Glib::USER_DIRECTORY_DOWNLOAD);
  if (!desktop.empty() && Glib::file_test(desktop, Glib::FILE_TEST_IS_DIR)) return desktop;
  return Glib::get_home_dir();
}

std::string SafeFileName(const std::string& suggested) {
  // The part after the last separator of either kind.
  const auto slash = suggested.find_last_of("/\\");
  const std::string last = slash == std::string::npos ? suggested : suggested.substr(slash + 1);
  std::string name;
  name.reserve(last.size());
  for (const char c : last) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) continue;
    name += c;
  }
  const auto first = name.find_first_not_of(". ");
  name = first == std::string::npos ? std::string() : name.substr(first);
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  return name.empty() ? "download" : name;
}

std::string FileNameFromAddress(const std::string& address) {
  std::string path;
  if (GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_ENCODED_PATH, nullptr)) {
    path = g_uri_get_path(uri);
    g_uri_unref(uri);
  }
  const auto slash = path.rfind('/');
  const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  gchar* decoded = g_uri_unescape_string(last.c_str(), nullptr);
  const std::string name = SafeFileName(decoded ? decoded : last);
  g_free(decoded);
  return name;
}

std::string PartialNameTemplate(const std::string& chosen_path) { return chosen_path + ".XXXXXX.part"; }

}  // namespace tarnwick
