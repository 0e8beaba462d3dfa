/*
 * Reduces an address to the site it belongs to, words the question put to the user, and keeps the
 * answers in memory by site and kind.
 */
#include "platform/engine/site_permissions.h"

#include "platform/files/glib_ptr.h"

#include <glib.h>

namespace tarnwick {

std::string SiteOf(std::string_view address) {
  const std::string text(address);
  GUriPtr uri(g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr));
  // An address that does not parse or has no host yields an empty site.
  if (!uri || !g_uri_get_host(uri.get()) || !*g_uri_get_host(uri.get())) return {};
  // Scheme, host and port make the site; user info, path, query and fragment are dropped. A port
  // of -1, none given, is left out.
  GCharPtr site(g_uri_join(G_URI_FLAGS_NONE, g_uri_get_scheme(uri.get()), nullptr, g_uri_get_host(uri.get()),
                           g_uri_get_port(uri.get()), "", nullptr, nullptr));
  if (!site) return {};
  GCharPtr lower(g_ascii_strdown(site.get(), -1));
  return lower ? std::string(lower.get()) : std::string();
}

std::string PermissionQuestion(std::string_view site, PermissionKind kind) {
  const char* what = "";
  switch (kind) {
    case PermissionKind::Location: what = "to know your location"; break;
    case PermissionKind::Notifications: what = "to show you notifications"; break;
    case PermissionKind::Camera: what = "to use your camera"; break;
    case PermissionKind::Microphone: what = "to use your microphone"; break;
    case PermissionKind::CameraAndMicrophone: what = "to use your camera and microphone"; break;
  }
  std::string text = "The site ";
  text.append(site.empty() ? std::string_view("of this page") : site).append(" asks ").append(what);
  text.append(".\n\nAllow it? Your answer holds for this site until Tarnwick is closed.");
  return text;
}

// No value means no answer is kept, which differs from a kept refusal (false). Site text is
// matched exactly, and an answer for Camera does not cover CameraAndMicrophone.
std::optional<bool> SitePermissions::Find(const std::string& site, PermissionKind kind) const {
  const auto found = answers_.find({site, kind});
  if (found == answers_.end()) return std::nullopt;
  return found->second;
}

void SitePermissions::Remember(const std::string& site, PermissionKind kind, bool allowed) {
  // A later answer for the same site and kind replaces the earlier one.
  answers_[{site, kind}] = allowed;
}

}  // namespace tarnwick
