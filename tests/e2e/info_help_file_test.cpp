// The help file and the credits the build lays into the application folder
// beside the real program, the help pages it is made of, and the script that
// lays the folder out.
#include "browser/frm_browser.h"
#include "support/gui.h"
#include "support/temp_app_dir.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <gtkmm/separatormenuitem.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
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

std::filesystem::path HelpSources() {
  return std::filesystem::path(TARNWICK_LAYOUT_SCRIPT).parent_path() / "help";
}

// The pages the help project compiles, as its [FILES] section lists them.
std::vector<std::string> HelpPages() {
  std::istringstream project(ReadFile(HelpSources() / "help.hhp"));
  std::vector<std::string> pages;
  bool files = false;
  for (std::string line; std::getline(project, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') files = line == "[FILES]";
    else if (files && !line.empty()) pages.push_back(line);
  }
  return pages;
}

// A page's text as the reader sees it: no tags, the entities it uses decoded.
std::string PageText(const std::string& html) {
  std::string text = std::regex_replace(html, std::regex("<[^>]*>"), "");
  for (const auto& [entity, character] : std::vector<std::pair<std::string, std::string>>{
           {"&hellip;", "\u2026"}, {"&gt;", ">"}, {"&lt;", "<"}, {"&middot;", "\u00b7"}, {"&amp;", "&"}})
    for (std::size_t at; (at = text.find(entity)) != std::string::npos;) text.replace(at, entity.size(), character);
  return std::regex_replace(text, std::regex("\\s+"), " ");
}

TEST(InfoAppFolder, HoldsACompiledHelpFileWithEveryPageAndTheCredits) {
  const std::filesystem::path folder = std::filesystem::path(TARNWICK_EXE).parent_path();
  const std::string chm = ReadFile(folder / "Help.chm");
  ASSERT_GE(chm.size(), 4u) << folder / "Help.chm";
  EXPECT_EQ(chm.substr(0, 4), "ITSF");  // a compiled HTML help file
  // Its directory names every page, the contents and the index.
  std::vector<std::string> names = HelpPages();
  ASSERT_GE(names.size(), 8u);
  names.insert(names.end(), {"toc.hhc", "index.hhk"});
  for (const std::string& name : names) EXPECT_NE(chm.find("/" + name), std::string::npos) << name;

  const std::string credits = ReadFile(folder / "Credits" / "credits.ini");
  EXPECT_EQ(credits.rfind("Tarnwick\r\n", 0), 0u);
}

// Every link of the help leads to a page the help holds, and every command of
// the main window's menus is described in it.
TEST(HelpPages, LinkOnlyToTheirOwnPagesAndDescribeEveryMenuCommand) {
  const std::vector<std::string> pages = HelpPages();
  const std::set<std::string> known(pages.begin(), pages.end());
  std::string all_text;
  for (const std::string& page : pages) {
    const std::string html = ReadFile(HelpSources() / page);
    ASSERT_FALSE(html.empty()) << page;
    const std::regex link("(href|value)=\"([a-z]+\\.html)\"");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), link); it != std::sregex_iterator(); ++it)
      EXPECT_TRUE(known.count((*it)[2].str())) << page << " links to " << (*it)[2].str();
    all_text += PageText(html) + "\n";
  }
  for (const char* index : {"toc.hhc", "index.hhk"}) {
    const std::string html = ReadFile(HelpSources() / index);
    const std::regex local("name=\"Local\" value=\"([^\"]+)\"");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), local); it != std::sregex_iterator(); ++it)
      EXPECT_TRUE(known.count((*it)[1].str())) << index << " names " << (*it)[1].str();
  }

  tarnwick::test::TestApp t;
  auto& browser = t.app.windows.get<tarnwick::frmBrowser>();
  const auto caption = [](Gtk::MenuItem& item) {
    std::string label = item.get_label();
    label.erase(std::remove(label.begin(), label.end(), '_'), label.end());
    return label;
  };
  unsigned commands = 0;
  for (Gtk::Widget* top : browser.menuBar.get_children()) {
    auto* menu_item = dynamic_cast<Gtk::MenuItem*>(top);
    ASSERT_NE(menu_item, nullptr);
    EXPECT_NE(all_text.find(caption(*menu_item)), std::string::npos) << caption(*menu_item);
    for (Gtk::Widget* child : menu_item->get_submenu()->get_children()) {
      auto* item = dynamic_cast<Gtk::MenuItem*>(child);
      if (!item || dynamic_cast<Gtk::SeparatorMenuItem*>(child)) continue;
      ++commands;
      EXPECT_NE(all_text.find(caption(*item)), std::string::npos) << caption(*menu_item) << " > " << caption(*item);
    }
  }
  EXPECT_GE(commands, 10u);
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
