#pragma once
#include <map>
#include <set>
#include <string>

namespace tarnwick {

// The last title the history at `path` recorded for each of `addresses`
// that it knows with a title. The file is read through a connection of its
// own, read-only, in one pass, from any thread: the history's own writer
// goes on meanwhile (its journal lets readers in). A missing or unreadable
// file knows no titles.
std::map<std::string, std::string> HistoryTitles(const std::string& path, const std::set<std::string>& addresses);

}  // namespace tarnwick
