/*
 * Builds the window that lists the recorded visits, and the small dialog that asks how much of
 * them to clear. Text typed in the search box goes to the history store as a numbered question,
 * and its answer comes back through a callback to be poured into a two-level tree, days above
 * visits. Opening and deleting start from the tree's selection. A removal never edits the tree
 * itself: it ends by asking the search again. The callbacks hold a weak pointer to alive_, so that
 * they do nothing once the window is destroyed.
 */
#include "history/frm_history.h"

#include "app/app.h"
#include "history/history_store.h"
#include "platform/toolkit/program_icon.h"

#include <glib.h>

#include <set>

namespace tarnwick {

SpanChooser::SpanChooser(Gtk::Window& parent)
    : Gtk::Dialog("Clear History", parent, true),
      lblWhich("Remove the visits of:", Gtk::ALIGN_START),
      optLastHour("The last _hour", true),
      optToday("_Today", true),
      optEverything("_Everything", true) {
  // One group for all three, so exactly one is active at a time and Chosen() can test two and take
  // the third for granted.
  optToday.join_group(optLastHour);
  optEverything.join_group(optLastHour);
  optLastHour.set_active(true);
  lblWhich.set_xalign(0.0f);
  Gtk::Box& area = *get_content_area();
  area.set_spacing(TwipsToPixels(90));
  area.set_border_width(TwipsToPixels(180));
  for (Gtk::Widget* control : std::initializer_list<Gtk::Widget*>{&lblWhich, &optLastHour, &optToday, &optEverything})
    area.pack_start(*control, Gtk::PACK_SHRINK);
  add_button("_Cancel", Gtk::RESPONSE_CANCEL);
  add_button("C_lear", Gtk::RESPONSE_OK);
  set_default_response(Gtk::RESPONSE_OK);
  set_resizable(false);
  show_all_children();
}

// Reads the buttons only, not how the dialog was answered: it gives a span after Cancel too, so
// the caller must check the response itself.
HistorySpan SpanChooser::Chosen() const {
  if (optToday.get_active()) return HistorySpan::Today;
  if (optEverything.get_active()) return HistorySpan::Everything;
  return HistorySpan::LastHour;
}

frmHistory::frmHistory(App& program)
    : Form(program),
      lblSearch("_Search:", true),
      cmdOpen("_Open", true),
      cmdDelete("_Delete", true),
      cmdClear("C_lear History…", true),
      cmdClose("Close") {
  set_title("History");
  UseProgramIcon(*this);
  set_resizable(false);
  set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
  set_skip_taskbar_hint(true);
  SetWindowFunctions(Gdk::FUNC_MOVE | Gdk::FUNC_CLOSE, Gdk::DECOR_BORDER | Gdk::DECOR_TITLE | Gdk::DECOR_MENU);
  CloseOnEscape();

  store_ = Gtk::TreeStore::create(columns_);
  lstHistory.set_model(store_);
  lstHistory.append_column("Title", columns_.title);
  lstHistory.append_column("Address", columns_.url);
  lstHistory.append_column("Time", columns_.when);
  for (int i = 0; i < 2; ++i) {
    Gtk::TreeViewColumn* column = lstHistory.get_column(i);
    column->set_resizable(true);
    column->set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
    column->set_fixed_width(TwipsToPixels(i == 0 ? 4200 : 3600));
    for (Gtk::CellRenderer* cell : column->get_cells())
      if (auto* text = dynamic_cast<Gtk::CellRendererText*>(cell)) text->property_ellipsize() = Pango::ELLIPSIZE_END;
  }
  lstHistory.get_selection()->set_mode(Gtk::SELECTION_MULTIPLE);
  lstHistory.set_enable_search(false);  // the search box searches
  // Fixed height mode needs every column to have fixed sizing, and the time column does not.
  lstHistory.set_fixed_height_mode(false);
  lstHistory.get_accessible()->set_name("Visits");
  scrHistory.add(lstHistory);
  scrHistory.set_shadow_type(Gtk::SHADOW_IN);
  scrHistory.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  lblSearch.set_mnemonic_widget(txtSearch);
  lblSearch.set_xalign(0.0f);
  txtSearch.get_accessible()->set_name("Search");
  txtSearch.set_activates_default(false);

  PlaceInTwips(layout, lblSearch, {120, 150, 900, 285});
  PlaceInTwips(layout, txtSearch, {1080, 120, 8400, 345});
  PlaceInTwips(layout, scrHistory, {120, 585, 9360, 5280});
  PlaceInTwips(layout, cmdOpen, {120, 6030, 1335, 435});
  PlaceInTwips(layout, cmdDelete, {1575, 6030, 1335, 435});
  PlaceInTwips(layout, cmdClear, {3030, 6030, 2055, 435});
  PlaceInTwips(layout, cmdClose, {8145, 6030, 1335, 435});
  layout.set_size_request(TwipsToPixels(kWidth), TwipsToPixels(kHeight));
  add(layout);
  layout.show_all();
  // Open is the default button: Enter in the list opens the visit chosen.
  cmdOpen.set_can_default(true);
  set_default(cmdOpen);
  layout.set_focus_chain({&txtSearch, &scrHistory, &cmdOpen, &cmdDelete, &cmdClear, &cmdClose});

  txtSearch.signal_changed().connect([this] { txtSearch_Change(); });
  // Enter and Down in the search box go on to the list.
  txtSearch.signal_key_press_event().connect([this](GdkEventKey* e) {
    // The handler runs before the entry's own (the false that ends the connect call). Returning
    // false lets the entry have the key as usual, while returning true keeps Enter and Down from
    // it.
    if (e->keyval != GDK_KEY_Down && e->keyval != GDK_KEY_Return && e->keyval != GDK_KEY_KP_Enter) return false;
    lstHistory.grab_focus();
    // A selection already made is kept. Otherwise the cursor goes to the first visit under the
    // first day (path 0:0) and not to the heading, since a heading has nothing to open.
    if (!lstHistory.get_selection()->count_selected_rows() && !store_->children().empty()) {
      const auto first = store_->children().begin();
      const auto target = first->children().empty() ? first : first->children().begin();
      lstHistory.set_cursor(store_->get_path(target));
    }
    return true;
  }, false);
  lstHistory.signal_row_activated().connect([this](const Gtk::TreeModel::Path&, Gtk::TreeViewColumn*) {
    lstHistory_DblClick();
  });
  lstHistory.signal_key_press_event().connect([this](GdkEventKey* e) {
    if (e->keyval != GDK_KEY_Delete && e->keyval != GDK_KEY_KP_Delete) return false;
    lstHistory_KeyDelete();
    return true;
  }, false);
  cmdOpen.signal_clicked().connect([this] { cmdOpen_Click(); });
  cmdDelete.signal_clicked().connect([this] { cmdDelete_Click(); });
  cmdClear.signal_clicked().connect([this] { cmdClear_Click(); });
  cmdClose.signal_clicked().connect([this] { cmdClose_Click(); });
}

void frmHistory::Load() { Refresh(); }

void frmHistory::Show() {
  if (!centred_) {
    CentreOnScreen(kWidth, kHeight);
    centred_ = true;
  }
  present();
  txtSearch.grab_focus();
}

void frmHistory::txtSearch_Change() { Refresh(); }

// Each call takes the next number, and a late answer to an older one is dropped. If "a" is
// question 1 and "ab" question 2, answer 1 finds asked_ at 2 and changes nothing; Current() stays
// false until answer 2 has filled the list.
void frmHistory::Refresh() {
  const unsigned asked = ++asked_;
  // With no store there is no answer to wait for, so the question counts as answered at once and
  // Current() holds.
  if (!app.history) {
    Fill({});
    answered_ = asked;
    return;
  }
  const std::weak_ptr<bool> alive = alive_;
  // The callback must test alive before it reads asked_, which is a member of a window that may be
  // gone by then.
  app.history->Search(txtSearch.get_text().raw(), kShown, [this, alive, asked](std::vector<Visit> visits) {
    // Only the newest question's answer is shown.
    if (alive.expired() || asked != asked_) return;
    Fill(visits);
    answered_ = asked;
  });
}

// Rebuilds the whole tree. A heading is added whenever the day differs from that of the visit
// before, so one heading per day depends on a day's visits standing next to each other in the
// list.
void frmHistory::Fill(const std::vector<Visit>& visits) {
  // Detached while it fills: the view would lay out each row as it came.
  lstHistory.unset_model();
  store_->clear();
  const int64_t now = g_get_real_time();
  // No real day has the number -1, so the first visit always starts a heading and the rows below
  // never get appended to an unset one.
  int64_t day = -1;
  Gtk::TreeModel::Row heading;
  for (const Visit& visit : visits) {
    const int64_t visit_day = LocalDay(visit.time);
    if (visit_day != day) {
      day = visit_day;
      heading = *store_->append();
      // An id of 0 marks a heading. The database numbers its visits from 1, and SelectedIds() and
      // SelectedAddresses() tell the two kinds of row apart by this alone.
      heading[columns_.id] = 0;
      heading[columns_.title] = DayHeading(visit.time, now);
      heading[columns_.time] = visit.time;
    }
    Gtk::TreeModel::Row row = *store_->append(heading.children());
    row[columns_.id] = visit.id;
    row[columns_.title] = visit.title.empty() ? visit.url : visit.title;
    row[columns_.url] = visit.url;
    row[columns_.when] = TimeOfDay(visit.time);
    row[columns_.time] = visit.time;
  }
  lstHistory.set_model(store_);
  // The view forgets which days were open when its model is detached, so they are opened again
  // after each fill.
  lstHistory.expand_all();
}

// Flattens the tree in the order shown, reading the store and not the view, so the visits of a
// collapsed day are included. A visit without a title comes back with its address as the title, as
// Fill() stored it.
std::vector<frmHistory::Row> frmHistory::Rows() const {
  std::vector<Row> rows;
  for (const auto& day : store_->children()) {
    rows.push_back({Glib::ustring(day[columns_.title]).raw(), {}});
    for (const auto& visit : day.children())
      rows.push_back({"", {visit[columns_.id], Glib::ustring(visit[columns_.url]).raw(),
                           Glib::ustring(visit[columns_.title]).raw(), visit[columns_.time]}});
  }
  return rows;
}

void frmHistory::SelectAddress(const std::string& url) {
  auto selection = lstHistory.get_selection();
  selection->unselect_all();
  for (const auto& day : store_->children())
    for (const auto& visit : day.children())
      if (Glib::ustring(visit[columns_.url]).raw() == url) selection->select(visit);
}

// A set, because a heading and a visit under it can both be selected: a heading over visits 7 and
// 8, selected together with 8, gives 7 and 8 once each.
std::vector<int64_t> frmHistory::SelectedIds() const {
  std::set<int64_t> ids;
  const auto selection = const_cast<Gtk::TreeView&>(lstHistory).get_selection();
  for (const Gtk::TreeModel::Path& path : selection->get_selected_rows()) {
    const auto row = *store_->get_iter(path);
    if (row[columns_.id] != 0) ids.insert(row[columns_.id]);
    else  // a day's heading: all its visits
      for (const auto& visit : row.children()) ids.insert(visit[columns_.id]);
  }
  return {ids.begin(), ids.end()};
}

// Headings are passed over here, unlike in SelectedIds(), so a selection of headings alone gives
// an empty list and Open does nothing.
std::vector<std::string> frmHistory::SelectedAddresses() const {
  std::vector<std::string> urls;
  const auto selection = const_cast<Gtk::TreeView&>(lstHistory).get_selection();
  for (const Gtk::TreeModel::Path& path : selection->get_selected_rows()) {
    const auto row = *store_->get_iter(path);
    if (row[columns_.id] != 0) urls.push_back(Glib::ustring(row[columns_.url]).raw());
  }
  return urls;
}

void frmHistory::lstHistory_DblClick() { cmdOpen_Click(); }

void frmHistory::cmdOpen_Click() {
  const std::vector<std::string> urls = SelectedAddresses();
  if (urls.empty()) return;
  // Of several selected visits only the topmost is opened, as the selected rows come in tree
  // order. Without a current page nothing happens.
  if (WebControl* page = app.page()) page->Navigate(urls.front());
}

void frmHistory::lstHistory_KeyDelete() { cmdDelete_Click(); }

void frmHistory::cmdDelete_Click() {
  const std::vector<int64_t> ids = SelectedIds();
  if (ids.empty() || !app.history) return;
  const std::weak_ptr<bool> alive = alive_;
  // The list changes only when the store reports back; until then the removed visits are still
  // shown.
  app.history->Remove(ids, [this, alive] {
    if (!alive.expired()) Refresh();
  });
}

void frmHistory::cmdClear_Click() {
  // Kept in a member while run() spins its own main loop, so that other code can reach the dialog
  // during that time.
  spanChooser = std::make_unique<SpanChooser>(*this);
  const int answer = spanChooser->run();
  // Read before the reset, which destroys the buttons it looks at. Closing the dialog from its
  // title bar gives a response other than OK and so counts as Cancel.
  const HistorySpan span = spanChooser->Chosen();
  spanChooser.reset();
  if (answer != Gtk::RESPONSE_OK || !app.history) return;
  const std::weak_ptr<bool> alive = alive_;
  // The clock is read after the dialog is answered, so the last hour counts back from the answer
  // and not from when the dialog came up.
  app.history->RemoveSince(SpanStart(span, g_get_real_time()), [this, alive] {
    if (!alive.expired()) Refresh();
  });
}

void frmHistory::cmdClose_Click() { close(); }

}  // namespace tarnwick
