// The windows under a real window manager (openbox, in this run's own
// display): how they stack, and the outer sizes and places their frames give.
#include "browser/frm_browser.h"
#include "homepage/frm_home_page_addy.h"
#include "info/frm_about.h"
#include "info/frm_credits.h"
#include "platform/toolkit/centring.h"
#include "platform/toolkit/gtk_message_boxes.h"
#include "platform/toolkit/twips.h"
#include "search/frm_search.h"
#include "source/frm_source.h"
#include "source/source_text.h"
#include "support/gui.h"
#include "support/local_server.h"

#include <gdk/gdk.h>
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/messagedialog.h>
#include <glibmm/main.h>

#include <functional>
#include <string>
#include <vector>

namespace tarnwick::test {
namespace {

// The window's whole rectangle on the screen, frame included.
Gdk::Rectangle Outer(Gtk::Window& window) {
  Gdk::Rectangle rect;
  if (auto w = window.get_window()) w->get_frame_extents(rect);
  return rect;
}

// Where the window manager stacks the window: 0 at the bottom, -1 when the
// window is not in the stack.
int StackPlace(Gtk::Window& window) {
  GList* stack = gdk_screen_get_window_stack(gdk_screen_get_default());
  int place = -1, index = 0;
  for (GList* item = stack; item; item = item->next, ++index)
    if (window.get_window() && item->data == window.get_window()->gobj()) place = index;
  g_list_free_full(stack, g_object_unref);
  return place;
}

bool Above(Gtk::Window& upper, Gtk::Window& lower) {
  const int up = StackPlace(upper), low = StackPlace(lower);
  return up >= 0 && low >= 0 && up > low;
}

// A real click of the first button at a place on the screen, through the
// display server, as the window manager sees a user's click.
void ClickAt(int x, int y) {
  const std::string command = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1";
  int status = 0;
  ASSERT_TRUE(g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, &status, nullptr));
  ASSERT_EQ(status, 0);
}

frmBrowser& OpenMainWindow(TestApp& t) {
  frmBrowser& main = t.app.windows.get<frmBrowser>();
  EXPECT_TRUE(PumpUntil([&] { return main.get_mapped() && StackPlace(main) >= 0; }));
  return main;
}

// Where a whole window of this size stands when centred on the screen.
std::pair<int, int> CentredCorner(const Gdk::Rectangle& outer) {
  const Gdk::Rectangle screen = Form::ScreenArea();
  return {screen.get_x() + TwipsToPixels(CentredOrigin(PixelsToTwips(screen.get_width()), PixelsToTwips(outer.get_width()))),
          screen.get_y() + TwipsToPixels(CentredOrigin(PixelsToTwips(screen.get_height()), PixelsToTwips(outer.get_height())))};
}

bool CentredWithFrame(Gtk::Window& window) {
  const Gdk::Rectangle outer = Outer(window);
  // A frame that the window manager has put around it.
  if (outer.get_height() <= window.get_window()->get_height()) return false;
  return CentredCorner(outer) == std::pair{outer.get_x(), outer.get_y()};
}

std::string Describe(Gtk::Window& window) {
  const Gdk::Rectangle outer = Outer(window);
  const auto [x, y] = CentredCorner(outer);
  return "outer " + std::to_string(outer.get_width()) + "x" + std::to_string(outer.get_height()) + " at " +
         std::to_string(outer.get_x()) + "," + std::to_string(outer.get_y()) + ", centred at " + std::to_string(x) +
         "," + std::to_string(y);
}

// The windows that open from the main window's menus without a download.
struct OtherWindow {
  const char* name;
  std::function<Gtk::Window&(App&)> open;
};
const std::vector<OtherWindow> kOtherWindows = {
    {"about", [](App& a) -> Gtk::Window& { return a.windows.show<frmAbout>(); }},
    {"credits", [](App& a) -> Gtk::Window& { return a.windows.show<frmCredits>(); }},
    {"search", [](App& a) -> Gtk::Window& { return a.windows.show<frmSearch>(); }},
    {"home page", [](App& a) -> Gtk::Window& { return a.windows.show<frmHomePageAddy>(); }},
};

frmSource& OpenSourceViewer(TestApp& t, LocalServer& server) {
  server.route("/page", {200, LocalServer::Page("Page", "the source")});
  t.web->url = server.url("/page");
  frmSource& viewer = t.app.windows.show<frmSource>();
  EXPECT_TRUE(PumpUntil([&] { return viewer.get_mapped() && StackPlace(viewer) >= 0; }));
  return viewer;
}

TEST(Stacking, AnyOtherWindowGoesBehindTheMainWindowWhenTheMainWindowIsClicked) {
  for (const OtherWindow& kind : kOtherWindows) {
    SCOPED_TRACE(kind.name);
    TestApp t;
    frmBrowser& main = OpenMainWindow(t);
    Gtk::Window& other = kind.open(t.app);
    ASSERT_TRUE(PumpUntil([&] { return other.get_mapped() && Above(other, main); }));
    // A click on the main window's status strip, away from the other window.
    const Gdk::Rectangle page = Outer(main);
    ClickAt(page.get_x() + 20, page.get_y() + page.get_height() - 8);
    EXPECT_TRUE(PumpUntil([&] { return Above(main, other); }, 5000));
    EXPECT_TRUE(PumpUntil([&] { return main.is_active(); }, 5000));
  }
}

TEST(Stacking, TheWindowOpenedLastIsOnTopOfTheOneWithTheFocus) {
  TestApp t;
  LocalServer server;
  frmBrowser& main = OpenMainWindow(t);
  frmAbout& about = t.app.windows.show<frmAbout>();
  ASSERT_TRUE(PumpUntil([&] { return about.is_active() && Above(about, main); }));
  frmSource& viewer = OpenSourceViewer(t, server);
  EXPECT_TRUE(PumpUntil([&] { return Above(viewer, about) && Above(viewer, main); }, 5000));
  // And the about window, chosen again, comes back on top.
  t.app.windows.show<frmAbout>();
  EXPECT_TRUE(PumpUntil([&] { return Above(about, viewer); }, 5000));
}

TEST(FullScreen, F11TogglesFullScreenEvenAfterTheWindowManagerLeftIt) {
  TestApp t;
  frmBrowser& main = OpenMainWindow(t);
  const auto full = [&] { return (main.get_window()->get_state() & Gdk::WINDOW_STATE_FULLSCREEN) != 0; };
  SendKey(GTK_WIDGET(main.gobj()), GDK_KEY_F11);
  ASSERT_TRUE(PumpUntil(full, 5000));
  SendKey(GTK_WIDGET(main.gobj()), GDK_KEY_F11);
  ASSERT_TRUE(PumpUntil([&] { return !full(); }, 5000));
  // Full screen again, then left by the window manager's own means: the
  // next F11 goes back into it rather than doing nothing.
  SendKey(GTK_WIDGET(main.gobj()), GDK_KEY_F11);
  ASSERT_TRUE(PumpUntil(full, 5000));
  main.get_window()->unfullscreen();
  ASSERT_TRUE(PumpUntil([&] { return !full(); }, 5000));
  SendKey(GTK_WIDGET(main.gobj()), GDK_KEY_F11);
  EXPECT_TRUE(PumpUntil(full, 5000));
}

TEST(Sizes, TheSourceViewersDesignSizeIsTheWholeWindowCentred) {
  TestApp t;
  LocalServer server;
  OpenMainWindow(t);
  frmSource& viewer = OpenSourceViewer(t, server);
  const auto whole = [&] {
    const Gdk::Rectangle outer = Outer(viewer);
    return std::pair{outer.get_width(), outer.get_height()};
  };
  EXPECT_TRUE(PumpUntil([&] {
    return whole() == std::pair{TwipsToPixels(kSourceWindowWidth), TwipsToPixels(kSourceWindowHeight)} &&
           CentredWithFrame(viewer);
  }, 5000)) << Describe(viewer);
  // The text area follows the outer size: 600 twips less high, 150 less wide.
  EXPECT_TRUE(PumpUntil([&] {
    return viewer.RichTextBox1.get_allocated_width() == TwipsToPixels(kSourceWindowWidth - 150) &&
           viewer.RichTextBox1.get_allocated_height() == TwipsToPixels(kSourceWindowHeight - 600);
  }, 5000)) << viewer.RichTextBox1.get_allocated_width() << "x" << viewer.RichTextBox1.get_allocated_height();
}

TEST(Sizes, WindowsThatCentreThemselvesCentreTheirWholeWindow) {
  for (const OtherWindow& kind : kOtherWindows) {
    SCOPED_TRACE(kind.name);
    TestApp t;
    OpenMainWindow(t);
    Gtk::Window& other = kind.open(t.app);
    EXPECT_TRUE(PumpUntil([&] { return other.get_mapped() && CentredWithFrame(other); }, 5000)) << Describe(other);
  }
  // The client areas keep their sizes inside the frames (the about window's
  // holds its contact cards whole).
  TestApp t;
  OpenMainWindow(t);
  frmAbout& about = t.app.windows.show<frmAbout>();
  ASSERT_TRUE(PumpUntil([&] { return about.get_mapped(); }));
  EXPECT_EQ(about.get_window()->get_width(), TwipsToPixels(6495));
  EXPECT_EQ(about.get_window()->get_height(), TwipsToPixels(3810));
}

TEST(Sizes, TheMainWindowRestoresToItsClientAreaBelowTheMenuBarCentred) {
  TestApp t;
  frmBrowser& main = OpenMainWindow(t);
  const auto maximised = [&] {
    return (main.get_window()->get_state() & Gdk::WINDOW_STATE_MAXIMIZED) != 0;
  };
  ASSERT_TRUE(PumpUntil(maximised));
  main.unmaximize();
  const auto client_below_menu = [&] {
    return std::pair{main.get_window()->get_width(),
                     main.get_window()->get_height() - main.menuBar.get_allocated_height()};
  };
  EXPECT_TRUE(PumpUntil([&] {
    return !maximised() && client_below_menu() == std::pair{TwipsToPixels(frmBrowser::kClientWidth),
                                                             TwipsToPixels(frmBrowser::kClientHeight)} &&
           CentredWithFrame(main);
  }, 5000)) << client_below_menu().first << "x" << client_below_menu().second << ", " << Describe(main);
}

// A window placed for the frame the window manager foresaw, then shown with
// another (here none: its decorations go before it maps), is centred again
// for the frame it got.
TEST(Sizes, AWindowShownWithAnotherFrameThanForeseenIsCentredAgain) {
  TestApp t;
  OpenMainWindow(t);
  frmAbout& about = t.app.windows.show<frmAbout>();
  about.set_decorated(false);
  EXPECT_TRUE(PumpUntil([&] {
    const Gdk::Rectangle outer = Outer(about);
    return about.get_mapped() && outer.get_height() == about.get_window()->get_height() &&
           CentredCorner(outer) == std::pair{outer.get_x(), outer.get_y()};
  }, 5000)) << Describe(about);
}

// A message box over a window, both framed by the window manager: the whole
// box stands centred on the whole window, frames included.
TEST(MessageBoxes, ABoxStandsCentredOnTheWholeWindowThatAsksFramesIncluded) {
  Gtk::Window owner;
  owner.set_default_size(611, 433);
  owner.move(97, 71);
  owner.show();
  ASSERT_TRUE(PumpUntil([&] { return owner.get_mapped() && StackPlace(owner) >= 0 && Outer(owner).get_height() > owner.get_window()->get_height(); }));
  GtkMessageBoxes boxes;
  bool checked = false;
  std::string seen;
  sigc::connection look = Glib::signal_timeout().connect([&] {
    Gtk::MessageDialog* box = nullptr;
    for (Gtk::Window* window : Gtk::Window::list_toplevels())
      if (auto* dialog = dynamic_cast<Gtk::MessageDialog*>(window); dialog && dialog->get_mapped()) box = dialog;
    if (!box || StackPlace(*box) < 0) return true;
    const Gdk::Rectangle whole = Outer(owner), box_whole = Outer(*box);
    if (box_whole.get_height() <= box->get_window()->get_height()) return true;  // not framed yet
    const auto twips = [](const Gdk::Rectangle& r) {
      return TwipsRect{int(PixelsToTwips(r.get_x())), int(PixelsToTwips(r.get_y())), int(PixelsToTwips(r.get_width())),
                       int(PixelsToTwips(r.get_height()))};
    };
    const Gdk::Rectangle screen = Form::ScreenArea();
    const Origin origin = CentredOnOwner(
        twips(whole), {int(PixelsToTwips(box_whole.get_width())), int(PixelsToTwips(box_whole.get_height()))},
        twips(screen));
    const std::pair<int, int> expected{TwipsToPixels(origin.Left), TwipsToPixels(origin.Top)};
    if (expected != std::pair{box_whole.get_x(), box_whole.get_y()}) {
      seen = "box at " + std::to_string(box_whole.get_x()) + "," + std::to_string(box_whole.get_y()) + ", centred at " +
             std::to_string(expected.first) + "," + std::to_string(expected.second);
      return true;  // the window manager may still be placing it
    }
    checked = true;
    box->response(Gtk::RESPONSE_OK);
    return false;
  }, 20);
  // Answered by the look above once the box stands centred, or after a while.
  sigc::connection give_up = Glib::signal_timeout().connect([&] {
    for (Gtk::Window* window : Gtk::Window::list_toplevels())
      if (auto* dialog = dynamic_cast<Gtk::MessageDialog*>(window); dialog && dialog->get_mapped())
        dialog->response(Gtk::RESPONSE_OK);
    return false;
  }, 5000);
  boxes.Show(owner, "Saved.", MsgIcon::Information, MsgButtons::OK);
  look.disconnect();
  give_up.disconnect();
  EXPECT_TRUE(checked) << seen;
}

}  // namespace
}  // namespace tarnwick::test
