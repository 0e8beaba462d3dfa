/*
 * Keeps the blocking switch and the allowed sites in memory and writes each change through to two
 * files in one folder. The constructor loads both, and later lookups are answered from memory.
 * Each setter changes memory first, then makes the folder and writes, so a failed write leaves a
 * warning in the log and the new value in force for this run.
 */
#include "blocking/blocking_settings.h"

#include "platform/files/profile.h"
#include "platform/files/safe_file.h"

#include <glib.h>

namespace tarnwick {

namespace {

constexpr char kSection[] = "Blocking";
constexpr char kKey[] = "Enabled";

bool MakeFolder(const std::string& folder) {
  if (g_mkdir_with_parents(folder.c_str(), 0700) == 0) return true;
  g_log_structured("Tarnwick", G_LOG_LEVEL_WARNING, "MESSAGE", "Cannot make the folder %s", folder.c_str());
  return false;
}

}  // namespace

BlockingSettings::BlockingSettings(std::string folder) : folder_(std::move(folder)) {
  std::string value;
  // The fallback is an empty value, so a missing or empty entry leaves the switch on; of the
  // values found, only "0" turns it off.
  if (GetPrivateProfileString(kSection, kKey, "", value, IniPath()) > 0) enabled_ = value != "0";
  if (const auto text = ReadFileBytes(SitesPath())) {
    std::size_t start = 0;
    while (start < text->size()) {
      std::size_t end = text->find('\n', start);
      if (end == std::string::npos) end = text->size();
      std::string line = text->substr(start, end - start);
      start = end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      gchar* lower = g_ascii_strdown(line.c_str(), -1);
      allowed_.insert(lower);
      g_free(lower);
    }
  }
}

bool BlockingSettings::SetEnabled(bool on) {
  enabled_ = on;
  if (!MakeFolder(folder_)) return false;
  if (WritePrivateProfileString(kSection, kKey, on ? "1" : "0", IniPath())) return true;
  g_log_structured("Tarnwick", G_LOG_LEVEL_WARNING, "MESSAGE", "Cannot write %s", IniPath().c_str());
  return false;
}

bool BlockingSettings::SetAllowed(const std::string& host, bool allowed) {
  // A line break inside a host would come back as two sites at the next read.
  if (host.empty() || host.find_first_of("\r\n") != std::string::npos) return false;
  if (allowed) allowed_.insert(host);
  else allowed_.erase(host);
  std::string text;
  for (const auto& site : allowed_) text += site + "\n";
  if (!MakeFolder(folder_)) return false;
  if (ReplaceFileContents(SitesPath(), text)) return true;
  g_log_structured("Tarnwick", G_LOG_LEVEL_WARNING, "MESSAGE", "Cannot write %s", SitesPath().c_str());
  return false;
}

}  // namespace tarnwick
