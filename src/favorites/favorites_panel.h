#pragma once
#include "platform/toolkit/list_box.h"
#include "platform/toolkit/message_box.h"
#include "platform/engine/web_control.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>

#include <optional>
#include <string>

namespace tarnwick {

// The favorites panel at the right of the page: a frame captioned
// "Favorites" with the "X" button at the right of its caption line, and the
// two lists that share one place, the view list List1 and the delete list
// List2. Only one of the lists shows at a time.
//
// It runs the Favorites commands on the favorites file, asks and warns
// through the message boxes, and narrows the page beside it while it shows.
class FavoritesPanel : public Gtk::Frame {
 public:
  FavoritesPanel(WebControl& page, MessageBoxes& boxes);

  // The panel's width as designed, in twips.
  static constexpr int kWidth = 2415;

  // Asks, then stores the text of `address` as it is after the question; a
  // full list is refused before the question.
  void AddToFavorites(const Gtk::Entry& address);
  // Fills the view list (or the delete list) afresh from the file and opens
  // the panel with it in front; a failed read leaves the panel as it was.
  void ViewFavorites();
  void DeleteFavorite();
  // Shows the selected address as the view list's tooltip.
  void List1_Click();
  // The address chosen in the view list, or nothing when none is selected.
  std::optional<std::string> ChosenFavorite() const;
  // Asks, then deletes the entry chosen in the delete list from the file and
  // closes the panel; on a failed rewrite the panel stays open.
  void List2_DblClick();
  // Hides the panel and gives the page its full width again.
  void Close();

  Gtk::Button cmdFavsClose;
  // A line above the lists saying what a double-click does in the one shown.
  Gtk::Label lblListUse;
  ListBox List2;
  ListBox List1;

 private:
  void Open(ListBox& shown, ListBox& hidden, const char* use);
  void WarnListFull();

  WebControl& page_;
  MessageBoxes& boxes_;
  Gtk::Box caption_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Label caption_text_{"Favorites"};
  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL};
  // Holds lblListUse in front of a copy of each of its texts that never
  // shows, and is as tall as the tallest of them.
  Gtk::Stack use_lines_;
  Gtk::Label open_use_, delete_use_;
};

}  // namespace tarnwick
