#include "platform/files/app_folder.h"
#include "support/temp_app_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using test::TempAppDir;

// Program folders laid out in a scratch folder: `root/<layout>`.
TEST(LocateAppFolders, SplitsOnlyAnInstalledProgram) {
  TempAppDir root(false);
  const std::string data = root.file("data");
  fs::create_directories(root.file("usr/bin"));
  fs::create_directories(root.file("usr/share/tarnwick"));
  fs::create_directories(root.file("copied/bin"));
  fs::create_directories(root.file("build/app"));
  struct Case {
    std::string program, override_dir, user, files;
    bool installed;
  } cases[] = {
      // Run from the build folder or a copied folder: everything stays there,
      // also in a folder that happens to be called bin.
      {root.file("build/app"), "", root.file("build/app"), root.file("build/app"), false},
      {root.file("copied/bin"), "", root.file("copied/bin"), root.file("copied/bin"), false},
      // Installed: read-only files from share/, the user's under XDG_DATA_HOME.
      {root.file("usr/bin"), "", data + "/tarnwick", root.file("usr/bin/../share/tarnwick"), true},
      // The override wins over both.
      {root.file("usr/bin"), root.file("mine"), root.file("mine"), root.file("mine"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " override=" + c.override_dir);
    const AppFolders got = LocateAppFolders(c.program, data, c.override_dir);
    EXPECT_EQ(got.user, c.user);
    EXPECT_EQ(fs::weakly_canonical(got.program), fs::weakly_canonical(c.files));
    EXPECT_EQ(got.installed, c.installed);
  }
}

TEST(PrepareUserFolder, LaysOutTheFoldersAndTheDefaultHomePageOnlyWhenAbsent) {
  TempAppDir root(false);
  fs::create_directories(root.file("share/HomePage"));
  root.write("share/HomePage/HomePage.ini", "[DefaultPage]\r\nHomePage=default\r\n");
  const AppFolders folders{root.file("user/tarnwick"), root.file("share"), true};

  PrepareUserFolder(folders);
  EXPECT_EQ(root.read("user/tarnwick/HomePage/HomePage.ini"), "[DefaultPage]\r\nHomePage=default\r\n");
  EXPECT_TRUE(root.exists("user/tarnwick/Favorites/Favorites.ini"));
  EXPECT_EQ(root.read("user/tarnwick/Favorites/Favorites.ini"), "");

  // A later start finds the user's own files and leaves them as they are.
  root.write("user/tarnwick/HomePage/HomePage.ini", "[DefaultPage]\r\nHomePage=mine\r\n");
  root.write("user/tarnwick/Favorites/Favorites.ini", "\"kept\"\r\n");
  PrepareUserFolder(folders);
  EXPECT_EQ(root.read("user/tarnwick/HomePage/HomePage.ini"), "[DefaultPage]\r\nHomePage=mine\r\n");
  EXPECT_EQ(root.read("user/tarnwick/Favorites/Favorites.ini"), "\"kept\"\r\n");
}

// Only an absolute XDG_DATA_HOME names the data folder; a relative one would
// put the user's files under whatever folder the program was started from.
TEST(UserDataFolder, IsAnAbsoluteXdgDataHomeElseTheDefaultUnderHome) {
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);
  const std::string fallback = std::string(home) + "/.local/share";
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::optional<std::string> kept = old ? std::optional<std::string>(old) : std::nullopt;
  struct Case { std::optional<std::string> value; std::string folder; };
  const Case cases[] = {
      {"/srv/data", "/srv/data"},
      {"rel/data", fallback},
      {"./data", fallback},
      {"", fallback},
      {std::nullopt, fallback},
  };
  for (const Case& c : cases) {
    if (c.value) setenv("XDG_DATA_HOME", c.value->c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(UserDataFolder(), c.folder) << (c.value ? *c.value : "unset");
  }
  if (kept) setenv("XDG_DATA_HOME", kept->c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace tarnwick
