// The Favorites menu and the favorites panel on the main window, with a fake
// web control and scripted message boxes.
#include "browser/frm_browser.h"
#include "platform/toolkit/twips.h"
#include "support/files.h"
#include "support/gui.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

using test::AskedBox;
using test::FileSizeLimit;
using test::PumpUntil;
using test::TestApp;
using Entries = std::vector<std::string>;

constexpr const char* kFile = "Favorites/Favorites.ini";

std::string FileOf(const Entries& entries) {
  std::string bytes;
  for (const auto& e : entries) bytes += "\"" + e + "\"\r\n";
  return bytes;
}

std::string NumberedFile(std::size_t count) {
  Entries entries;
  for (std::size_t i = 0; i < count; ++i) entries.push_back("http://n" + std::to_string(i) + ".test/");
  return FileOf(entries);
}

Entries Items(const ListBox& list) {
  Entries items;
  for (int i = 0; i < list.ListCount(); ++i) items.push_back(list.List(i));
  return items;
}

class FavoritesPanel : public ::testing::Test {
 protected:
  FavoritesPanel() {
    t.dir.write("HomePage/HomePage.ini", "[DefaultPage]\r\nHomePage=http://home.test/\r\n");
    w = &t.app.windows.get<frmBrowser>();
    t.web->calls.clear();
  }

  // What the user sees: "closed", "view" or "delete", with the web control's
  // width in twips.
  std::string Panel() const {
    std::string state;
    const bool view = w->FrameFavorites.List1.get_visible(), del = w->FrameFavorites.List2.get_visible();
    if (!w->FrameFavorites.get_visible()) state = "closed";
    else if (view && !del) state = "view";
    else if (del && !view) state = "delete";
    else state = "both lists or neither";
    return state + " " + std::to_string(static_cast<int>(t.web->width));
  }

  ListBox& List1() { return w->FrameFavorites.List1; }
  ListBox& List2() { return w->FrameFavorites.List2; }
  std::string Address() { return w->cboAddress.get_entry()->get_text(); }

  TestApp t;
  frmBrowser* w = nullptr;
};

TEST_F(FavoritesPanel, WalksThroughItsStates) {
  t.dir.write(kFile, FileOf({"http://a.test/", "http://b.test/"}));
  EXPECT_EQ(Panel(), "closed 11880");

  w->mnuViewFavorites_Click();
  EXPECT_EQ(Panel(), "view 9480");
  EXPECT_EQ(Items(List1()), (Entries{"http://a.test/", "http://b.test/"}));

  w->mnuDeleteFavorite_Click();
  EXPECT_EQ(Panel(), "delete 9480");
  EXPECT_EQ(Items(List2()), (Entries{"http://a.test/", "http://b.test/"}));

  w->mnuViewFavorites_Click();
  EXPECT_EQ(Panel(), "view 9480");
  w->cmdFavsClose_Click();
  EXPECT_EQ(Panel(), "closed 11880");

  w->mnuDeleteFavorite_Click();
  EXPECT_EQ(Panel(), "delete 9480");
  w->cmdFavsClose_Click();
  EXPECT_EQ(Panel(), "closed 11880");

  // Opening a favorite: into the address box (not its drop-down list), off
  // to the web control, the busy timer on, the panel closed.
  w->mnuViewFavorites_Click();
  List1().SetListIndex(1);
  w->List1_DblClick();
  EXPECT_EQ(Panel(), "closed 11880");
  EXPECT_EQ(Address(), "http://b.test/");
  EXPECT_EQ(t.web->navigations(), Entries{"http://b.test/"});
  EXPECT_TRUE(w->timTimer.Enabled);
  EXPECT_EQ(w->cboAddress.get_model()->children().size(), 0u);

  // A confirmed delete closes the panel.
  w->mnuDeleteFavorite_Click();
  List2().SetListIndex(0);
  t.boxes.Answer(MsgAnswer::Yes);
  w->List2_DblClick();
  EXPECT_EQ(Panel(), "closed 11880");
  EXPECT_EQ(t.dir.read(kFile), FileOf({"http://b.test/"}));

  // An empty file opens an empty panel.
  t.dir.write(kFile, "");
  w->mnuViewFavorites_Click();
  EXPECT_EQ(Panel(), "view 9480");
  EXPECT_EQ(List1().ListCount(), 0);
}

TEST_F(FavoritesPanel, AFailedReadLeavesThePanelAsItWas) {
  struct Failure {
    const char* name;
    std::function<void(const test::TempAppDir&)> make;
    int entries_listed;
  };
  const Failure failures[] = {
      {"no file", [](const test::TempAppDir& d) { std::filesystem::remove(d.file(kFile)); }, 0},
      {"no folder", [](const test::TempAppDir& d) { std::filesystem::remove_all(d.file("Favorites")); }, 0},
      {"1002 entries", [](const test::TempAppDir& d) { d.write(kFile, NumberedFile(1002)); }, 1001},
  };
  const char* starts[] = {"closed", "view", "delete"};
  for (const Failure& f : failures) {
    for (const std::string start : starts) {
      SCOPED_TRACE(std::string(f.name) + ", panel " + start);
      std::filesystem::create_directory(t.dir.file("Favorites"));
      t.dir.write(kFile, FileOf({"http://kept.test/"}));
      w->cmdFavsClose_Click();
      if (start == "view") w->mnuViewFavorites_Click();
      if (start == "delete") w->mnuDeleteFavorite_Click();
      const std::string before = Panel();
      ASSERT_EQ(before.substr(0, start.size()), start);
      f.make(t.dir);

      w->mnuViewFavorites_Click();
      EXPECT_EQ(Panel(), before);
      EXPECT_EQ(List1().ListCount(), f.entries_listed);
      w->mnuDeleteFavorite_Click();
      EXPECT_EQ(Panel(), before);
      EXPECT_EQ(List2().ListCount(), f.entries_listed);
    }
  }
  EXPECT_TRUE(t.boxes.asked.empty()) << "a failed read shows no message";
}

TEST_F(FavoritesPanel, AddAsksAndStoresTheAddressAsItIsAfterTheQuestion) {
  t.dir.write(kFile, FileOf({"http://a.test/"}));
  w->mnuViewFavorites_Click();
  w->cboAddress.get_entry()->set_text("http://x.test/");
  t.boxes.on_ask = [&](const AskedBox&) { w->cboAddress.get_entry()->set_text("http://y.test/"); };
  t.boxes.Answer(MsgAnswer::Yes);
  w->mnuAddToFavorites_Click();

  ASSERT_EQ(t.boxes.asked.size(), 1u);
  const AskedBox& box = t.boxes.asked[0];
  EXPECT_EQ(box.text, "Do You Wish To Add http://x.test/ To Your Favorites List ");
  EXPECT_EQ(box.title, " Information. ");
  EXPECT_EQ(box.icon, MsgIcon::Information);
  EXPECT_EQ(box.buttons, MsgButtons::YesNo);
  EXPECT_EQ(t.dir.read(kFile), FileOf({"http://a.test/", "http://y.test/"}));

  // The open panel is not refreshed until the list is asked for again.
  EXPECT_EQ(Panel(), "view 9480");
  EXPECT_EQ(Items(List1()), Entries{"http://a.test/"});
  w->mnuViewFavorites_Click();
  EXPECT_EQ(Items(List1()), (Entries{"http://a.test/", "http://y.test/"}));

  // An empty address is stored as it is.
  t.boxes.on_ask = [&](const AskedBox&) { w->cboAddress.get_entry()->set_text(""); };
  t.boxes.Answer(MsgAnswer::Yes);
  w->mnuAddToFavorites_Click();
  EXPECT_EQ(t.dir.read(kFile), FileOf({"http://a.test/", "http://y.test/", ""}));
}

TEST_F(FavoritesPanel, NoAnswersChangeNothing) {
  const std::string file = FileOf({"http://a.test/", "http://b.test/"});
  t.dir.write(kFile, file);
  w->cboAddress.get_entry()->set_text("http://c.test/");
  t.boxes.Answer(MsgAnswer::No);
  w->mnuAddToFavorites_Click();
  EXPECT_EQ(t.dir.read(kFile), file);

  w->mnuDeleteFavorite_Click();
  List2().SetListIndex(1);
  t.boxes.Answer(MsgAnswer::No);
  w->List2_DblClick();
  ASSERT_EQ(t.boxes.asked.size(), 2u);
  const AskedBox& box = t.boxes.asked[1];
  EXPECT_EQ(box.text, "Are You Sure You Would Like To Delete  http://b.test/  From Your Favorites List");
  EXPECT_EQ(box.title, "Information.");
  EXPECT_EQ(box.icon, MsgIcon::Information);
  EXPECT_EQ(box.buttons, MsgButtons::YesNo);
  EXPECT_EQ(t.dir.read(kFile), file);
  EXPECT_EQ(Items(List2()), (Entries{"http://a.test/", "http://b.test/"}));
  EXPECT_EQ(Panel(), "delete 9480");
}

TEST_F(FavoritesPanel, DeletingTheThirdOfFiveKeepsTheOtherFourInOrder) {
  const Entries five = {"http://1.test/", "http://2.test/", "http://3.test/", "http://4.test/", "http://5.test/"};
  t.dir.write(kFile, FileOf(five));
  w->mnuDeleteFavorite_Click();
  w->mnuDeleteFavorite_Click();  // chosen twice: each entry still shows once
  EXPECT_EQ(Items(List2()), five);

  List2().SetListIndex(2);
  t.boxes.Answer(MsgAnswer::Yes);
  w->List2_DblClick();
  EXPECT_EQ(t.dir.read(kFile), FileOf({"http://1.test/", "http://2.test/", "http://4.test/", "http://5.test/"}));
  EXPECT_EQ(Panel(), "closed 11880");
}

TEST_F(FavoritesPanel, AnEmptyEntryVanishesAtTheNextDelete) {
  t.dir.write(kFile, FileOf({"http://a.test/", "", "http://b.test/", "http://c.test/"}));
  w->mnuDeleteFavorite_Click();
  EXPECT_EQ(Items(List2()), (Entries{"http://a.test/", "", "http://b.test/", "http://c.test/"}));
  List2().SetListIndex(3);
  t.boxes.Answer(MsgAnswer::Yes);
  w->List2_DblClick();
  EXPECT_EQ(t.dir.read(kFile), FileOf({"http://a.test/", "http://b.test/"}));
}

TEST_F(FavoritesPanel, AFailedRewriteKeepsThePanelOpenAndTheFileWhole) {
  const std::string file = FileOf({"http://a.test/", "http://b.test/", "http://c.test/"});
  t.dir.write(kFile, file);
  w->mnuDeleteFavorite_Click();
  List2().SetListIndex(0);
  t.boxes.Answer(MsgAnswer::Yes);
  {
    FileSizeLimit limit(8);
    w->List2_DblClick();
  }
  EXPECT_EQ(t.dir.read(kFile), file);
  EXPECT_EQ(Panel(), "delete 9480");
  EXPECT_EQ(Items(List2()), (Entries{"", "http://b.test/", "http://c.test/"}));
  EXPECT_EQ(t.boxes.asked.size(), 1u) << "only the question";
}

TEST_F(FavoritesPanel, ADoubleClickWithNothingSelectedDoesNothing) {
  const std::string file = FileOf({"http://a.test/"});
  t.dir.write(kFile, file);
  w->mnuViewFavorites_Click();
  List1().SetListIndex(-1);
  w->List1_DblClick();
  EXPECT_EQ(Panel(), "view 9480");
  EXPECT_TRUE(t.web->calls.empty());
  EXPECT_FALSE(w->timTimer.Enabled);

  w->mnuDeleteFavorite_Click();
  List2().SetListIndex(-1);
  w->List2_DblClick();
  EXPECT_EQ(Panel(), "delete 9480");
  EXPECT_TRUE(t.boxes.asked.empty());
  EXPECT_EQ(t.dir.read(kFile), file);
}

TEST_F(FavoritesPanel, AClickMakesTheSelectedAddressTheTooltip) {
  t.dir.write(kFile, FileOf({"http://a.test/", "http://b.test/a/long/path?q=1"}));
  w->mnuViewFavorites_Click();
  EXPECT_EQ(List1().ToolTipText(), "");
  List1().SetListIndex(1);
  w->List1_Click();
  EXPECT_EQ(List1().ToolTipText(), "http://b.test/a/long/path?q=1");
  List1().SetListIndex(0);
  w->List1_Click();
  EXPECT_EQ(List1().ToolTipText(), "http://a.test/");
}

// Addresses wider than the panel are shortened in the middle and never widen
// it; the tooltip follows the selection as the keys move it; a line above
// each list says what a double-click does there.
TEST_F(FavoritesPanel, WideAddressesKeyboardSelectionAndWhatADoubleClickDoesShow) {
  const std::string wide = "http://host.test/" + std::string(200, 'p') + "/end.html";
  t.dir.write(kFile, FileOf({"http://a.test/", wide, "http://c.test/"}));
  w->mnuViewFavorites_Click();
  Gtk::Widget& panel = w->FrameFavorites;
  ASSERT_TRUE(PumpUntil([&] { return List1().view().get_mapped() && List1().view().get_allocated_width() > 1; }));
  EXPECT_LE(panel.get_allocated_width(), TwipsToPixels(2415) + 2);
  auto hadjustment = List1().get_hadjustment();
  EXPECT_LE(hadjustment->get_upper(), hadjustment->get_page_size()) << "no sideways scrolling";
  // The wide one keeps its host and the end of its path; the others show whole.
  EXPECT_EQ(List1().Shown(0), "http://a.test/");
  const std::string shown = List1().Shown(1);
  const std::size_t host = shown.find("host.test/…");
  ASSERT_TRUE(host == 0 || host == 7) << shown;  // with or without "http://"
  const std::string end = shown.substr(host + std::string("host.test/…").size());
  EXPECT_FALSE(end.empty()) << shown;
  EXPECT_EQ(wide.substr(wide.size() - end.size()), end) << shown;

  // Down and Up in the list: the tooltip is the selected address, whole.
  // The window gets the keyboard focus as the window manager would give it.
  test::FocusWindow(GTK_WIDGET(w->gobj()));
  List1().view().grab_focus();
  List1().view().set_cursor(Gtk::TreeModel::Path("0"));
  EXPECT_EQ(List1().ToolTipText(), "http://a.test/");
  const std::pair<guint, std::string> steps[] = {{GDK_KEY_Down, wide}, {GDK_KEY_Down, "http://c.test/"},
                                                 {GDK_KEY_Up, wide}};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    test::SendKey(GTK_WIDGET(List1().view().gobj()), steps[i].first);
    EXPECT_EQ(List1().Text(), steps[i].second) << i;
    EXPECT_EQ(List1().ToolTipText(), steps[i].second) << i;
  }

  // The line above the list.
  const auto use_shown_above = [&](ListBox& list) {
    Gtk::Label& use = w->FrameFavorites.lblListUse;
    return use.get_mapped() && use.get_allocation().get_y() + use.get_allocated_height() <= list.get_allocation().get_y();
  };
  EXPECT_EQ(w->FrameFavorites.lblListUse.get_text(), "Double-click an address to open it.");
  EXPECT_TRUE(PumpUntil([&] { return use_shown_above(List1()); }));
  w->mnuDeleteFavorite_Click();
  EXPECT_EQ(w->FrameFavorites.lblListUse.get_text(), "Double-click an address to delete it from your favorites.");
  EXPECT_TRUE(PumpUntil([&] { return List2().get_mapped() && use_shown_above(List2()); }));
  EXPECT_EQ(List2().ToolTipText(), "");
  List2().SetListIndex(1);
  EXPECT_EQ(List2().ToolTipText(), wide);
  // Opened afresh, nothing is selected, so no old address is the tooltip.
  w->mnuViewFavorites_Click();
  EXPECT_EQ(List1().ToolTipText(), "");
}

// The two lists share one place: switching between View and Delete moves
// neither list's top, although the line above says more in Delete, and each
// keeps its designed height (the view list 195 twips the shorter).
TEST_F(FavoritesPanel, ViewAndDeleteShowTheirListInTheSamePlace) {
  t.dir.write(kFile, FileOf({"http://a.test/", "http://b.test/"}));
  const auto place_of = [&](ListBox& list) {
    EXPECT_TRUE(PumpUntil([&] { return list.get_mapped() && list.get_allocated_height() > 1; }));
    // Lays the window out for the new text now, as its next idle would.
    w->check_resize();
    const Gtk::Allocation settled = list.get_allocation();
    return std::pair{settled.get_y(), settled.get_height()};
  };
  w->mnuViewFavorites_Click();
  const auto view = place_of(List1());
  w->mnuDeleteFavorite_Click();
  const auto del = place_of(List2());
  w->mnuViewFavorites_Click();
  const auto view_again = place_of(List1());
  EXPECT_EQ(del.first, view.first) << "top";
  EXPECT_EQ(del.second - view.second, TwipsToPixels(5715 - 5520)) << "heights";
  EXPECT_EQ(view_again, view);
}

// In the panel's real width and font, favorites that differ near their end
// still look different, and one that fits once its scheme is dropped shows
// whole.
TEST_F(FavoritesPanel, FavoritesThatDifferLookDifferentInTheList) {
  const Entries favorites = {"https://github.com/a/b/issues/12", "https://github.com/a/b/issues/13",
                             "https://docs.python.org/3/library/os.html", "https://docs.python.org/3/library/sys.html",
                             "https://docs.python.org/3/tutorial/index.html", "https://example.com/a",
                             "https://www.example.com/a"};
  t.dir.write(kFile, FileOf(favorites));
  w->mnuViewFavorites_Click();
  ASSERT_TRUE(PumpUntil([&] { return List1().view().get_mapped() && List1().view().get_allocated_width() > 1; }));
  Entries shown;
  for (int i = 0; i < List1().ListCount(); ++i) shown.push_back(List1().Shown(i));
  for (std::size_t i = 0; i + 2 < shown.size(); ++i)
    for (std::size_t j = i + 1; j < shown.size(); ++j)
      EXPECT_NE(shown[i], shown[j]) << favorites[i] << " and " << favorites[j];
  EXPECT_EQ(shown[5], "example.com/a");
  EXPECT_EQ(shown[6], "example.com/a");
}

// A favorite of megabytes keeps the panel usable: its row is shortened and
// its tooltip shows its start, while the tooltip text is still the whole
// address.
TEST_F(FavoritesPanel, AHugeAddressIsShownShortAndItsTooltipByItsStart) {
  const std::string huge = "http://host.test/" + std::string(2'000'000, 'p');
  t.dir.write(kFile, FileOf({"http://a.test/", huge}));
  w->mnuViewFavorites_Click();
  ASSERT_TRUE(PumpUntil([&] { return List1().view().get_mapped() && List1().view().get_allocated_width() > 1; }));
  EXPECT_EQ(List1().Shown(1).rfind("host.test/…p", 0), 0u) << List1().Shown(1).substr(0, 100);
  List1().SetListIndex(1);
  w->List1_Click();
  EXPECT_EQ(List1().ToolTipText(), huge);
  const std::string tip = List1().view().get_tooltip_text();
  EXPECT_LT(tip.size(), 10'000u);
  EXPECT_EQ(tip, huge.substr(0, 2000) + "…");
  List1().SetListIndex(0);
  w->List1_Click();
  EXPECT_EQ(List1().view().get_tooltip_text(), "http://a.test/");
}

// The keys follow the panel: opened, it has them in its list, with the first
// address under the keyboard's cursor and none chosen; Enter there opens
// that one; closed, the page has them. A screen reader reads each row by
// its whole address, however short the text drawn.
TEST_F(FavoritesPanel, FocusFollowsThePanelAndRowsAreReadByTheirWholeAddress) {
  const std::string wide = "http://host.test/" + std::string(300, 'p') + "/end.html";
  t.dir.write(kFile, FileOf({wide, "http://b.test/"}));
  test::FocusWindow(GTK_WIDGET(w->gobj()));
  w->mnuViewFavorites_Click();
  EXPECT_TRUE(List1().view().is_focus());
  EXPECT_EQ(List1().ListIndex(), -1);
  ASSERT_TRUE(PumpUntil([&] { return List1().view().get_mapped() && List1().view().get_allocated_width() > 1; }));
  ASSERT_NE(List1().Shown(0), wide);

  AtkObject* table = gtk_widget_get_accessible(GTK_WIDGET(List1().view().gobj()));
  ASSERT_TRUE(ATK_IS_TABLE(table));
  for (const auto& [row, name] : {std::pair{0, wide}, std::pair{1, std::string("http://b.test/")}}) {
    AtkObject* cell = atk_table_ref_at(ATK_TABLE(table), row, 0);
    ASSERT_TRUE(cell) << row;
    EXPECT_EQ(std::string(atk_object_get_name(cell)), name) << row;
    g_object_unref(cell);
  }

  test::SendKey(GTK_WIDGET(w->gobj()), GDK_KEY_Return);
  ASSERT_FALSE(t.web->navigations().empty());
  EXPECT_EQ(t.web->navigations().back(), wide);
  EXPECT_EQ(Panel(), "closed 11880");
  EXPECT_TRUE(t.web->widget().is_focus());

  // Closed with its "X" button from the keyboard too.
  w->mnuDeleteFavorite_Click();
  EXPECT_TRUE(List2().view().is_focus());
  w->FrameFavorites.cmdFavsClose.grab_focus();
  test::SendKey(GTK_WIDGET(w->gobj()), GDK_KEY_space);
  // A button pressed from the keyboard shows itself pressed for a moment.
  EXPECT_TRUE(PumpUntil([&] { return Panel() == "closed 11880"; }));
  EXPECT_TRUE(t.web->widget().is_focus());
}

TEST_F(FavoritesPanel, AddRefusesWhenTheListIsFull) {
  for (const std::size_t count : {1001u, 1002u}) {
    SCOPED_TRACE(count);
    t.boxes.asked.clear();
    t.dir.write(kFile, NumberedFile(count));
    w->cboAddress.get_entry()->set_text("http://more.test/");
    w->mnuAddToFavorites_Click();  // no question is scripted: none may come
    ASSERT_EQ(t.boxes.asked.size(), 1u);
    EXPECT_EQ(t.boxes.asked[0].icon, MsgIcon::Warning);
    EXPECT_EQ(t.boxes.asked[0].buttons, MsgButtons::OK);
    EXPECT_NE(t.boxes.asked[0].text.find("full"), std::string::npos) << t.boxes.asked[0].text;
    EXPECT_NE(t.boxes.asked[0].text.find("1001"), std::string::npos) << t.boxes.asked[0].text;
    EXPECT_EQ(t.dir.read(kFile), NumberedFile(count));
  }
}

TEST_F(FavoritesPanel, AddWarnsWhenTheFavoriteCouldNotBeSaved) {
  std::filesystem::remove_all(t.dir.file("Favorites"));
  w->cboAddress.get_entry()->set_text("http://lost.test/");
  t.boxes.Answer(MsgAnswer::Yes);
  w->mnuAddToFavorites_Click();
  ASSERT_EQ(t.boxes.asked.size(), 2u);
  const AskedBox& warning = t.boxes.asked[1];
  EXPECT_EQ(warning.icon, MsgIcon::Warning);
  EXPECT_EQ(warning.buttons, MsgButtons::OK);
  EXPECT_NE(warning.text.find("not saved"), std::string::npos) << warning.text;
  EXPECT_FALSE(t.dir.exists("Favorites")) << "the folder is never created";
}

TEST_F(FavoritesPanel, ThePageEndsWhereThePanelBegins) {
  t.dir.write(kFile, FileOf({"http://a.test/"}));
  Gtk::Widget& page = t.web->widget();
  Gtk::Widget& panel = w->FrameFavorites;
  const auto right_edge = [](const Gtk::Widget& widget) {
    return widget.get_allocation().get_x() + widget.get_allocation().get_width();
  };
  // Closed: the page fills the page area.
  const auto fills = [&] { return page.get_allocated_width() > 100 && right_edge(page) == right_edge(w->pageArea); };
  ASSERT_TRUE(PumpUntil(fills));
  const int full = page.get_allocated_width();

  // Open: the page ends at the panel's left edge; the panel is at the right.
  w->mnuViewFavorites_Click();
  EXPECT_TRUE(PumpUntil([&] {
    return panel.get_mapped() && page.get_allocated_width() < full &&
           right_edge(page) == panel.get_allocation().get_x() && right_edge(panel) == right_edge(w->pageArea);
  })) << "page " << page.get_allocation().get_x() << "+" << page.get_allocated_width() << ", panel "
      << panel.get_allocation().get_x() << "+" << panel.get_allocated_width();
  EXPECT_GE(panel.get_allocated_width(), TwipsToPixels(2415));

  w->cmdFavsClose_Click();
  EXPECT_TRUE(PumpUntil([&] { return fills() && page.get_allocated_width() == full; }));
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// The panel's widgets raise the handlers as the toolkit delivers the user's
// actions: a click on an entry, a double click (row activation), the "X".
TEST_F(FavoritesPanel, TheToolkitsEventsReachTheHandlers) {
  t.dir.write(kFile, FileOf({"http://first.test/", "http://second.test/"}));
  w->mnuViewFavorites_Click();
  ListBox& list = w->FrameFavorites.List1;
  list.SetListIndex(1);
  GdkEvent* release = gdk_event_new(GDK_BUTTON_RELEASE);
  release->button.button = 1;
  release->button.window = GDK_WINDOW(g_object_ref(w->get_window()->gobj()));
  gtk_widget_event(GTK_WIDGET(list.view().gobj()), release);
  gdk_event_free(release);
  EXPECT_EQ(list.ToolTipText(), "http://second.test/");

  list.view().row_activated(Gtk::TreeModel::Path("1"), *list.view().get_column(0));
  EXPECT_EQ(t.web->navigations(), Entries{"http://second.test/"});
  EXPECT_EQ(Panel(), "closed 11880");

  w->mnuDeleteFavorite_Click();
  ASSERT_EQ(Panel(), "delete 9480");
  g_signal_emit_by_name(w->FrameFavorites.cmdFavsClose.gobj(), "clicked");
  EXPECT_EQ(Panel(), "closed 11880");
}

}  // namespace
}  // namespace tarnwick
