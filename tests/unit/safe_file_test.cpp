/*
 * Tests reading, replacing and locking of files, both directly and through the favorites and home
 * page functions. The flock defined here stands in for the C library's and can be made to fail, so
 * that locking is tried with and without it. Killed and competing programs are real child
 * processes; they inherit the flock setting, which therefore has to be made before the fork. The
 * parent waits for each child before it judges the files that child left.
 */
#include "favorites/favorites_file.h"
#include "platform/files/profile.h"
#include "platform/files/safe_file.h"
#include "support/fifo.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>

namespace {
// While set, flock fails as on a file system without it (NFS without its
// lock manager), in this process and in those it forks.
std::atomic<bool> flock_unsupported{false};
}  // namespace

// Takes the place of the C library's flock for this test program.
extern "C" int flock(int fd, int operation) {
  if (flock_unsupported) {
    errno = ENOLCK;
    return -1;
  }
  // Goes to the kernel directly, because calling flock by name would enter this function again. On
  // failure syscall returns -1 and sets errno, just as callers of flock expect.
  return static_cast<int>(syscall(SYS_flock, fd, operation));
}

namespace tarnwick {
namespace {

// Whether `done` holds within `timeout_ms`, looking every millisecond.
bool WaitFor(const std::function<bool()>& done, int timeout_ms) {
  // The steady clock keeps the time limit right even if the system time is changed meanwhile.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    // Looked at only after done() has said no, so a condition that already holds succeeds even
    // with a time limit of 0.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Sets flock_unsupported for one scope.
class NoFlock {
 public:
  // The parameter lets a test loop over both settings with the same object.
  explicit NoFlock(bool on = true) { flock_unsupported = on; }
  // Goes back to false, not to the former value, so two of these must not overlap: the end of the
  // inner one would switch flock on again for the outer.
  ~NoFlock() { flock_unsupported = false; }
  NoFlock(const NoFlock&) = delete;
  NoFlock& operator=(const NoFlock&) = delete;
};

namespace fs = std::filesystem;
using test::FifoWithoutWriter;
using test::TempAppDir;

// A plain open of a FIFO for reading waits until some writer opens it, which would hang the
// program. Each call here has to fail or fall back instead.
TEST(ReadFileBytes, AFifoOrADeviceIsAFailedReadAndNeverWaitsForAWriter) {
  TempAppDir dir;
  const std::string home = dir.file("HomePage/HomePage.ini");
  FifoWithoutWriter home_fifo(home), favorites_fifo(dir.file("Favorites/Favorites.ini"));

  // Starts as true so that the false below must come from the call: the path exists, it just
  // cannot be read as a file.
  bool missing = true;
  EXPECT_FALSE(ReadFileBytes(home, &missing));
  EXPECT_FALSE(missing);
  // A device like this opens at once and reads as empty, so only a check of the file's kind makes
  // the read fail.
  EXPECT_FALSE(ReadFileBytes("/dev/null"));
  std::string value = "before";
  // An unreadable file counts like a missing one here: the fallback is stored and its length, 11,
  // returned.
  EXPECT_EQ(GetPrivateProfileString("DefaultPage", "HomePage", "about:blank", value, home), 11u);
  EXPECT_EQ(value, "about:blank");
  EXPECT_FALSE(WritePrivateProfileString("DefaultPage", "HomePage", "new", home));
  // The favorites functions take no path; they work on Favorites/Favorites.ini in the current
  // temporary directory. The ok flag tells a failed read from an empty list.
  const FavoritesRead read = ReadFavorites();
  EXPECT_FALSE(read.ok);
  EXPECT_TRUE(read.entries.empty());
  EXPECT_EQ(AppendFavorite("new"), AppendResult::NotWritten);

  EXPECT_FALSE(home_fifo.ReaderWasStuck());
  EXPECT_FALSE(favorites_fifo.ReaderWasStuck());
  // A replacement by rename would have put a regular file in the FIFO's place.
  EXPECT_TRUE(fs::is_fifo(home));
  EXPECT_TRUE(fs::is_fifo(dir.file("Favorites/Favorites.ini")));
}

TEST(ReplaceFileContents, RefusesAReadOnlyFileEvenForRoot) {
  TempAppDir dir;
  dir.write("HomePage/HomePage.ini", "[DefaultPage]\r\nHomePage=kept\r\n");
  dir.write("Favorites/Favorites.ini", "\"kept\"\r\n");
  for (const char* f : {"HomePage/HomePage.ini", "Favorites/Favorites.ini"})
    fs::permissions(dir.file(f), fs::perms::owner_read | fs::perms::group_read);

  // Renaming over a file needs write permission on its folder, not on the file, and root passes
  // permission checks anyway. The refusal therefore has to come from a look at the file's own
  // mode.
  EXPECT_FALSE(ReplaceFileContents(dir.file("HomePage/HomePage.ini"), "x"));
  EXPECT_FALSE(WritePrivateProfileString("DefaultPage", "HomePage", "new", dir.file("HomePage/HomePage.ini")));
  EXPECT_FALSE(RewriteFavorites({"new"}));
  EXPECT_EQ(AppendFavorite("new"), AppendResult::NotWritten);
  EXPECT_EQ(dir.read("HomePage/HomePage.ini"), "[DefaultPage]\r\nHomePage=kept\r\n");
  EXPECT_EQ(dir.read("Favorites/Favorites.ini"), "\"kept\"\r\n");
}

// The modes differ from the 0600 a new temporary file has, so a rewrite that
// left its temporary copy's mode shows.
constexpr fs::perms kSharedMode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                  fs::perms::others_read;  // 0644
// The usual umask of 022 would turn a newly created 0660 into 0640, so this mode survives only if
// it is set explicitly on the new file.
constexpr fs::perms kGroupMode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                 fs::perms::group_write;  // 0660

// Follows links, so for a link this is the mode of its target. The mask leaves the nine permission
// bits.
fs::perms ModeOf(const std::string& path) { return fs::status(path).permissions() & fs::perms::all; }

TEST(ReplaceFileContents, KeepsPermissionsAndWritesThroughALink) {
  TempAppDir dir;
  dir.write("Favorites/real.ini", "old");
  fs::permissions(dir.file("Favorites/real.ini"), kSharedMode);
  // A relative target counts from the link's own folder, so it names Favorites/real.ini whatever
  // the working directory is.
  fs::create_symlink("real.ini", dir.file("Favorites/Favorites.ini"));

  ASSERT_TRUE(ReplaceFileContents(dir.file("Favorites/Favorites.ini"), "new"));
  // A rename onto the link's name would turn it into a regular file and leave real.ini with the
  // old bytes.
  EXPECT_TRUE(fs::is_symlink(dir.file("Favorites/Favorites.ini")));
  EXPECT_EQ(dir.read("Favorites/real.ini"), "new");
  EXPECT_EQ(ModeOf(dir.file("Favorites/real.ini")), kSharedMode);
}

// Each store the user keeps, rewritten, keeps the mode its file had.
TEST(ReplaceFileContents, TheFavoritesAndTheHomePageFileKeepTheirModeWhenRewritten) {
  // The rewrite is handed the full path, which the favorites cases ignore because those functions
  // find their file themselves.
  struct Case { const char* file; const char* before; std::function<bool(const std::string&)> rewrite; };
  const Case cases[] = {
      {"Favorites/Favorites.ini", "\"a\"\r\n\"b\"\r\n", [](const std::string&) { return RewriteFavorites({"b"}); }},
      {"Favorites/Favorites.ini", "\"a\"\r\n\"b\"\r\n", [](const std::string&) { return DeleteFavorite({"a", "b"}, 0); }},
      {"HomePage/HomePage.ini", "[DefaultPage]\r\nHomePage=old\r\n",
       [](const std::string& path) { return WritePrivateProfileString("DefaultPage", "HomePage", "new", path); }},
  };
  // Two modes, so that a rewrite which sets one fixed mode fails for the other.
  for (const fs::perms mode : {kSharedMode, kGroupMode}) {
    for (const Case& c : cases) {
      // The mode is printed in decimal: 0644 shows as 420 and 0660 as 432.
      SCOPED_TRACE(std::string(c.file) + " " + std::to_string(static_cast<int>(mode)));
      TempAppDir dir;
      dir.write(c.file, c.before);
      fs::permissions(dir.file(c.file), mode);
      ASSERT_TRUE(c.rewrite(dir.file(c.file)));
      // A rewrite that did nothing would keep the mode as well, so the content must have changed.
      EXPECT_NE(dir.read(c.file), c.before);
      EXPECT_EQ(ModeOf(dir.file(c.file)), mode);
    }
  }
}

TEST(ReplaceFileContents, CreatesAMissingFileButNeverItsFolder) {
  TempAppDir dir(false);
  EXPECT_FALSE(ReplaceFileContents(dir.file("Favorites/Favorites.ini"), "x"));
  EXPECT_FALSE(fs::exists(dir.file("Favorites")));
  // The temporary directory itself exists, so here only the file is missing and it may be created.
  ASSERT_TRUE(ReplaceFileContents(dir.file("new.ini"), "x"));
  EXPECT_EQ(dir.read("new.ini"), "x");
}

// Starts a rewrite of `path` in a process of its own that ends part way
// through the bytes, as a kill would end it: past a file size limit, whose
// signal ends the process. True when it ended so.
bool WriteKilledPartWay(const std::string& path) {
  const pid_t child = fork();
  if (child == 0) {
    // The default action of SIGXFSZ writes a core file; the limit of 0 prevents that.
    const rlimit no_core{0, 0};
    // 16 bytes may be written; going on with the 4096 raises SIGXFSZ.
    const rlimit small{16, 16};
    setrlimit(RLIMIT_CORE, &no_core);
    setrlimit(RLIMIT_FSIZE, &small);
    // If the signal were ignored, as a child can inherit it, the write would merely return an
    // error and the process would live on.
    std::signal(SIGXFSZ, SIG_DFL);
    ReplaceFileContents(path, std::string(4096, 'x'));
    // Reached only if the signal did not come. The child must not return into the test, and its
    // normal exit makes the parent's check below false.
    _exit(0);
  }
  int status = 0;
  // The test for child > 0 comes first because waitpid with -1, the result of a failed fork, would
  // wait for any child at all.
  return child > 0 && waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}

// Hidden names are included, which matters because lock files begin with a dot. As a set the
// result compares without regard to directory order.
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename());
  return names;
}

TEST(ReplaceFileContents, RemovesWhatKilledWritesLeftOnceItIsAMinuteOld) {
  TempAppDir dir;
  const std::string folder = dir.file("Favorites");
  dir.write("Favorites/Favorites.ini", "old");
  // The user's own files beside it, old as well, are never touched.
  dir.write("Favorites/Favorites.ini.backup", "mine");
  // Begins like the lock file's name, so a sweep that went by the start of the name alone would
  // delete it.
  dir.write("Favorites/.Favorites.ini.XYZ", "mine");
  const auto two_minutes_ago = fs::file_time_type::clock::now() - std::chrono::minutes(2);
  fs::last_write_time(dir.file("Favorites/Favorites.ini.backup"), two_minutes_ago);
  fs::last_write_time(dir.file("Favorites/.Favorites.ini.XYZ"), two_minutes_ago);
  const std::set<std::string> own = Names(folder);

  ASSERT_TRUE(WriteKilledPartWay(dir.file("Favorites/Favorites.ini")));
  // The killed write never got as far as replacing the file, so the old bytes are whole.
  EXPECT_EQ(dir.read("Favorites/Favorites.ini"), "old");
  std::set<std::string> stale = Names(folder);
  // Taking away the names known beforehand leaves the temporary copy, whose name the test cannot
  // predict.
  for (const auto& n : own) stale.erase(n);
  ASSERT_EQ(stale.size(), 1u) << "the killed write left its temporary copy";
  // Setting the time back spares the test a real wait of over a minute.
  fs::last_write_time(folder + "/" + *stale.begin(), two_minutes_ago);

  // A copy of a minute or less may be another program's write going on.
  ASSERT_TRUE(WriteKilledPartWay(dir.file("Favorites/Favorites.ini")));
  std::set<std::string> fresh = Names(folder);
  for (const auto& n : own) fresh.erase(n);
  // Erasing a name that is absent does nothing, so this holds whether or not the second write
  // already removed the old copy.
  fresh.erase(*stale.begin());
  ASSERT_EQ(fresh.size(), 1u);

  // This write does the cleaning up. Afterwards the stale copy is gone, while the fresh one and
  // the user's two files remain.
  ASSERT_TRUE(AppendFavorite("new") == AppendResult::Appended);
  std::set<std::string> expected = own;
  expected.insert(*fresh.begin());
  EXPECT_EQ(Names(folder), expected);
  // The old content had no line end, so one is added before the new entry; otherwise both would
  // share a line.
  EXPECT_EQ(dir.read("Favorites/Favorites.ini"), "old\r\n\"new\"\r\n");
}

TEST(FileLock, AnotherHolderIsWaitedForAtMostTheTimeOutAndTheLockFileGoesWithTheLock) {
  for (const bool without_flock : {false, true}) {
    SCOPED_TRACE(without_flock ? "without flock" : "with flock");
    const NoFlock no_flock(without_flock);
    TempAppDir dir;
    const std::string file = dir.file("Favorites/Favorites.ini");
    {
      const FileLock first(file);
      ASSERT_TRUE(first.held());
      EXPECT_TRUE(fs::exists(dir.file("Favorites/.Favorites.ini.lock")));
      const FileLock second(file, 50);  // a second open is a second holder, as in another program
      EXPECT_EQ(second.state(), LockState::InUse);
    }
    // Both locks have ended by now, second before first, so nothing should keep the lock file.
    EXPECT_FALSE(fs::exists(dir.file("Favorites/.Favorites.ini.lock")));
    // The unnamed lock lasts only to the end of this statement, so it is free again afterwards.
    EXPECT_TRUE(FileLock(file, 50).held());
    EXPECT_EQ(FileLock(dir.file("Missing/Favorites.ini"), 50).state(), LockState::NoFolder);
  }
}

// Where there is no flock, a lock file left by a program that ended while
// holding it is taken over at once; one whose holder still runs is not.
TEST(FileLock, WithoutFlockALockLeftByAnEndedProgramIsTakenOver) {
  const NoFlock no_flock;
  TempAppDir dir;
  const std::string file = dir.file("Favorites/Favorites.ini");
  // The child holds the lock until the pipe closes, then ends without
  // letting go.
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const pid_t running = fork();
  if (running == 0) {
    // If the child kept its own copy of the write end, its read would never see the pipe close.
    close(pipe_fds[1]);
    // Never deleted, so its destructor does not run and the lock file outlives the process.
    new FileLock(file);
    char c;
    // Nothing is ever written to the pipe: read returns 0 once the parent closes its end. A read
    // broken off by a signal is started again.
    while (read(pipe_fds[0], &c, 1) < 0 && errno == EINTR) {}
    _exit(0);
  }
  ASSERT_GT(running, 0);
  close(pipe_fds[0]);
  // The lock file's appearance is the sign that the child has got that far; without the wait the
  // parent could take the lock first.
  ASSERT_TRUE(WaitFor([&] { return fs::exists(dir.file("Favorites/.Favorites.ini.lock")); }, 10000));
  EXPECT_EQ(FileLock(file, 50).state(), LockState::InUse) << "its holder still runs";
  close(pipe_fds[1]);
  int status = 0;
  // An ended child keeps its process id until it is waited for and might still pass for running.
  ASSERT_EQ(waitpid(running, &status, 0), running);
  // The file must still be there, or the next line would show an ordinary lock and not a takeover.
  ASSERT_TRUE(fs::exists(dir.file("Favorites/.Favorites.ini.lock")));
  EXPECT_TRUE(FileLock(file, 50).held()) << "its holder has ended";
}

// A lock that cannot be taken means no write: favorites and home page are
// as they were, and the caller learns why.
TEST(FileLock, AWriteThatCannotTakeItsLockDoesNotHappen) {
  // Each case puts an obstacle at the lock path; elsewhere is a file outside both folders for the
  // link to point to.
  struct Case { const char* name; std::function<void(const std::string& lock, const std::string& elsewhere)> make; };
  const Case cases[] = {
      {"a folder in the lock file's place", [](const std::string& lock, const std::string&) { fs::create_directory(lock); }},
      {"a link in the lock file's place",
       [](const std::string& lock, const std::string& elsewhere) { fs::create_symlink(elsewhere, lock); }},
      {"a lock file we may not open",
       [](const std::string& lock, const std::string&) {
         { std::ofstream(lock) << ""; }
         fs::permissions(lock, fs::perms::none);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "a lock file we may not open" && geteuid() == 0) continue;  // root opens it anyway
    TempAppDir dir;
    const std::string favorites = "\"kept\"\r\n", home = "[DefaultPage]\r\nHomePage=kept\r\n";
    dir.write("Favorites/Favorites.ini", favorites);
    dir.write("HomePage/HomePage.ini", home);
    dir.write("elsewhere", "");
    c.make(dir.file("Favorites/.Favorites.ini.lock"), dir.file("elsewhere"));
    c.make(dir.file("HomePage/.HomePage.ini.lock"), dir.file("elsewhere"));

    EXPECT_EQ(AppendFavorite("new"), AppendResult::CannotLock);
    // Starts as Held, so CannotLock can only have been stored by the call. It is set back before
    // the second call for the same reason.
    LockState lock = LockState::Held;
    EXPECT_FALSE(DeleteFavorite({"kept"}, 0, &lock));
    EXPECT_EQ(lock, LockState::CannotLock);
    lock = LockState::Held;
    EXPECT_FALSE(WritePrivateProfileString("DefaultPage", "HomePage", "new", dir.file("HomePage/HomePage.ini"), &lock));
    EXPECT_EQ(lock, LockState::CannotLock);
    EXPECT_EQ(dir.read("Favorites/Favorites.ini"), favorites);
    EXPECT_EQ(dir.read("HomePage/HomePage.ini"), home);
    // Opening the lock path through the link could have written into this file.
    EXPECT_EQ(dir.read("elsewhere"), "");
  }
}

// Two programs adding favorites and home page keys at the same moment: every
// entry and every key of both is there afterwards, and no lock file is left.
TEST(FileLock, TwoProgramsWritingAtOnceLoseNothing) {
  for (const bool without_flock : {false, true}) {
    SCOPED_TRACE(without_flock ? "without flock" : "with flock");
    const NoFlock no_flock(without_flock);
    TempAppDir dir;
    const std::string ini = dir.file("HomePage/HomePage.ini");
    constexpr int kFavorites = 300, kKeys = 100;
    std::vector<pid_t> children;
    for (int child = 0; child < 2; ++child) {
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        // Failures are counted because a test expectation that fails in the child would not reach
        // the parent; the exit status carries the result.
        int failures = 0;
        for (int i = 0; i < kFavorites; ++i)
          failures += AppendFavorite("http://127.0.0.1/" + std::to_string(child) + "/" + std::to_string(i)) !=
                      AppendResult::Appended;
        for (int i = 0; i < kKeys; ++i)
          failures += !WritePrivateProfileString("DefaultPage", "k" + std::to_string(child) + "_" + std::to_string(i),
                                                 "v", ini);
        // Reduced to 0 or 1, as an exit status keeps only its low 8 bits and 256 failures would
        // look like none.
        _exit(failures ? 1 : 0);
      }
      children.push_back(pid);
    }
    for (const pid_t pid : children) {
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed in child " << pid;
    }
    const FavoritesRead read = ReadFavorites();
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.entries.size(), 2u * kFavorites);
    // The count alone would miss an entry written twice in place of a lost one, so all 600 must
    // also differ.
    EXPECT_EQ(std::set<std::string>(read.entries.begin(), read.entries.end()).size(), 2u * kFavorites);
    int keys = 0;
    for (int child = 0; child < 2; ++child)
      for (int i = 0; i < kKeys; ++i) {
        std::string value;
        // Each stored value is "v", so a found key returns 1 and adds one to the sum, which must
        // reach 200.
        keys += GetPrivateProfileString("DefaultPage", "k" + std::to_string(child) + "_" + std::to_string(i), "",
                                        value, ini) == 1;
      }
    EXPECT_EQ(keys, 2 * kKeys);
    for (const char* folder : {"Favorites", "HomePage"})
      for (const auto& e : fs::directory_iterator(dir.file(folder)))
        EXPECT_EQ(e.path().extension(), ".ini") << e.path();
  }
}

}  // namespace
}  // namespace tarnwick
