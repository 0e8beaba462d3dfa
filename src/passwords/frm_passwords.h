#pragma once
#include "app/form.h"
#include "platform/files/keyring.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/liststore.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>

#include <memory>
#include <string>
#include <vector>

namespace tarnwick {

// Options > Passwords…: the logins and form passwords kept in the keyring,
// by host and user. A password is read from the keyring and shown only when
// Show is pressed, for the selected entry; Delete removes the entry from the
// keyring after asking. The list is read afresh each time the window shows.
class frmPasswords : public Form {
 public:
  explicit frmPasswords(App& app);
  ~frmPasswords() override;

  void Load() override;
  // The window's designed size, in twips.
  static constexpr int kWidth = 7200, kHeight = 4800;
  void Show() override;

  // Reads the list from the keyring (the answer comes later).
  void Refresh();
  void cmdShow_Click();
  void cmdDelete_Click();

  // One kept entry as listed.
  struct Entry {
    keyring::Schema schema;
    keyring::Attributes attributes;
    std::string host, user, kind;
  };
  // What the list shows, in its order.
  const std::vector<Entry>& entries() const { return entries_; }
  // The selected row, -1 when none.
  int Selected() const;
  void Select(int row);
  // The password column's text of a row.
  std::string PasswordShown(int row) const;

  // Raised when a read of the keyring has been shown.
  sigc::signal<void()> Listed;

  Gtk::Box layout{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label lblNote;
  Gtk::ScrolledWindow scroller;
  Gtk::TreeView lstPasswords;
  Gtk::Box buttons{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Button cmdShow{"_Show", true}, cmdDelete{"_Delete", true}, cmdClose{"_Close", true};

 private:
  struct Columns : Gtk::TreeModelColumnRecord {
    Columns() { add(host); add(user); add(kind); add(password); }
    Gtk::TreeModelColumn<Glib::ustring> host, user, kind, password;
  };
  void Fill();
  Columns columns_;
  Glib::RefPtr<Gtk::ListStore> store_;
  std::vector<Entry> entries_;
  std::vector<Entry> reading_;
  unsigned read_ = 0;  // which read's answers count
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarnwick
