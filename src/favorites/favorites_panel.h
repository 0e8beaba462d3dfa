#pragma once
#include "platform/list_box.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>

namespace tarnwick {

// The favorites panel at the right of the page: a frame captioned
// "Favorites" with the "X" button at the right of its caption line, and the
// two lists that share one place, the view list List1 and the delete list
// List2. Only one of the lists shows at a time.
class FavoritesPanel : public Gtk::Frame {
 public:
  FavoritesPanel();

  // The panel's width as designed, in twips.
  static constexpr int kWidth = 2415;

  Gtk::Button cmdFavsClose;
  ListBox List2;
  ListBox List1;

 private:
  Gtk::Box caption_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Label captionText_{"Favorites"};
  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL};
};

}  // namespace tarnwick
