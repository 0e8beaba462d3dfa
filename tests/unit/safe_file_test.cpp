#include "favorites/favorites_file.h"
#include "platform/profile.h"
#include "platform/safe_file.h"
#include "support/fifo.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using test::FifoWithoutWriter;
using test::TempAppDir;

TEST(ReadFileBytes, AFifoOrADeviceIsAFailedReadAndNeverWaitsForAWriter) {
  TempAppDir dir;
  const std::string home = dir.file("HomePage/HomePage.ini");
  FifoWithoutWriter home_fifo(home), favorites_fifo(dir.file("Favorites/Favorites.ini"));

  bool missing = true;
  EXPECT_FALSE(ReadFileBytes(home, &missing));
  EXPECT_FALSE(missing);
  EXPECT_FALSE(ReadFileBytes("/dev/null"));
  std::string value = "before";
  EXPECT_EQ(GetPrivateProfileString("DefaultPage", "HomePage", "about:blank", value, home), 11u);
  EXPECT_EQ(value, "about:blank");
  EXPECT_FALSE(WritePrivateProfileString("DefaultPage", "HomePage", "new", home));
  const FavoritesRead read = ReadFavorites();
  EXPECT_FALSE(read.ok);
  EXPECT_TRUE(read.entries.empty());
  EXPECT_EQ(AppendFavorite("new"), AppendResult::NotWritten);

  EXPECT_FALSE(home_fifo.ReaderWasStuck());
  EXPECT_FALSE(favorites_fifo.ReaderWasStuck());
  EXPECT_TRUE(fs::is_fifo(home));
  EXPECT_TRUE(fs::is_fifo(dir.file("Favorites/Favorites.ini")));
}

TEST(ReplaceFileContents, RefusesAReadOnlyFileEvenForRoot) {
  TempAppDir dir;
  dir.write("HomePage/HomePage.ini", "[DefaultPage]\r\nHomePage=kept\r\n");
  dir.write("Favorites/Favorites.ini", "\"kept\"\r\n");
  for (const char* f : {"HomePage/HomePage.ini", "Favorites/Favorites.ini"})
    fs::permissions(dir.file(f), fs::perms::owner_read | fs::perms::group_read);

  EXPECT_FALSE(ReplaceFileContents(dir.file("HomePage/HomePage.ini"), "x"));
  EXPECT_FALSE(WritePrivateProfileString("DefaultPage", "HomePage", "new", dir.file("HomePage/HomePage.ini")));
  EXPECT_FALSE(RewriteFavorites({"new"}));
  EXPECT_EQ(AppendFavorite("new"), AppendResult::NotWritten);
  EXPECT_EQ(dir.read("HomePage/HomePage.ini"), "[DefaultPage]\r\nHomePage=kept\r\n");
  EXPECT_EQ(dir.read("Favorites/Favorites.ini"), "\"kept\"\r\n");
}

TEST(ReplaceFileContents, KeepsPermissionsAndWritesThroughALink) {
  TempAppDir dir;
  dir.write("Favorites/real.ini", "old");
  fs::permissions(dir.file("Favorites/real.ini"), fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("real.ini", dir.file("Favorites/Favorites.ini"));

  ASSERT_TRUE(ReplaceFileContents(dir.file("Favorites/Favorites.ini"), "new"));
  EXPECT_TRUE(fs::is_symlink(dir.file("Favorites/Favorites.ini")));
  EXPECT_EQ(dir.read("Favorites/real.ini"), "new");
  EXPECT_EQ(fs::status(dir.file("Favorites/real.ini")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST(ReplaceFileContents, CreatesAMissingFileButNeverItsFolder) {
  TempAppDir dir(false);
  EXPECT_FALSE(ReplaceFileContents(dir.file("Favorites/Favorites.ini"), "x"));
  EXPECT_FALSE(fs::exists(dir.file("Favorites")));
  ASSERT_TRUE(ReplaceFileContents(dir.file("new.ini"), "x"));
  EXPECT_EQ(dir.read("new.ini"), "x");
}

// Starts a rewrite of `path` in a process of its own that ends part way
// through the bytes, as a kill would end it: past a file size limit, whose
// signal ends the process. True when it ended so.
bool WriteKilledPartWay(const std::string& path) {
  const pid_t child = fork();
  if (child == 0) {
    const rlimit no_core{0, 0};
    const rlimit small{16, 16};
    setrlimit(RLIMIT_CORE, &no_core);
    setrlimit(RLIMIT_FSIZE, &small);
    std::signal(SIGXFSZ, SIG_DFL);
    ReplaceFileContents(path, std::string(4096, 'x'));
    _exit(0);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}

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
  dir.write("Favorites/.Favorites.ini.XYZ", "mine");
  const auto two_minutes_ago = fs::file_time_type::clock::now() - std::chrono::minutes(2);
  fs::last_write_time(dir.file("Favorites/Favorites.ini.backup"), two_minutes_ago);
  fs::last_write_time(dir.file("Favorites/.Favorites.ini.XYZ"), two_minutes_ago);
  const std::set<std::string> own = Names(folder);

  ASSERT_TRUE(WriteKilledPartWay(dir.file("Favorites/Favorites.ini")));
  EXPECT_EQ(dir.read("Favorites/Favorites.ini"), "old");
  std::set<std::string> stale = Names(folder);
  for (const auto& n : own) stale.erase(n);
  ASSERT_EQ(stale.size(), 1u) << "the killed write left its temporary copy";
  fs::last_write_time(folder + "/" + *stale.begin(), two_minutes_ago);

  // A copy of a minute or less may be another program's write going on.
  ASSERT_TRUE(WriteKilledPartWay(dir.file("Favorites/Favorites.ini")));
  std::set<std::string> fresh = Names(folder);
  for (const auto& n : own) fresh.erase(n);
  fresh.erase(*stale.begin());
  ASSERT_EQ(fresh.size(), 1u);

  ASSERT_TRUE(AppendFavorite("new") == AppendResult::Appended);
  std::set<std::string> expected = own;
  expected.insert(*fresh.begin());
  EXPECT_EQ(Names(folder), expected);
  EXPECT_EQ(dir.read("Favorites/Favorites.ini"), "old\r\n\"new\"\r\n");
}

}  // namespace
}  // namespace tarnwick
