// The help file and the credits the build lays into the application folder
// beside the real program, and the script that lays the folder out.
#include "support/temp_app_dir.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(InfoAppFolder, HoldsACompiledHelpFileWithEveryPageAndTheCredits) {
  const std::filesystem::path folder = std::filesystem::path(TARNWICK_EXE).parent_path();
  const std::string chm = ReadFile(folder / "Help.chm");
  ASSERT_GE(chm.size(), 4u) << folder / "Help.chm";
  EXPECT_EQ(chm.substr(0, 4), "ITSF");  // a compiled HTML help file
  // Its directory names every page, the contents and the index.
  for (const char* name : {"/index.html", "/browsing.html", "/favorites.html", "/homepage.html", "/search.html",
                           "/source.html", "/about.html", "/files.html", "/toc.hhc", "/index.hhk"})
    EXPECT_NE(chm.find(name), std::string::npos) << name;

  const std::string credits = ReadFile(folder / "Credits" / "credits.ini");
  EXPECT_EQ(credits.rfind("Tarnwick\r\n", 0), 0u);
}

// Runs the build's layout script into `folder`; true when it succeeded.
bool LayOut(const std::string& folder) {
  const std::string source = std::filesystem::path(TARNWICK_LAYOUT_SCRIPT).parent_path().string();
  const std::string chm = (std::filesystem::path(TARNWICK_EXE).parent_path() / "Help.chm").string();
  std::vector<std::string> args{TARNWICK_CMAKE, "-DAPP_DIR=" + folder, "-DSRC_DIR=" + source, "-DHELP_CHM=" + chm,
                                "-P", TARNWICK_LAYOUT_SCRIPT};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  gint status = -1;
  GError* error = nullptr;
  const bool ran = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr,
                                &status, &error);
  if (error) ADD_FAILURE() << error->message;
  g_clear_error(&error);
  return ran && g_spawn_check_wait_status(status, nullptr);
}

TEST(InfoAppFolder, AFreshFolderGetsAnEmptyFavoritesFileAndAUsedOneKeepsItsOwn) {
  tarnwick::test::TempAppDir dir(false);
  ASSERT_TRUE(LayOut(dir.path()));
  ASSERT_TRUE(dir.exists("Favorites/Favorites.ini"));
  EXPECT_EQ(dir.read("Favorites/Favorites.ini"), "");
  EXPECT_EQ(dir.read("HomePage/HomePage.ini"), ReadFile(std::filesystem::path(TARNWICK_LAYOUT_SCRIPT).parent_path() /
                                                        "HomePage" / "HomePage.ini"));

  // Laid out again, the user's favorites and home page stay as they are.
  dir.write("Favorites/Favorites.ini", "\"http://127.0.0.1/kept\"\r\n");
  dir.write("HomePage/HomePage.ini", "[DefaultPage]\r\nHomePage=http://127.0.0.1/home\r\n");
  ASSERT_TRUE(LayOut(dir.path()));
  EXPECT_EQ(dir.read("Favorites/Favorites.ini"), "\"http://127.0.0.1/kept\"\r\n");
  EXPECT_EQ(dir.read("HomePage/HomePage.ini"), "[DefaultPage]\r\nHomePage=http://127.0.0.1/home\r\n");
}

}  // namespace
