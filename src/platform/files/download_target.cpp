#include "platform/files/download_target.h"

#include <glibmm/fileutils.h>
#include <glib.h>

#include <algorithm>
#include <glibmm/miscutils.h>

namespace tarnwick {

std::string DownloadFolder() {
  const std::string desktop = Glib::get_user_special_dir(Glib::USER_DIRECTORY_DOWNLOAD);
  if (!desktop.empty() && Glib::file_test(desktop, Glib::FILE_TEST_IS_DIR)) return desktop;
  return Glib::get_home_dir();
}

std::string DocumentsFolder() {
  const std::string documents = Glib::get_user_special_dir(Glib::USER_DIRECTORY_DOCUMENTS);
  if (!documents.empty() && Glib::file_test(documents, Glib::FILE_TEST_IS_DIR)) return documents;
  return DownloadFolder();
}

std::string PrintFileName(const std::string& title) {
  std::string text = title;
  for (char& c : text)
    if (c == '/' || c == '\\') c = '-';
  const bool shows_something = std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte != 0x7F && c != ' ' && c != '.';
  });
  // Room for an extension within the bytes a file name may have.
  constexpr std::size_t kMostBytes = 200;
  return shows_something ? FitFileName(SafeFileName(text), kMostBytes) : "page";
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
  return name.empty() ? "download" : FitFileName(name, kMaxNameBytes);
}

namespace {

// The length of `text` cut to at most `max` bytes without splitting a
// UTF-8 character (continuation bytes are 10xxxxxx).
std::size_t CutAtCharacter(const std::string& text, std::size_t max) {
  if (text.size() <= max) return text.size();
  std::size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return end;
}

}  // namespace

std::string FitFileName(const std::string& name, std::size_t max_bytes) {
  if (name.size() <= max_bytes) return name;
  // An extension of up to 16 bytes stays, so the file still opens with its
  // program; a longer "extension" is just part of the name.
  const auto dot = name.rfind('.');
  const bool keep_extension = dot != std::string::npos && dot > 0 && name.size() - dot <= 16 &&
                              name.size() - dot < max_bytes;
  const std::string extension = keep_extension ? name.substr(dot) : std::string();
  const std::string stem = keep_extension ? name.substr(0, dot) : name;
  std::string cut = stem.substr(0, CutAtCharacter(stem, max_bytes - extension.size()));
  // Cutting may leave a trailing space or dot, which the name never ends in.
  while (!cut.empty() && (cut.back() == ' ' || cut.back() == '.')) cut.pop_back();
  if (cut.empty()) cut = "download";
  return cut + extension;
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

std::string PartialNameTemplate(const std::string& chosen_path) {
  // The engine writes to the partial name with ".wkdownload" added and
  // renames it at the end; both names must fit.
  static const std::string ours = ".XXXXXX.part", engines = ".wkdownload";
  const auto slash = chosen_path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : chosen_path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? chosen_path : chosen_path.substr(slash + 1);
  return folder + FitFileName(name, kMaxNameBytes - ours.size() - engines.size()) + ours;
}

}  // namespace tarnwick
