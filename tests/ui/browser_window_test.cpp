// The main window with a fake web control: the load sequence, the home page
// dialog, and the shutdown.
#include "browser/frm_browser.h"
#include "homepage/frm_home_page_addy.h"
#include "info/frm_about.h"
#include "platform/files/safe_file.h"
#include "platform/toolkit/twips.h"
#include "search/frm_search.h"
#include "support/files.h"
#include "support/gui.h"

#include <glibmm/main.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace tarnwick {
namespace {

using test::HomeIni;
using test::PumpUntil;
using test::TestApp;

constexpr const char* kIni = "HomePage/HomePage.ini";
constexpr const char* kApiError = "An error has occurred while calling the API function";

TEST(BrowserLoad, LeavesTheStateTheCommandsStartFrom) {
  TestApp t;
  // Must come before the window is asked for: the load reads the home page at once and navigates
  // to it.
  t.dir.write(kIni, HomeIni("http://home.example/"));
  frmBrowser& b = t.app.windows.get<frmBrowser>();

  EXPECT_TRUE(b.get_visible());
  EXPECT_EQ(b.cboAddress.get_entry()->get_text(), "");
  EXPECT_EQ(b.cboAddress.get_model()->children().size(), 0u);
  EXPECT_FALSE(b.timTimer.Enabled);
  EXPECT_FALSE(b.FrameFavorites.get_visible());
  EXPECT_EQ(t.web->navigations(), std::vector<std::string>{"http://home.example/"});
  EXPECT_EQ(b.get_title(), "") << "no caption before the first completed navigation";
  // What the title bar shows: the window's own empty caption, not the
  // program's name in its place.
  ASSERT_TRUE(PumpUntil([&] { return b.get_realized(); }));
  // Window managers take _NET_WM_NAME first and fall back to WM_NAME, so a default name left in
  // either could still show in the title bar.
  for (const char* property : {"_NET_WM_NAME", "WM_NAME"}) {
    GdkAtom type = nullptr;
    gint format = 0, length = -1;
    guchar* data = nullptr;
    // GDK_NONE accepts a property of whatever type, FALSE leaves it in place, and 1024 caps the
    // length read. The call allocates data, which is why the loop frees it.
    ASSERT_TRUE(gdk_property_get(b.get_window()->gobj(), gdk_atom_intern(property, FALSE), GDK_NONE, 0, 1024,
                                 FALSE, &type, &format, &length, &data))
        << property;
    // Built from the returned length: an empty caption is a property that exists with length 0,
    // while a missing property would have failed the assertion above.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), length), "") << property;
    g_free(data);
  }
  auto* dialog = t.app.windows.existing<frmHomePageAddy>();
  ASSERT_NE(dialog, nullptr) << "reading the home page created the dialog";
  EXPECT_FALSE(dialog->get_visible());
  EXPECT_TRUE(t.boxes.asked.empty());
}

TEST(BrowserLoad, PlacesTheAddressBoxUnderItsLabel) {
  TestApp t;
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  EXPECT_EQ(b.cboAddressRect.Left, 50);
  EXPECT_EQ(b.cboAddressRect.Top, b.lblAddressRect.Top + b.lblAddressRect.Height + 15);
  EXPECT_EQ(b.cboAddressRect.Top, 330);

  // The load sequence moves the box after the first layout: wait for the
  // layout that puts it under the label.
  EXPECT_TRUE(PumpUntil([&] {
    // A widget not laid out yet reports a height of 1, which the first condition rules out. The
    // second waits for the moved position, since after the first layout the box is still somewhere
    // else.
    const Gtk::Allocation label = b.lblAddress.get_allocation();
    return b.cboAddress.get_allocated_height() > 1 &&
           b.cboAddress.get_allocation().get_y() == label.get_y() + label.get_height() + TwipsToPixels(15);
  }, 3000));
  // Allocations are in window coordinates; measure from the address strip.
  const Gtk::Allocation strip = b.picAddress.get_allocation();
  const Gtk::Allocation label = b.lblAddress.get_allocation();
  const Gtk::Allocation box = b.cboAddress.get_allocation();
  // 50 and 45 twips are the same whole pixel; the top tells the move apart.
  EXPECT_EQ(box.get_x() - strip.get_x(), TwipsToPixels(50));
  // At 96 dpi a pixel is 15 twips, so the gap is 1 pixel, and 50 / 15 = 3.33 and 45 / 15 = 3 fall
  // in the same column.
  EXPECT_EQ(box.get_y(), label.get_y() + label.get_height() + TwipsToPixels(15));
  EXPECT_EQ(label.get_x() - strip.get_x(), TwipsToPixels(45));
}

TEST(BrowserLoad, AltAFocusesTheAddressBoxThroughItsLabel) {
  TestApp t;
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  EXPECT_EQ(b.lblAddress.get_text(), "Address:");
  EXPECT_EQ(b.lblAddress.get_mnemonic_keyval(), GDK_KEY_a);
  EXPECT_EQ(b.lblAddress.get_mnemonic_widget(), b.cboAddress.get_entry());
  b.lblAddress.mnemonic_activate(false);
  EXPECT_TRUE(b.cboAddress.get_entry()->is_focus());
  EXPECT_EQ(b.cboAddress.get_entry()->get_accessible()->get_name(), "Address:");
}

// What a screen reader is told of the status strip: the status line is a
// status bar named by its text and a polite live region, whose name changes
// once per new text; the progress bar is one too, heard a tenth at a time.
TEST(BrowserLoad, TheStatusStripIsHeardPolitelyOncePerChange) {
  TestApp t;
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  // Gives the value of the named attribute, or an empty string if the object does not have it. The
  // set belongs to the caller, and value is a copy, so it outlives the free.
  const auto attribute = [](AtkObject* object, const std::string& name) {
    std::string value;
    AtkAttributeSet* attributes = atk_object_get_attributes(object);
    for (GSList* a = attributes; a; a = a->next) {
      auto* pair = static_cast<AtkAttribute*>(a->data);
      if (name == pair->name) value = pair->value;
    }
    atk_attribute_set_free(attributes);
    return value;
  };
  int named = 0, valued = 0;
  // The plus turns the lambda into a plain function pointer, which G_CALLBACK needs. Such a lambda
  // cannot capture, so the counter comes in as the signal's user data.
  const auto count = +[](GObject*, GParamSpec*, gpointer counter) { ++*static_cast<int*>(counter); };

  AtkObject* status = gtk_widget_get_accessible(GTK_WIDGET(b.lbBrowserCaption.gobj()));
  EXPECT_EQ(atk_object_get_role(status), ATK_ROLE_STATUSBAR);
  EXPECT_EQ(attribute(status, "live"), "polite");
  g_signal_connect(status, "notify::accessible-name", G_CALLBACK(count), &named);
  b.lbBrowserCaption.set_text("");
  EXPECT_STREQ(atk_object_get_name(status), "Status");
  // The empty text may have changed the name as well, so counting starts afresh with the three
  // texts.
  named = 0;
  for (const char* text : {"http://127.0.0.1:1/a", "http://127.0.0.1:1/a", "http://127.0.0.1:1/b"})
    b.lbBrowserCaption.set_text(text);
  EXPECT_STREQ(atk_object_get_name(status), "http://127.0.0.1:1/b");
  EXPECT_EQ(named, 2) << "the same text again is no news";

  AtkObject* progress = gtk_widget_get_accessible(GTK_WIDGET(b.ProgressBar1.gobj()));
  EXPECT_EQ(atk_object_get_role(progress), ATK_ROLE_PROGRESS_BAR);
  EXPECT_STREQ(atk_object_get_name(progress), "Progress");
  EXPECT_EQ(attribute(progress, "live"), "polite");
  g_signal_connect(progress, "notify::accessible-value", G_CALLBACK(count), &valued);
  // These 101 calls, one percent apart, must come out as 11 notifications, or a screen reader
  // would have something to say at each percent.
  for (int percent = 0; percent <= 100; ++percent) b.ProgressBar1.SetValue(static_cast<float>(percent));
  EXPECT_EQ(valued, 11) << "0 (already shown) to 100: ten tenths and the full bar";
  gdouble value = 0;
  gchar* text = nullptr;
  // The accessible value runs from 0 to 1, not from 0 to 100, so a full bar reads 1.0. The text
  // comes back as an allocated string that the caller has to free.
  atk_value_get_value_and_text(ATK_VALUE(progress), &value, &text);
  g_free(text);
  EXPECT_DOUBLE_EQ(value, 1.0);
}

TEST(BrowserLoad, HomePageFallsBackOrWarnsAsStored) {
  struct Case {
    const char* name;
    const char* ini;  // nullptr: no file
    const char* navigated;
    bool warned;
  };
  // A missing file, section or key quietly gives about:blank. A key that is there with nothing
  // after the equals sign counts as a failed read: the user is warned and the navigation goes to
  // an empty address. The long value has 63 characters and must arrive uncut.
  const Case cases[] = {
      {"missing file", nullptr, "about:blank", false},
      {"missing section", "[Other]\r\nHomePage=x\r\n", "about:blank", false},
      {"missing key", "[DefaultPage]\r\nOther=x\r\n", "about:blank", false},
      {"empty value", "[DefaultPage]\r\nHomePage=\r\n", "", true},
      {"long value read whole", "[DefaultPage]\r\nHomePage=http://example.com/0123456789/0123456789/0123456789/0123456789/\r\n",
       "http://example.com/0123456789/0123456789/0123456789/0123456789/", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own app, because the home page strings live in the app and outlast a
    // failed read: with a shared one, a case could see the address of the case before.
    TestApp t;
    if (c.ini) t.dir.write(kIni, c.ini);
    t.app.windows.get<frmBrowser>();
    EXPECT_EQ(t.web->navigations(), std::vector<std::string>{c.navigated});
    ASSERT_EQ(t.boxes.asked.size(), c.warned ? 1u : 0u);
    if (c.warned) {
      EXPECT_EQ(t.boxes.asked[0].text, kApiError);
      EXPECT_EQ(t.boxes.asked[0].title, "Tarnwick");
      EXPECT_EQ(t.boxes.asked[0].icon, MsgIcon::Warning);
      EXPECT_EQ(t.boxes.asked[0].buttons, MsgButtons::OK);
    }
  }
}

TEST(HomePageDialog, SetHomePageShowsTheDialogStartUpMadeWithoutRereading) {
  TestApp t;
  t.dir.write(kIni, HomeIni("http://first/"));
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  // The file now differs from what start-up read, so the text in the dialog tells whether the
  // command read it again.
  t.dir.write(kIni, HomeIni("http://changed-on-disk/"));
  b.mnuSetHomePage_Click();
  auto* dialog = t.app.windows.existing<frmHomePageAddy>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->get_visible());
  EXPECT_EQ(dialog->txtHomePageAddy.get_text(), "http://first/");
  EXPECT_EQ(dialog->get_title(), "Default Home Page:");
  EXPECT_FALSE(dialog->get_resizable());
}

TEST(HomePageDialog, SaveAsksThenStoresAndCloses) {
  TestApp t;
  // The comment line shows that a save replaces the value alone and leaves the other lines of the
  // file as they are.
  t.dir.write(kIni, "; kept\r\n[DefaultPage]\r\nHomePage=http://old/\r\n");
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  b.mnuSetHomePage_Click();
  auto* dialog = t.app.windows.existing<frmHomePageAddy>();
  // The spaces tell storing from reading: the file keeps them, while the next read drops them.
  dialog->txtHomePageAddy.set_text("  http://new.example/  ");

  // The answer is given before the click, since cmd_Save_Click asks its question and acts on the
  // answer before it returns.
  t.boxes.Answer(MsgAnswer::No);
  dialog->cmd_Save_Click();
  ASSERT_EQ(t.boxes.asked.size(), 1u);
  EXPECT_NE(t.boxes.asked[0].text.find("  http://new.example/  "), std::string::npos);
  EXPECT_EQ(t.boxes.asked[0].title, "Information.");
  EXPECT_EQ(t.boxes.asked[0].icon, MsgIcon::Information);
  EXPECT_EQ(t.boxes.asked[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(t.app.windows.existing<frmHomePageAddy>(), dialog) << "No keeps the dialog open";
  EXPECT_EQ(dialog->txtHomePageAddy.get_text(), "  http://new.example/  ");
  EXPECT_EQ(t.dir.read(kIni), "; kept\r\n[DefaultPage]\r\nHomePage=http://old/\r\n");

  t.boxes.Answer(MsgAnswer::Yes);
  dialog->cmd_Save_Click();
  EXPECT_EQ(t.dir.read(kIni), "; kept\r\n[DefaultPage]\r\nHomePage=  http://new.example/  \r\n");
  // The dialog is unloaded after Yes, so the pointer to it must not be used from here on.
  EXPECT_EQ(t.app.windows.existing<frmHomePageAddy>(), nullptr) << "Yes unloads the dialog";
  EXPECT_EQ(t.boxes.asked.size(), 2u) << "a good write warns of nothing";

  // The next lookup creates the dialog again from the file (spaces trimmed).
  t.web->calls.clear();
  // Home takes the address from the dialog's text box. With the dialog unloaded, the command first
  // has to make it again, and that reads the file.
  b.tbToolBar_ButtonClick("Home");
  EXPECT_EQ(t.web->navigations(), std::vector<std::string>{"http://new.example/"});
}

TEST(HomePageDialog, AnAddressBeyondWindows1252IsStoredSoItOpensTheSamePage) {
  TestApp t;
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  b.mnuSetHomePage_Click();
  frmHomePageAddy* dialog = t.app.windows.existing<frmHomePageAddy>();
  ASSERT_NE(dialog, nullptr);
  dialog->txtHomePageAddy.set_text("http://example.com/\u0416/caf\u00e9");
  t.boxes.Answer(MsgAnswer::Yes);
  dialog->cmd_Save_Click();
  EXPECT_EQ(t.boxes.asked.size(), 1u) << "stored without a warning";
  // U+0416 is not in Windows-1252, so its UTF-8 bytes D0 96 are written as %D0%96; U+00E9 is, and
  // goes in as the single byte E9. The test wrote no ini before, so the save also supplies the
  // section line.
  EXPECT_EQ(t.dir.read(kIni), "[DefaultPage]\r\nHomePage=http://example.com/%D0%96/caf\xE9\r\n");
  t.web->calls.clear();
  b.tbToolBar_ButtonClick("Home");
  EXPECT_EQ(t.web->navigations(), std::vector<std::string>{"http://example.com/%D0%96/caf\u00e9"});
}

// The strings the home page is read into are the program's: they outlive
// the dialog, so a read that fails when the dialog is made again shows the
// value read or saved last, not an empty box.
TEST(HomePageDialog, AFailedReadShowsTheValueReadOrSavedBeforeInTheRun) {
  TestApp t;
  t.dir.write(kIni, HomeIni("http://first/"));
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  b.mnuSetHomePage_Click();
  auto* dialog = t.app.windows.existing<frmHomePageAddy>();
  ASSERT_NE(dialog, nullptr);
  dialog->txtHomePageAddy.set_text("http://saved/");
  t.boxes.Answer(MsgAnswer::Yes);
  dialog->cmd_Save_Click();
  ASSERT_EQ(t.app.windows.existing<frmHomePageAddy>(), nullptr);
  t.dir.write(kIni, "[DefaultPage]\r\nHomePage=\r\n");  // a read of it fails
  b.mnuSetHomePage_Click();
  dialog = t.app.windows.existing<frmHomePageAddy>();
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(t.boxes.asked.size(), 2u);
  EXPECT_EQ(t.boxes.asked[1].text, kApiError);
  EXPECT_EQ(dialog->txtHomePageAddy.get_text(), "http://saved/");
  // The dialog's text comes from this string, which the failed read left as the save had set it.
  EXPECT_EQ(t.app.shareini.IniValue, "http://saved/");
}

TEST(HomePageDialog, FailedSaveWarnsAndStillCloses) {
  TestApp t;
  t.dir.write(kIni, HomeIni("http://old/"));
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  b.mnuSetHomePage_Click();
  auto* dialog = t.app.windows.existing<frmHomePageAddy>();
  // Taken away once the dialog is open, so start-up still reads its file and the save is the step
  // that fails.
  std::filesystem::remove_all(t.dir.file("HomePage"));  // the folder is never created
  dialog->txtHomePageAddy.set_text("http://new/");
  t.boxes.Answer(MsgAnswer::Yes);
  dialog->cmd_Save_Click();
  ASSERT_EQ(t.boxes.asked.size(), 2u);
  EXPECT_EQ(t.boxes.asked[1].text, kApiError);
  EXPECT_EQ(t.app.windows.existing<frmHomePageAddy>(), nullptr);
  EXPECT_FALSE(t.dir.exists("HomePage"));
}

// Adding a favorite and saving the home page while another Tarnwick holds
// the file's lock: the window goes on (a timer runs while the command waits,
// and here lets go of the lock, after which the write is done), and a lock
// held for the whole wait is told as a file in use, nothing written; a lock
// that cannot be made is told too.
TEST(LockedFiles, WritesWaitWithoutFreezingTheWindowAndSayTheFileIsInUse) {
  struct Case {
    const char* command;
    const char* file;
    std::function<void(TestApp&, frmBrowser&)> run;  // answers Yes to its question
    std::string stored;
  };
  const Case cases[] = {
      {"Add to Favorites", "Favorites/Favorites.ini",
       [](TestApp& t, frmBrowser& b) {
         b.cboAddress.get_entry()->set_text("http://new.test/");
         t.boxes.Answer(MsgAnswer::Yes);
         b.mnuAddToFavorites_Click();
       },
       "\"http://new.test/\"\r\n"},
      {"Set Home Page", kIni,
       [](TestApp& t, frmBrowser& b) {
         b.mnuSetHomePage_Click();
         t.app.windows.existing<frmHomePageAddy>()->txtHomePageAddy.set_text("http://new.test/");
         t.boxes.Answer(MsgAnswer::Yes);
         t.app.windows.existing<frmHomePageAddy>()->cmd_Save_Click();
       },
       HomeIni("http://new.test/")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    {
      TestApp t;
      t.dir.write(kIni, HomeIni("http://old.test/"));
      t.dir.write("Favorites/Favorites.ini", "");
      frmBrowser& b = t.app.windows.get<frmBrowser>();
      // Taken after the window has loaded, so it is the command that meets the lock. It sits in a
      // pointer so that the timer can let go of it in the middle of the command.
      auto other = std::make_unique<FileLock>(t.dir.file(c.file));
      ASSERT_TRUE(other->held());
      bool ran_while_waiting = false;
      bool command_done = false;
      // c.run returns when the command is over, so this timer can fire during it only if the wait
      // itself turns the main loop. After 300 ms it notes that the command is not done, releases
      // the lock and, by returning false, does not fire again. A wait that blocked the loop would
      // leave ran_while_waiting false.
      sigc::connection timer = Glib::signal_timeout().connect(
          [&] {
            ran_while_waiting = !command_done;
            other.reset();
            return false;
          },
          300);
      c.run(t, b);
      command_done = true;
      // The timer's lambda refers to locals of this block, so it must be cut off before they go,
      // in case it has not fired.
      timer.disconnect();
      EXPECT_TRUE(ran_while_waiting) << "the window froze while the command waited";
      EXPECT_EQ(t.dir.read(c.file), c.stored);
      EXPECT_EQ(t.boxes.asked.size(), 1u) << "only the question";
    }
    {
      TestApp t;
      t.dir.write(kIni, HomeIni("http://old.test/"));
      t.dir.write("Favorites/Favorites.ini", "");
      const std::string before = t.dir.read(c.file);
      frmBrowser& b = t.app.windows.get<frmBrowser>();
      // Held to the end of the block, past the command, so the wait has to run out. Declared after
      // t, it is released before t is destroyed.
      const FileLock other(t.dir.file(c.file));
      c.run(t, b);
      ASSERT_EQ(t.boxes.asked.size(), 2u);
      EXPECT_NE(t.boxes.asked[1].text.find("is in use by another Tarnwick"), std::string::npos)
          << t.boxes.asked[1].text;
      EXPECT_NE(t.boxes.asked[1].text.find(t.dir.file(c.file)), std::string::npos) << t.boxes.asked[1].text;
      EXPECT_EQ(t.dir.read(c.file), before);
    }
    {
      // No lock can be made at all: a folder stands where the lock file goes.
      TestApp t;
      t.dir.write(kIni, HomeIni("http://old.test/"));
      t.dir.write("Favorites/Favorites.ini", "");
      const std::string before = t.dir.read(c.file);
      const std::filesystem::path file = t.dir.file(c.file);
      // The lock file lies beside the data file, with a dot in front and .lock behind: for
      // HomePage.ini it is .HomePage.ini.lock. A folder of that name cannot be opened as a file
      // for locking.
      std::filesystem::create_directory(file.parent_path() / ("." + file.filename().string() + ".lock"));
      frmBrowser& b = t.app.windows.get<frmBrowser>();
      c.run(t, b);
      ASSERT_EQ(t.boxes.asked.size(), 2u);
      EXPECT_NE(t.boxes.asked[1].text.find("cannot be locked"), std::string::npos) << t.boxes.asked[1].text;
      EXPECT_EQ(t.dir.read(c.file), before);
    }
  }
}

TEST(HomePageDialog, CloseBoxDiscardsTypedText) {
  TestApp t;
  t.dir.write(kIni, HomeIni("http://stored/"));
  frmBrowser& b = t.app.windows.get<frmBrowser>();
  b.mnuSetHomePage_Click();
  auto* dialog = t.app.windows.existing<frmHomePageAddy>();
  dialog->txtHomePageAddy.set_text("http://typed-not-saved/");

  t.web->calls.clear();
  b.tbToolBar_ButtonClick("Home");
  EXPECT_EQ(t.web->navigations(), std::vector<std::string>{"http://typed-not-saved/"})
      << "an open dialog's unsaved text is the home page";

  dialog->close();  // the close box
  // close only queues the delete event, so the dialog is still there until the loop has handled
  // it.
  ASSERT_TRUE(PumpUntil([&] { return t.app.windows.existing<frmHomePageAddy>() == nullptr; }));
  t.web->calls.clear();
  b.tbToolBar_ButtonClick("Home");
  EXPECT_EQ(t.web->navigations(), std::vector<std::string>{"http://stored/"});
  EXPECT_EQ(t.dir.read(kIni), HomeIni("http://stored/"));
}

TEST(BrowserShutdown, CloseCommandAndCloseBoxEndTheProgramAlike) {
  for (const bool from_menu : {true, false}) {
    SCOPED_TRACE(from_menu ? "File > Close" : "close box");
    TestApp t;
    frmBrowser& b = t.app.windows.get<frmBrowser>();
    // Other windows are open so that the shutdown has something to close besides the browser. The
    // home page dialog is there too, made by the load but not shown.
    t.app.windows.show<frmAbout>();
    t.app.windows.show<frmSearch>();
    // The load leaves the timer off, so it is switched on here; otherwise the check after the
    // shutdown would hold without the shutdown having done anything.
    b.timTimer.Enabled = true;
    if (from_menu) b.mnuClose_Click();
    else b.close();
    ASSERT_TRUE(PumpUntil([&] { return t.ended; }));  // the close box's event comes through the loop
    EXPECT_FALSE(b.timTimer.Enabled);  // the window is gone only once the loop runs
    EXPECT_FALSE(b.get_visible());
    // The lookup already gives null while b can still be read above: the app lets go of the window
    // before the object is destroyed.
    EXPECT_EQ(t.app.windows.existing<frmBrowser>(), nullptr);
    EXPECT_EQ(t.app.windows.existing<frmHomePageAddy>(), nullptr);
    EXPECT_EQ(t.app.windows.existing<frmAbout>(), nullptr);
    EXPECT_TRUE(t.boxes.asked.empty()) << "no confirmation before closing";
  }
}

}  // namespace
}  // namespace tarnwick
