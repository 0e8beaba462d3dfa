#include "platform/files/safe_file.h"

#include "platform/files/glib_ptr.h"

#include <fcntl.h>
#include <sys/file.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace tarnwick {
namespace {

// A rewrite's temporary copy is named ".<file name>.tarnwick-XXXXXX" beside
// the file: hidden, and of a pattern of this program's own, so that a copy
// left behind by a write that never finished (the program was killed part
// way) is told apart from the user's files and removed by a later write.
std::string TemporaryPrefix(const std::string& name) { return "." + name + ".tarnwick-"; }

// A copy this old belongs to no write still going on, in this program or in
// another one running at the same time.
constexpr time_t kLeftoverAge = 60;

void RemoveLeftovers(const std::string& folder, const std::string& prefix) {
  GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
  if (!dir) return;
  const time_t now = time(nullptr);
  while (const char* entry = g_dir_read_name(dir)) {
    const std::string_view found = entry;
    if (found.size() != prefix.size() + 6 || found.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string leftover = folder + "/" + entry;
    struct stat st {};
    if (lstat(leftover.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_mtime + kLeftoverAge < now)
      unlink(leftover.c_str());
  }
  g_dir_close(dir);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::optional<std::string> ReadFileBytes(const std::string& path, bool* missing) {
  if (missing) *missing = false;
  // Only a regular file is data. A FIFO or a device is refused before it is
  // opened, and opened without blocking in case it took the file's place in
  // between: a plain open of a FIFO waits for a writer, for ever if none
  // comes.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    if (missing) *missing = errno == ENOENT;
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (missing) *missing = errno == ENOENT;
    return std::nullopt;
  }
  const auto fail = [fd] {
    close(fd);
    return std::nullopt;
  };
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail();
  std::string bytes;
  std::size_t filled = 0;
  bytes.resize(static_cast<std::size_t>(st.st_size) + 1);  // one more byte sees the end
  for (;;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t n = read(fd, bytes.data() + filled, bytes.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail();
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  close(fd);
  bytes.resize(filled);
  return bytes;
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes) {
  std::string target = path;
  if (char* real = realpath(path.c_str(), nullptr)) {
    target = real;
    std::free(real);
  }
  int mode = 0666;  // a new file: the user's umask applies
  struct stat st {};
  const bool replacing = stat(target.c_str(), &st) == 0;
  if (replacing) {
    if (!S_ISREG(st.st_mode)) return false;
    if ((st.st_mode & 0222) == 0 || access(target.c_str(), W_OK) != 0) return false;
    mode = static_cast<int>(st.st_mode & 0777);
  }

  const GCharPtr folder(g_path_get_dirname(target.c_str()));
  const GCharPtr name(g_path_get_basename(target.c_str()));
  const std::string prefix = TemporaryPrefix(name.get());
  RemoveLeftovers(folder.get(), prefix);

  std::string temporary = std::string(folder.get()) + "/" + prefix + "XXXXXX";
  const int fd = g_mkstemp_full(temporary.data(), O_WRONLY | O_CLOEXEC, replacing ? 0600 : mode);
  if (fd < 0) return false;
  // The old file's permissions exactly, whatever the umask; and its bytes on
  // the disk before its name moves over, so that a crash of the machine
  // leaves the old content or the new, never an empty file.
  bool written = WriteAll(fd, bytes) && (!replacing || (fchmod(fd, mode) == 0 && fsync(fd) == 0));
  written = close(fd) == 0 && written;
  if (written && rename(temporary.c_str(), target.c_str()) == 0) return true;
  unlink(temporary.c_str());
  return false;
}

namespace {

// flock's answers on a file system that does not do it.
bool FlockUnsupported(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == EINVAL || error == ENOSYS;
}

// This boot of this machine, so that a holder's process number is only
// compared with the processes it can belong to.
std::string BootId() {
  const auto bytes = ReadFileBytes("/proc/sys/kernel/random/boot_id");
  std::string id = bytes.value_or("");
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  return id;
}

std::string Holder() {
  return std::to_string(getpid()) + " " + g_get_host_name() + " " + BootId() + "\n";
}

// A lock file this old belongs to no write still going on: a holder keeps it
// for the few milliseconds of one read-modify-write.
constexpr time_t kStaleLockAge = 60;

// Whether the exclusive lock file open as `fd` was left by a holder that has
// ended: one of this machine's processes since this boot that is gone, or a
// file older than any write takes (a holder elsewhere, or one that never
// wrote its name).
bool LeftByEndedHolder(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  const bool old = st.st_mtime + kStaleLockAge < time(nullptr);
  char text[512] = {};
  const ssize_t n = pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return old;
  const std::string holder(text, static_cast<std::size_t>(n));
  const std::size_t space = holder.find(' ');
  const std::string expected_rest = std::string(g_get_host_name()) + " " + BootId() + "\n";
  if (space == std::string::npos || holder.compare(space + 1, std::string::npos, expected_rest) != 0) return old;
  const long pid = std::strtol(holder.c_str(), nullptr, 10);
  if (pid <= 0) return old;
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

FileLock::FileLock(const std::string& path, unsigned timeout_ms) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  lock_path_ = folder + "/." + name + ".lock";
  const gint64 deadline = g_get_monotonic_time() + gint64{timeout_ms} * 1000;
  constexpr int kFlags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  // Waits a moment for another holder; false once the time out has passed.
  const auto wait_for_holder = [&] {
    if (g_get_monotonic_time() > deadline) {
      state_ = LockState::InUse;
      return false;
    }
    g_usleep(2000);  // another program holds it for the few milliseconds of its write
    return true;
  };
  for (;;) {
    // The lock file is opened as it is, or made by us alone, so that where
    // there is no flock the one who made it knows it holds the lock.
    bool made = false;
    int fd = open(lock_path_.c_str(), kFlags);
    if (fd < 0 && errno == ENOENT) {
      fd = open(lock_path_.c_str(), kFlags | O_CREAT | O_EXCL, 0600);
      if (fd < 0 && errno == EEXIST) continue;  // another made it in between
      made = fd >= 0;
    }
    if (fd < 0) {
      state_ = errno == ENOENT ? LockState::NoFolder : LockState::CannotLock;
      return;
    }
    struct stat held {};
    if (fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      close(fd);
      if (made) unlink(lock_path_.c_str());
      state_ = LockState::CannotLock;
      return;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // The holder before us removes the lock file as it lets go; a lock on
      // a file no longer at the path locks nothing, so start again.
      struct stat named {};
      if (stat(lock_path_.c_str(), &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
        fd_ = fd;
        state_ = LockState::Held;
        return;
      }
      close(fd);
      continue;
    }
    const int error = errno;
    if (error == EWOULDBLOCK) {
      close(fd);
      if (!wait_for_holder()) return;
      continue;
    }
    if (!FlockUnsupported(error)) {
      close(fd);
      if (made) unlink(lock_path_.c_str());
      state_ = LockState::CannotLock;
      return;
    }
    // No flock here: the lock file made with O_EXCL is the lock.
    if (made) {
      const std::string holder = Holder();
      if (pwrite(fd, holder.data(), holder.size(), 0) == static_cast<ssize_t>(holder.size())) {
        fd_ = fd;
        state_ = LockState::Held;
        return;
      }
      close(fd);
      unlink(lock_path_.c_str());
      state_ = LockState::CannotLock;
      return;
    }
    // Another's: taken over when its holder has ended (the file still being
    // the one judged), else waited for.
    const bool ended = LeftByEndedHolder(fd);
    close(fd);
    if (ended) {
      struct stat named {};
      if (stat(lock_path_.c_str(), &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino &&
          unlink(lock_path_.c_str()) != 0 && errno != ENOENT) {
        state_ = LockState::CannotLock;
        return;
      }
      continue;
    }
    if (!wait_for_holder()) return;
  }
}

std::string LockProblemText(LockState state, const std::string& path) {
  if (state == LockState::InUse)
    return "the file " + path + " is in use by another Tarnwick. Try again in a moment.";
  return "the file " + path + " cannot be locked, so it was left as it was.";
}

FileLock::~FileLock() {
  if (fd_ < 0) return;
  unlink(lock_path_.c_str());  // while still held, so no one locks the removed file unnoticed
  close(fd_);
}

}  // namespace tarnwick
