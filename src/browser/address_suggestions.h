#pragma once
#include <gtkmm/entry.h>
#include <gtkmm/entrycompletion.h>
#include <gtkmm/liststore.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick {

class HistoryStore;

// The address box's suggestions: as the user types, a drop-down under the
// box offers the addresses typed before that hold the text, then the best
// matches of the history. The text and the caret stay as they are; Down
// moves into the suggestions, Enter or a click opens one (`chosen`), Esc
// closes them. Made before the box's own key handling is connected, so that
// the keys the drop-down takes never reach it.
class AddressSuggestions {
 public:
  // How many of the history's addresses are offered.
  static constexpr int kFromHistory = 8;

  AddressSuggestions(Gtk::Entry& entry, HistoryStore* history, std::function<std::vector<std::string>()> typed,
                     std::function<void(const std::string&)> chosen);

  // The user changed the text (the program's own changes are not offered on).
  void TextEdited();
  // What the drop-down offers now, first to last.
  std::vector<std::string> Offered() const;

 private:
  void Offer(const std::string& text, const std::vector<std::string>& from_history);

  struct Columns : Gtk::TreeModelColumnRecord {
    Columns() { add(address); }
    Gtk::TreeModelColumn<Glib::ustring> address;
  };
  Gtk::Entry& entry_;
  HistoryStore* history_;
  std::function<std::vector<std::string>()> typed_;
  Columns columns_;
  Glib::RefPtr<Gtk::ListStore> model_;
  Glib::RefPtr<Gtk::EntryCompletion> completion_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarnwick
