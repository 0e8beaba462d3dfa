#pragma once
#include "platform/list_box.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/frame.h>

namespace tarnwick {

// The favorites panel at the right of the page: the "X" button and the two
// lists that share one place, the view list List1 and the delete list List2.
class FavoritesPanel : public Gtk::Frame {
 public:
  FavoritesPanel();

  Gtk::Button cmdFavsClose;
  ListBox List2;
  ListBox List1;

 private:
  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box header_{Gtk::ORIENTATION_HORIZONTAL};
};

}  // namespace tarnwick
