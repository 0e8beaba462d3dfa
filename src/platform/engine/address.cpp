#include "platform/engine/address.h"

#include "platform/files/glib_ptr.h"

#include <glib.h>

#include <array>

namespace tarnwick {
namespace {

// Spaces and control characters (up to U+0020) around typed text are no
// part of the address, as in every browser: a home page or a favorite
// ending in a form feed opens the same page as one without it.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlankOrControl(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlankOrControl(s.back())) s.remove_suffix(1);
  return s;
}

// The scheme of "scheme:..." in lower case, or empty when the text has none.
std::string SchemeOf(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  if (!g_ascii_isalpha(text[0])) return {};
  std::string scheme;
  for (char c : text.substr(0, colon)) {
    if (!g_ascii_isalnum(c) && c != '+' && c != '-' && c != '.') return {};
    scheme += g_ascii_tolower(c);
  }
  return scheme;
}

bool HasOpaqueScheme(const std::string& scheme) {
  static constexpr std::array<std::string_view, 6> kSchemes = {
      "mailto", "about", "data", "javascript", "view-source", "blob"};
  for (auto s : kSchemes)
    if (scheme == s) return true;
  return false;
}

}  // namespace

bool IsSearchWords(std::string_view typed) {
  const std::string_view text = Trim(typed);
  if (text.empty() || text[0] == '/' || text[0] == '~') return false;
  const std::string scheme = SchemeOf(text);
  if (!scheme.empty() && (text.compare(scheme.size(), 3, "://") == 0 || HasOpaqueScheme(scheme))) return false;
  if (text.find_first_of(" \t\r\n") != std::string_view::npos) return true;
  // A dot names a host, a colon a port (or an IPv6 literal), a slash a path.
  if (text.find_first_of(".:/[") != std::string_view::npos) return false;
  return g_ascii_strcasecmp(std::string(text).c_str(), "localhost") != 0;
}

bool IsMailAddress(std::string_view address) { return SchemeOf(Trim(address)) == "mailto"; }

bool IsScriptAddress(std::string_view address) { return SchemeOf(Trim(address)) == "javascript"; }

bool IsWebAddress(std::string_view address) {
  const std::string scheme = SchemeOf(Trim(address));
  return scheme == "http" || scheme == "https";
}

std::string AddressFromText(std::string_view typed) {
  const std::string text(Trim(typed));
  if (text.empty()) return "about:blank";

  if (text[0] == '/' || text[0] == '~') {
    std::string path = text;
    if (text[0] == '~' && (text.size() == 1 || text[1] == '/')) path = g_get_home_dir() + text.substr(1);
    GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    return uri ? std::string(uri.get()) : std::string();  // "~user/..." is no path of ours
  }

  const std::string scheme = SchemeOf(text);
  // "localhost:8080/x" has a scheme only in form; "http://" must follow one.
  if (!scheme.empty() && (text.compare(scheme.size(), 3, "://") == 0 || HasOpaqueScheme(scheme)))
    return text;

  // The rest is taken as a host, perhaps with a port, a path and a query.
  // The relaxed parse reads "host;x" as a host with path parameters (a
  // path not starting with "/"), which no address can be printed from; the
  // strict parse reads the ";" as part of the host, as browsers do.
  const std::string candidate = "http://" + text;
  GUriPtr uri(g_uri_parse(candidate.c_str(), G_URI_FLAGS_PARSE_RELAXED, nullptr));
  if (uri && g_uri_get_path(uri.get())[0] != '\0' && g_uri_get_path(uri.get())[0] != '/')
    uri.reset(g_uri_parse(candidate.c_str(), G_URI_FLAGS_NONE, nullptr));
  if (!uri) return {};
  const char* host = g_uri_get_host(uri.get());
  if (!host || !*host || std::string_view(host).find_first_of(" \t") != std::string_view::npos) return {};
  if (!*g_uri_get_path(uri.get()))  // a bare host opens its root page
    uri.reset(g_uri_build(g_uri_get_flags(uri.get()), g_uri_get_scheme(uri.get()), g_uri_get_userinfo(uri.get()),
                          host, g_uri_get_port(uri.get()), "/", g_uri_get_query(uri.get()),
                          g_uri_get_fragment(uri.get())));
  GCharPtr printed(g_uri_to_string(uri.get()));
  return printed ? std::string(printed.get()) : std::string();
}

std::string SiteOfAddress(std::string_view address) {
  const std::string text(address);
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return {};
  std::string host;
  const char* scheme = g_uri_get_scheme(uri);
  const char* name = g_uri_get_host(uri);
  if (name && (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0)) {
    gchar* lower = g_ascii_strdown(name, -1);
    host = lower;
    g_free(lower);
  }
  g_uri_unref(uri);
  return host;
}

}  // namespace tarnwick
