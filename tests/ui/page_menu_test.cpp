// The Page menu on a fake web control: the find bar and its keys, and zoom.
#include "browser/frm_browser.h"
#include "platform/engine/zoom.h"
#include "support/gui.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/label.h>
#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::SendKey;
using test::TestApp;

struct PageMenu : ::testing::Test {
  void SetUp() override {
    t.dir.write("HomePage/HomePage.ini", "[DefaultPage]\r\nHomePage=http://home.example/\r\n");
    b = &t.app.windows.get<frmBrowser>();
    b->show();
    t.web->matches = [](const std::string& text) { return text == "py" ? 3u : 0u; };
    // The fake page takes the keyboard as the engine's view does.
    static_cast<Gtk::Label&>(t.web->widget()).set_selectable(true);
    t.web->calls.clear();
  }
  void Key(guint keyval, GdkModifierType state = GdkModifierType(0)) { SendKey(GTK_WIDGET(b->gobj()), keyval, state); }
  std::string Result() const { return b->findBar.Result(); }
  std::string LastCall() const { return t.web->calls.empty() ? "" : t.web->calls.back(); }

  TestApp t;
  frmBrowser* b = nullptr;
};

TEST_F(PageMenu, KeysOpenStepRoundAndCloseTheFindBar) {
  EXPECT_FALSE(b->findBar.get_visible());
  Key(GDK_KEY_f, GDK_CONTROL_MASK);
  ASSERT_TRUE(b->findBar.get_visible());
  EXPECT_TRUE(b->findBar.entry().is_focus());

  b->findBar.entry().set_text("py");  // as typed
  EXPECT_EQ(LastCall(), "Find:py");
  EXPECT_EQ(Result(), "1 of 3");

  struct Step { guint key; GdkModifierType state; const char* call; const char* result; };
  const Step steps[] = {
      {GDK_KEY_F3, GdkModifierType(0), "FindNext:py", "2 of 3"},
      {GDK_KEY_Return, GdkModifierType(0), "FindNext:py", "3 of 3"},
      {GDK_KEY_Return, GDK_SHIFT_MASK, "FindPrevious:py", "2 of 3"},
      {GDK_KEY_F3, GDK_SHIFT_MASK, "FindPrevious:py", "1 of 3"},
      {GDK_KEY_F3, GDK_SHIFT_MASK, "FindPrevious:py", "3 of 3"},  // round to the last
      {GDK_KEY_F3, GdkModifierType(0), "FindNext:py", "1 of 3"},  // and back to the first
  };
  for (const Step& s : steps) {
    Key(s.key, s.state);
    EXPECT_EQ(LastCall(), s.call) << gdk_keyval_name(s.key) << " " << s.state;
    EXPECT_EQ(Result(), s.result) << gdk_keyval_name(s.key) << " " << s.state;
  }

  b->findBar.entry().set_text("pyx");
  EXPECT_EQ(Result(), "Not found");
  b->findBar.entry().set_text("");
  EXPECT_EQ(LastCall(), "FindEnd");
  EXPECT_EQ(Result(), "");

  // Esc closes the bar, also while a page loads (it does not stop the page).
  b->findBar.entry().set_text("py");
  t.web->busy = true;
  Key(GDK_KEY_Escape);
  EXPECT_FALSE(b->findBar.get_visible());
  EXPECT_EQ(LastCall(), "FindEnd");
  EXPECT_TRUE(t.web->widget().is_focus()) << "the keyboard goes back to the page";

  // Opened again, the text is there, selected, and searched again.
  t.web->calls.clear();
  Key(GDK_KEY_f, GDK_CONTROL_MASK);
  EXPECT_EQ(LastCall(), "Find:py");
  int start = 0, end = 0;
  EXPECT_TRUE(b->findBar.entry().get_selection_bounds(start, end));
  EXPECT_EQ(end - start, 2);
}

TEST_F(PageMenu, F3WithNothingToFindOpensTheBar) {
  Key(GDK_KEY_F3);
  EXPECT_TRUE(b->findBar.get_visible());
  EXPECT_TRUE(t.web->calls.empty());
}

TEST_F(PageMenu, ThePageMenuComesAfterTheOthersWithTheFindCommands) {
  const auto tops = b->menuBar.get_children();
  ASSERT_EQ(tops.size(), 5u);
  EXPECT_EQ(static_cast<Gtk::MenuItem*>(tops.back())->get_label(), "_Page");
  EXPECT_EQ(b->mnuFind.get_label(), "_Find\u2026");
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

TEST_F(PageMenu, ZoomKeysStepTheLevelShowItBrieflyAndCtrl0ResetsIt) {
  using test::PumpUntil;
  b->brwWebBrowser_StatusTextChange("http://home.example/link");
  struct Step { guint key; GdkModifierType state; double zoom; };
  const Step steps[] = {
      {GDK_KEY_plus, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK), 1.1},  // plus needs Shift here
      {GDK_KEY_equal, GDK_CONTROL_MASK, 1.2},
      {GDK_KEY_KP_Add, GDK_CONTROL_MASK, 1.33},
      {GDK_KEY_minus, GDK_CONTROL_MASK, 1.2},
      {GDK_KEY_KP_Subtract, GDK_CONTROL_MASK, 1.1},
      {GDK_KEY_0, GDK_CONTROL_MASK, 1.0},
  };
  for (const Step& s : steps) {
    Key(s.key, s.state);
    EXPECT_DOUBLE_EQ(t.web->zoom, s.zoom) << gdk_keyval_name(s.key);
    EXPECT_EQ(b->lbBrowserCaption.get_text(), ZoomText(s.zoom)) << gdk_keyval_name(s.key);
  }
  for (int i = 0; i < 20; ++i) Key(GDK_KEY_minus, GDK_CONTROL_MASK);
  EXPECT_DOUBLE_EQ(t.web->zoom, 0.3);
  for (int i = 0; i < 20; ++i) Key(GDK_KEY_equal, GDK_CONTROL_MASK);
  EXPECT_DOUBLE_EQ(t.web->zoom, 3.0);
  // Ctrl and the wheel over the page, a step a notch.
  for (GdkScrollDirection direction : {GDK_SCROLL_DOWN, GDK_SCROLL_DOWN, GDK_SCROLL_UP}) {
    GdkEvent* e = gdk_event_new(GDK_SCROLL);
    e->scroll.window = GDK_WINDOW(g_object_ref(b->get_window()->gobj()));
    e->scroll.direction = direction;
    e->scroll.state = GDK_CONTROL_MASK;
    gtk_widget_event(GTK_WIDGET(t.web->widget().gobj()), e);
    gdk_event_free(e);
  }
  EXPECT_DOUBLE_EQ(t.web->zoom, 2.4);
  // The note gives way to the page's status text again.
  EXPECT_TRUE(PumpUntil([&] { return b->lbBrowserCaption.get_text() == "http://home.example/link"; },
                        frmBrowser::kZoomNoteMs + 5000));
}

// From the page's own size each notch steps one way: away from the user
// (up) zooms in, toward the user (down) zooms out, whether the wheel sends
// notches or smooth deltas; without Ctrl the wheel leaves the zoom alone.
TEST_F(PageMenu, CtrlWheelZoomsInUpAndOutDownFromAMiddleLevel) {
  struct Notch { GdkScrollDirection direction; double delta_y; GdkModifierType state; double zoom; };
  const Notch notches[] = {
      {GDK_SCROLL_UP, 0, GDK_CONTROL_MASK, 1.1},
      {GDK_SCROLL_UP, 0, GDK_CONTROL_MASK, 1.2},
      {GDK_SCROLL_DOWN, 0, GDK_CONTROL_MASK, 1.1},
      {GDK_SCROLL_DOWN, 0, GDK_CONTROL_MASK, 1.0},
      {GDK_SCROLL_DOWN, 0, GDK_CONTROL_MASK, 0.9},
      {GDK_SCROLL_SMOOTH, -1.0, GDK_CONTROL_MASK, 1.0},
      {GDK_SCROLL_SMOOTH, 1.0, GDK_CONTROL_MASK, 0.9},
      {GDK_SCROLL_UP, 0, GdkModifierType(0), 0.9},
      {GDK_SCROLL_DOWN, 0, GDK_SHIFT_MASK, 0.9},
  };
  ASSERT_DOUBLE_EQ(t.web->zoom, 1.0);
  int n = 0;
  for (const Notch& notch : notches) {
    GdkEvent* e = gdk_event_new(GDK_SCROLL);
    e->scroll.window = GDK_WINDOW(g_object_ref(b->get_window()->gobj()));
    e->scroll.direction = notch.direction;
    e->scroll.delta_y = notch.delta_y;
    e->scroll.state = notch.state;
    gtk_widget_event(GTK_WIDGET(t.web->widget().gobj()), e);
    gdk_event_free(e);
    EXPECT_DOUBLE_EQ(t.web->zoom, notch.zoom) << "notch " << ++n;
  }
}

}  // namespace
}  // namespace tarnwick
