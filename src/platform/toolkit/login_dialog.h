#pragma once
#include <gtkmm/checkbutton.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>

#include <string>

namespace tarnwick {

// The question a site behind HTTP authentication puts: which host and realm
// ask, the user name and the password, and "Remember this password"
// (unchecked; offered only while the keyring can keep it). OK is the
// default button; Cancel and the close box answer no. The dialog is modal to
// the window that shows the page and never waits: Answered follows.
class LoginDialog : public Gtk::Dialog {
 public:
  LoginDialog(Gtk::Window* parent, const std::string& host, const std::string& realm, const std::string& user,
              bool retry);

  // The keyring can keep a password: the check box is offered.
  void OfferRemember(bool offered);

  sigc::signal<void(bool ok)> Answered;

  Gtk::Label lblHost, lblRealm, lblRetry;
  Gtk::Label lblUser{"_User name:", true}, lblPassword{"_Password:", true};
  Gtk::Entry txtUser, txtPassword;
  Gtk::CheckButton chkRemember{"_Remember this password", true};

 protected:
  void on_response(int response_id) override;

 private:
  Gtk::Grid grid_;
  bool answered_ = false;
};

}  // namespace tarnwick
