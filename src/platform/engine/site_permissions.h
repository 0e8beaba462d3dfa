#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tarnwick {

// What a page may ask the user for.
enum class PermissionKind { Location, Notifications, Camera, Microphone, CameraAndMicrophone };

// The site of a page's address: "scheme://host[:port]" in lower case, the
// unit a permission is granted to. Empty for an address with no host (a
// local file, about:blank, text that is no address).
std::string SiteOf(std::string_view address);

// The Yes/No question put to the user for `site` (as SiteOf gives it).
std::string PermissionQuestion(std::string_view site, PermissionKind kind);

// The user's answers, by site and by what was asked, for as long as the
// object lives; nothing is stored on disk.
class SitePermissions {
 public:
  std::optional<bool> Find(const std::string& site, PermissionKind kind) const;
  void Remember(const std::string& site, PermissionKind kind, bool allowed);

 private:
  std::map<std::pair<std::string, PermissionKind>, bool> answers_;
};

}  // namespace tarnwick
