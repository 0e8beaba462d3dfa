// The address box, the toolbar commands, the page events and the busy timer,
// driven through a fake web control.
#include "browser/captions.h"
#include "browser/frm_browser.h"
#include "homepage/frm_home_page_addy.h"
#include "search/frm_search.h"
#include "support/gui.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::PumpUntil;
using test::TestApp;

struct BrowserFixture : ::testing::Test {
  void SetUp() override {
    t.dir.write("HomePage/HomePage.ini", "[DefaultPage]\r\nHomePage=http://home.example/\r\n");
    b = &t.app.windows.get<frmBrowser>();
    // Drops what the window asked of the control while it was being made, so a test sees only the
    // calls it causes.
    t.web->calls.clear();
  }
  // Sets the address box text as the user would type it.
  void Type(const std::string& text) { b->cboAddress.get_entry()->set_text(text); }
  std::string Address() const { return b->cboAddress.get_entry()->get_text(); }
  // The rows of the address box's own list, top to bottom, read from the first column of its
  // model.
  std::vector<std::string> History() const {
    std::vector<std::string> out;
    for (const auto& row : b->cboAddress.get_model()->children()) {
      Glib::ustring text;
      row.get_value(0, text);
      out.push_back(text);
    }
    return out;
  }
  // The page the fake control shows when NavigateComplete2 is raised.
  void Complete(const std::string& url, const std::string& title) {
    // The event carries only the address, so the title has to be in the control before the event
    // is raised.
    t.web->url = url;
    t.web->title = title;
    t.web->NavigateComplete2.emit(url);
  }
  // A key press delivered to the main window as the toolkit delivers it.
  void Key(guint keyval, GdkModifierType state = GdkModifierType(0)) {
    test::SendKeyTo(GTK_WIDGET(b->gobj()), keyval, state);
  }

  TestApp t;
  frmBrowser* b = nullptr;
};

TEST_F(BrowserFixture, EnterNavigatesToTheTypedTextOrSearchesForWords) {
  struct Case { std::string typed, navigated; };
  // A lone address goes out as typed, even with the spaces around it, and so does empty text.
  // Words are trimmed and each space between them becomes a plus, so the two spaces inside "
  // python  tutorial " give "python++tutorial".
  const Case cases[] = {
      {"  example.com  ", "  example.com  "},
      {"", ""},
      {"mailto:x@y", "mailto:x@y"},
      {" python  tutorial ", "http://www.google.com/search?q=python++tutorial&meta=lr%3D%26hl%3Den&btnG=Google+Search"},
  };
  for (const Case& c : cases) {
    t.web->calls.clear();
    // Off again, so that the check below proves this key press turned it on.
    b->timTimer.Enabled = false;
    Type(c.typed);
    int16_t key = 13;
    b->cboAddress_KeyPress(key);
    EXPECT_EQ(key, 13) << "the key reaches the box unchanged";
    EXPECT_EQ(t.web->navigations(), std::vector<std::string>{c.navigated});
    EXPECT_TRUE(b->timTimer.Enabled);
  }
}

TEST_F(BrowserFixture, TheBusyTimerIsOnBeforeTheControlIsAskedAndOffBeforeItStops) {
  std::vector<std::string> seen;
  // The hook runs inside the call to the control, so it notes the timer's state at that very
  // moment. A check after the command could not tell which of the two came first.
  t.web->on_call = [&](const std::string& call) { seen.push_back(call + (b->timTimer.Enabled ? " on" : " off")); };
  Type("http://x/");
  int16_t key = 13;
  b->cboAddress_KeyPress(key);
  // Off by hand, so that Back has to start it again. Stop then finds it running and must turn it
  // off before it reaches the control.
  b->timTimer.Enabled = false;
  b->tbToolBar_ButtonClick("Back");
  b->tbToolBar_ButtonClick("Stop");
  EXPECT_EQ(seen, (std::vector<std::string>{"Navigate:http://x/ on", "GoBack on", "Stop off"}));
}

TEST_F(BrowserFixture, RealKeyPressesInTheAddressBoxReachTheHandler) {
  // Setting the text leaves the caret at position 0, so the letter sent below lands in front of
  // the address.
  Type("http://typed.example/");
  GtkWidget* entry = GTK_WIDGET(b->cboAddress.get_entry()->gobj());
  for (guint keyval : {guint{GDK_KEY_a}, guint{GDK_KEY_Return}}) test::SendKeyTo(entry, keyval);
  // The letter went into the box as typed (at the caret), then Enter sent it all.
  EXPECT_EQ(t.web->navigations(), std::vector<std::string>{"ahttp://typed.example/"});
}

TEST_F(BrowserFixture, OtherKeysDoNothing) {
  Type("example.com");
  // Line feed, a letter, Esc, space and a negative 13: only exactly 13 counts as Enter.
  for (int16_t code : {int16_t{10}, int16_t{'a'}, int16_t{27}, int16_t{32}, int16_t{-13}}) {
    int16_t key = code;
    b->cboAddress_KeyPress(key);
    EXPECT_EQ(key, code);
  }
  EXPECT_TRUE(t.web->calls.empty());
  EXPECT_FALSE(b->timTimer.Enabled);
}

TEST_F(BrowserFixture, ToolbarKeysRunTheirCommandAfterStartingTheTimer) {
  struct Case {
    const char* key;
    std::vector<std::string> calls;
    bool timer_after;
  };
  // Keys are compared exactly, so another case or a trailing space makes an unknown key. An
  // unknown key still starts the timer but asks nothing of the control; Stop alone leaves the
  // timer off.
  const Case cases[] = {
      {"Back", {"GoBack"}, true},          // no earlier page: the failure is ignored
      {"Forward", {"GoForward"}, true},
      {"Refresh", {"Refresh"}, true},
      {"Home", {"Navigate:http://home.example/"}, true},
      {"Stop", {"Stop"}, false},
      {"back", {}, true},
      {"BACK", {}, true},
      {"Home ", {}, true},
      {"Print", {}, true},
      {"", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    t.web->calls.clear();
    b->timTimer.Enabled = false;
    b->tbToolBar_ButtonClick(c.key);
    EXPECT_EQ(t.web->calls, c.calls);
    EXPECT_EQ(static_cast<bool>(b->timTimer.Enabled), c.timer_after);
  }
}

TEST_F(BrowserFixture, ToolbarButtonsCarryTheirKeysAndTips) {
  const char* keys[] = {"Back", "Forward", "Stop", "Refresh", "Home", "Search"};
  ASSERT_EQ(b->tbToolBar.get_n_items(), 6);
  for (int i = 0; i < 6; ++i) {
    // The tool item puts its tip and caption on the button inside it.
    Gtk::Widget* button = b->tbToolBar.get_nth_item(i)->get_child();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->get_tooltip_text(), keys[i]);
    EXPECT_EQ(button->get_accessible()->get_name(), keys[i]);
  }
  // A click on the real button runs the same command.
  g_signal_emit_by_name(b->tbToolBar.get_nth_item(3)->gobj(), "clicked");
  // Item 3, counted from 0, is the fourth of the keys above.
  EXPECT_EQ(t.web->calls, std::vector<std::string>{"Refresh"});
}

TEST_F(BrowserFixture, SearchShowsTheSearchWindowWithoutNavigating) {
  b->tbToolBar_ButtonClick("Search");
  auto* search = t.app.windows.existing<frmSearch>();
  ASSERT_NE(search, nullptr);
  EXPECT_TRUE(search->get_visible());
  EXPECT_TRUE(t.web->calls.empty());
  EXPECT_TRUE(b->timTimer.Enabled) << "its next tick refreshes the caption";
  // A second Search must find the window already there instead of making another.
  b->tbToolBar_ButtonClick("Search");
  EXPECT_EQ(t.app.windows.existing<frmSearch>(), search);
}

TEST_F(BrowserFixture, HomeReadsTheDialogFirst) {
  b->mnuSetHomePage_Click();
  auto* dialog = t.app.windows.existing<frmHomePageAddy>();
  // Set in the dialog but not saved: Home must take the text from the dialog, not the address
  // stored in the file.
  dialog->txtHomePageAddy.set_text("http://unsaved.example/");
  b->tbToolBar_ButtonClick("Home");
  EXPECT_EQ(t.web->navigations(), std::vector<std::string>{"http://unsaved.example/"});

  // After the dialog saved and closed itself, Home creates it again hidden
  // and opens the stored address.
  t.boxes.Answer(MsgAnswer::Yes);
  dialog->txtHomePageAddy.set_text("http://saved.example/");
  // Saving asks a question, which the Yes queued above answers, and then closes the dialog.
  // `dialog` must not be used after this line.
  dialog->cmd_Save_Click();
  ASSERT_EQ(t.app.windows.existing<frmHomePageAddy>(), nullptr);
  t.web->calls.clear();
  b->tbToolBar_ButtonClick("Home");
  EXPECT_EQ(t.web->navigations(), std::vector<std::string>{"http://saved.example/"});
  ASSERT_NE(t.app.windows.existing<frmHomePageAddy>(), nullptr);
  EXPECT_FALSE(t.app.windows.existing<frmHomePageAddy>()->get_visible());
}

// The first part calls the tick by hand, so its checks do not depend on the timer's pace. A tick
// while the control is busy keeps the timer on; the first one that finds it idle puts the banner
// back and turns the timer off.
TEST_F(BrowserFixture, TimerTickShowsBusyThenBannerAndStops) {
  t.web->title = "Slow Page";
  t.web->busy = true;
  b->timTimer.Enabled = true;
  b->timTimer_Timer();
  EXPECT_EQ(b->get_title(), std::string(CaptionBusy) + "Slow Page");
  // Pins the wording itself, since the other checks compare with the constant and would follow a
  // change to it.
  EXPECT_EQ(std::string(CaptionBusy), "Tarnwick Searching For..... ");
  EXPECT_TRUE(b->timTimer.Enabled);

  t.web->busy = false;
  b->timTimer_Timer();
  EXPECT_FALSE(b->timTimer.Enabled);
  EXPECT_EQ(b->get_title(), std::string(CaptionBanner) + "Slow Page");

  // The real timer ticks by itself and stops once the control is idle.
  t.web->busy = true;
  b->tbToolBar_ButtonClick("Refresh");
  ASSERT_TRUE(PumpUntil([&] { return b->get_title() == std::string(CaptionBusy) + "Slow Page"; }, 2000));
  t.web->busy = false;
  t.web->title = "Done";
  ASSERT_TRUE(PumpUntil([&] { return !b->timTimer.Enabled; }, 2000));
  EXPECT_EQ(b->get_title(), std::string(CaptionBanner) + "Done");
}

TEST_F(BrowserFixture, StopEndsTheBusyCaption) {
  t.web->title = "Half Loaded";
  t.web->busy = true;
  b->tbToolBar_ButtonClick("Refresh");
  b->timTimer_Timer();
  ASSERT_EQ(b->get_title(), std::string(CaptionBusy) + "Half Loaded");
  // Stop has to put the banner back itself: it turns the timer off, so no later tick would do it.
  b->tbToolBar_ButtonClick("Stop");
  EXPECT_FALSE(b->timTimer.Enabled);
  EXPECT_EQ(b->get_title(), std::string(CaptionBanner) + "Half Loaded") << "nothing loads any more";
}

TEST_F(BrowserFixture, NavigateCompleteShowsTheAddressAndTheBanner) {
  Complete("http://a.example/final", "");
  EXPECT_EQ(Address(), "http://a.example/final");
  EXPECT_EQ(b->get_title(), CaptionBanner) << "an empty title leaves the banner alone";
  Complete("http://b.example/", "Bee");
  EXPECT_EQ(b->get_title(), std::string(CaptionBanner) + "Bee");
  EXPECT_TRUE(t.web->calls.empty()) << "completing never navigates";
}

TEST_F(BrowserFixture, HistoryKeepsVisitedAddressesNewestFirstWithoutDuplicates) {
  Complete("http://one/", "1");
  Complete("http://two/", "2");
  Complete("http://three/", "3");
  EXPECT_EQ(History(), (std::vector<std::string>{"http://three/", "http://two/", "http://one/"}));
  // Going back to a listed address moves its row to the top instead of adding one, so the list
  // still has three rows.
  Complete("http://one/", "1");
  EXPECT_EQ(History(), (std::vector<std::string>{"http://one/", "http://three/", "http://two/"}));
  Complete("http://ONE/", "1");  // exact comparison: another address
  EXPECT_EQ(History().size(), 4u);
  EXPECT_TRUE(t.web->calls.empty()) << "the history's own selection must not navigate";
  EXPECT_EQ(Address(), "http://ONE/");

  // Sixty more pages overflow the list. The four earlier addresses and page0 to page9 fall off the
  // end, which leaves page59 down to page10, 50 rows.
  for (int i = 0; i < 60; ++i) Complete("http://page" + std::to_string(i) + "/", "");
  const auto history = History();
  ASSERT_EQ(history.size(), static_cast<std::size_t>(frmBrowser::kHistoryLength));
  EXPECT_EQ(history.front(), "http://page59/");
  EXPECT_EQ(history.back(), "http://page10/");
  EXPECT_TRUE(t.web->calls.empty());
}

// Opens the address box's list and chooses row `index` as a click on it, or
// Enter on it highlighted, does.
void ChooseFromList(frmBrowser& b, int index) {
  // The menu is looked up only once the list shows. A failed ASSERT returns from this helper
  // alone, so the calling test goes on to its own checks.
  b.cboAddress.popup();
  ASSERT_TRUE(PumpUntil([&] { return b.cboAddress.property_popup_shown().get_value(); }, 3000));
  // This list belongs to the widget and must not be freed. The list of items below is a copy that
  // the caller frees, while the items themselves stay with the menu.
  GList* menus = gtk_menu_get_for_attach_widget(GTK_WIDGET(b.cboAddress.gobj()));
  ASSERT_NE(menus, nullptr);
  GtkMenuShell* menu = GTK_MENU_SHELL(menus->data);
  GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
  GtkWidget* item = GTK_WIDGET(g_list_nth_data(items, index));
  g_list_free(items);
  ASSERT_NE(item, nullptr);
  gtk_menu_shell_select_item(menu, item);
  // TRUE also closes the menu, as a real choice does.
  gtk_menu_shell_activate_item(menu, item, TRUE);
}

TEST_F(BrowserFixture, AddressListFocusChoosingARowOpensItAndHandsTheKeysToThePage) {
  Complete("http://one/", "1");
  Complete("http://two/", "2");
  b->cboAddress.get_entry()->grab_focus();
  ChooseFromList(*b, 1);
  EXPECT_EQ(Address(), "http://one/");
  EXPECT_EQ(t.web->navigations(), std::vector<std::string>{"http://one/"});
  EXPECT_TRUE(b->timTimer.Enabled);
  EXPECT_TRUE(t.web->widget().is_focus()) << "the keys scroll the page";

  // The newest entry, the page shown, can be chosen again too (to reload it).
  t.web->calls.clear();
  Type("edited but not sent");
  ChooseFromList(*b, 0);
  EXPECT_EQ(t.web->navigations(), std::vector<std::string>{"http://two/"});
  // Waits for the list to close, so that it is not left open when the test ends.
  ASSERT_TRUE(PumpUntil([&] { return !b->cboAddress.property_popup_shown().get_value(); }));
}

TEST_F(BrowserFixture, KeysAndTheWheelInTheAddressBoxNeverChooseARow) {
  Complete("http://one/", "1");
  Complete("http://two/", "2");
  Complete("http://three/", "3");
  Key(GDK_KEY_l, GDK_CONTROL_MASK);
  Type("typed.example");
  // Keys that could move through a list or along the text; none may change the text, choose a row
  // or reach the control.
  for (guint key : {GDK_KEY_Down, GDK_KEY_Up, GDK_KEY_Page_Down, GDK_KEY_Page_Up, GDK_KEY_KP_Down, GDK_KEY_KP_Up,
                    GDK_KEY_KP_Page_Down, GDK_KEY_Home, GDK_KEY_End})
    test::SendKey(GTK_WIDGET(b->gobj()), key);
  for (GdkScrollDirection direction : {GDK_SCROLL_DOWN, GDK_SCROLL_UP}) {
    GdkEvent* wheel = gdk_event_new(GDK_SCROLL);
    // Freeing the event drops a reference to its window, so it is given one of its own.
    wheel->scroll.window = GDK_WINDOW(g_object_ref(b->get_window()->gobj()));
    wheel->scroll.send_event = TRUE;
    wheel->scroll.direction = direction;
    // The wheel event goes to the combo box itself, because that is the widget whose usual GTK
    // behavior is to change its row on scrolling.
    gtk_widget_event(GTK_WIDGET(b->cboAddress.gobj()), wheel);
    gdk_event_free(wheel);
  }
  EXPECT_TRUE(t.web->calls.empty());
  EXPECT_EQ(Address(), "typed.example");
  // The value -1 means that no row is active, so the text stands on its own.
  EXPECT_EQ(b->cboAddress.get_active_row_number(), -1);
  EXPECT_TRUE(b->cboAddress.get_entry()->is_focus());

  // Enter sends the text and hands the keys to the page; Ctrl+L, F6 and
  // Alt+A bring them back to the box.
  test::SendKey(GTK_WIDGET(b->gobj()), GDK_KEY_Return);
  EXPECT_EQ(t.web->navigations(), std::vector<std::string>{"typed.example"});
  EXPECT_TRUE(t.web->widget().is_focus());
  for (auto [key, state] : {std::pair{guint{GDK_KEY_l}, GDK_CONTROL_MASK}, std::pair{guint{GDK_KEY_F6}, GdkModifierType(0)},
                            std::pair{guint{GDK_KEY_a}, GDK_MOD1_MASK}}) {
    // Each turn starts with the focus on the page, so the key under test has to bring it back.
    t.web->widget().grab_focus();
    test::SendKey(GTK_WIDGET(b->gobj()), key, state);
    EXPECT_TRUE(b->cboAddress.get_entry()->is_focus()) << gdk_keyval_name(key);
  }
}

TEST_F(BrowserFixture, APageCompletingWhileTheUserTypesLeavesTheTypedText) {
  Complete("http://one/", "1");
  Key(GDK_KEY_l, GDK_CONTROL_MASK);  // the whole address selected
  // The first key replaces the selected address, and the others follow it.
  for (guint key : {GDK_KEY_slash, GDK_KEY_d, GDK_KEY_l}) test::SendKey(GTK_WIDGET(b->gobj()), key);
  ASSERT_EQ(Address(), "/dl");
  // Moves the caret from 3 to 2, away from the end, so that a box whose text was set anew would
  // show.
  test::SendKey(GTK_WIDGET(b->gobj()), GDK_KEY_Left);

  Complete("http://home/", "Home");
  EXPECT_EQ(Address(), "/dl");
  EXPECT_EQ(b->cboAddress.get_entry()->get_position(), 2) << "the caret stays where it was";
  // Only the box holds back: the list and the caption still follow the page.
  EXPECT_EQ(History().front(), "http://home/");
  EXPECT_EQ(b->get_title(), std::string(CaptionBanner) + "Home");
  // Leaving the box without Enter shows the page's address.
  t.web->widget().grab_focus();
  EXPECT_EQ(Address(), "http://home/");

  // In the box without typing, the box follows the pages.
  Key(GDK_KEY_l, GDK_CONTROL_MASK);
  Complete("http://next/", "Next");
  EXPECT_EQ(Address(), "http://next/");

  // Typed text sent with Enter gives way to the next page.
  Key(GDK_KEY_l, GDK_CONTROL_MASK);
  for (guint key : {GDK_KEY_x, GDK_KEY_period, GDK_KEY_y, GDK_KEY_Return}) test::SendKey(GTK_WIDGET(b->gobj()), key);
  EXPECT_EQ(t.web->navigations(), std::vector<std::string>{"x.y"});
  // Enter had handed the focus to the page. Taking it back shows that it is the sending, not the
  // lost focus, that lets the next page replace the text.
  b->cboAddress.get_entry()->grab_focus();
  Complete("http://x/", "X");
  EXPECT_EQ(Address(), "http://x/");
}

TEST_F(BrowserFixture, StatusAndProgressFollowTheControl) {
  t.web->StatusTextChange.emit("http://hovered.example/link");
  EXPECT_EQ(b->lbBrowserCaption.get_text(), "http://hovered.example/link");
  t.web->StatusTextChange.emit("");
  EXPECT_EQ(b->lbBrowserCaption.get_text(), "");

  // One of three is 100 / 3 percent, and 33.333332f is the nearest float to it.
  t.web->ProgressChange.emit(1, 3);
  EXPECT_EQ(b->ProgressBar1.Value(), 33.333332f);
  // 300 of 200 would be 150 percent, beyond the end of the bar.
  t.web->ProgressChange.emit(300, 200);
  EXPECT_EQ(b->ProgressBar1.Value(), 33.333332f) << "refused, the bar keeps its value";
  // Completion fills the bar and hides it; the next beginning shows it again without setting it
  // back to 0.
  t.web->DownloadComplete.emit();
  EXPECT_EQ(b->ProgressBar1.Value(), 100.0f);
  EXPECT_FALSE(b->ProgressBar1.get_visible());
  t.web->DownloadBegin.emit();
  EXPECT_TRUE(b->ProgressBar1.get_visible());
  EXPECT_EQ(b->ProgressBar1.Value(), 100.0f) << "a new download shows the last value";
}

TEST_F(BrowserFixture, BrowserKeysRunTheToolbarCommands) {
  Key(GDK_KEY_F5);
  Key(GDK_KEY_r, GDK_CONTROL_MASK);
  Key(GDK_KEY_Left, GDK_MOD1_MASK);
  Key(GDK_KEY_Right, GDK_MOD1_MASK);
  Key(GDK_KEY_Home, GDK_MOD1_MASK);
  test::SendKey(GTK_WIDGET(b->gobj()), GDK_KEY_p, GDK_CONTROL_MASK);  // a menu key: needs its key code
  Key(GDK_KEY_Escape);  // idle: nothing to stop
  // Seven keys make six calls: F5 and Ctrl+R both refresh, and Escape adds nothing while the
  // control is idle.
  EXPECT_EQ(t.web->calls, (std::vector<std::string>{"Refresh", "Refresh", "GoBack", "GoForward",
                                                     "Navigate:http://home.example/", "Print"}));
  // The same Escape key now has something to stop, and it ends the timer as the toolbar's Stop
  // does.
  t.web->busy = true;
  Key(GDK_KEY_Escape);
  EXPECT_EQ(t.web->calls.back(), "Stop");
  EXPECT_FALSE(b->timTimer.Enabled);

  Type("http://typed.example/");
  Key(GDK_KEY_l, GDK_CONTROL_MASK);
  EXPECT_TRUE(b->cboAddress.get_entry()->is_focus());
  int start = 0, end = 0;
  EXPECT_TRUE(b->cboAddress.get_entry()->get_selection_bounds(start, end));
  // The selection spans the whole address, so the next key typed replaces it.
  EXPECT_EQ(end - start, static_cast<int>(Address().size()));
}

}  // namespace
}  // namespace tarnwick
