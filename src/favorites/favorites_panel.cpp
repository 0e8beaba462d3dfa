#include "favorites/favorites_panel.h"

#include "platform/twips.h"

namespace tarnwick {

FavoritesPanel::FavoritesPanel() : Gtk::Frame("Favorites"), cmdFavsClose("X") {
  set_size_request(TwipsToPixels(2415), -1);
  set_hexpand(false);
  cmdFavsClose.set_relief(Gtk::RELIEF_NONE);
  cmdFavsClose.set_tooltip_text("Close");
  cmdFavsClose.get_accessible()->set_name("Close favorites");
  header_.pack_end(cmdFavsClose, Gtk::PACK_SHRINK);
  content_.set_border_width(TwipsToPixels(120) / 2);
  content_.set_spacing(2);
  content_.pack_start(header_, Gtk::PACK_SHRINK);
  content_.pack_start(List1, Gtk::PACK_EXPAND_WIDGET);
  content_.pack_start(List2, Gtk::PACK_EXPAND_WIDGET);
  List1.get_accessible()->set_name("Favorites");
  List2.get_accessible()->set_name("Delete a favorite");
  add(content_);
  content_.show_all();
}

}  // namespace tarnwick
