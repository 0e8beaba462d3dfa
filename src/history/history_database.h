#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

typedef struct sqlite3 sqlite3;

namespace tarnwick {

// One visit: the page's address and title, and when it was shown
// (microseconds since the epoch, as g_get_real_time gives).
struct Visit {
  int64_t id = 0;
  std::string url;
  std::string title;
  int64_t time = 0;
};

// Whether a completed navigation to `url` is kept in the history: web pages
// and local files are; the engine's own addresses (about:, data:, blob:,
// javascript:, view-source:) and an empty one are not.
bool IsRecordable(const std::string& url);

// The words of a search: the text split at white space.
std::vector<std::string> SearchWords(const std::string& text);

// The history file, History/history.sqlite: one table of visits with an
// index on their time. Used from one thread at a time (HistoryStore's
// worker, or a benchmark); every change is a transaction of its own, and
// the journal is SQLite's write-ahead log, so readers never wait for a
// writer.
class HistoryDatabase {
 public:
  HistoryDatabase() = default;
  ~HistoryDatabase();
  HistoryDatabase(const HistoryDatabase&) = delete;
  HistoryDatabase& operator=(const HistoryDatabase&) = delete;

  // How opening went.
  struct Opened {
    bool ok = false;
    // The file was corrupt or unreadable and was moved to `set_aside_as`
    // (empty when it could not be moved; the history then lives in memory
    // until the program ends). `reason` says what SQLite found.
    bool set_aside = false;
    std::string set_aside_as;
    std::string reason;
  };
  // Opens or creates the database at `path` (its folder is made when
  // missing). A file SQLite cannot read as a database, or whose structure
  // fails the check, is set aside under a dated name in the same folder
  // ("history-corrupt-YYYYMMDD-HHMMSS.sqlite") and a new one started:
  // the history never keeps the program from starting. `now` dates the name.
  Opened Open(const std::string& path, int64_t now);
  bool is_open() const { return db_ != nullptr; }

  // Adds a visit and returns its id (0 on failure).
  int64_t Add(const std::string& url, const std::string& title, int64_t time);
  // A navigation within the page changes the visit's address and title;
  // false when there is no such visit (any more).
  bool Update(int64_t id, const std::string& url, const std::string& title);
  // Adds many visits in one transaction (benchmarks and tests fill a
  // database so).
  bool AddMany(const std::vector<Visit>& visits);

  // Visits whose title or address holds every word of `text` (case
  // ignored), newest first by the order they were recorded, at most
  // `limit`; every visit for an empty text.
  std::vector<Visit> Search(const std::string& text, int limit) const;
  // For the address box: the addresses that hold the words, the most
  // visited among the newest kSuggestFrom matching visits first.
  static constexpr int kSuggestFrom = 500;
  std::vector<std::string> SuggestAddresses(const std::string& text, int limit) const;

  bool Remove(const std::vector<int64_t>& ids);
  // Removes the visits made at or after `since` (every visit for 0).
  bool RemoveSince(int64_t since);
  int64_t Count() const;

  // The last failure's text from SQLite.
  std::string LastError() const;

 private:
  bool Prepare();
  bool Exec(const char* sql);
  void Close();

  sqlite3* db_ = nullptr;
};

}  // namespace tarnwick
