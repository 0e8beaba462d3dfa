#include "platform/files/partial_downloads.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace {

constexpr const char* kNotePrefix = "running-";

// NAME.XXXXXX.part, the name every partial file of ours has.
bool IsPartialName(const std::string& path) {
  const std::string name = path.substr(path.rfind('/') + 1);
  const std::string suffix = ".part";
  if (name.size() < 1 + 7 + suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  return name[name.size() - suffix.size() - 7] == '.';
}

// Removes a regular file (never what a link points at); true when it went.
bool RemoveRegularFile(const std::string& path) {
  GStatBuf info;
  if (g_lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  return g_unlink(path.c_str()) == 0;
}

}  // namespace

PartialDownloadNote::PartialDownloadNote(std::string folder) : folder_(std::move(folder)) {}

PartialDownloadNote::~PartialDownloadNote() {
  if (fd_ < 0) return;
  g_unlink(path_.c_str());
  close(fd_);
}

bool PartialDownloadNote::Open() {
  if (fd_ >= 0) return true;
  if (g_mkdir_with_parents(folder_.c_str(), 0700) != 0) return false;
  // A unique name, then the lock that says its program runs.
  std::string path = folder_ + "/" + kNotePrefix + std::to_string(getpid()) + "-XXXXXX";
  const int fd = g_mkstemp_full(path.data(), O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Without a lock a later start could not tell the note from a dead
    // program's: better no note than one that removes a running download.
    g_unlink(path.c_str());
    close(fd);
    return false;
  }
  fd_ = fd;
  path_ = path;
  return true;
}

void PartialDownloadNote::Add(const std::string& partial) {
  partials_.push_back(partial);
  Write();
}

void PartialDownloadNote::Remove(const std::string& partial) {
  for (auto it = partials_.begin(); it != partials_.end(); ++it)
    if (*it == partial) {
      partials_.erase(it);
      Write();
      return;
    }
}

void PartialDownloadNote::Write() {
  if (!Open()) return;
  // Each path ends with a NUL: a file name may hold any other byte.
  std::string bytes;
  for (const std::string& partial : partials_) bytes += partial + '\0';
  if (ftruncate(fd_, 0) != 0) return;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

int RemoveAbandonedPartials(const std::string& folder) {
  GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
  if (!dir) return 0;
  int removed = 0;
  while (const char* entry = g_dir_read_name(dir)) {
    if (!g_str_has_prefix(entry, kNotePrefix)) continue;
    const std::string note = folder + "/" + entry;
    const int fd = g_open(note.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0);
    if (fd < 0) continue;
    struct stat info;
    // A running program holds its note's lock; a note that cannot be
    // locked at all is left too.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      continue;
    }
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t start = 0; start < bytes.size();) {
      const std::size_t end = bytes.find('\0', start);
      const std::string partial = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
      start = end == std::string::npos ? bytes.size() : end + 1;
      if (partial.empty() || partial[0] != '/' || !IsPartialName(partial)) continue;
      removed += RemoveRegularFile(partial);
      removed += RemoveRegularFile(partial + ".wkdownload");
    }
    g_unlink(note.c_str());
    close(fd);
  }
  g_dir_close(dir);
  return removed;
}

void RemoveAbandonedPartialsLater(const std::string& folder) {
  GThread* thread = g_thread_new("partials", [](gpointer data) -> gpointer {
    std::string* where = static_cast<std::string*>(data);
    RemoveAbandonedPartials(*where);
    delete where;
    return nullptr;
  }, new std::string(folder));
  g_thread_unref(thread);
}

}  // namespace tarnwick
