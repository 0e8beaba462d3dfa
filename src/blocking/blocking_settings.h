#pragma once
#include <set>
#include <string>
#include <string_view>

namespace tarnwick {

// The user's choices about ads and trackers, kept in the application folder:
// whether they are blocked at all (Blocking/Blocking.ini, section Blocking,
// key Enabled, 1 or 0; on when the file says nothing) and the sites whose
// ads are allowed (Blocking/AllowedSites.txt, one host a line, rewritten
// atomically).
class BlockingSettings {
 public:
  // Reads both files from `folder` (normally AppPath("Blocking")).
  explicit BlockingSettings(std::string folder);

  bool Enabled() const { return enabled_; }
  // Stores the switch; false when it could not be written (it holds for this
  // run all the same).
  bool SetEnabled(bool on);

  const std::set<std::string>& AllowedSites() const { return allowed_; }
  bool Allowed(const std::string& host) const { return !host.empty() && allowed_.count(host) > 0; }
  // Adds or removes a host; false when the file could not be written.
  bool SetAllowed(const std::string& host, bool allowed);

  std::string IniPath() const { return folder_ + "/Blocking.ini"; }
  std::string SitesPath() const { return folder_ + "/AllowedSites.txt"; }

 private:
  std::string folder_;
  bool enabled_ = true;
  std::set<std::string> allowed_;
};

}  // namespace tarnwick
