/*
 * Drives the search window the way a user does and checks it against recorded boxes and a fake web
 * control. A test opens the window through the main window's menu command, fills in its controls,
 * fires a button and then compares the titles asked, the addresses navigated to and the window's
 * visibility. The window registry is the shared state: searching only hides the window, so the
 * next opening returns the same object with its contents and place, while the close box drops it
 * and the next opening builds a new one. Records must be cleared before the step under test,
 * because they pile up across calls.
 */
#include "browser/frm_browser.h"
#include "platform/toolkit/centring.h"
#include "platform/toolkit/twips.h"
#include "search/frm_search.h"
#include "support/gui.h"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnwick::test {
namespace {

// The order counts as well as the spelling: the list is compared whole, and tests choose services
// by index, so 2 is "Lycos" and 11 is "Go To".
const std::vector<std::string> kNames = {"Infoseek", "Yahoo",   "Lycos",   "Altavista", "MSN",
                                         "Mamma",    "Dogpile", "About.COM", "Web Crawler", "Netscape",
                                         "Excite",   "Go To",   "Looksmart", "Snap",    "Google"};

// Reads column 0 of the combo's model and not its entry, so the prompt or typed text shows up here
// only if it was wrongly added as an item.
std::vector<std::string> ListOf(const frmSearch& w) {
  std::vector<std::string> names;
  for (const auto& row : w.Combo1.get_model()->children()) {
    Glib::ustring text;
    row.get_value(0, text);
    names.push_back(text);
  }
  return names;
}

// The main window with its fake web control, and the search window opened
// from the menu as the user opens it.
class SearchWindow : public ::testing::Test {
 protected:
  // The main window is fetched first and the records cleared after it, so nothing that its loading
  // asks or calls is counted in a test.
  void SetUp() override {
    t.app.windows.get<frmBrowser>();
    t.boxes.asked.clear();
    t.web->calls.clear();
  }
  // Search The Net from the main window; the search window it leaves, if any.
  frmSearch* Open() {
    // The result is looked up in the registry rather than returned by the command, and is null
    // when no search window is left, so callers assert on it before use.
    t.app.windows.get<frmBrowser>().mnuSearch_Click();
    return t.app.windows.existing<frmSearch>();
  }
  // Keeps the order of asking; comparing the whole list makes an extra, missing or swapped box
  // fail alike.
  std::vector<std::string> BoxTitles() const {
    std::vector<std::string> titles;
    for (const auto& b : t.boxes.asked) titles.push_back(b.title);
    return titles;
  }

  // The test framework builds a new fixture for each test, so no window or record passes from one
  // test to the next.
  TestApp t;
};

TEST_F(SearchWindow, LoadsAsAFixedWindowWithThePromptAndTheFifteenNamesFocusInCombo1) {
  frmSearch* shown_w = Open();
  ASSERT_NE(shown_w, nullptr);
  frmSearch& w = *shown_w;
  EXPECT_TRUE(w.get_visible());
  EXPECT_EQ(w.get_title(), "Search");
  EXPECT_FALSE(w.get_resizable());
  EXPECT_TRUE(w.get_skip_taskbar_hint());
  EXPECT_FALSE(w.get_modal());
  EXPECT_EQ(w.get_transient_for(), nullptr);
  EXPECT_EQ(w.Combo1_Text(), frmSearch::kPrompt);
  EXPECT_EQ(ListOf(w), kNames);  // the prompt is text only, not an item
  EXPECT_EQ(w.Text1.get_text(), "");
  EXPECT_EQ(w.Frame1.get_label(), "Search");
  EXPECT_EQ(w.Label1.get_text(), "Enter Search");
  EXPECT_EQ(w.Label2.get_text(), "Search Engines");
  EXPECT_EQ(w.cmdSearch.get_label(), "Search");
  EXPECT_EQ(w.cmdNewSearch.get_label(), "New Search");

  // Tab order Combo1, Text1, cmdSearch, cmdNewSearch; the focus starts in Combo1.
  EXPECT_EQ(w.get_focus(), w.Combo1.get_entry());
  // Tests share one display, so another test's window may hold the keyboard;
  // the window's own focus chain is what Tab follows either way.
  ASSERT_TRUE(PumpUntil([&] { return w.get_mapped(); }));
  // The focus starts in Combo1's entry, so the first move lands on Text1 and the fourth comes
  // round to the entry again, which proves the chain closes.
  std::vector<Gtk::Widget*> order;
  for (int i = 0; i < 4; ++i) {
    // Handles what is already pending, so that each move starts from a settled focus.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_signal_emit_by_name(w.gobj(), "move-focus", GTK_DIR_TAB_FORWARD);  // what Tab does
    order.push_back(w.get_focus());
  }
  EXPECT_EQ(order, (std::vector<Gtk::Widget*>{&w.Text1, &w.cmdSearch, &w.cmdNewSearch, w.Combo1.get_entry()}));
  // Enter presses no default button, and the text boxes do not pass it on.
  EXPECT_EQ(w.get_default_widget(), nullptr);
  EXPECT_FALSE(w.Text1.get_activates_default());
  EXPECT_FALSE(w.Combo1.get_entry()->get_activates_default());

  // Every control stands inside the frame, none over another, the left
  // column at its designed left; the frame fills the window.
  const Gtk::Allocation frame = w.Frame1.get_allocation();
  EXPECT_EQ(frame.get_width(), w.layout.get_allocated_width());
  EXPECT_EQ(frame.get_height(), w.layout.get_allocated_height());
  const std::vector<Gtk::Widget*> controls = {&w.Label1, &w.Text1, &w.Label2, &w.Combo1, &w.cmdSearch,
                                              &w.cmdNewSearch};
  // Each pair is compared once by starting j after i: six controls give 15 pairs.
  for (size_t i = 0; i < controls.size(); ++i) {
    const Gtk::Allocation a = controls[i]->get_allocation();
    EXPECT_TRUE(a.get_x() >= frame.get_x() && a.get_y() >= frame.get_y() &&
                a.get_x() + a.get_width() <= frame.get_x() + frame.get_width() &&
                a.get_y() + a.get_height() <= frame.get_y() + frame.get_height())
        << "control " << i << " leaves the frame";
    for (size_t j = i + 1; j < controls.size(); ++j)
      EXPECT_FALSE(a.intersects(controls[j]->get_allocation())) << "controls " << i << " and " << j << " overlap";
  }
  // At 15 twips a pixel, 360 twips is 24 pixels.
  for (Gtk::Widget* left : std::vector<Gtk::Widget*>{&w.Label1, &w.Text1, &w.Label2, &w.Combo1})
    EXPECT_EQ(left->get_allocation().get_x(), TwipsToPixels(360));
  EXPECT_EQ(w.Label1.get_allocation().get_y(), TwipsToPixels(240));
  // The two buttons are designed alike: one width, at least the design's,
  // right edges in line.
  const Gtk::Allocation search = w.cmdSearch.get_allocation(), again = w.cmdNewSearch.get_allocation();
  EXPECT_EQ(search.get_width(), again.get_width());
  // The design sizes are lower bounds, so a larger font may widen the controls: 1215 twips asks
  // for at least 81 pixels.
  EXPECT_GE(search.get_width(), TwipsToPixels(1215));
  EXPECT_EQ(search.get_x() + search.get_width(), again.get_x() + again.get_width());
  EXPECT_GE(w.Frame1.get_allocated_width(), TwipsToPixels(5535));
  EXPECT_GE(w.Frame1.get_allocated_height(), TwipsToPixels(2055));
  // The two labels are bold.
  for (Gtk::Label* label : {&w.Label1, &w.Label2}) {
    // The attributes are compared as printed text. The printed string belongs to the caller, so it
    // is copied before being freed.
    char* printed = pango_attr_list_to_string(label->get_attributes().gobj());
    const std::string attributes = printed;
    g_free(printed);
    EXPECT_NE(attributes.find("weight bold"), std::string::npos) << attributes;
  }
}

// An unset engine does not stop the check for words, so the prompt with no words gives two boxes.
// Only an empty text counts as missing: a single space is searched as "+". Names must match
// exactly, so "google" and "Google " give neither a box nor a navigation, yet the window still
// hides.
TEST_F(SearchWindow, SearchTellsWhatIsMissingInOrderNavigatesWhenItCanAndHidesInEveryPath) {
  const std::string google_tail = "&meta=lr%3D%26hl%3Den&btnG=Google+Search";
  struct Case {
    std::string service, words;
    std::vector<std::string> titles;  // the boxes, in order
    std::vector<std::string> navigations;
  } cases[] = {
      {frmSearch::kPrompt, "cats", {"Select Engine"}, {}},
      {frmSearch::kPrompt, "", {"Select Engine", "Enter Word"}, {}},
      {"Google", "", {"Enter Word"}, {}},
      {"Google", " ", {}, {"http://www.google.com/search?q=+" + google_tail}},
      {"Google", "AT&T C#", {}, {"http://www.google.com/search?q=AT%26T+C%23" + google_tail}},
      {"Web Crawler", "cats", {}, {"http://www.webcrawler.com/cgi-bin/WebQuery?searchText=cats"}},
      {"google", "cats", {}, {}},
      {"Google ", "cats", {}, {}},
  };
  // The cases run on one window: each ends hidden, and Open shows it again. Both fields are set
  // every time, so nothing left by the case before matters.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.service + " / \"" + c.words + "\"");
    frmSearch* shown_w = Open();
    ASSERT_NE(shown_w, nullptr);
    frmSearch& w = *shown_w;
    // Cleared after Open, so that only the click's own boxes and calls are compared.
    t.boxes.asked.clear();
    t.web->calls.clear();
    w.Combo1_SetText(c.service);
    w.Text1.set_text(c.words);
    std::vector<bool> visible_at_box;
    // Notes the visibility at the moment of each box, which could not be told once the click has
    // returned.
    t.boxes.on_ask = [&](const AskedBox&) { visible_at_box.push_back(w.get_visible()); };

    w.cmdSearch_Click();

    EXPECT_EQ(BoxTitles(), c.titles);
    for (const auto& box : t.boxes.asked) {
      // Two texts are enough here, as the titles have just been checked against the case.
      EXPECT_EQ(box.text, box.title == "Select Engine" ? "Please select a search engine to search"
                                                       : "Please enter at least 1 word to search for");
      EXPECT_EQ(box.icon, MsgIcon::Information);
      EXPECT_EQ(box.buttons, MsgButtons::OK);
    }
    EXPECT_EQ(visible_at_box, std::vector<bool>(c.titles.size(), true));  // the boxes come before the hiding
    EXPECT_EQ(t.web->navigations(), c.navigations);
    EXPECT_FALSE(w.get_visible());
    EXPECT_EQ(t.app.windows.existing<frmSearch>(), &w);  // hidden, not unloaded
    // The callback refers to visible_at_box, which ends with this pass of the loop, so it must not
    // outlive it.
    t.boxes.on_ask = nullptr;
  }
}

TEST_F(SearchWindow, AServiceChosenFromTheListIsSearched) {
  frmSearch* shown_w = Open();
  ASSERT_NE(shown_w, nullptr);
  frmSearch& w = *shown_w;
  w.Combo1.set_active(11);
  EXPECT_EQ(w.Combo1_Text(), "Go To");
  w.Text1.set_text("x");
  // Emits the button's own signal instead of calling the handler, so the connection between them
  // is tested too.
  w.cmdSearch.clicked();
  EXPECT_TRUE(t.boxes.asked.empty());
  // Stops the test unless there is exactly one navigation, which keeps the index below in range.
  ASSERT_EQ(t.web->navigations().size(), 1u);
  EXPECT_TRUE(t.web->navigations()[0].ends_with("&Keywords=x&Find+It%21.x=15&Find+It%21.y=26"));
  EXPECT_FALSE(w.get_visible());
}

TEST_F(SearchWindow, NewSearchClearsTheWordsRestoresThePromptAndStaysOpen) {
  frmSearch* shown_w = Open();
  ASSERT_NE(shown_w, nullptr);
  frmSearch& w = *shown_w;
  w.Combo1.set_active(2);
  w.Text1.set_text("old words");
  w.cmdNewSearch.clicked();
  EXPECT_EQ(w.Text1.get_text(), "");
  EXPECT_EQ(w.Combo1_Text(), frmSearch::kPrompt);
  EXPECT_EQ(ListOf(w), kNames);
  EXPECT_TRUE(w.get_visible());
  EXPECT_TRUE(t.boxes.asked.empty());
  // No call of any kind is allowed, not just no navigation, and this covers the opening too, since
  // the records were last cleared in SetUp.
  EXPECT_TRUE(t.web->calls.empty());
}

TEST_F(SearchWindow, ReopenedAfterHidingKeepsItsContentsAfterTheCloseBoxStartsAfresh) {
  frmSearch* shown_w = Open();
  ASSERT_NE(shown_w, nullptr);
  frmSearch& w = *shown_w;
  w.Text1.set_text("kept words");
  w.cmdSearch_Click();  // the prompt is still there: one box, then hidden
  ASSERT_FALSE(w.get_visible());

  // The toolbar is a second way in and must reach the same hidden window, not make another.
  t.app.windows.get<frmBrowser>().tbToolBar_ButtonClick("Search");
  EXPECT_EQ(t.app.windows.existing<frmSearch>(), &w);
  EXPECT_TRUE(w.get_visible());
  EXPECT_EQ(w.Text1.get_text(), "kept words");
  EXPECT_EQ(w.Combo1_Text(), frmSearch::kPrompt);
  EXPECT_EQ(ListOf(w), kNames);

  // Text that is neither the prompt nor a service: a reload would replace it with the prompt.
  w.Combo1_SetText("typed text");
  Open();  // shown while visible: nothing reloads
  EXPECT_EQ(w.Combo1_Text(), "typed text");
  EXPECT_EQ(ListOf(w), kNames);

  w.close();  // the close box
  // Closing is finished by the main loop, so the test waits for the registry to let go of the
  // window; w must not be used after this.
  ASSERT_TRUE(PumpUntil([&] { return t.app.windows.existing<frmSearch>() == nullptr; }));
  frmSearch* shown_again = Open();
  ASSERT_NE(shown_again, nullptr);
  frmSearch& again = *shown_again;
  EXPECT_TRUE(again.get_visible());
  EXPECT_EQ(again.Text1.get_text(), "");
  EXPECT_EQ(again.Combo1_Text(), frmSearch::kPrompt);
  EXPECT_EQ(ListOf(again), kNames);
}

TEST_F(SearchWindow, CentredWhenLoadedAndBackInItsOwnPlaceWhenShownAgain) {
  frmSearch* shown_w = Open();
  ASSERT_NE(shown_w, nullptr);
  frmSearch& w = *shown_w;
  Gdk::Rectangle screen;
  auto monitor = w.get_display()->get_primary_monitor();
  // A display may name no primary monitor; the first one then stands in.
  if (!monitor) monitor = w.get_display()->get_monitor(0);
  ASSERT_TRUE(monitor);
  monitor->get_geometry(screen);
  // No window manager here: the client area is the whole window.
  const Size outer = w.ClientSize();
  EXPECT_GE(outer.Width, frmSearch::kWidth);
  EXPECT_GE(outer.Height, frmSearch::kHeight);
  // Uses the window's actual size, which may exceed the design's. The centring is worked out in
  // twips, and the monitor's own offset is added in pixels afterwards, so a monitor that does not
  // start at 0 still works.
  const int x = screen.get_x() + TwipsToPixels(CentredOrigin(PixelsToTwips(screen.get_width()), outer.Width));
  const int y = screen.get_y() + TwipsToPixels(CentredOrigin(PixelsToTwips(screen.get_height()), outer.Height));
  const auto position = [&] {
    int px = -1, py = -1;
    w.get_position(px, py);
    return std::pair{px, py};
  };
  EXPECT_TRUE(PumpUntil([&] { return w.get_mapped() && position() == std::pair{x, y}; }))
      << position().first << "," << position().second << " wanted " << x << "," << y;

  w.move(40, 30);  // the user drags it away
  // The move has to arrive before the window is hidden, or the place to come back to would not yet
  // be 40, 30.
  ASSERT_TRUE(PumpUntil([&] { return position() == std::pair{40, 30}; }));
  w.cmdNewSearch_Click();
  bool unmapped = false;
  // Returns false so that the event goes on to the other handlers.
  sigc::connection unmap = w.signal_unmap_event().connect([&](GdkEventAny*) { unmapped = true; return false; });
  w.hide();
  // Waits for the display's own event, so that the opening below is a real second showing and not
  // a hide and show run together.
  EXPECT_TRUE(PumpUntil([&] { return unmapped; })) << "the display took the window down";
  unmap.disconnect();
  Open();
  EXPECT_TRUE(PumpUntil([&] { return w.get_mapped() && position() == std::pair{40, 30}; }))
      << position().first << "," << position().second;
}

}  // namespace
}  // namespace tarnwick::test
