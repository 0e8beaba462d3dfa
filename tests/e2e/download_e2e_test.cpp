// File downloads through the main window on the real engine: the save dialog
// is answered here as the user would, and the bytes are compared on disk.
#include "browser/frm_browser.h"
#include "browser/captions.h"
#include "platform/files/download_target.h"
#include "platform/engine/webkit_control.h"
#include "platform/engine/webkit_downloads.h"
#include "support/files.h"
#include "support/gui.h"
#include "support/local_server.h"
#include "support/page_script.h"
#include "support/temp_app_dir.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <set>
#include <vector>

namespace tarnwick {
namespace {

using test::LocalServer;
using test::PumpUntil;
using test::TestApp;

// Bytes that a text-mode mistake or a truncation would change.
std::string ZipBytes(size_t size) {
  // The four signature bytes survive the fill below, which starts at index 4. `size` must be at
  // least 13, since indexes 10 to 12 are written without a check.
  std::string bytes = "PK\x03\x04";
  bytes.resize(size);
  // The bytes depend on the index alone, so a second call with the same size gives the same
  // content to compare with. i = 4 gives 524 & 0xFF = 12, i = 7 gives 918 & 0xFF = 150. Without i
  // / 7 the pattern would repeat every 256 bytes and a lost block of that length would be harder
  // to notice.
  for (size_t i = 4; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  // A NUL, where C string handling would stop, then a CR LF pair, which a text-mode write or read
  // could alter. They are set after the fill so that each size has them at the same place.
  bytes[10] = '\0';
  bytes[11] = '\r';
  bytes[12] = '\n';
  return bytes;
}

// Names of files and folders alike, sorted by the set so that the order on disk does not matter to
// a comparison. A folder that cannot be opened gives an empty set, the same as an empty folder.
std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  if (GDir* dir = g_dir_open(folder.c_str(), 0, nullptr)) {
    while (const char* name = g_dir_read_name(dir)) names.insert(name);
    g_dir_close(dir);
  }
  return names;
}

// A file that is missing or cannot be read gives an empty string, so a wait that compares with
// expected bytes simply goes on until the file is there.
std::string ReadFile(const std::string& path) {
  gchar* data = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &data, &length, nullptr)) return {};
  // Built with the length, as the bytes hold a NUL at index 10 and a plain C string would end
  // there.
  std::string bytes(data, length);
  g_free(data);
  return bytes;
}

// One browser window on the real engine, showing a page of three links that the local server
// answers; a test sets a link's route, clicks it and answers the dialog. Members are destroyed in
// reverse order: the app goes before the server it loads from and before the vector its signal
// handler writes to.
struct DownloadFixture : ::testing::Test {
  void SetUp() override {
    server.route("/", {200, LocalServer::Page("Files",
                                              "<a id=\"zip\" href=\"/files/report.zip\">zip</a>"
                                              "<a id=\"attached\" href=\"/get?id=7\">attached</a>"
                                              "<a id=\"big\" href=\"/files/big.zip\">big</a>")});
    // Written before the window is made: no test code navigates to the page, the window opens it
    // as its home page.
    t.dir.write("HomePage/HomePage.ini", test::HomeIni(server.url("/")));
    b = &t.app.windows.get<frmBrowser>();
    // Connected before any click, so each download a test starts is noted, in the order of
    // starting. WaitForDialog relies on that order.
    b->brwWebBrowser->FileDownloadStart.connect([this](int id, const std::string&) { started_downloads.push_back(id); });
    ASSERT_TRUE(PumpUntil([&] { return b->get_title() == std::string(CaptionBanner) + "Files"; }, 15000));
    ASSERT_TRUE(g_mkdir_with_parents(folder().c_str(), 0755) == 0);
    // Made here and not with the other members' initial values because the folder lies under
    // `t.dir` and has to exist first. The check that follows stops the test before a download
    // could be saved in some other folder.
    downloads = std::make_unique<test::DownloadFolderAt>(folder());
    ASSERT_EQ(DownloadFolder(), folder());
  }
  std::string folder() const { return t.dir.file("chosen"); }
  // `id` is pasted between single quotes in the script, so it must not hold a quote. The call does
  // not wait for the download; WaitForDialog does.
  void Click(const std::string& id) {
    test::RunInPage(static_cast<WebKitControl&>(*b->brwWebBrowser).view(), "document.getElementById('" + id + "').click()");
  }
  // Waits for a save dialog and returns its download (the oldest one asking).
  int WaitForDialog() {
    // 0 stands for no dialog and is what a timeout returns.
    int id = 0;
    EXPECT_TRUE(PumpUntil([&] {
      // Ids stay in the vector for good; a download whose dialog is gone is passed over because
      // SaveDialog gives null for it. With two started and the first already answered, the second
      // is returned. A dialog still open would be returned again, so answer one before waiting for
      // the next.
      for (int started_id : started_downloads)
        if (b->downloadFlow->SaveDialog(started_id)) return (id = started_id) != 0;
      return false;
    }));
    return id;
  }
  // Types `name` in the save dialog, which shows the download folder, and
  // presses Save.
  void SaveAs(int id, const std::string& name) {
    Gtk::FileChooserDialog* dialog = b->downloadFlow->SaveDialog(id);
    ASSERT_NE(dialog, nullptr);
    dialog->set_current_name(name);
    // The chooser takes up its folder and name with some delay. The full path is compared, so Save
    // is not pressed before both are in place.
    ASSERT_TRUE(PumpUntil([&] { return dialog->get_filename() == folder() + "/" + name; }));
    // The dialog looks at the chosen name before it answers.
    const size_t asked = t.boxes.asked.size();
    dialog->response(Gtk::RESPONSE_ACCEPT);
    // Either outcome ends the wait: the dialog closes, or a new box is asked, such as the question
    // about replacing a file, which can leave the dialog open. Boxes are counted against the
    // number before Save because earlier ones stay in the list. The dialog is looked up again by
    // id, as the pointer may be dead by now.
    ASSERT_TRUE(PumpUntil([&] { return !b->downloadFlow->SaveDialog(id) || t.boxes.asked.size() > asked; }));
  }
  std::string Status() const { return b->lbBrowserCaption.get_text(); }

  std::unique_ptr<test::DownloadFolderAt> downloads;
  std::vector<int> started_downloads;  // the downloads the page started, oldest first
  LocalServer server;
  TestApp t{[this] { return std::make_unique<WebKitControl>(&t.boxes); }};
  frmBrowser* b = nullptr;
};

// Two sources of the proposed name: the last part of the link's path, and the Content-Disposition
// header, here with a space in the name, for an address that has no file name in it.
TEST_F(DownloadFixture, ALinkToAZipEndsAsItsExactBytesWhereTheUserChose) {
  const std::string zip = ZipBytes(300 * 1024);
  LocalServer::Response plain{200, zip, "application/zip"};
  LocalServer::Response attached{200, zip, "application/zip"};
  attached.headers = {{"Content-Disposition", "attachment; filename=\"data 2024.zip\""}};
  server.route("/files/report.zip", plain);
  server.route("/get", attached);
  struct Case { const char* link; const char* proposed; };
  for (const Case c : {Case{"zip", "report.zip"}, Case{"attached", "data 2024.zip"}}) {
    SCOPED_TRACE(c.link);
    Click(c.link);
    const int id = WaitForDialog();
    ASSERT_NE(id, 0);
    Gtk::FileChooserDialog* dialog = b->downloadFlow->SaveDialog(id);
    EXPECT_EQ(dialog->get_current_name(), c.proposed);
    // Waited for rather than compared at once, since the chooser loads its folder after it is
    // shown.
    EXPECT_TRUE(PumpUntil([&] { return dialog->get_current_folder() == folder(); }));
    SaveAs(id, c.proposed);
    const std::string path = folder() + "/" + c.proposed;
    ASSERT_TRUE(PumpUntil([&] { return Status() == "Saved to " + path; }, 15000)) << Status();
    EXPECT_EQ(ReadFile(path), zip);
    EXPECT_TRUE(t.boxes.asked.empty());
    EXPECT_FALSE(b->ProgressBar1.get_visible());
    EXPECT_EQ(b->brwWebBrowser->LocationURL(), server.url("/")) << "the page stays";
  }
  // The whole set is compared, so a partial file left beside the two results would fail the test.
  EXPECT_EQ(FilesIn(folder()), (std::set<std::string>{"report.zip", "data 2024.zip"}));
}

TEST_F(DownloadFixture, NamesAsLongAsTheFileSystemTakesAreProposedAndSaved) {
  const std::string zip = ZipBytes(64 * 1024);
  LocalServer::Response attached{200, zip, "application/zip"};
  // 300 letters and ".zip" make 304 bytes, more than the 255 that common Linux file systems allow
  // for a name.
  attached.headers = {{"Content-Disposition", "attachment; filename=\"" + std::string(300, 'r') + ".zip\""}};
  server.route("/get", attached);
  // The server's 300-character name is cut to fit; a 250-byte name the user
  // types is saved as it is, though its partial file's name needs more.
  for (const bool typed : {false, true}) {
    SCOPED_TRACE(typed ? "typed" : "proposed");
    Click("attached");
    const int id = WaitForDialog();
    ASSERT_NE(id, 0);
    const std::string proposed = b->downloadFlow->SaveDialog(id)->get_current_name();
    // 251 + 4 = 255 bytes: the cut takes letters from the middle and keeps the extension.
    EXPECT_EQ(proposed, std::string(251, 'r') + ".zip");
    // 246 + 4 = 250 bytes, which fits by itself. A partial suffix of the form ".9U1F03.part" would
    // add 12 and make 262, over the limit. The typed name also differs from the file saved in the
    // first pass, so no question about replacing comes up.
    const std::string name = typed ? std::string(246, 't') + ".zip" : proposed;
    SaveAs(id, name);
    const std::string path = folder() + "/" + name;
    // A box ends the wait too, so a failed save is reported at once with the box's text and not
    // after the full 15 seconds.
    ASSERT_TRUE(PumpUntil([&] { return Status() == "Saved to " + path || !t.boxes.asked.empty(); }, 15000)) << Status();
    ASSERT_TRUE(t.boxes.asked.empty()) << t.boxes.asked.front().text;
    EXPECT_EQ(ReadFile(path), zip);
  }
}

TEST_F(DownloadFixture, ATransferCutOffLeavesNoFileAndWarns) {
  LocalServer::Response part{200, ZipBytes(200 * 1024), "application/zip"};
  // The server sends 64 of 200 KiB and then holds the connection, so the download stays unfinished
  // until CutOff and its progress can be looked at.
  part.send_only = 64 * 1024;
  server.route("/files/big.zip", part);
  Click("big");
  const int id = WaitForDialog();
  ASSERT_NE(id, 0);
  SaveAs(id, "big.zip");
  // The first part arrived and the status line says what is being saved.
  ASSERT_TRUE(PumpUntil([&] { return b->downloadFlow->Board().Percent().value_or(0) > 0; }, 15000));
  // rfind with position 0 is a test for the beginning of the text. The percentage is left out
  // because more of the first part may still be arriving.
  EXPECT_EQ(Status().rfind("Saving big.zip (", 0), 0u) << Status();
  EXPECT_TRUE(b->ProgressBar1.get_visible());
  server.CutOff();
  ASSERT_TRUE(PumpUntil([&] { return !t.boxes.asked.empty(); }, 15000));
  const auto& box = t.boxes.asked.front();
  EXPECT_EQ(box.icon, MsgIcon::Warning);
  EXPECT_EQ(box.text.rfind("big.zip could not be saved.\n\n", 0), 0u) << box.text;
  EXPECT_EQ(Status(), "Could not save big.zip");
  // Polled, as the partial file may be removed after the warning is shown.
  ASSERT_TRUE(PumpUntil([&] { return FilesIn(folder()).empty(); }));
}

TEST_F(DownloadFixture, ReplacingAFileKeepsTheOldOneUntilTheNewOneIsWhole) {
  const std::string path = folder() + "/big.zip";
  ASSERT_TRUE(g_file_set_contents(path.c_str(), "old", 3, nullptr));
  LocalServer::Response part{200, ZipBytes(100 * 1024), "application/zip"};
  part.send_only = 10 * 1024;
  server.route("/files/big.zip", part);

  // Asked before replacing: No leaves the dialog up for another name.
  t.boxes.Answer(MsgAnswer::No);
  Click("big");
  int id = WaitForDialog();
  SaveAs(id, "big.zip");
  // SaveAs came back because the count rose from 0 to 1, not because the dialog closed.
  ASSERT_EQ(t.boxes.asked.size(), 1u);
  EXPECT_EQ(t.boxes.asked[0].buttons, MsgButtons::YesNo);
  EXPECT_NE(t.boxes.asked[0].text.find("\"big.zip\" already exists"), std::string::npos);
  ASSERT_NE(b->downloadFlow->SaveDialog(id), nullptr);

  // Yes, and the transfer is cut off: the old file is as it was.
  t.boxes.Answer(MsgAnswer::Yes);
  // The same dialog and download are used again; the No did not end them.
  SaveAs(id, "big.zip");
  ASSERT_TRUE(PumpUntil([&] { return b->downloadFlow->Board().Percent().value_or(0) > 0; }, 15000));
  server.CutOff();
  // Three boxes in all: the question answered No, the question answered Yes, and the warning about
  // the cut-off transfer.
  ASSERT_TRUE(PumpUntil([&] { return t.boxes.asked.size() == 3; }, 15000));
  EXPECT_EQ(ReadFile(path), "old");
  // Just the old file is left, so the partial file was kept under another name and then removed.
  ASSERT_TRUE(PumpUntil([&] { return FilesIn(folder()) == std::set<std::string>{"big.zip"}; }));
}

TEST_F(DownloadFixture, SeveralDownloadsRunAtOnceAndClosingTheWindowStopsThem) {
  LocalServer::Response part{200, ZipBytes(100 * 1024), "application/zip"};
  part.send_only = 10 * 1024;
  server.route("/files/big.zip", part);
  server.route("/files/report.zip", {200, ZipBytes(5000), "application/zip"});
  Click("big");
  const int first = WaitForDialog();
  SaveAs(first, "big.zip");
  // The first download has to be under way before the second link is clicked, so that the two
  // really overlap.
  ASSERT_TRUE(PumpUntil([&] { return b->downloadFlow->Board().Percent().value_or(0) > 0; }, 15000));
  Click("zip");
  const int second = WaitForDialog();
  ASSERT_NE(second, first);
  SaveAs(second, "report.zip");
  ASSERT_TRUE(PumpUntil([&] { return ReadFile(folder() + "/report.zip") == ZipBytes(5000); }, 15000));
  EXPECT_EQ(Status().rfind("Saved to ", 0), 0u) << Status();
  // The first still runs; closing the window cancels it and leaves nothing of it.
  EXPECT_TRUE(b->downloadFlow->Board().Has(first));
  b->mnuClose_Click();
  ASSERT_TRUE(t.ended);
  // The server still holds the first transfer open, so it is the closing window that ends it. The
  // finished report.zip must stay.
  ASSERT_TRUE(PumpUntil([&] { return FilesIn(folder()) == std::set<std::string>{"report.zip"}; }));
}


TEST_F(DownloadFixture, ADownloadThatStallsFailsAndSaysSo) {
  // In milliseconds, and set before the download starts. The message below gives whole seconds, so
  // 1500 shows as 2.
  static_cast<WebKitControl&>(*b->brwWebBrowser).downloads().SetStallLimit(1500);
  LocalServer::Response part{200, ZipBytes(100 * 1024), "application/zip"};
  part.send_only = 10 * 1024;
  server.route("/files/big.zip", part);
  Click("big");
  const int id = WaitForDialog();
  // Another name than the link's big.zip: the warning and the status line must use the one the
  // user chose.
  SaveAs(id, "stall.bin");
  ASSERT_TRUE(PumpUntil([&] { return !t.boxes.asked.empty(); }, 15000)) << Status();
  const auto& box = t.boxes.asked.front();
  EXPECT_EQ(box.icon, MsgIcon::Warning);
  EXPECT_EQ(box.text, "stall.bin could not be saved.\n\nNothing has arrived for 2 seconds: the server stopped sending.");
  EXPECT_EQ(Status(), "Could not save stall.bin");
  EXPECT_FALSE(b->mnuCancelDownloads.is_sensitive());
  ASSERT_TRUE(PumpUntil([&] { return FilesIn(folder()).empty(); }));
  // Only now is the held connection dropped. Earlier, the cut itself could have caused the failure
  // the test puts down to the stall.
  server.CutOff();
}

TEST_F(DownloadFixture, RunningDownloadsAreCancelledFromTheFileMenuAndLeaveNothing) {
  EXPECT_FALSE(b->mnuCancelDownloads.is_sensitive()) << "nothing to cancel";
  // 10 of 100 KiB: both downloads come to rest at exactly 10 %, which makes the texts below
  // predictable.
  LocalServer::Response part{200, ZipBytes(100 * 1024), "application/zip"};
  part.send_only = 10 * 1024;
  server.route("/files/big.zip", part);
  server.route("/files/report.zip", part);
  Click("big");
  SaveAs(WaitForDialog(), "big.zip");
  Click("zip");
  SaveAs(WaitForDialog(), "report.zip");
  // Only names that end in ".part" count, so a companion file such as "x.part.wkdownload" is left
  // out.
  const auto partials = [&] {
    std::vector<std::string> names;
    for (const std::string& name : FilesIn(folder()))
      if (g_str_has_suffix(name.c_str(), ".part")) names.push_back(name);
    return names;
  };
  const auto both_at_ten = [&] {
    const DownloadBoard& board = b->downloadFlow->Board();
    const auto ids = board.Ids();
    // The size is checked first, which keeps ids[0] and ids[1] in range when a download is
    // missing.
    return ids.size() == 2 && board.Line(ids[0]) == "big.zip (10 %)" && board.Line(ids[1]) == "report.zip (10 %)";
  };
  ASSERT_TRUE(PumpUntil([&] { return both_at_ten() && partials().size() == 2; }, 15000));
  // While they run, their partial files are noted for a start after a kill.
  std::string noted;
  for (const std::string& note : FilesIn(t.dir.file("Engine/Downloads"))) noted += t.dir.read("Engine/Downloads/" + note);
  // The NUL that ends each path in a note is part of the search. Without it "x.part" would also be
  // found inside a longer path such as "x.part.wkdownload".
  for (const std::string& partial : partials()) EXPECT_NE(noted.find(folder() + "/" + partial + '\0'), std::string::npos) << partial;
  ASSERT_TRUE(b->mnuCancelDownloads.is_sensitive());

  // No keeps them; Yes cancels both.
  t.boxes.Answer(MsgAnswer::No);
  b->mnuCancelDownloads.activate();
  ASSERT_EQ(t.boxes.asked.size(), 1u);
  EXPECT_EQ(t.boxes.asked[0].text, "Cancel these 2 downloads?\n\nbig.zip (10 %)\nreport.zip (10 %)");
  EXPECT_EQ(b->downloadFlow->Board().Ids().size(), 2u);
  t.boxes.Answer(MsgAnswer::Yes);
  b->mnuCancelDownloads.activate();
  EXPECT_TRUE(b->downloadFlow->Board().Empty());
  EXPECT_EQ(Status(), "2 downloads cancelled");
  EXPECT_FALSE(b->ProgressBar1.get_visible());
  EXPECT_FALSE(b->mnuCancelDownloads.is_sensitive());
  ASSERT_TRUE(PumpUntil([&] { return FilesIn(folder()).empty(); }));
  // The two are the questions answered No and Yes; a warning for either cancelled download would
  // make it more.
  EXPECT_EQ(t.boxes.asked.size(), 2u) << "a cancel is not told as a failure";
  server.CutOff();
}

TEST(AbandonedDownloads, TheNextStartRemovesWhatAKilledRunLeftInTheDownloadFolder) {
  TestApp t{[&t] { return std::make_unique<WebKitControl>(&t.boxes); }};
  const std::string partial = t.dir.file("movie.mkv.9U1F03.part");
  for (const std::string& p : {partial, partial + ".wkdownload"}) ASSERT_TRUE(g_file_set_contents(p.c_str(), "x", 1, nullptr));
  // The killed run's note: its lock died with it.
  ASSERT_EQ(g_mkdir_with_parents(t.dir.file("Engine/Downloads").c_str(), 0700), 0);
  // The note has the form a running download leaves: the path, then a NUL, added as a
  // one-character string because a "\0" literal would append nothing. It names only the .part
  // file, yet the .wkdownload file beside it has to go as well.
  t.dir.write("Engine/Downloads/running-1-ABCDEF", partial + std::string(1, '\0'));
  // Making the window is the start under test, so the leftovers and the note must be on disk
  // before it.
  t.app.windows.get<frmBrowser>();
  EXPECT_TRUE(PumpUntil([&] { return !t.dir.exists("movie.mkv.9U1F03.part") && !t.dir.exists("movie.mkv.9U1F03.part.wkdownload"); }, 10000));
  // Checked without a wait: the note has to be gone by the time both files are.
  EXPECT_FALSE(t.dir.exists("Engine/Downloads/running-1-ABCDEF"));
}

// The page's context menu as the engine pops it up on a right click.
struct ContextMenuFixture : DownloadFixture {
  // A right button press on the page at (x, y), as the toolkit delivers it.
  void RightPress(int x, int y) {
    GtkWidget* view = GTK_WIDGET(static_cast<WebKitControl&>(*b->brwWebBrowser).view());
    // 3 is the right button, and x and y count from the corner of the view's own window.
    test::SendPointer(gtk_widget_get_window(view), GDK_BUTTON_PRESS, x, y, 3);
  }
  // The menu shown, or null.
  static GtkMenu* ShownMenu() {
    // GTK puts a popped-up menu in a toplevel window of its own, as its child. A menu that was
    // closed can still exist there, so only a mapped one counts as shown.
    const auto shown_menu = [](GtkWindow* w) {
      GtkWidget* child = gtk_bin_get_child(GTK_BIN(w));
      return child && GTK_IS_MENU(child) && gtk_widget_get_mapped(child);
    };
    GtkWindow* holder = test::FindToplevel(shown_menu);
    return holder ? GTK_MENU(gtk_bin_get_child(GTK_BIN(holder))) : nullptr;
  }
  // The captions of its items, without access-key marks.
  static std::vector<std::string> Captions(GtkMenu* menu) {
    std::vector<std::string> captions;
    // The list belongs to the caller and is freed below; the items in it still belong to the menu.
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* l = items; l; l = l->next) {
      // A separator is a menu item too by type, so it needs a test of its own to be skipped.
      if (!GTK_IS_MENU_ITEM(l->data) || GTK_IS_SEPARATOR_MENU_ITEM(l->data)) continue;
      std::string caption = Str(gtk_menu_item_get_label(GTK_MENU_ITEM(l->data)));
      caption.erase(std::remove(caption.begin(), caption.end(), '_'), caption.end());
      captions.push_back(caption);
    }
    g_list_free(items);
    return captions;
  }
  static void Choose(GtkMenu* menu, const std::string& caption) {
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    GtkMenuItem* chosen = nullptr;
    for (GList* l = items; l; l = l->next) {
      if (!GTK_IS_MENU_ITEM(l->data)) continue;
      std::string text = Str(gtk_menu_item_get_label(GTK_MENU_ITEM(l->data)));
      text.erase(std::remove(text.begin(), text.end(), '_'), text.end());
      if (text == caption) chosen = GTK_MENU_ITEM(l->data);
    }
    // Frees only the list, so `chosen` stays valid as long as the menu does.
    g_list_free(items);
    if (!chosen) {
      std::string shown;
      for (const auto& c : Captions(menu)) shown += " [" + c + "]";
      // FAIL returns from this helper alone: the menu stays open and the calling test goes on.
      FAIL() << caption << " is not among" << shown;
    }
    gtk_menu_item_activate(chosen);
    // Activating an item from code does not close the menu as a click would.
    gtk_menu_popdown(menu);
  }
  static std::string Str(const char* s) { return s ? s : ""; }

  void OpenMenuAt(int x, int y) {
    // The engine shows its menu some time after the press. An older menu still open would satisfy
    // the wait at once, so tests wait for ShownMenu to be null before they open the next.
    RightPress(x, y);
    ASSERT_TRUE(PumpUntil([] { return ShownMenu() != nullptr; }));
  }
};

TEST_F(ContextMenuFixture, LinksOpenInANewWindowAndLinksAndPicturesDownloadThroughTheSaveDialog) {
  const std::string zip = ZipBytes(4096);
  server.route("/files/report.zip", {200, zip, "application/zip"});
  const std::string picture =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"100\"><rect width=\"400\" height=\"100\"/></svg>";
  server.route("/pictures/chart.svg", {200, picture, "image/svg+xml"});
  server.route("/b", {200, LocalServer::Page("Page B")});
  // Fixed heights with no margins place the three targets at known points: the first link covers y
  // 0 to 100, the second 100 to 200, the picture 200 to 300. The presses at 50, 150 and 250 hit
  // their middles.
  const std::string block = "display:block;width:400px;height:100px;margin:0";
  server.route("/menu", {200, LocalServer::Page("Menu", "<style>body{margin:0}</style>"
                                                        "<a href=\"/b\" style=\"" + block + "\">B</a>"
                                                        "<a href=\"/files/report.zip\" style=\"" + block + "\">zip</a>"
                                                        "<img src=\"/pictures/chart.svg\" style=\"" + block + "\">")});
  b->brwWebBrowser->Navigate(server.url("/menu"));
  ASSERT_TRUE(PumpUntil([&] { return b->get_title() == std::string(CaptionBanner) + "Menu"; }, 15000));

  // Over the second link: the download goes through the save dialog.
  OpenMenuAt(50, 150);
  GtkMenu* menu = ShownMenu();
  const auto captions = Captions(menu);
  EXPECT_NE(std::find(captions.begin(), captions.end(), "Open Link in New Window"), captions.end());
  EXPECT_NE(std::find(captions.begin(), captions.end(), "Inspect Element"), captions.end());
  Choose(menu, "Download Linked File");
  const int id = WaitForDialog();
  ASSERT_NE(id, 0);
  EXPECT_EQ(b->downloadFlow->SaveDialog(id)->get_current_name(), "report.zip");
  SaveAs(id, "report.zip");
  ASSERT_TRUE(PumpUntil([&] { return ReadFile(folder() + "/report.zip") == zip; }, 15000));
  ASSERT_TRUE(PumpUntil([] { return ShownMenu() == nullptr; }));

  // Over the picture.
  OpenMenuAt(50, 250);
  Choose(ShownMenu(), "Download Image");
  const int picture_id = WaitForDialog();
  ASSERT_NE(picture_id, 0);
  EXPECT_EQ(b->downloadFlow->SaveDialog(picture_id)->get_current_name(), "chart.svg");
  SaveAs(picture_id, "chart.svg");
  ASSERT_TRUE(PumpUntil([&] { return ReadFile(folder() + "/chart.svg") == picture; }, 15000));
  ASSERT_TRUE(PumpUntil([] { return ShownMenu() == nullptr; }));

  // Over the first: "Open Link in New Window" starts another Tarnwick on
  // it (here a stand-in that notes the address); this window stays.
  std::vector<std::string> started;
  t.app.new_window = [&](const std::string& address, std::string*) {
    started.push_back(address);
    return true;
  };
  OpenMenuAt(50, 50);
  Choose(ShownMenu(), "Open Link in New Window");
  ASSERT_TRUE(PumpUntil([&] { return !started.empty(); }, 15000));
  // Compared as a whole list, so a second window started for the same choice would fail.
  EXPECT_EQ(started, std::vector<std::string>{server.url("/b")});
  EXPECT_EQ(b->get_title(), std::string(CaptionBanner) + "Menu");
}

// A linked file the server answers with an error is not the file asked
// for: no save dialog, a warning box naming the answer, nothing saved.
TEST_F(ContextMenuFixture, ALinkedFileTheServerAnswersWithAnErrorIsAFailureAndNothingIsSaved) {
  server.route("/errors", {200, LocalServer::Page("Errors", "<style>body{margin:0}</style>"
                                                            "<a href=\"/files/data.zip\" style=\"display:block;height:100px\">data</a>")});
  b->brwWebBrowser->Navigate(server.url("/errors"));
  ASSERT_TRUE(PumpUntil([&] { return b->get_title() == std::string(CaptionBanner) + "Errors"; }, 15000));
  for (const unsigned status : {404u, 503u}) {
    SCOPED_TRACE(status);
    // Cleared for each status, so that asked[0] is this pass's warning and not the one for 404.
    t.boxes.asked.clear();
    server.route("/files/data.zip", {status, "<html><body>no such file</body></html>", "application/zip"});
    OpenMenuAt(50, 50);
    Choose(ShownMenu(), "Download Linked File");
    ASSERT_TRUE(PumpUntil([&] { return !t.boxes.asked.empty(); }, 15000));
    EXPECT_EQ(t.boxes.asked[0].icon, MsgIcon::Warning);
    EXPECT_EQ(t.boxes.asked[0].text.rfind("data.zip could not be saved.\n\nThe server answered " + std::to_string(status), 0),
              0u)
        << t.boxes.asked[0].text;
    // Goes through the downloads of both passes, as the list of started ids is not cleared.
    for (int id : started_downloads) EXPECT_EQ(b->downloadFlow->SaveDialog(id), nullptr) << "no save dialog";
    EXPECT_TRUE(FilesIn(folder()).empty());
    ASSERT_TRUE(PumpUntil([] { return ShownMenu() == nullptr; }));
  }
}

TEST_F(ContextMenuFixture, ALinkedFileWhoseServerIsGoneIsNamedInTheWarning) {
  std::string gone;
  {
    // The server lives only in this block: its address is taken while it runs, and by the time the
    // link is used nothing listens there.
    LocalServer closed;
    gone = closed.url("/papers/notes%20v2.pdf");
  }
  server.route("/gone", {200, LocalServer::Page("Gone", "<style>body{margin:0}</style><a href=\"" + gone +
                                                            "\" style=\"display:block;height:100px\">notes</a>")});
  b->brwWebBrowser->Navigate(server.url("/gone"));
  ASSERT_TRUE(PumpUntil([&] { return b->get_title() == std::string(CaptionBanner) + "Gone"; }, 15000));
  OpenMenuAt(50, 50);
  Choose(ShownMenu(), "Download Linked File");
  ASSERT_TRUE(PumpUntil([&] { return !t.boxes.asked.empty(); }, 15000));
  EXPECT_EQ(t.boxes.asked[0].icon, MsgIcon::Warning);
  // The "%20" of the address is shown as a space. Only the start of the text is compared, since
  // the reason after the colon can vary.
  EXPECT_EQ(t.boxes.asked[0].text.rfind("notes v2.pdf could not be saved.\n\nThe transfer did not complete: ", 0), 0u)
      << t.boxes.asked[0].text;
  // Looks through the toplevel windows themselves and so does not depend on a download id having
  // been noted.
  EXPECT_EQ(test::FindToplevel([](GtkWindow* w) {
              return GTK_IS_FILE_CHOOSER_DIALOG(w) && gtk_widget_get_mapped(GTK_WIDGET(w));
            }),
            nullptr);
  EXPECT_TRUE(FilesIn(folder()).empty());
}

}  // namespace
}  // namespace tarnwick
