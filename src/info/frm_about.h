#pragma once
#include "app/form.h"
#include "platform/toolkit/accessible.h"

#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/layout.h>

#include <array>
#include <string>

namespace tarnwick {

// The about window: a fixed dialog of pictures (tiles, the logo, two contact
// cards) with two invisible hot spots over the cards' e-mail lines that open
// a new mail through the page the main window shows.
class frmAbout : public Form {
 public:
  explicit frmAbout(App& app);

  void Image10_Click();
  void Image9_Click();

  // "mailto:" + address + "?subject=Tarnwick".
  static std::string MailLink(const std::string& address);
  // The input window that a hot spot receives the pointer through (a
  // transparent event box has no window of its own to draw); null until it
  // is realized.
  static Glib::RefPtr<Gdk::Window> HotSpotWindow(Gtk::EventBox& spot);

  Gtk::Layout surface;
  Decoration backdrop;  // the tiles, behind the rest
  // The hot spots: transparent, with the arrow-and-question-mark pointer.
  Gtk::EventBox Image10, Image9;
  Gtk::Image Image3;                // the logo
  std::array<Gtk::Image, 6> Image8; // tiles
  std::array<Gtk::Image, 3> Image7; // tiles
  Gtk::Image Image6, Image5, Image4;  // tiles
  Gtk::Image Image2;                // the first contact card
  Gtk::Image Image1;                // the second contact card

 private:
  // Opens a new mail to `address` through the page shown.
  void OpenMail(const std::string& address);
};

}  // namespace tarnwick
