#include "favorites/favorites_file.h"
#include "platform/profile.h"
#include "platform/safe_file.h"
#include "support/fifo.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
}  // namespace tarnwick
