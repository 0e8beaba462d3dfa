#pragma once
#include "history/history_database.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct _GMainContext GMainContext;

namespace tarnwick {

// The history, kept by a thread of its own so that the user-interface
// thread never waits for the disk: every call queues its work and returns at
// once; the work runs in order on that thread, and each answer comes back as
// a call on the main loop of the thread that made the store. The store also
// carries the program's other small file writes that must keep their order
// (Run).
class HistoryStore {
 public:
  // Nothing is opened until Open.
  HistoryStore();
  // Does the work queued so far, then closes the database. Answers not yet
  // delivered are dropped.
  ~HistoryStore();
  HistoryStore(const HistoryStore&) = delete;
  HistoryStore& operator=(const HistoryStore&) = delete;

  // Opens (or creates) the database at `path`; `opened` hears how it went.
  void Open(const std::string& path, std::function<void(const HistoryDatabase::Opened&)> opened = {});

  // A completed navigation: a new visit, or for a navigation within the
  // page, the last visit recorded takes the new address and title. Addresses
  // IsRecordable refuses are ignored.
  void Record(const std::string& url, const std::string& title, bool within_page, int64_t time);

  // The visits that hold the words, newest first. A search asked for while
  // an earlier one still waits its turn replaces it: only the last one
  // queued is answered.
  void Search(const std::string& text, int limit, std::function<void(std::vector<Visit>)> done);
  // The addresses to suggest for what is typed (the same rule of the last
  // one queued).
  void Suggest(const std::string& text, int limit, std::function<void(std::vector<std::string>)> done);
  void Remove(const std::vector<int64_t>& ids, std::function<void()> done = {});
  void RemoveSince(int64_t since, std::function<void()> done = {});

  // Queues a job of the caller's own on the thread (in order with the rest).
  void Run(std::function<void()> job);
  // Waits until every job queued so far is done (its answer queued too).
  void Flush();

 private:
  void Post(std::function<void(HistoryDatabase&)> job);
  void Answer(std::function<void()> answer);
  void Work();

  GMainContext* main_;
  std::shared_ptr<std::atomic<bool>> alive_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::function<void(HistoryDatabase&)>> jobs_;
  bool busy_ = false;
  bool ending_ = false;
  std::atomic<uint64_t> search_turn_{0}, suggest_turn_{0};
  int64_t last_visit_ = 0;  // worker only
  HistoryDatabase db_;      // worker only
  std::thread worker_;
};

}  // namespace tarnwick
