#pragma once
#include <gtkmm/liststore.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>

#include <string>

namespace tarnwick {

// An unsorted list of texts with one selected entry (or none), raising Click
// when the selection is made by the user and DblClick on a double click or
// Enter on an entry.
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
  void SetToolTipText(const std::string& text);
  std::string ToolTipText() const;

  sigc::signal<void()> Click;
  sigc::signal<void()> DblClick;

  Gtk::TreeView& view() { return view_; }

 private:
  struct Columns : Gtk::TreeModelColumnRecord {
    Columns() { add(text); }
    Gtk::TreeModelColumn<Glib::ustring> text;
  };
  Columns columns_;
  Glib::RefPtr<Gtk::ListStore> store_;
  Gtk::TreeView view_;
  Gtk::TreeModel::iterator At(int index) const;
};

}  // namespace tarnwick
