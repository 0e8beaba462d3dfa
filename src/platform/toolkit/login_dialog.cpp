/*
 * Builds the login form in the constructor and reports its outcome once through Answered. The
 * signal carries only yes or no, so a handler takes the name, password and tick from the public
 * widgets, which hiding the dialog leaves filled in.
 */
#include "platform/toolkit/login_dialog.h"

#include "platform/toolkit/twips.h"

namespace tarnwick {

LoginDialog::LoginDialog(Gtk::Window* parent, const std::string& host, const std::string& realm,
                         const std::string& user, bool retry) {
  set_title("Authentication Required");
  if (parent) set_transient_for(*parent);
  set_modal(true);
  set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
  set_resizable(false);
  // At 15 twips to the pixel, 120 becomes 8 pixels; the row spacing of 90 below becomes 6.
  set_border_width(TwipsToPixels(120));
  add_button("_Cancel", Gtk::RESPONSE_CANCEL);
  add_button("_OK", Gtk::RESPONSE_OK);
  set_default_response(Gtk::RESPONSE_OK);

  lblHost.set_text("Host: " + host);
  lblRealm.set_text("Realm: " + realm);
  lblRetry.set_text("The user name or password was not accepted. Try again.");
  for (Gtk::Label* label : {&lblHost, &lblRealm, &lblRetry, &lblUser, &lblPassword}) {
    label->set_xalign(0.0f);
    label->set_line_wrap(true);
    label->set_max_width_chars(50);
  }
  lblUser.set_mnemonic_widget(txtUser);
  lblPassword.set_mnemonic_widget(txtPassword);
  txtUser.get_accessible()->set_name("User name:");
  txtPassword.get_accessible()->set_name("Password:");
  txtUser.set_text(user);
  // Enter in either entry activates the default response, so it reaches on_response as OK.
  txtUser.set_activates_default(true);
  txtPassword.set_visibility(false);
  txtPassword.set_input_purpose(Gtk::INPUT_PURPOSE_PASSWORD);
  txtPassword.set_activates_default(true);
  txtUser.set_hexpand(true);
  chkRemember.set_active(false);
  chkRemember.set_sensitive(false);

  grid_.set_row_spacing(TwipsToPixels(90));
  grid_.set_column_spacing(TwipsToPixels(120));
  grid_.attach(lblHost, 0, 0, 2, 1);
  grid_.attach(lblRealm, 0, 1, 2, 1);
  // With retry the notice takes row 2 and the name, password and check box rows 3, 4 and 5;
  // without it they move up to 2, 3 and 4.
  int row = 2;
  if (retry) grid_.attach(lblRetry, 0, row++, 2, 1);
  grid_.attach(lblUser, 0, row, 1, 1);
  grid_.attach(txtUser, 1, row++, 1, 1);
  grid_.attach(lblPassword, 0, row, 1, 1);
  grid_.attach(txtPassword, 1, row++, 1, 1);
  grid_.attach(chkRemember, 1, row, 1, 1);
  get_content_area()->set_spacing(TwipsToPixels(120));
  get_content_area()->pack_start(grid_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  // The keys go where there is something to type.
  if (user.empty()) txtUser.grab_focus();
  else txtPassword.grab_focus();
}

// Changes only whether the box can be toggled; its tick stays as it was.
void LoginDialog::OfferRemember(bool offered) { chkRemember.set_sensitive(offered); }

void LoginDialog::on_response(int response_id) {
  // Set before hide and the signal, so a further response, even one raised during them, is
  // dropped.
  if (answered_) return;
  answered_ = true;
  hide();
  Answered.emit(response_id == Gtk::RESPONSE_OK);
}

}  // namespace tarnwick
