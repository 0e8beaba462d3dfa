#include "support/fifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace tarnwick::test {

FifoWithoutWriter::FifoWithoutWriter(const std::string& path) : path_(path) {
  if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("cannot make the FIFO " + path);
  watcher_ = std::thread([this] { Watch(); });
}

FifoWithoutWriter::~FifoWithoutWriter() { ReaderWasStuck(); }

bool FifoWithoutWriter::ReaderWasStuck() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  ended_.notify_all();
  if (watcher_.joinable()) watcher_.join();
  return stuck_;
}

void FifoWithoutWriter::Watch() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (ended_.wait_for(lock, std::chrono::seconds(5), [this] { return done_; })) return;
  stuck_ = true;
  // Release every reader that waits on the FIFO until the test ends the
  // watch. Opening without blocking succeeds only while a reader holds it.
  while (!ended_.wait_for(lock, std::chrono::milliseconds(10), [this] { return done_; })) {
    const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) close(fd);
  }
}

}  // namespace tarnwick::test
