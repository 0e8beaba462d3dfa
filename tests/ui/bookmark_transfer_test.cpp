// Favorites > Import Favorites… and Export Favorites… on the main window,
// with real bookmark files and scripted message boxes.
#include "browser/frm_browser.h"
#include "favorites/bookmark_file.h"
#include "favorites/favorites_file.h"
#include "history/history_database.h"
#include "history/history_keeping.h"
#include "support/gui.h"
#include "support/places.h"

#include <gtest/gtest.h>
#include <gtkmm/filechooserdialog.h>

#include <string>
#include <vector>

namespace tarnwick {
namespace {

using test::PumpUntil;
using test::TestApp;

std::string Fixture(const std::string& name) { return std::string(TARNWICK_FIXTURES) + "/bookmarks/" + name; }

// Runs imports and exports on a real main window and reads the outcome from the message boxes,
// whose texts and answers the TestApp keeps.
class BookmarkTransferTest : public ::testing::Test {
 protected:
  // The home page file is written before the window is made, so it is in place whenever the window
  // looks for it.
  BookmarkTransferTest() {
    t.dir.write("HomePage/HomePage.ini", "[DefaultPage]\r\nHomePage=http://home.test/\r\n");
    w = &t.app.windows.get<frmBrowser>();
  }
  // The text of the next box, once the work on its thread is done.
  std::string NextBox() {
    // Only a box asked after this count is taken will do, so call this right after Import or
    // Export, before the main loop has run. If none comes, the text "no box" makes the caller's
    // comparison fail with a readable message.
    const std::size_t before = t.boxes.asked.size();
    if (!PumpUntil([&] { return t.boxes.asked.size() > before; })) return "no box";
    return t.boxes.asked.back().text;
  }
  TestApp t;
  frmBrowser* w = nullptr;
};

// The cases build on one another: each import meets the favorites that the earlier ones left, so
// changing their order changes the counts.
TEST_F(BookmarkTransferTest, ImportsEachBrowsersFileOnceAndExportReadsBack) {
  t.dir.write(kFavoritesFile, "\"https://www.debian.org/\"\r\n");
  test::MakePlaces(t.dir.file("places.sqlite"), false);
  struct Case {
    std::string path;
    const char* said;
  };
  // With debian.org written above, the files add 3 + 2 + 2 + 3 + 2 + 0, which makes the 13 entries
  // expected below. The last case offers the first file's five bookmarks again: the three added
  // then are now held already, and the other two are skipped as before.
  const Case cases[] = {
      {Fixture("firefox.html"), "3 favorites were added, 2 were skipped."},
      {Fixture("chromium.html"), "2 favorites were added, 2 were skipped."},  // one already held, data:
      {Fixture("epiphany.html"), "2 favorites were added, 1 was skipped."},
      {Fixture("falkon.html"), "3 favorites were added, 1 was skipped."},  // one listed twice
      {t.dir.file("places.sqlite"), "2 favorites were added, 2 were skipped."},
      {Fixture("firefox.html"), "0 favorites were added, 5 were skipped."},  // again: nothing new
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    w->Bookmarks().Import(c.path);
    EXPECT_EQ(NextBox(), c.said);
    EXPECT_EQ(t.boxes.asked.back().title, "Import Favorites");
  }
  // The order counts too: new favorites go to the end, file after file. The last two come from
  // places.sqlite, in the order of their positions in the folder.
  const std::vector<std::string> expected = {
      "https://www.debian.org/",
      "https://support.mozilla.org/products/firefox",
      "https://www.mozilla.org/about/?utm_source=a&utm_medium=b",
      "http://127.0.0.1:8080/caf%C3%A9",
      "https://docs.gtk.org/gtk3/",
      "file:///home/user/notes.html",
      "https://wiki.gnome.org/Apps/Web",
      "https://gitlab.gnome.org/",
      "https://www.falkon.org/",
      "https://kde.org/",
      "http://localhost:8000/a%20b",
      "https://www.mozilla.org/",
      "http://127.0.0.1/page",
  };
  EXPECT_EQ(ReadFavorites().entries, expected);

  // Exported, every favorite reads back, titled as the history last saw it
  // or else by its address.
  {
    // The block ends the history object's life before the export starts.
    HistoryDatabase history;
    ASSERT_TRUE(history.Open(t.dir.file(kHistoryFile), 1).ok);
    // The address kde.org is recorded twice, and the later title must win. The address falkon.org
    // gets an empty title, so the export must fall back on the address there, as it does for the
    // favorites without any history.
    ASSERT_NE(history.Add("https://kde.org/", "KDE (old title)", 1), 0);
    ASSERT_NE(history.Add("https://kde.org/", "KDE Community", 2), 0);
    ASSERT_NE(history.Add("https://www.falkon.org/", "", 3), 0);
  }
  const std::string exported = t.dir.file("exported.html");
  w->Bookmarks().Export(exported);
  EXPECT_EQ(NextBox(), "13 favorites were exported to " + exported + ".");
  const BookmarkRead back = ReadBookmarkFile(exported);
  ASSERT_TRUE(back.ok);
  std::vector<std::string> addresses;
  for (const Bookmark& b : back.bookmarks) {
    addresses.push_back(b.address);
    EXPECT_EQ(b.title, b.address == "https://kde.org/" ? "KDE Community" : b.address);
  }
  EXPECT_EQ(addresses, expected);
}

TEST_F(BookmarkTransferTest, FailuresAreToldAndChangeNothing) {
  t.dir.write(kFavoritesFile, "\"http://kept/\"\r\n");
  // The length is given because the text contains a null byte, at which the string would otherwise
  // end: 15 characters, the null and 7 more make 23. The first 16 bytes are the usual header of an
  // SQLite file, so only what follows shows that this is no database.
  t.dir.write("broken.sqlite", std::string("SQLite format 3\0garbage", 23));
  w->Bookmarks().Import(t.dir.file("missing.html"));
  // Searching backwards from position 0 can match only at the start, so this checks how the text
  // begins and leaves the reason after it open.
  EXPECT_EQ(NextBox().rfind("No favorites could be read from " + t.dir.file("missing.html") + ".", 0), 0u);
  EXPECT_EQ(t.boxes.asked.back().icon, MsgIcon::Warning);
  w->Bookmarks().Import(t.dir.file("broken.sqlite"));
  // Import returns before its box is asked, so there is still only the box of the first failure.
  // This also shows that NextBox takes its count in time.
  EXPECT_EQ(t.boxes.asked.size(), 1u);
  EXPECT_EQ(NextBox().rfind("No favorites could be read", 0), 0u);
  w->Bookmarks().Export(t.dir.file("no-such-folder/out.html"));
  EXPECT_EQ(NextBox(), "The favorites were not exported.\n\n" + t.dir.file("no-such-folder/out.html") +
                           " could not be written.");
  EXPECT_EQ(t.dir.read(kFavoritesFile), "\"http://kept/\"\r\n");
}

// The menu item opens a file chooser over the main window; the file chosen
// there is imported.
TEST_F(BookmarkTransferTest, MenuItemImportsTheChosenFile) {
  w->show();
  ASSERT_TRUE(w->mnuImportFavorites.get_parent() == w->mnuFavorites.get_submenu());
  ASSERT_TRUE(w->commands.Run("import-favorites"));
  GtkWindow* chooser = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    chooser = test::FindToplevel([](GtkWindow* window) { return GTK_IS_FILE_CHOOSER_DIALOG(window); });
    return chooser != nullptr;
  }));
  EXPECT_EQ(gtk_window_get_transient_for(chooser), GTK_WINDOW(w->gobj()));
  EXPECT_STREQ(gtk_window_get_title(chooser), "Import Favorites");
  const std::string chosen = Fixture("epiphany.html");
  gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(chooser), chosen.c_str());
  // The chooser lists the folder before it selects the file.
  ASSERT_TRUE(PumpUntil([&] {
    char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
    // The name is null until a file is selected. It belongs to the caller, so it is freed on every
    // turn of the wait.
    const bool selected = name && chosen == name;
    g_free(name);
    return selected;
  }));
  // Answers the dialog as its accept button would.
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
  EXPECT_EQ(NextBox(), "2 favorites were added, 1 was skipped.");
}

}  // namespace
}  // namespace tarnwick
