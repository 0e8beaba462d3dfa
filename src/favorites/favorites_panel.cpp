#include "favorites/favorites_panel.h"

#include "platform/twips.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

namespace tarnwick {

FavoritesPanel::FavoritesPanel() : cmdFavsClose("X") {
  set_size_request(TwipsToPixels(kWidth), -1);
  set_hexpand(false);

  // The caption line carries the title at the left and "X" at the right; it
  // spans the frame's width less the room the frame keeps beside its caption.
  auto css = Gtk::CssProvider::create();
  css->load_from_data("button { padding: 0 4px; min-height: 0; min-width: 0; }");
  cmdFavsClose.get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  cmdFavsClose.set_relief(Gtk::RELIEF_NONE);
  cmdFavsClose.set_tooltip_text("Close");
  cmdFavsClose.get_accessible()->set_name("Close favorites");
  caption_.pack_start(captionText_, Gtk::PACK_SHRINK);
  caption_.pack_end(cmdFavsClose, Gtk::PACK_SHRINK);
  caption_.set_size_request(TwipsToPixels(kWidth - 180), -1);
  set_label_widget(caption_);
  caption_.show_all();

  // Both lists fill the same place below the caption; List1 is designed
  // 195 twips shorter than List2.
  content_.set_border_width(TwipsToPixels(120) / 2);
  content_.pack_start(List1, Gtk::PACK_EXPAND_WIDGET);
  content_.pack_start(List2, Gtk::PACK_EXPAND_WIDGET);
  List1.set_margin_bottom(TwipsToPixels(5715 - 5520));
  List1.get_accessible()->set_name("Favorites");
  List2.get_accessible()->set_name("Delete a favorite");
  add(content_);
  content_.show_all();
}

}  // namespace tarnwick
