/*
 * Scans the titled visits once and keeps those whose address is in the requested set, later rows
 * overwriting earlier ones.
 */
#include "history/history_titles.h"

#include <sqlite3.h>

namespace tarnwick {

std::map<std::string, std::string> HistoryTitles(const std::string& path, const std::set<std::string>& addresses) {
  std::map<std::string, std::string> titles;
  if (addresses.empty()) return titles;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // A failed open can still leave a handle to release; closing null does nothing.
    sqlite3_close(db);
    return titles;
  }
  sqlite3_busy_timeout(db, 2000);
  sqlite3_stmt* statement = nullptr;
  // Oldest first, so that the last visit's title is the one kept.
  if (sqlite3_prepare_v2(db, "SELECT url, title FROM visits WHERE title <> '' ORDER BY id", -1, &statement,
                         nullptr) == SQLITE_OK) {
    // An error ends the loop just as the last row does, so titles found before it are still
    // returned.
    while (sqlite3_step(statement) == SQLITE_ROW) {
      const auto* url = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      const auto* title = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
      if (!url || !title) continue;
      std::string address(url, sqlite3_column_bytes(statement, 0));
      // Filtering here rather than in SQL keeps it to one statement, however many addresses are
      // asked for.
      if (addresses.count(address)) titles[std::move(address)] = std::string(title, sqlite3_column_bytes(statement, 1));
    }
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return titles;
}

}  // namespace tarnwick
