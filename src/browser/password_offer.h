#pragma once
#include "platform/engine/web_control.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <string>

namespace tarnwick {

// The offer in the status strip to keep a password a page's login form sent:
// "Save the password for USER at HOST?" with Save and Never for This Site.
// Hidden until the web control offers; an answer hides it again, and a new
// offer takes the place of one not answered.
class PasswordOfferStrip : public Gtk::Box {
 public:
  explicit PasswordOfferStrip(WebControl& page);

  void Offer(const std::string& host, const std::string& user);
  void cmdSave_Click();
  void cmdNever_Click();

  Gtk::Label lblOffer;
  Gtk::Button cmdSave{"_Save", true}, cmdNever{"_Never for This Site", true};

 private:
  WebControl& page_;
};

}  // namespace tarnwick
