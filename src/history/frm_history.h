#pragma once
#include "app/form.h"
#include "history/history_days.h"
#include "history/history_database.h"
#include "platform/toolkit/twips.h"

#include <gtkmm/button.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/fixed.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treestore.h>
#include <gtkmm/treeview.h>

#include <memory>
#include <optional>
#include <vector>

namespace tarnwick {

// "Clear History…": which span of the history to remove.
class SpanChooser : public Gtk::Dialog {
 public:
  explicit SpanChooser(Gtk::Window& parent);
  // The span chosen, once the dialog was answered with Clear.
  HistorySpan Chosen() const;

  Gtk::Label lblWhich;
  Gtk::RadioButton optLastHour, optToday, optEverything;
};

// The History window: the visits newest first under a heading for each day,
// and a search box that narrows them as the user types. Enter or a double
// click opens a visit in the main window; Delete removes the selected
// visits (a day's heading stands for all of its visits).
class frmHistory : public Form {
 public:
  // The client area, in twips.
  static constexpr int kWidth = 9600, kHeight = 6600;
  // The most visits listed at once; a search finds older ones.
  static constexpr int kShown = 500;

  explicit frmHistory(App& app);

  void Load() override;
  // Centred the first time; later showings keep their place.
  void Show() override;

  void txtSearch_Change();
  void lstHistory_DblClick();
  void lstHistory_KeyDelete();
  void cmdOpen_Click();
  void cmdDelete_Click();
  void cmdClear_Click();
  void cmdClose_Click();
  // Lists the visits again (a new visit was recorded, or some removed).
  void Refresh();

  // What the list shows: the day headings and, under each, its visits.
  struct Row {
    std::string heading;        // a day's heading, or empty for a visit
    Visit visit;
  };
  std::vector<Row> Rows() const;
  // Selects the visits whose address is `url` (tests and the keyboard).
  void SelectAddress(const std::string& url);
  // True once the list shows the answer to the last search asked.
  bool Current() const { return asked_ == answered_; }

  Gtk::Fixed layout;
  Gtk::Label lblSearch;
  Gtk::Entry txtSearch;
  Gtk::ScrolledWindow scrHistory;
  Gtk::TreeView lstHistory;
  Gtk::Button cmdOpen, cmdDelete, cmdClear, cmdClose;
  // The span dialog while it is up.
  std::unique_ptr<SpanChooser> spanChooser;

 private:
  struct Columns : Gtk::TreeModelColumnRecord {
    Columns() { add(id); add(title); add(url); add(when); add(time); }
    Gtk::TreeModelColumn<int64_t> id;
    Gtk::TreeModelColumn<Glib::ustring> title, url, when;
    Gtk::TreeModelColumn<int64_t> time;
  };
  void Fill(const std::vector<Visit>& visits);
  std::vector<int64_t> SelectedIds() const;
  std::vector<std::string> SelectedAddresses() const;

  Columns columns_;
  Glib::RefPtr<Gtk::TreeStore> store_;
  unsigned asked_ = 0, answered_ = 0;
  bool centred_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarnwick
