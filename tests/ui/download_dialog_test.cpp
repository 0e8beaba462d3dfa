// The main window's save dialog and download messages, driven by the fake
// web control's download events.
#include "browser/frm_browser.h"
#include "platform/files/download_target.h"
#include "support/gui.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>

#include <glibmm/fileutils.h>
#include <glibmm/miscutils.h>

#include <algorithm>
#include <memory>

namespace tarnwick {
namespace {

using test::PumpUntil;
using test::TestApp;

// Each test gets a new application whose web control is a fake. A test emits the control's
// download signals, answers the dialog through its buttons, then checks the recorded calls, the
// status text, the progress bar and the message boxes. The id in the start signal ties these
// together: it finds the dialog and appears in the recorded call, as in "CancelFileDownload:3".
struct SaveDialogFixture : ::testing::Test {
  void SetUp() override {
    t.dir.write("HomePage/HomePage.ini", "[DefaultPage]\r\nHomePage=http://home.example/\r\n");
    b = &t.app.windows.get<frmBrowser>();
    // Drops whatever creating the window recorded, so a test can compare the whole call list with
    // its own calls.
    t.web->calls.clear();
  }
  // Null once the download's dialog has been answered or its download has failed, which the tests
  // use to see that it is gone.
  Gtk::FileChooserDialog* Dialog(int id) { return b->downloadFlow->SaveDialog(id); }
  // Goes through the dialog's real button, so a response without a button fails here. The
  // assertion returns from this helper only; the calling test runs on.
  void Press(int id, int response) {
    auto* button = dynamic_cast<Gtk::Button*>(Dialog(id)->get_widget_for_response(response));
    ASSERT_NE(button, nullptr);
    button->clicked();
  }
  // Matches the whole recorded string, so a save must carry the exact path as well as the id.
  bool Called(const std::string& call) const {
    return std::find(t.web->calls.begin(), t.web->calls.end(), call) != t.web->calls.end();
  }
  std::string Status() const { return b->lbBrowserCaption.get_text(); }

  TestApp t;
  frmBrowser* b = nullptr;
};

TEST_F(SaveDialogFixture, TheDialogProposesTheFileInTheDownloadFolderAndCancelCancels) {
  const std::string folder = t.dir.file("Downloads");
  ASSERT_EQ(g_mkdir(folder.c_str(), 0755), 0);
  test::DownloadFolderAt downloads(folder);
  t.web->FileDownloadStart.emit(3, "notes.pdf");
  Gtk::FileChooserDialog* dialog = Dialog(3);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->get_visible());
  EXPECT_EQ(dialog->get_action(), Gtk::FILE_CHOOSER_ACTION_SAVE);
  EXPECT_EQ(dialog->get_transient_for(), b);
  EXPECT_EQ(dialog->get_current_name(), "notes.pdf");
  // The file chooser loads its folder asynchronously, so the main loop has to run before the
  // folder can be read back.
  EXPECT_TRUE(PumpUntil([&] { return dialog->get_current_folder() == folder; }));

  Press(3, Gtk::RESPONSE_CANCEL);
  // Comparing the whole list also proves that opening the dialog made no call of its own.
  EXPECT_EQ(t.web->calls, std::vector<std::string>{"CancelFileDownload:3"});
  EXPECT_EQ(Dialog(3), nullptr);
  EXPECT_FALSE(dialog->get_visible());
  EXPECT_EQ(Status(), "Download of notes.pdf cancelled");

  // Closing the dialog from its title bar cancels too.
  t.web->FileDownloadStart.emit(4, "more.pdf");
  ASSERT_NE(Dialog(4), nullptr);
  Dialog(4)->response(Gtk::RESPONSE_DELETE_EVENT);
  EXPECT_EQ(t.web->calls.back(), "CancelFileDownload:4");
  EXPECT_TRUE(t.boxes.asked.empty());
}

// Without a download folder to go to, the dialog proposes the home folder:
// when the desktop names none, and when the one it names does not exist.
TEST_F(SaveDialogFixture, WithNoDownloadFolderTheDialogProposesTheHomeFolder) {
  const std::string home = Glib::get_home_dir();
  ASSERT_TRUE(Glib::file_test(home, Glib::FILE_TEST_IS_DIR)) << home;
  int id = 10;
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "a folder named that does not exist" : "no folder named");
    // Declared inside the loop so that the named folder lasts for one pass only; the first pass
    // leaves it null.
    std::unique_ptr<test::DownloadFolderAt> downloads;
    if (named) downloads = std::make_unique<test::DownloadFolderAt>(t.dir.file("Gone/Downloads"));
    // Confirms the setup: the desktop's answer must be empty in the first pass and set in the
    // second, or both would test the same case.
    ASSERT_EQ(Glib::get_user_special_dir(Glib::USER_DIRECTORY_DOWNLOAD).empty(), !named);
    EXPECT_EQ(DownloadFolder(), home);  // what the dialog is given, not only where it ends up
    t.web->FileDownloadStart.emit(++id, "notes.pdf");
    Gtk::FileChooserDialog* dialog = Dialog(id);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return dialog->get_current_folder() == home; })) << dialog->get_current_folder();
    Press(id, Gtk::RESPONSE_CANCEL);
  }
}

TEST_F(SaveDialogFixture, AFailedDownloadIsToldInAWarningBoxNamingTheFileAndTheReason) {
  const std::string folder = t.dir.file("Saved");
  ASSERT_EQ(g_mkdir(folder.c_str(), 0755), 0);
  test::DownloadFolderAt downloads(folder);
  t.web->FileDownloadStart.emit(5, "a.zip");
  Gtk::FileChooserDialog* dialog = Dialog(5);
  ASSERT_NE(dialog, nullptr);
  // Accepting needs a full path, which the chooser has only once both folder and name have
  // settled.
  ASSERT_TRUE(PumpUntil([&] { return dialog->get_filename() == folder + "/a.zip"; }));
  Press(5, Gtk::RESPONSE_ACCEPT);
  ASSERT_TRUE(PumpUntil([&] { return Called("SaveFileDownload:5:" + folder + "/a.zip"); }));

  // 50 of 200 bytes is 25 percent, expected in both the status text and the bar.
  t.web->FileDownloadProgress.emit(5, 50, 200);
  EXPECT_EQ(Status(), "Saving a.zip (25 %)");
  EXPECT_TRUE(b->ProgressBar1.get_visible());
  EXPECT_EQ(b->ProgressBar1.Value(), 25.0f);

  t.web->FileDownloadFailed.emit(5, "a.zip", "The transfer did not complete: Connection terminated unexpectedly");
  EXPECT_EQ(Status(), "Could not save a.zip");
  EXPECT_FALSE(b->ProgressBar1.get_visible());
  // The box may come up only when the main loop runs, so it is awaited before the count is
  // checked.
  ASSERT_TRUE(PumpUntil([&] { return !t.boxes.asked.empty(); }));
  ASSERT_EQ(t.boxes.asked.size(), 1u);
  EXPECT_EQ(t.boxes.asked[0].text,
            "a.zip could not be saved.\n\nThe transfer did not complete: Connection terminated unexpectedly");
  EXPECT_EQ(t.boxes.asked[0].icon, MsgIcon::Warning);
  EXPECT_EQ(t.boxes.asked[0].buttons, MsgButtons::OK);
  EXPECT_EQ(t.boxes.asked[0].title, "Tarnwick");
}

TEST_F(SaveDialogFixture, APageLoadingMeanwhileHasTheBarAndTheDownloadGetsItBackAfter) {
  const std::string folder = t.dir.file("Saved");
  ASSERT_EQ(g_mkdir(folder.c_str(), 0755), 0);
  test::DownloadFolderAt downloads(folder);
  t.web->FileDownloadStart.emit(7, "big.iso");
  ASSERT_TRUE(PumpUntil([&] { return Dialog(7)->get_filename() == folder + "/big.iso"; }));
  Press(7, Gtk::RESPONSE_ACCEPT);
  ASSERT_TRUE(PumpUntil([&] { return Called("SaveFileDownload:7:" + folder + "/big.iso"); }));
  t.web->FileDownloadProgress.emit(7, 10, 100);
  EXPECT_EQ(b->ProgressBar1.Value(), 10.0f);

  t.web->busy = true;
  t.web->DownloadBegin.emit();
  t.web->ProgressChange.emit(60, 100);
  // While the page is busy, the download's 20 percent reaches the status text but leaves the bar
  // at the page's 60.
  t.web->FileDownloadProgress.emit(7, 20, 100);
  EXPECT_EQ(b->ProgressBar1.Value(), 60.0f) << "the page's own progress";
  EXPECT_EQ(Status(), "Saving big.iso (20 %)");

  t.web->busy = false;
  t.web->DownloadComplete.emit();
  EXPECT_FALSE(b->ProgressBar1.get_visible());
  // The page's end hid the bar although the download is still running; the next download progress
  // brings it back, at 30.
  t.web->FileDownloadProgress.emit(7, 30, 100);
  EXPECT_TRUE(b->ProgressBar1.get_visible());
  EXPECT_EQ(b->ProgressBar1.Value(), 30.0f);
}

TEST_F(SaveDialogFixture, AFailureWhileTheDialogIsUpClosesIt) {
  // For example the server answered with an error page instead of the file.
  t.web->FileDownloadStart.emit(6, "gone.zip");
  ASSERT_NE(Dialog(6), nullptr);
  t.web->FileDownloadFailed.emit(6, "gone.zip", "The server answered 404 Not Found.");
  EXPECT_EQ(Dialog(6), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return !t.boxes.asked.empty(); }));
  EXPECT_EQ(t.boxes.asked[0].text, "gone.zip could not be saved.\n\nThe server answered 404 Not Found.");
  // A cancel is sent only when the user gives up, not when a failure closes the dialog.
  EXPECT_FALSE(Called("CancelFileDownload:6")) << "the control already ended it";
}

}  // namespace
}  // namespace tarnwick
