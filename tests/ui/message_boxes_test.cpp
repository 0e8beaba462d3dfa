// The real message boxes, as GTK dialogs under X.
#include "platform/gtk_message_boxes.h"

#include <gtest/gtest.h>
#include <glibmm/main.h>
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

}  // namespace
}  // namespace tarnwick
