#pragma once
#include <glibmm/extraclassinit.h>
#include <gtkmm/cellrenderertext.h>
#include <gtkmm/liststore.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>

#include <functional>
#include <unordered_map>
#include <string>

namespace tarnwick {

// Draws an entry's text as the list shows it; a screen reader reads the
// entry by its whole text (`whole`, set before each entry is drawn or read).
class EntryRenderer : public Glib::ExtraClassInit, public Gtk::CellRendererText {
 public:
  EntryRenderer();
  std::string whole;
};

// An unsorted list of texts with one selected entry (or none), raising Click
// on a click on an entry and whenever another entry becomes the selected one
// (by the mouse, the keyboard or SetListIndex), and DblClick on a double
// click or Enter on an entry.
class ListBox : public Gtk::ScrolledWindow {
 public:
  ListBox();

  void Clear();
  void AddItem(const std::string& text);
  int ListCount() const;
  std::string List(int index) const;
  void SetList(int index, const std::string& text);
  // The selected position, -1 when none.
  int ListIndex() const;
  void SetListIndex(int index);
  // The selected entry's text, empty when none.
  std::string Text() const;
  // The tooltip shown while the pointer is over the entries; empty for none.
  // A text of thousands of characters shows its start, as a tooltip of
  // megabytes would take the toolkit minutes to lay out.
  void SetToolTipText(const std::string& text);
  std::string ToolTipText() const;
  // Entries wider than the list show as `shorten` gives them for the room
  // there is (no sideways scrolling); `width` measures a text as the list
  // draws it. What remains too wide is cut in the middle with "…".
  using Width = std::function<int(const std::string& text)>;
  using Shorten = std::function<std::string(const std::string& text, int available, const Width& width)>;
  void ShortenWideEntries(Shorten shorten);
  // The text the entry at `index` shows now.
  std::string Shown(int index);

  sigc::signal<void()> Click;
  sigc::signal<void()> DblClick;

  // Gives the list the keyboard focus without choosing an entry: the first
  // one is under the keyboard's cursor, and Enter there chooses it.
  void TakeFocus();

  Gtk::TreeView& view() { return view_; }

 private:
  struct Columns : Gtk::TreeModelColumnRecord {
    Columns() { add(text); }
    Gtk::TreeModelColumn<Glib::ustring> text;
  };
  Columns columns_;
  Glib::RefPtr<Gtk::ListStore> store_;
  void ShowEntry(const Gtk::TreeModel::iterator& row);

  Shorten shorten_;
  std::string tooltip_;
  // The texts shown for entries too wide, for the room they were made for,
  // and the layout that measures them.
  std::unordered_map<std::string, std::string> shown_;
  int shown_for_ = -1;
  Glib::RefPtr<Pango::Layout> measure_;
  EntryRenderer cell_;  // before the view, which holds it while it lives
  Gtk::TreeViewColumn* column_ = nullptr;
  Gtk::TreeView view_;
  Gtk::TreeModel::iterator At(int index) const;
};

}  // namespace tarnwick
