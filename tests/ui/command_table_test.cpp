// The main window's table of commands against the README's keys table, and
// keys reaching their commands through it.
#include "browser/frm_browser.h"
#include "support/gui.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace tarnwick {
namespace {

using test::SendKey;
using test::TestApp;

// "Ctrl+Shift+F3" as GTK writes it: "<Control><Shift>F3".
std::string ToAccelerator(const std::string& readme_key) {
  std::string rest = readme_key, accel;
  const std::pair<const char*, const char*> mods[] = {{"Ctrl+", "<Control>"}, {"Alt+", "<Alt>"}, {"Shift+", "<Shift>"}};
  for (bool more = true; more;) {
    more = false;
    for (const auto& [word, gtk] : mods)
      if (rest.rfind(word, 0) == 0 && rest.size() > std::string(word).size()) {
        accel += gtk;
        rest.erase(0, std::string(word).size());
        more = true;
      }
  }
  if (rest == "Esc") rest = "Escape";
  if (rest.size() == 1) rest = std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(rest[0]))));
  return accel + rest;
}

std::vector<std::string> ReadmeKeys() {
  std::ifstream in(TARNWICK_SOURCE_DIR "/README.md");
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  const auto start = all.find("## Keys");
  const auto end = all.find("\n## ", start + 1);
  std::vector<std::string> keys;
  std::istringstream section(all.substr(start, end - start));
  const std::regex backticked("`([^`]+)`");
  for (std::string line; std::getline(section, line);) {
    if (line.rfind("| ", 0) != 0) continue;
    const std::string first = line.substr(2, line.find(" |", 2) - 2);
    for (std::sregex_iterator m(first.begin(), first.end(), backticked), e; m != e; ++m) keys.push_back((*m)[1]);
  }
  return keys;
}

struct Commands : ::testing::Test {
  void SetUp() override {
    t.dir.write("HomePage/HomePage.ini", "[DefaultPage]\r\nHomePage=http://home.example/\r\n");
    b = &t.app.windows.get<frmBrowser>();
    b->show();
    t.web->calls.clear();
  }
  TestApp t;
  frmBrowser* b = nullptr;
};

TEST_F(Commands, EveryKeyOfTheReadmeIsACommandAndEveryCommandsKeyIsInTheReadme) {
  const std::vector<std::string> readme = ReadmeKeys();
  ASSERT_GT(readme.size(), 15u) << "the README's keys table was not found";
  std::set<const Command*> listed;
  for (const std::string& key : readme) {
    guint keyval = 0;
    GdkModifierType mods{};
    gtk_accelerator_parse(ToAccelerator(key).c_str(), &keyval, &mods);
    ASSERT_NE(keyval, 0u) << key << " is not a key";
    const Command* command = b->commands.ForKey(keyval, mods);
    EXPECT_NE(command, nullptr) << key << " is in the README but runs nothing";
    listed.insert(command);
  }
  // Each command with keys shows its first one in the README (the keypad's
  // forms are described there in words).
  for (const Command& command : b->commands.commands()) {
    if (command.keys.empty()) continue;
    EXPECT_TRUE(listed.count(&command)) << command.name << " has keys the README does not list";
  }
}

TEST_F(Commands, MenuItemsShowTheirCommandsFirstKey) {
  for (const Command& command : b->commands.commands()) {
    if (!command.item || command.keys.empty()) continue;
    auto* label = dynamic_cast<Gtk::AccelLabel*>(command.item->get_child());
    ASSERT_NE(label, nullptr) << command.name;
    guint key = 0;
    Gdk::ModifierType mods{};
    label->get_accel(key, mods);
    guint want = 0;
    GdkModifierType want_mods{};
    gtk_accelerator_parse(command.keys.front().c_str(), &want, &want_mods);
    EXPECT_EQ(key, want) << command.name;
    EXPECT_EQ(static_cast<GdkModifierType>(mods), want_mods) << command.name;
  }
}

TEST_F(Commands, KeysMenuItemsAndButtonsRunTheSameCommand) {
  // Refresh three ways: F5, Ctrl+R and its toolbar button.
  SendKey(GTK_WIDGET(b->gobj()), GDK_KEY_F5);
  SendKey(GTK_WIDGET(b->gobj()), GDK_KEY_r, GDK_CONTROL_MASK);
  g_signal_emit_by_name(b->tbToolBar.get_nth_item(3)->gobj(), "clicked");
  EXPECT_EQ(t.web->calls, (std::vector<std::string>{"Refresh", "Refresh", "Refresh"}));
  // A menu item runs its command; Shift does not turn a letter's key into
  // another command's.
  t.web->calls.clear();
  b->mnuPrint.activate();
  EXPECT_EQ(t.web->calls, std::vector<std::string>{"Print"});
  EXPECT_EQ(b->commands.ForKey(GDK_KEY_P, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK)), nullptr);
  ASSERT_NE(b->commands.ForKey(GDK_KEY_P, GDK_CONTROL_MASK), nullptr);
}

TEST_F(Commands, EscStopsOnlyWhileThereIsSomethingToStop) {
  SendKey(GTK_WIDGET(b->gobj()), GDK_KEY_Escape);
  EXPECT_TRUE(t.web->calls.empty());
  t.web->busy = true;
  SendKey(GTK_WIDGET(b->gobj()), GDK_KEY_Escape);
  EXPECT_EQ(t.web->calls, std::vector<std::string>{"Stop"});
}

}  // namespace
}  // namespace tarnwick
