/*
 * Keeps the visits in an SQLite table with a full-text index beside it, and finds them again by
 * the words of a search. Open() has to come first; without a connection the calls that read or
 * change visits return an empty list, false or 0. Writers touch only the visits table, and
 * triggers carry each change into the index. A search text is split into words and turned into one
 * query by MatchingVisits, which Search() runs as it is and SuggestAddresses() wraps in a second
 * query that counts and ranks the addresses.
 */
#include "history/history_database.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace tarnwick {
namespace {

// A prepared statement, finalised when it goes.
struct Statement {
  // A statement that cannot be prepared is left null, and the callers test for that before they
  // bind or step. Finalising a null statement does nothing.
  Statement(sqlite3* db, const std::string& sql) {
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) stmt = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  explicit operator bool() const { return stmt != nullptr; }
  // SQLITE_TRANSIENT makes SQLite take its own copy, so the string may go before the statement is
  // stepped.
  void Text(int index, const std::string& text) {
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void Int(int index, int64_t value) { sqlite3_bind_int64(stmt, index, value); }
  // The text is fetched before its length, because fetching it may convert the value and change
  // the byte count. NULL comes back as an empty string.
  std::string Column(int index) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, index))) : std::string();
  }
  sqlite3_stmt* stmt = nullptr;
};

// ASCII case is ignored, so "About:blank" starts with "about:". A text shorter than the prefix
// does not match, as its end differs from the next letter.
bool StartsWith(const std::string& text, const char* prefix) {
  return g_ascii_strncasecmp(text.c_str(), prefix, std::char_traits<char>::length(prefix)) == 0;
}

// A LIKE pattern that finds `word` anywhere, its own % and _ taken as they are.
std::string ContainsPattern(const std::string& word) {
  // For example 50% becomes %50\%%: the outer signs match anything, the escaped one only itself.
  // The backslash is escaped too, since the queries name it as the escape character.
  std::string pattern = "%";
  for (const char c : word) {
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern + "%";
}

// The newest visits (by the order they were recorded) that hold every
// word, at most `limit`, as a query with the texts it binds in order. Words
// of three characters or more are looked up in the trigram index (case
// ignored), which gives its matches newest first, so the query stops at the
// limit; shorter words, which it cannot find, are matched with LIKE.
struct MatchingVisits {
  // The words are never put into the SQL itself, only the numbers of their parameters. With the
  // words tea and uk, match_text holds "tea" in quotes for ?1, and likes holds %uk% for ?2.
  MatchingVisits(const std::vector<std::string>& words, int limit) {
    std::string match, like;
    for (const std::string& word : words) {
      // Counted in characters, not bytes: "né" is three bytes long but two characters, too short
      // for a trigram, so it goes to LIKE.
      if (g_utf8_strlen(word.c_str(), -1) >= 3) {
        // Quoting makes each word a plain phrase, so that OR or * in a search is not read as an
        // FTS5 operator; a quote inside is doubled. Phrases with a space between them must all
        // match.
        std::string phrase = "\"";
        for (const char c : word) phrase += c == '"' ? std::string("\"\"") : std::string(1, c);
        match += (match.empty() ? "" : " ") + phrase + "\"";
      } else {
        // ?1 is reserved for the index text, so the first short word gets 0 + 2, ?2. The number
        // has to be taken before the push below, and Bind() counts the same way. Title and address
        // share one parameter.
        const std::string n = "?" + std::to_string(likes.size() + 2);
        like += " AND (v.title LIKE " + n + " ESCAPE '\\' OR v.url LIKE " + n + " ESCAPE '\\')";
        likes.push_back(ContainsPattern(word));
      }
    }
    match_text = match;
    const std::string columns = "SELECT v.id, v.url, v.title, v.time FROM ";
    const std::string tail = " LIMIT " + std::to_string(limit);
    if (!match.empty())
      sql = columns + "visits_fts JOIN visits v ON v.id = visits_fts.rowid WHERE visits_fts MATCH ?1" + like +
            " ORDER BY visits_fts.rowid DESC" + tail;
    else
      sql = columns + "visits v WHERE ?1 IS NULL" + like + " ORDER BY v.id DESC" + tail;
  }
  void Bind(Statement& statement) const {
    // The NULL makes the condition "?1 IS NULL" true for every row, so the query without index
    // words still has a WHERE for the LIKE terms to follow.
    if (match_text.empty()) sqlite3_bind_null(statement.stmt, 1);
    else statement.Text(1, match_text);
    for (size_t i = 0; i < likes.size(); ++i) statement.Text(static_cast<int>(i + 2), likes[i]);
  }
  std::string sql;
  std::string match_text;
  std::vector<std::string> likes;
};

std::string DatedName(const std::string& folder, int64_t now, int attempt) {
  GDateTime* at = g_date_time_new_from_unix_local(now / G_USEC_PER_SEC);
  char* stamp = g_date_time_format(at, "%Y%m%d-%H%M%S");
  g_date_time_unref(at);
  std::string name = folder + "/history-corrupt-" + stamp;
  g_free(stamp);
  // The first try has no number and the second ends in -2, so files set aside within the same
  // second get different names.
  if (attempt > 0) name += "-" + std::to_string(attempt + 1);
  return name + ".sqlite";
}

}  // namespace

bool IsRecordable(const std::string& url) {
  if (url.empty()) return false;
  for (const char* own : {"about:", "data:", "blob:", "javascript:", "view-source:"})
    if (StartsWith(url, own)) return false;
  return true;
}

std::vector<std::string> SearchWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    // Testing single bytes cannot split a UTF-8 character, because the bytes of multi-byte
    // characters are never ASCII white space. Runs of spaces give no empty words.
    if (g_ascii_isspace(c)) {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

HistoryDatabase::~HistoryDatabase() { Close(); }

void HistoryDatabase::Close() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool HistoryDatabase::Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

std::string HistoryDatabase::LastError() const { return db_ ? sqlite3_errmsg(db_) : "no database"; }

bool HistoryDatabase::Prepare() {
  // WAL: a search reads while a visit is written; NORMAL sync is safe with
  // it (a power cut may lose the last visits, never the file).
  Statement journal(db_, "PRAGMA journal_mode=WAL");
  // Opening does not yet read the file, so one that is not a database is first found out here.
  // Only the presence of a row is tested, not its text: a database in memory answers "memory" and
  // not "wal".
  if (!journal || sqlite3_step(journal.stmt) != SQLITE_ROW) return false;
  // Each CREATE is skipped when its object exists, so this also runs on a file already set up. The
  // index keeps no copy of the texts (content='visits'), which is why the triggers must hand it
  // the old title and address to delete an entry: other values than those indexed would leave it
  // inconsistent.
  if (!Exec("PRAGMA synchronous=NORMAL") ||
      !Exec("CREATE TABLE IF NOT EXISTS visits (id INTEGER PRIMARY KEY, url TEXT NOT NULL, "
            "title TEXT NOT NULL DEFAULT '', time INTEGER NOT NULL)") ||
      !Exec("CREATE INDEX IF NOT EXISTS visits_by_time ON visits (time)") ||
      // Every three characters of the titles and addresses, so that a word
      // is found anywhere in them without reading every visit.
      !Exec("CREATE VIRTUAL TABLE IF NOT EXISTS visits_fts USING fts5(title, url, content='visits', "
            "content_rowid='id', tokenize='trigram')") ||
      !Exec("CREATE TRIGGER IF NOT EXISTS visits_added AFTER INSERT ON visits BEGIN "
            "INSERT INTO visits_fts (rowid, title, url) VALUES (new.id, new.title, new.url); END") ||
      !Exec("CREATE TRIGGER IF NOT EXISTS visits_removed AFTER DELETE ON visits BEGIN "
            "INSERT INTO visits_fts (visits_fts, rowid, title, url) VALUES ('delete', old.id, old.title, old.url); END") ||
      !Exec("CREATE TRIGGER IF NOT EXISTS visits_changed AFTER UPDATE ON visits BEGIN "
            "INSERT INTO visits_fts (visits_fts, rowid, title, url) VALUES ('delete', old.id, old.title, old.url); "
            "INSERT INTO visits_fts (rowid, title, url) VALUES (new.id, new.title, new.url); END"))
    return false;
  // A sound database gives the single row "ok"; otherwise the rows describe the damage. The check
  // reads through the file, so opening takes longer as the history grows.
  Statement check(db_, "PRAGMA quick_check");
  if (!check || sqlite3_step(check.stmt) != SQLITE_ROW || check.Column(0) != "ok") return false;
  return true;
}

// Tries up to three databases in turn: the file at path, a new file there once the old one is
// moved away, and one in memory. The result's ok is false only when the last of them fails too.
HistoryDatabase::Opened HistoryDatabase::Open(const std::string& path, int64_t now) {
  Close();
  Opened opened;
  char* folder = g_path_get_dirname(path.c_str());
  const std::string dir = folder;
  g_free(folder);
  g_mkdir_with_parents(dir.c_str(), 0700);
  // NOMUTEX leaves out SQLite's lock on the connection, so two threads must never use this object
  // at the same time.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) == SQLITE_OK && Prepare()) {
    opened.ok = true;
    return opened;
  }
  // The text belongs to the failed connection, so it is read before Close() drops it.
  opened.reason = LastError();
  Close();
  // Set aside with its journal files, so none of them is read into the new one.
  opened.set_aside = true;
  // Only a name already taken leads to another try. At the first free name the loop ends whether
  // or not the rename worked, and set_aside_as stays empty if it did not.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string aside = DatedName(dir, now, attempt);
    if (g_file_test(aside.c_str(), G_FILE_TEST_EXISTS)) continue;
    if (g_rename(path.c_str(), aside.c_str()) == 0) {
      for (const char* part : {"-wal", "-shm"}) g_rename((path + part).c_str(), (aside + part).c_str());
      opened.set_aside_as = aside;
    }
    break;
  }
  // A file that could not be moved still stands at path, so the new history goes into memory and
  // leaves it alone.
  const std::string fresh = opened.set_aside_as.empty() ? std::string(":memory:") : path;
  if (sqlite3_open_v2(fresh.c_str(), &db_, flags, nullptr) == SQLITE_OK && Prepare()) {
    opened.ok = true;
  } else {
    Close();
    if (sqlite3_open_v2(":memory:", &db_, flags, nullptr) == SQLITE_OK && Prepare()) opened.ok = true;
    opened.set_aside_as.clear();
  }
  return opened;
}

int64_t HistoryDatabase::Add(const std::string& url, const std::string& title, int64_t time) {
  if (!db_) return 0;
  Statement insert(db_, "INSERT INTO visits (url, title, time) VALUES (?1, ?2, ?3)");
  if (!insert) return 0;
  insert.Text(1, url);
  insert.Text(2, title);
  insert.Int(3, time);
  // One statement outside a transaction is a transaction of its own.
  if (sqlite3_step(insert.stmt) != SQLITE_DONE) return 0;
  return sqlite3_last_insert_rowid(db_);
}

bool HistoryDatabase::Update(int64_t id, const std::string& url, const std::string& title) {
  if (!db_) return false;
  Statement update(db_, "UPDATE visits SET url = ?1, title = ?2 WHERE id = ?3");
  if (!update) return false;
  update.Text(1, url);
  update.Text(2, title);
  update.Int(3, id);
  // An UPDATE that finds no row still ends in SQLITE_DONE, so the count of changed rows is what
  // tells that the id is gone. Changes made by the triggers are not in that count.
  return sqlite3_step(update.stmt) == SQLITE_DONE && sqlite3_changes(db_) > 0;
}

// All or nothing: the first failure stops the loop and rolls back the visits already added. The
// ids in the list are ignored, as the table gives its own.
bool HistoryDatabase::AddMany(const std::vector<Visit>& visits) {
  if (!db_ || !Exec("BEGIN")) return false;
  Statement insert(db_, "INSERT INTO visits (url, title, time) VALUES (?1, ?2, ?3)");
  bool ok = static_cast<bool>(insert);
  for (size_t i = 0; ok && i < visits.size(); ++i) {
    // A stepped statement must be reset before it takes new values; on the first round this does
    // nothing.
    sqlite3_reset(insert.stmt);
    insert.Text(1, visits[i].url);
    insert.Text(2, visits[i].title);
    insert.Int(3, visits[i].time);
    ok = sqlite3_step(insert.stmt) == SQLITE_DONE;
  }
  // The last test is needed because a ROLLBACK that succeeds must still be reported as a failure.
  return Exec(ok ? "COMMIT" : "ROLLBACK") && ok;
}

std::vector<Visit> HistoryDatabase::Search(const std::string& text, int limit) const {
  std::vector<Visit> found;
  if (!db_) return found;
  // A blank text gives no words and so no condition, and the newest visits come back up to the
  // limit.
  const MatchingVisits matching(SearchWords(text), limit);
  Statement query(db_, matching.sql);
  if (!query) return found;
  matching.Bind(query);
  while (sqlite3_step(query.stmt) == SQLITE_ROW)
    found.push_back({sqlite3_column_int64(query.stmt, 0), query.Column(1), query.Column(2),
                     sqlite3_column_int64(query.stmt, 3)});
  return found;
}

std::vector<std::string> HistoryDatabase::SuggestAddresses(const std::string& text, int limit) const {
  std::vector<std::string> found;
  const std::vector<std::string> words = SearchWords(text);
  // A blank text suggests nothing, where Search() would list everything.
  if (!db_ || words.empty()) return found;
  // Of the newest matching visits, the addresses visited most, then the
  // newest: what the user is likely to be after, found without counting the
  // whole history.
  const MatchingVisits matching(words, kSuggestFrom);
  // The inner query keeps its own limit and parameter numbers, so only those newest matches are
  // counted and Bind() works unchanged. For matches A, B, B from newest to oldest, B comes first
  // with a count of 2; equal counts are settled by the newest visit.
  Statement query(db_, "SELECT url FROM (" + matching.sql + ") GROUP BY url ORDER BY COUNT(*) DESC, MAX(id) DESC LIMIT " +
                           std::to_string(limit));
  if (!query) return found;
  matching.Bind(query);
  while (sqlite3_step(query.stmt) == SQLITE_ROW) found.push_back(query.Column(0));
  return found;
}

// One transaction for the whole list. An id that no longer exists deletes nothing and is not a
// failure.
bool HistoryDatabase::Remove(const std::vector<int64_t>& ids) {
  if (!db_ || !Exec("BEGIN")) return false;
  Statement remove(db_, "DELETE FROM visits WHERE id = ?1");
  bool ok = static_cast<bool>(remove);
  for (size_t i = 0; ok && i < ids.size(); ++i) {
    sqlite3_reset(remove.stmt);
    remove.Int(1, ids[i]);
    ok = sqlite3_step(remove.stmt) == SQLITE_DONE;
  }
  return Exec(ok ? "COMMIT" : "ROLLBACK") && ok;
}

bool HistoryDatabase::RemoveSince(int64_t since) {
  if (!db_) return false;
  // Goes by the time of the visit, not by the order of recording, and needs no BEGIN because a
  // single statement is applied whole or not at all.
  Statement remove(db_, "DELETE FROM visits WHERE time >= ?1");
  if (!remove) return false;
  remove.Int(1, since);
  return sqlite3_step(remove.stmt) == SQLITE_DONE;
}

int64_t HistoryDatabase::Count() const {
  if (!db_) return 0;
  Statement count(db_, "SELECT COUNT(*) FROM visits");
  return count && sqlite3_step(count.stmt) == SQLITE_ROW ? sqlite3_column_int64(count.stmt, 0) : 0;
}

}  // namespace tarnwick
