#include "platform/toolkit/gtk_message_boxes.h"

#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/messagedialog.h>

namespace tarnwick {

MsgAnswer GtkMessageBoxes::Ask(const std::string& text, MsgIcon icon, MsgButtons buttons,
                               const std::string& title) {
  Gtk::MessageDialog dialog(text, false,
                            icon == MsgIcon::Warning ? Gtk::MESSAGE_WARNING : Gtk::MESSAGE_INFO,
                            buttons == MsgButtons::OK ? Gtk::BUTTONS_OK : Gtk::BUTTONS_YES_NO, true);
  dialog.set_title(title);
  // GTK 3 message dialogs no longer draw their type's icon; boxes here say
  // with a picture whether they inform or warn.
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon == MsgIcon::Warning ? "dialog-warning" : "dialog-information", Gtk::ICON_SIZE_DIALOG);
  image->show();
  dialog.set_image(*image);
  // A text with a long unbroken word (an address of thousands of characters)
  // would widen the box past the screen and push its buttons out of sight:
  // such a word breaks between characters, and a very long text shows its
  // start and end with "…" between them, so the box always fits.
  for (Gtk::Widget* child : dialog.get_message_area()->get_children()) {
    if (auto* label = dynamic_cast<Gtk::Label*>(child)) {
      label->set_line_wrap(true);
      label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
      label->set_max_width_chars(60);
      label->set_ellipsize(Pango::ELLIPSIZE_MIDDLE);
      label->set_lines(12);
    }
  }
  // The default button holds the focus, so Enter answers it: Yes (or OK),
  // except No in a question whose Yes gives something away. Esc closes the
  // box, which answers No.
  const int default_response = buttons == MsgButtons::OK       ? Gtk::RESPONSE_OK
                               : buttons == MsgButtons::YesNo ? Gtk::RESPONSE_YES
                                                              : Gtk::RESPONSE_NO;
  dialog.set_default_response(default_response);
  if (Gtk::Widget* button = dialog.get_widget_for_response(default_response)) button->grab_focus();
  dialog.set_position(Gtk::WIN_POS_CENTER);
  dialog.set_keep_above(true);
  const int response = dialog.run();
  if (buttons == MsgButtons::OK) return MsgAnswer::OK;
  return response == Gtk::RESPONSE_YES ? MsgAnswer::Yes : MsgAnswer::No;
}

}  // namespace tarnwick
