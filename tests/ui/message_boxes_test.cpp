// The real message boxes, as GTK dialogs under X.
#include "platform/toolkit/gtk_message_boxes.h"

#include <gtest/gtest.h>
#include <glibmm/main.h>
#include <gdkmm/monitor.h>
#include <gtkmm/messagedialog.h>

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

}  // namespace
}  // namespace tarnwick
