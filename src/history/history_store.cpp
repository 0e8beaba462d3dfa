/*
 * Turns each history call into a closure that one worker thread runs, and sends results back to
 * the main context of the thread that built the store. Public methods wrap their work with Post,
 * Work takes the closures in order and hands each the database, and Answer carries callbacks the
 * other way. mutex_ guards the queue and its two flags; the turn counters are atomic because both
 * sides read them.
 */
#include "history/history_store.h"

#include <glib.h>

namespace tarnwick {

// worker_ is the last member declared, so the thread starts only after the queue, flags and
// database it uses are built.
HistoryStore::HistoryStore()
    : main_(g_main_context_ref_thread_default()), alive_(std::make_shared<std::atomic<bool>>(true)),
      worker_([this] { Work(); }) {}

HistoryStore::~HistoryStore() {
  // Cleared before the join: answers posted by the jobs still draining find it false and skip
  // their callbacks.
  alive_->store(false);
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  worker_.join();
  g_main_context_unref(main_);
}

void HistoryStore::Work() {
  for (;;) {
    std::function<void(HistoryDatabase&)> job;
    {
      std::unique_lock lock(mutex_);
      // Cleared under the lock only after the job has returned, so Flush cannot take a running job
      // for a finished one.
      busy_ = false;
      idle_.notify_all();
      wake_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // ending, with nothing left to do
      job = std::move(jobs_.front());
      jobs_.pop_front();
      busy_ = true;
    }
    // Runs without the lock, so Post does not wait for the disk.
    job(db_);
  }
}

void HistoryStore::Post(std::function<void(HistoryDatabase&)> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void HistoryStore::Answer(std::function<void()> answer) {
  struct Delivery {
    std::function<void()> answer;
    std::shared_ptr<std::atomic<bool>> alive;
  };
  // Shares the flag rather than pointing at the store, which may be gone when the source fires;
  // the destroy notify frees it.
  auto* delivery = new Delivery{std::move(answer), alive_};
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, [](gpointer data) -> gboolean {
    auto* d = static_cast<Delivery*>(data);
    if (d->alive->load() && d->answer) d->answer();
    return G_SOURCE_REMOVE;
  }, delivery, [](gpointer data) { delete static_cast<Delivery*>(data); });
  g_source_attach(source, main_);
  g_source_unref(source);
}

void HistoryStore::Open(const std::string& path, std::function<void(const HistoryDatabase::Opened&)> opened) {
  Post([this, path, opened = std::move(opened)](HistoryDatabase& db) {
    const HistoryDatabase::Opened result = db.Open(path, g_get_real_time());
    if (!result.ok || result.set_aside)
      g_log_structured("Tarnwick", G_LOG_LEVEL_WARNING, "MESSAGE", "History %s: %s (set aside as %s)", path.c_str(),
                       result.reason.c_str(), result.set_aside_as.empty() ? "nothing" : result.set_aside_as.c_str());
    if (opened) Answer([opened, result] { opened(result); });
  });
}

void HistoryStore::Record(const std::string& url, const std::string& title, bool within_page, int64_t time) {
  if (!IsRecordable(url)) return;
  Post([this, url, title, within_page, time](HistoryDatabase& db) {
    // With no last visit, or when Update returns false, the move within the page is added as a
    // visit.
    if (within_page && last_visit_ != 0 && db.Update(last_visit_, url, title)) return;
    last_visit_ = db.Add(url, title, time);
  });
}

void HistoryStore::Search(const std::string& text, int limit, std::function<void(std::vector<Visit>)> done) {
  const uint64_t turn = ++search_turn_;
  Post([this, text, limit, turn, done = std::move(done)](HistoryDatabase& db) {
    // With searches 1 and 2 queued, job 1 reads 2 here and returns, so its done is never called.
    if (turn != search_turn_.load()) return;  // a newer search is queued
    auto found = std::make_shared<std::vector<Visit>>(db.Search(text, limit));
    Answer([done, found] { done(std::move(*found)); });
  });
}

void HistoryStore::Suggest(const std::string& text, int limit, std::function<void(std::vector<std::string>)> done) {
  const uint64_t turn = ++suggest_turn_;
  Post([this, text, limit, turn, done = std::move(done)](HistoryDatabase& db) {
    if (turn != suggest_turn_.load()) return;
    auto found = std::make_shared<std::vector<std::string>>(db.SuggestAddresses(text, limit));
    Answer([done, found] { done(std::move(*found)); });
  });
}

void HistoryStore::Remove(const std::vector<int64_t>& ids, std::function<void()> done) {
  Post([this, ids, done = std::move(done)](HistoryDatabase& db) {
    db.Remove(ids);
    if (done) Answer(done);
  });
}

void HistoryStore::RemoveSince(int64_t since, std::function<void()> done) {
  Post([this, since, done = std::move(done)](HistoryDatabase& db) {
    db.RemoveSince(since);
    // The remembered visit may be among those removed, so the next record starts a new one.
    last_visit_ = 0;
    if (done) Answer(done);
  });
}

void HistoryStore::Run(std::function<void()> job) {
  Post([job = std::move(job)](HistoryDatabase&) { job(); });
}

void HistoryStore::Flush() {
  std::unique_lock lock(mutex_);
  // An empty queue is not enough, as the last job may still be running. Called from a job, this
  // would wait forever.
  idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

}  // namespace tarnwick
