#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tarnwick::test {

// A FIFO made at `path` that nobody writes to. A reader that blocks opening
// or reading it would wait for ever; after a deadline the FIFO is opened for
// writing and closed again, so such a reader gets an empty read and goes on,
// and the test can fail instead of hanging.
class FifoWithoutWriter {
 public:
  explicit FifoWithoutWriter(const std::string& path);
  ~FifoWithoutWriter();
  FifoWithoutWriter(const FifoWithoutWriter&) = delete;
  FifoWithoutWriter& operator=(const FifoWithoutWriter&) = delete;

  // Ends the watch; true when a reader was still held at the deadline.
  bool ReaderWasStuck();

 private:
  void Watch();

  std::string path_;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::atomic<bool> stuck_{false};
  std::thread watcher_;
};

}  // namespace tarnwick::test
