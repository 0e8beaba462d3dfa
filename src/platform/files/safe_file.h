#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// A data file's whole content; nothing when it cannot be read or is not a
// regular file (a folder, a FIFO, a device), and never waiting for a writer.
// `missing`, when given, tells a file that does not exist (true) from one
// that exists but cannot be read (false).
std::optional<std::string> ReadFileBytes(const std::string& path, bool* missing = nullptr);

// Replaces a data file's whole content so that a failure at any point leaves
// the old file as it was: the bytes go to a temporary file in the same folder,
// which is renamed over the old one. A file that is not writable (its
// permission bits, which bind root too, or the caller's access) is refused,
// as are a missing folder and anything but a regular file. The old file's
// permissions are kept, and a symbolic link keeps pointing at the file it
// names, which is the one replaced. Temporary copies that a write killed part
// way left behind in the folder, over a minute old, are removed first.
bool ReplaceFileContents(const std::string& path, std::string_view bytes);

// Whether a FileLock was taken, and why not.
enum class LockState {
  Held,
  InUse,       // another program held it for the whole time out
  CannotLock,  // no lock can be made or taken there: a folder or a link in the
               // lock file's place, a lock file we may not open
  NoFolder,    // the file's folder is missing, so nothing can be written there
};

// Holds a data file for one read-modify-write, so that two programs running
// at once never interleave theirs and lose one's change: an advisory lock
// (flock) on a hidden lock file beside it, ".<file name>.lock", taken when
// made and given up (the lock file removed) when destroyed. Where the file
// system has no flock (NFS without its lock manager), the lock is the lock
// file itself, made with O_EXCL and naming its holder; one whose holder has
// ended (or that is old enough to belong to no write still going on) is
// taken over. Another holder is waited for at most `timeout_ms`. A write
// must not happen unless held().
class FileLock {
 public:
  explicit FileLock(const std::string& path, unsigned timeout_ms = 5000);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  LockState state() const { return state_; }
  bool held() const { return state_ == LockState::Held; }

 private:
  std::string lock_path_;
  int fd_ = -1;
  LockState state_ = LockState::CannotLock;
};

// What the user is told of a lock that was not taken (InUse or CannotLock)
// on the file at `path`, to follow "The favorite was not saved: ".
std::string LockProblemText(LockState state, const std::string& path);

}  // namespace tarnwick
