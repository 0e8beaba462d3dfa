// The real message boxes, as GTK dialogs under X.
#include "platform/toolkit/gtk_message_boxes.h"
#include "platform/toolkit/centring.h"
#include "platform/toolkit/twips.h"
#include "support/gui.h"

#include <gtest/gtest.h>
#include <glibmm/main.h>
#include <gdk/gdkx.h>
#include <gdkmm/monitor.h>
#include <gtkmm/button.h>
#include <gtkmm/messagedialog.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

// The message dialog on screen, if any.
Gtk::MessageDialog* ShownDialog() {
  for (Gtk::Window* window : Gtk::Window::list_toplevels())
    if (auto* dialog = dynamic_cast<Gtk::MessageDialog*>(window); dialog && dialog->get_mapped()) return dialog;
  return nullptr;
}

TEST(GtkMessageBoxes, AQuestionWhoseYesGivesSomethingAwayAnswersNoToEnter) {
  GtkMessageBoxes boxes;
  bool checked = false;
  sigc::connection press = Glib::signal_timeout().connect([&] {
    Gtk::MessageDialog* dialog = ShownDialog();
    if (!dialog) return true;
    Gtk::Widget* no = dialog->get_widget_for_response(Gtk::RESPONSE_NO);
    EXPECT_EQ(dialog->get_default_widget(), no);
    EXPECT_EQ(dialog->get_focus(), no);
    checked = true;
    // What Enter does in the box.
    gtk_window_activate_default(GTK_WINDOW(dialog->gobj()));
    return false;
  }, 10);
  EXPECT_EQ(boxes.Show("Allow it?", MsgIcon::Information, MsgButtons::YesNoDefaultNo), MsgAnswer::No);
  press.disconnect();
  EXPECT_TRUE(checked);
}

// A question about an address of 60 000 characters still fits the screen,
// with its buttons in sight.
TEST(GtkMessageBoxes, AHugeUnbrokenTextStillFitsTheScreen) {
  GtkMessageBoxes boxes;
  const std::string text = "Do You Wish To Add http://host.test/" + std::string(60'000, 'x') + " To Your Favorites List ";
  bool checked = false;
  sigc::connection press = Glib::signal_timeout().connect([&] {
    Gtk::MessageDialog* dialog = ShownDialog();
    Gtk::Widget* yes = dialog ? dialog->get_widget_for_response(Gtk::RESPONSE_YES) : nullptr;
    if (!yes || !yes->get_mapped() || yes->get_allocated_width() <= 1) return true;
    Gdk::Rectangle screen;
    dialog->get_display()->get_monitor_at_window(dialog->get_window())->get_geometry(screen);
    EXPECT_LE(dialog->get_allocated_width(), screen.get_width());
    EXPECT_LE(dialog->get_allocated_height(), screen.get_height());
    int x = 0, y = 0;
    yes->translate_coordinates(*dialog, 0, 0, x, y);
    EXPECT_LE(x + yes->get_allocated_width(), screen.get_width());
    EXPECT_LE(y + yes->get_allocated_height(), screen.get_height());
    checked = true;
    dialog->response(Gtk::RESPONSE_YES);
    return false;
  }, 10);
  EXPECT_EQ(boxes.Show(text, MsgIcon::Information, MsgButtons::YesNo), MsgAnswer::Yes);
  press.disconnect();
  EXPECT_TRUE(checked);
}

// The states the window asked the window manager for as it mapped
// (_NET_WM_STATE), by name.
std::vector<std::string> AskedStates(Gtk::Window& window) {
  GdkWindow* gdk_window = window.get_window()->gobj();
  GdkDisplay* display = gdk_window_get_display(gdk_window);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<std::string> states;
  if (XGetWindowProperty(GDK_DISPLAY_XDISPLAY(display), GDK_WINDOW_XID(gdk_window),
                         gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE"), 0, 64, False, XA_ATOM,
                         &type, &format, &count, &after, &data) == Success &&
      type == XA_ATOM) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) states.push_back(gdk_x11_get_xatom_name_for_display(display, atoms[i]));
  }
  if (data) XFree(data);
  return states;
}

// Shows a box asked for by `asking` and hands the dialog, once placed on the
// screen, to `check`, then answers it.
void WhileShown(GtkMessageBoxes& boxes, Gtk::Widget* asking, const std::function<void(Gtk::MessageDialog&)>& check) {
  bool checked = false;
  sigc::connection look = Glib::signal_timeout().connect([&] {
    Gtk::MessageDialog* dialog = ShownDialog();
    if (!dialog || !dialog->get_window() || dialog->get_allocated_width() <= 1) return true;
    check(*dialog);
    checked = true;
    dialog->response(Gtk::RESPONSE_OK);
    return false;
  }, 10);
  if (asking) boxes.Show(*asking, "Saved.", MsgIcon::Information, MsgButtons::OK);
  else boxes.Show("Saved.", MsgIcon::Information, MsgButtons::OK);
  look.disconnect();
  EXPECT_TRUE(checked);
}

// Where the box's whole window should stand on `owner`'s, in pixels.
std::pair<int, int> ExpectedCorner(Gtk::Window& owner, Gtk::MessageDialog& box) {
  Gdk::Rectangle outer, box_outer, screen;
  owner.get_window()->get_frame_extents(outer);
  box.get_window()->get_frame_extents(box_outer);
  owner.get_display()->get_monitor_at_window(owner.get_window())->get_geometry(screen);
  const auto twips = [](const Gdk::Rectangle& r) {
    return TwipsRect{int(PixelsToTwips(r.get_x())), int(PixelsToTwips(r.get_y())), int(PixelsToTwips(r.get_width())),
                     int(PixelsToTwips(r.get_height()))};
  };
  const Origin origin = CentredOnOwner(
      twips(outer), {int(PixelsToTwips(box_outer.get_width())), int(PixelsToTwips(box_outer.get_height()))},
      twips(screen));
  return {TwipsToPixels(origin.Left), TwipsToPixels(origin.Top)};
}

std::pair<int, int> Corner(Gtk::Window& window) {
  Gdk::Rectangle outer;
  window.get_window()->get_frame_extents(outer);
  return {outer.get_x(), outer.get_y()};
}

// A box belongs to the window that asks, whether the window itself or a
// control on it asks: transient for it and modal, centred on it (also when
// that window is not where a box centred on the screen would be), and never
// kept above every other window.
TEST(GtkMessageBoxes, ABoxBelongsToTheWindowThatAsksAndStandsCentredOnIt) {
  struct Case { const char* asking; int x, y, width, height; };
  const Case cases[] = {
      {"window", 37, 61, 611, 433},
      {"control", 700, 300, 503, 367},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asking);
    Gtk::Window owner;
    Gtk::Button control("Save");
    owner.add(control);
    owner.set_default_size(c.width, c.height);
    owner.move(c.x, c.y);
    owner.show_all();
    ASSERT_TRUE(test::PumpUntil([&] { return owner.get_mapped() && Corner(owner) == std::pair{c.x, c.y}; }));
    GtkMessageBoxes boxes;
    Gtk::Widget* asking = std::string(c.asking) == "window" ? static_cast<Gtk::Widget*>(&owner) : &control;
    WhileShown(boxes, asking, [&](Gtk::MessageDialog& box) {
      EXPECT_EQ(box.get_transient_for(), &owner);
      EXPECT_TRUE(box.get_modal());
      for (const std::string& state : AskedStates(box)) EXPECT_NE(state, "_NET_WM_STATE_ABOVE");
      EXPECT_EQ(Corner(box), ExpectedCorner(owner, box));
    });
  }
}

// A window near the edge of the screen: the box centred on it would stand
// partly off the screen, so it is moved onto it.
TEST(GtkMessageBoxes, ABoxOverAWindowAtTheScreensEdgeStaysOnTheScreen) {
  Gtk::Window owner;
  owner.set_default_size(200, 150);
  Gdk::Rectangle screen;
  gtk_widget_realize(GTK_WIDGET(owner.gobj()));
  owner.get_display()->get_monitor_at_window(owner.get_window())->get_geometry(screen);
  const int x = screen.get_x() + screen.get_width() - 150, y = screen.get_y() + screen.get_height() - 100;
  owner.move(x, y);
  owner.show();
  ASSERT_TRUE(test::PumpUntil([&] { return owner.get_mapped() && Corner(owner) == std::pair{x, y}; }));
  GtkMessageBoxes boxes;
  WhileShown(boxes, &owner, [&](Gtk::MessageDialog& box) {
    Gdk::Rectangle outer;
    box.get_window()->get_frame_extents(outer);
    EXPECT_EQ(outer.get_x() + outer.get_width(), screen.get_x() + screen.get_width());
    EXPECT_EQ(outer.get_y() + outer.get_height(), screen.get_y() + screen.get_height());
  });
}

}  // namespace
}  // namespace tarnwick
