// The address box's suggestions, typed from the keyboard: the addresses
// typed before come first, then the history's best matches; the text and the
// caret stay; Down moves into the list, Enter opens the one chosen, Esc
// closes the list.
#include "browser/frm_browser.h"
#include "history/history_store.h"
#include "support/gui.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnwick::test {
namespace {

bool HoldsTreeView(GtkWidget* widget) {
  if (GTK_IS_TREE_VIEW(widget)) return true;
  if (!GTK_IS_CONTAINER(widget)) return false;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  bool holds = false;
  for (GList* c = children; c && !holds; c = c->next) holds = HoldsTreeView(GTK_WIDGET(c->data));
  g_list_free(children);
  return holds;
}

// The drop-down of suggestions, while it shows.
GtkWindow* SuggestionList() {
  return FindToplevel([](GtkWindow* window) {
    return gtk_window_get_window_type(window) == GTK_WINDOW_POPUP && gtk_widget_get_mapped(GTK_WIDGET(window)) &&
           HoldsTreeView(GTK_WIDGET(window));
  });
}

struct AddressSuggestionsFocus : ::testing::Test {
  void SetUp() override {
    history.Open(t.dir.file("History/history.sqlite"));
    const int64_t now = g_get_real_time();
    for (int i = 0; i < 3; ++i) history.Record("https://news.example.org/today", "News", false, now - 100 + i);
    history.Record("https://weather.example.org/", "Weather", false, now - 10);
    history.Record("https://elsewhere.test/", "Elsewhere", false, now - 5);
    history.Flush();
    t.app.history = &history;
    b = &t.app.windows.get<frmBrowser>();
    // A page typed and shown earlier: the first of the box's own list.
    t.web->url = "https://typed.example.org/";
    t.web->title = "Typed";
    t.web->NavigateComplete2.emit(t.web->url);
    ASSERT_TRUE(PumpUntil([&] { return b->get_mapped(); }));
    FocusWindow(GTK_WIDGET(b->gobj()));
    entry = b->cboAddress.get_entry();
    entry->grab_focus();
    entry->set_text("");
  }
  void TearDown() override {
    t.app.windows.clear();
    t.app.history = nullptr;
  }
  void Type(const std::string& text) {
    for (const char c : text) SendKey(GTK_WIDGET(entry->gobj()), gdk_unicode_to_keyval(static_cast<guint32>(c)));
  }
  TestApp t;
  HistoryStore history;
  frmBrowser* b = nullptr;
  Gtk::Entry* entry = nullptr;
};

TEST_F(AddressSuggestionsFocus, TypedAddressesComeFirstThenTheHistorysAndTheTextStays) {
  Type("example");
  const std::vector<std::string> expected{"https://typed.example.org/", "https://news.example.org/today",
                                          "https://weather.example.org/"};
  ASSERT_TRUE(PumpUntil([&] { return b->addressSuggestions->Offered() == expected && SuggestionList(); }, 5000))
      << ::testing::PrintToString(b->addressSuggestions->Offered());
  EXPECT_EQ(entry->get_text(), "example");
  EXPECT_EQ(entry->get_position(), 7);
  // Down moves into the list without touching the text; Enter opens the one chosen.
  SendKey(GTK_WIDGET(entry->gobj()), GDK_KEY_Down);
  SendKey(GTK_WIDGET(entry->gobj()), GDK_KEY_Down);
  EXPECT_EQ(entry->get_text(), "example");
  t.web->calls.clear();
  SendKey(GTK_WIDGET(entry->gobj()), GDK_KEY_Return);
  EXPECT_EQ(t.web->navigations(), std::vector<std::string>{"https://news.example.org/today"});
  EXPECT_TRUE(PumpUntil([&] { return !SuggestionList(); }, 3000));
}

TEST_F(AddressSuggestionsFocus, EscClosesTheListAndEnterWithoutAChoiceOpensWhatWasTyped) {
  Type("weather");
  ASSERT_TRUE(PumpUntil([&] { return SuggestionList() != nullptr; }, 5000));
  EXPECT_EQ(b->addressSuggestions->Offered(), std::vector<std::string>{"https://weather.example.org/"});
  SendKey(GTK_WIDGET(entry->gobj()), GDK_KEY_Escape);
  EXPECT_TRUE(PumpUntil([&] { return !SuggestionList(); }, 3000));
  EXPECT_EQ(entry->get_text(), "weather");
  // Text that nothing holds offers nothing.
  Type("zzz");
  PumpPending();
  EXPECT_TRUE(b->addressSuggestions->Offered().empty());
  t.web->calls.clear();
  SendKey(GTK_WIDGET(entry->gobj()), GDK_KEY_Return);
  ASSERT_EQ(t.web->navigations().size(), 1u);
  EXPECT_NE(t.web->navigations()[0].find("weatherzzz"), std::string::npos) << t.web->navigations()[0];
}

}  // namespace
}  // namespace tarnwick::test
