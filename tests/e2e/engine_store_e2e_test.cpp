// The engine's stores when they cannot be used: an unreadable cookie store is
// set aside and a new one started, a folder that cannot be written is told,
// each once.
#include "browser/frm_browser.h"
#include "platform/engine/engine_data.h"
#include "platform/engine/webkit_control.h"
#include "support/files.h"
#include "support/gui.h"
#include "support/local_server.h"
#include "support/temp_app_dir.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

namespace tarnwick {
namespace {

using test::LocalServer;
using test::PumpUntil;
using test::TestApp;
namespace fs = std::filesystem;

// Damaged or blocked engine stores are put on disk first, and only then does the code under test
// meet them. One test calls PrepareEngineFolders directly and compares its returned problem text
// with what is left in the folder. The other two open a browser window on a local server and read
// the warnings the control puts into the test's message boxes. SetAside finds the renamed stores
// by their name prefix and gives full paths; a folder that cannot be opened yields an empty list,
// because the error code overload does not throw.
std::vector<std::string> SetAside(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.path().filename().string().rfind("cookies.unreadable-", 0) == 0) names.push_back(entry.path().string());
  return names;
}

// Builds a small database with SQLite itself and returns its raw bytes, so the cases can use it
// whole, cut or overwritten. The process id in the name keeps test programs running side by side
// from sharing the file.
std::string ValidStore() {
  sqlite3* db = nullptr;
  const std::string path = fs::temp_directory_path() / ("tarnwick-store-" + std::to_string(getpid()) + ".sqlite");
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE moz_cookies (id INTEGER PRIMARY KEY, name TEXT); INSERT INTO moz_cookies (name) VALUES ('a');",
               nullptr, nullptr, nullptr);
  // Closing comes before reading, so that SQLite has finished with the file when its bytes are
  // taken.
  sqlite3_close(db);
  gchar* bytes = nullptr;
  gsize length = 0;
  g_file_get_contents(path.c_str(), &bytes, &length, nullptr);
  // If the read fails, bytes stays null and length 0, which gives an empty string; the caller's
  // size check then stops the test.
  std::string store(bytes ? bytes : "", length);
  g_free(bytes);
  g_unlink(path.c_str());
  return store;
}

// Each case gets its own folder, so a store set aside by one cannot be counted in the next.
TEST(EngineStores, OnlyAStoreThatCannotBeReadIsSetAside) {
  const std::string valid = ValidStore();
  // Two cases keep the first 100 bytes, the length of SQLite's file header, and change what
  // follows; a store no longer than that would leave them nothing to cut or overwrite.
  ASSERT_GT(valid.size(), 100u);
  struct Case { const char* what; std::string bytes; bool folder; bool set_aside; };
  // An empty file counts as sound because SQLite opens it as an empty database. The overwritten
  // store keeps a good header, so looking at the first bytes alone would not find the damage.
  const Case cases[] = {
      {"a sound store", valid, false, false},
      {"an empty file", "", false, false},
      {"garbage", std::string(4096, '\x5a'), false, true},
      {"a store cut short", valid.substr(0, 100), false, true},
      {"a store whose pages were overwritten", valid.substr(0, 100) + std::string(valid.size() - 100, '\xff'), false, true},
      {"a folder in its place", "", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempAppDir dir(false);
    const EngineFolders folders{dir.file("Engine/Data"), dir.file("Engine/Cache"), dir.file("Engine/Data/cookies.sqlite")};
    ASSERT_EQ(g_mkdir_with_parents(folders.data.c_str(), 0700), 0);
    // For the last case a folder takes the store's own path, so there is something there that
    // can't be opened as a file.
    if (c.folder) ASSERT_EQ(g_mkdir(folders.cookies.c_str(), 0700), 0);
    else dir.write("Engine/Data/cookies.sqlite", c.bytes);
    const EngineDataCheck check = PrepareEngineFolders(folders);
    const auto aside = SetAside(folders.data);
    if (!c.set_aside) {
      EXPECT_EQ(check.problem, "");
      EXPECT_TRUE(aside.empty());
      EXPECT_EQ(dir.read("Engine/Data/cookies.sqlite"), c.bytes) << "left as it was";
      continue;
    }
    // Exactly one entry: the store is moved once, and its old path must be free afterwards.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_FALSE(fs::exists(folders.cookies)) << "the engine starts a new store";
    EXPECT_NE(check.problem.find("It was set aside as " + aside[0] + " and a new one was started"), std::string::npos)
        << check.problem;
    if (!c.folder) {
      // SetAside gives a full path while read takes one relative to the test folder, hence the
      // conversion. The folder case has no bytes to compare.
      EXPECT_EQ(dir.read(fs::relative(aside[0], dir.path()).string()), c.bytes) << "nothing of it is lost";
    }
  }
}

TEST(EngineStores, AnUnreadableCookieStoreIsReplacedAndCookiesAreKeptAgain) {
  LocalServer server;
  LocalServer::Response home{200, LocalServer::Page("Signed In")};
  home.headers["Set-Cookie"] = "session=k3y; Max-Age=3600; Path=/";
  server.route("/", home);
  TestApp t{[&t] { return std::make_unique<WebKitControl>(&t.boxes); }};
  t.dir.write("HomePage/HomePage.ini", test::HomeIni(server.url("/")));
  // The bad store must be in place before the browser window is created, since creating it brings
  // up the control that checks the store.
  ASSERT_EQ(g_mkdir_with_parents(t.dir.file("Engine/Data").c_str(), 0700), 0);
  t.dir.write("Engine/Data/cookies.sqlite", std::string(8192, '\x01'));
  t.app.windows.get<frmBrowser>();
  ASSERT_TRUE(PumpUntil([&] { return !t.boxes.asked.empty(); }, 15000));
  EXPECT_EQ(t.boxes.asked[0].icon, MsgIcon::Warning);
  EXPECT_NE(t.boxes.asked[0].text.find("could not be read. It was set aside as"), std::string::npos) << t.boxes.asked[0].text;
  // The page's cookie goes into a new store the engine can read.
  ASSERT_TRUE(PumpUntil([&] { return t.dir.read("Engine/Data/cookies.sqlite").find("k3y") != std::string::npos; }, 15000));
  // rfind with position 0 tests only the start of the file, here the text every SQLite 3 database
  // begins with.
  EXPECT_EQ(t.dir.read("Engine/Data/cookies.sqlite").rfind("SQLite format 3", 0), 0u);
  // Counted after the cookie has been stored, so a second warning raised during the page load
  // would show up.
  EXPECT_EQ(t.boxes.asked.size(), 1u);
}

TEST(EngineStores, AnEngineFolderThatCannotBeWrittenIsToldOncePerRunAndPagesStillShow) {
  LocalServer server;
  server.route("/", {200, LocalServer::Page("Still Here")});
  TestApp t{[&t] { return std::make_unique<WebKitControl>(&t.boxes); }};
  t.dir.write("HomePage/HomePage.ini", test::HomeIni(server.url("/")));
  // A plain file named Engine makes it impossible to create Engine/Data beneath it. Unlike removed
  // write permission, this also holds when the tests run as root.
  t.dir.write("Engine", "a file where the folder should be");
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  ASSERT_TRUE(PumpUntil([&] { return !t.boxes.asked.empty(); }, 15000));
  EXPECT_TRUE(PumpUntil([&] { return b.get_title().find("Still Here") != std::string::npos; }, 15000)) << b.get_title();
  EXPECT_EQ(t.boxes.asked[0].text.rfind("Tarnwick cannot write to its engine folder " + t.dir.file("Engine/Data"), 0), 0u)
      << t.boxes.asked[0].text;
  // Another view in the same run says nothing more.
  WebKitControl second(&t.boxes);
  // The condition never holds, so this runs the event loop for the full 300 ms and gives a late
  // message time to arrive; the result is ignored because running out of time is expected.
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(t.boxes.asked.size(), 1u);
}

}  // namespace
}  // namespace tarnwick
