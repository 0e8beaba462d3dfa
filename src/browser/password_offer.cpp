/*
 * Shows the web control's password offers as a question in a strip, and sends the clicked button's
 * answer back to the same control.
 */
#include "browser/password_offer.h"

#include "platform/toolkit/twips.h"

namespace tarnwick {

PasswordOfferStrip::PasswordOfferStrip(WebControl& page) : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL), page_(page) {
  set_spacing(TwipsToPixels(60));
  lblOffer.set_ellipsize(Pango::ELLIPSIZE_MIDDLE);
  lblOffer.set_max_width_chars(60);
  for (Gtk::Button* button : {&cmdSave, &cmdNever}) {
    button->set_relief(Gtk::RELIEF_NORMAL);
    button->set_valign(Gtk::ALIGN_CENTER);
  }
  pack_start(lblOffer, Gtk::PACK_SHRINK);
  pack_start(cmdSave, Gtk::PACK_SHRINK);
  pack_start(cmdNever, Gtk::PACK_SHRINK);
  show_all_children();
  // The children are shown first because from here on a show_all on the window skips the strip,
  // which stays hidden until Offer shows it.
  set_no_show_all(true);
  hide();
  cmdSave.signal_clicked().connect([this] { cmdSave_Click(); });
  cmdNever.signal_clicked().connect([this] { cmdNever_Click(); });
  page_.PasswordOffer.connect([this](const std::string& host, const std::string& user) { Offer(host, user); });
}

void PasswordOfferStrip::Offer(const std::string& host, const std::string& user) {
  lblOffer.set_text(user.empty() ? "Save the password at " + host + "?"
                                 : "Save the password for " + user + " at " + host + "?");
  show();
}

void PasswordOfferStrip::cmdSave_Click() {
  // Hidden before the answer goes out, so an offer raised during that call would stay on screen.
  hide();
  page_.AnswerPasswordOffer(PasswordAnswer::Save);
}

void PasswordOfferStrip::cmdNever_Click() {
  hide();
  page_.AnswerPasswordOffer(PasswordAnswer::Never);
}

}  // namespace tarnwick
