// The help file and the credits the build lays into the application folder
// beside the real program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

}  // namespace
