/*
 * Builds a small SQLite database with Firefox's bookmark tables for import tests. The rows are
 * chosen so that order, titles and unsupported addresses all matter to a reader. On request it
 * adds one more bookmark that stays in the write-ahead log, then copies the database and its log
 * byte by byte. The copy has to come before sqlite3_close, because closing the last connection
 * moves the log into the main file and removes it.
 */
#include "support/places.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>

namespace tarnwick::test {

void MakePlaces(const std::string& path, bool leave_log) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // Bookmark 4 is at position 0 and bookmark 3 at position 1 of the same folder, so a reader that
  // goes by position finds mozilla.org first, although its row comes later. Bookmark 3 has an
  // empty title, which leaves "Page title" from moz_places.
  const char* sql =
      "PRAGMA journal_mode=WAL;"
      "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR);"
      "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER DEFAULT NULL, "
      "parent INTEGER, position INTEGER, title LONGVARCHAR);"
      "INSERT INTO moz_places VALUES (1, 'https://www.mozilla.org/', 'Mozilla'), "
      "(2, 'place:sort=8', NULL), (3, 'http://127.0.0.1/page', 'Page title'), (4, 'javascript:1', 'js');"
      "INSERT INTO moz_bookmarks VALUES (1, 2, NULL, 0, 0, 'root'), (2, 2, NULL, 1, 0, 'menu'),"
      "(3, 1, 3, 2, 1, ''), (4, 1, 1, 2, 0, 'Own title'), (5, 1, 2, 2, 2, 'Recent'), (6, 3, NULL, 2, 3, NULL),"
      "(7, 1, 4, 2, 4, 'js');";
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  if (leave_log) {
    // Firefox running: the last changes are still only in the log.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0;", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO moz_places VALUES (5, 'https://late.example/', 'Late');"
                               "INSERT INTO moz_bookmarks VALUES (8, 1, 5, 2, 5, NULL);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Copy the files while the database is still open, as Firefox holds it.
    const std::string copy = path + ".open";
    // The empty suffix stands for the database file itself and "-wal" for its log.
    for (const char* suffix : {"", "-wal"}) {
      std::FILE* in = std::fopen((path + suffix).c_str(), "rb");
      std::FILE* out = std::fopen((copy + suffix).c_str(), "wb");
      ASSERT_TRUE(in && out);
      char buffer[4096];
      std::size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) std::fwrite(buffer, 1, n, out);
      std::fclose(in);
      std::fclose(out);
    }
  }
  sqlite3_close(db);
}

}  // namespace tarnwick::test
