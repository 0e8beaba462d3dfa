// The main window's table of commands against the README's keys table, and
// keys reaching their commands through it.
#include "browser/frm_browser.h"
#include "support/gui.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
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
  // Passes repeat until one removes nothing, so the modifiers may come in whatever order:
  // Shift+Ctrl+X loses Shift+ in the first pass and Ctrl+ in the second, which leaves the X.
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
  // A single letter goes to lower case, R to r, while names such as F5 keep theirs, since GDK
  // tells the case of key names apart. The cast is needed because tolower is undefined for
  // negative char values.
  if (rest.size() == 1) rest = std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(rest[0]))));
  return accel + rest;
}

std::vector<std::string> ReadmeKeys() {
  std::ifstream in(TARNWICK_SOURCE_DIR "/README.md");
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  const auto start = all.find("## Keys");
  // The newline in front and the space behind keep a ### heading from ending the section. If Keys
  // is the last section, end is npos, and substr then stops at the end of the text.
  const auto end = all.find("\n## ", start + 1);
  std::vector<std::string> keys;
  std::istringstream section(all.substr(start, end - start));
  const std::regex backticked("`([^`]+)`");
  for (std::string line; std::getline(section, line);) {
    if (line.rfind("| ", 0) != 0) continue;
    // The first cell without its borders: a row whose first cell is F5 in backticks has its next
    // border at 6, so the 4 characters from 2 are kept.
    const std::string first = line.substr(2, line.find(" |", 2) - 2);
    // Group 1 is the text between the backticks. A cell can hold several keys, and each becomes an
    // entry of its own.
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
  // Commands are compared by address, so ForKey has to hand out pointers to the very objects that
  // commands() lists.
  std::set<const Command*> listed;
  for (const std::string& key : readme) {
    guint keyval = 0;
    GdkModifierType mods{};
    gtk_accelerator_parse(ToAccelerator(key).c_str(), &keyval, &mods);
    // gtk_accelerator_parse sets the key to 0 when it cannot read the text.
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
    // The wanted key is parsed by GTK from the command's own text, so the label is held to the
    // first key and not to another one the command may have.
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
  // The same capital P with Ctrl alone finds a command, so it is Shift and not the capital that
  // makes the lookup above fail. Caps Lock sends such capitals.
  ASSERT_NE(b->commands.ForKey(GDK_KEY_P, GDK_CONTROL_MASK), nullptr);
}

TEST_F(Commands, EscStopsOnlyWhileThereIsSomethingToStop) {
  SendKey(GTK_WIDGET(b->gobj()), GDK_KEY_Escape);
  EXPECT_TRUE(t.web->calls.empty());
  // The key and the window stay the same and busy is what changes, so it decides whether Esc
  // reaches the web control.
  t.web->busy = true;
  SendKey(GTK_WIDGET(b->gobj()), GDK_KEY_Escape);
  EXPECT_EQ(t.web->calls, std::vector<std::string>{"Stop"});
}

// File > New Window and a link the page asks to open in a new window start
// another Tarnwick (the stand-in records the address); F12 and Ctrl+Shift+I
// open the inspector; the mouse's back and forward buttons go back and
// forward.
TEST_F(Commands, NewWindowsTheInspectorAndTheMouseButtons) {
  std::vector<std::string> started;
  bool starts = true;
  // Replaces the app's way of starting a window. It reads starts by reference, so the test can
  // switch it to failing later; reason is filled in just for a failure.
  t.app.new_window = [&](const std::string& address, std::string* reason) {
    started.push_back(address);
    if (!starts) *reason = "no room";
    return starts;
  };
  SendKey(GTK_WIDGET(b->gobj()), GDK_KEY_n, GDK_CONTROL_MASK);
  b->mnuNewWindow.activate();
  t.web->NewWindowRequested.emit("http://127.0.0.1:1/linked.html");
  // Ctrl+N and the menu item pass an empty address, the link its target.
  EXPECT_EQ(started, (std::vector<std::string>{"", "", "http://127.0.0.1:1/linked.html"}));
  EXPECT_TRUE(t.boxes.asked.empty());
  EXPECT_TRUE(t.web->navigations().empty()) << "the page shown stays";
  starts = false;
  b->mnuNewWindow.activate();
  ASSERT_EQ(t.boxes.asked.size(), 1u);
  EXPECT_NE(t.boxes.asked[0].text.find("no room"), std::string::npos) << t.boxes.asked[0].text;

  SendKey(GTK_WIDGET(b->gobj()), GDK_KEY_F12);
  SendKey(GTK_WIDGET(b->gobj()), GDK_KEY_I, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK));
  EXPECT_EQ(t.web->calls, (std::vector<std::string>{"ShowInspector", "ShowInspector"}));

  t.web->calls.clear();
  ASSERT_TRUE(test::PumpUntil([&] { return b->get_mapped(); }));
  // Buttons 8 and 9 are the mouse's back and forward. The middle button, 2, is there to show that
  // it adds no call.
  for (const guint button : {8u, 9u, 2u}) test::ClickAt(b->get_window()->gobj(), 200, 300, button);
  EXPECT_EQ(t.web->calls, (std::vector<std::string>{"GoBack", "GoForward"}));
}

// `tarnwick ADDRESS`: what the main window opens first.
TEST(StartAddress, IsTheFirstArgumentAnExistingFileAsItsAddress) {
  test::TempAppDir dir;
  // The space in the name makes the file's address differ from its path: there it is written as
  // %20.
  dir.write("page one.html", "<p>x</p>");
  const std::string file = dir.path() + "/page one.html";
  gchar* file_uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
  const std::string uri = file_uri;
  g_free(file_uri);
  struct Case { std::vector<std::string> arguments; std::optional<std::string> address; };
  // An empty argument counts as none, the option --private is passed over, and after -- even a
  // word that starts with a dash is an address. A word that names no existing file, such as
  // example.test, comes back unchanged.
  for (const Case& c : {Case{{"tarnwick"}, std::nullopt},
                        Case{{"tarnwick", ""}, std::nullopt},
                        Case{{"tarnwick", "http://127.0.0.1:8080/a?b=c"}, "http://127.0.0.1:8080/a?b=c"},
                        Case{{"tarnwick", "example.test"}, "example.test"},
                        Case{{"tarnwick", "--", "-odd"}, "-odd"},
                        Case{{"tarnwick", "--private"}, std::nullopt},
                        Case{{"tarnwick", "--private", "http://127.0.0.1:8080/"}, "http://127.0.0.1:8080/"},
                        Case{{"tarnwick", file}, uri}}) {
    EXPECT_EQ(StartAddress(c.arguments), c.address) << (c.arguments.size() > 1 ? c.arguments.back() : "none");
  }
}

}  // namespace
}  // namespace tarnwick
